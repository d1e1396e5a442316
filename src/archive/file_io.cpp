#include "archive/file_io.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "archive/archive_error.h"

namespace fs = std::filesystem;

namespace dodari {

namespace {
std::string systemReason()
{
    return errno != 0 ? std::string(std::strerror(errno)) : std::string("unknown error");
}

fs::path nativePath(const std::string& name)
{
    return fs::path(name);
}
} // namespace

InputFile::InputFile(const std::string& nativeFile) : name_(nativeFile)
{
    std::error_code ec;
    const fs::path path = nativePath(nativeFile);
    const auto status = fs::status(path, ec);
    if (ec || !fs::exists(status))
        throw ArchiveError(nativeFile, "file not found");
    if (fs::is_directory(status))
        throw ArchiveError(nativeFile, "is a folder, not a file");
    errno = 0;
    in_.open(path, std::ios::binary);
    if (!in_)
        throw ArchiveError(nativeFile, "cannot open the file (" + systemReason() + ")");
    size_ = fs::file_size(path, ec);
    if (ec)
        throw ArchiveError(nativeFile, "cannot read the file size (" + ec.message() + ")");
}

void InputFile::readAt(std::uint64_t offset, std::span<std::uint8_t> out)
{
    if (offset > size_ || out.size() > size_ - offset)
        throw ArchiveError(name_, "read of " + std::to_string(out.size()) + " bytes at offset " +
                                      std::to_string(offset) + " runs past the end of the file (size " +
                                      std::to_string(size_) + ")");
    if (out.empty())
        return;
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!in_ || static_cast<std::size_t>(in_.gcount()) != out.size())
        throw ArchiveError(name_, "cannot read " + std::to_string(out.size()) + " bytes at offset " +
                                      std::to_string(offset) + " (the file is shorter than expected)");
}

std::vector<std::uint8_t> readWholeFile(const std::string& nativeFile)
{
    InputFile file(nativeFile);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
    file.readAt(0, bytes);
    return bytes;
}

AtomicFileWriter::AtomicFileWriter(const std::string& nativeFile) : target_(nativeFile)
{
    const fs::path target = nativePath(nativeFile);
    std::error_code ec;
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
        if (ec)
            throw ArchiveError(nativeFile, "cannot create its folder (" + ec.message() + ")");
    }
    if (fs::is_directory(target, ec))
        throw ArchiveError(nativeFile, "a folder of that name exists");
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    const std::string suffix = ".part" + std::to_string(random() % 100000u) + "-" + std::to_string(++counter);
    temp_ = nativeFile + suffix;
    errno = 0;
    out_.open(nativePath(temp_), std::ios::binary | std::ios::trunc);
    if (!out_)
        throw ArchiveError(nativeFile, "cannot create the file (" + systemReason() + ")");
}

AtomicFileWriter::~AtomicFileWriter()
{
    if (!committed_) {
        out_.close();
        std::error_code ec;
        fs::remove(nativePath(temp_), ec);
    }
}

void AtomicFileWriter::check(const char* what)
{
    if (!out_)
        throw ArchiveError(target_, std::string("cannot ") + what + " the file (" + systemReason() + ")");
}

void AtomicFileWriter::write(std::span<const std::uint8_t> bytes)
{
    errno = 0;
    out_.seekp(static_cast<std::streamoff>(position_));
    out_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    check("write");
    position_ += bytes.size();
}

void AtomicFileWriter::writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes)
{
    errno = 0;
    out_.seekp(static_cast<std::streamoff>(offset));
    out_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    check("write");
    if (offset + bytes.size() > position_)
        position_ = offset + bytes.size();
}

void AtomicFileWriter::commit()
{
    errno = 0;
    out_.flush();
    check("write");
    out_.close();
    check("close");
    std::error_code ec;
    fs::rename(nativePath(temp_), nativePath(target_), ec);
    if (ec)
        throw ArchiveError(target_, "cannot replace the file (" + ec.message() + ")");
    committed_ = true;
}

void writeFileAtomically(const std::string& nativeFile, std::span<const std::uint8_t> bytes)
{
    AtomicFileWriter writer(nativeFile);
    writer.write(bytes);
    writer.commit();
}

} // namespace dodari
