/*
 * Wraps NativeFile in reads and writes that report failures as ArchiveError. InputFile checks the
 * path with std::filesystem before opening it, and bounds every ranged read by the size in the
 * stamp taken at open; readWholeFile is one such read from offset zero. AtomicFileWriter creates
 * the target's folders and a temporary file, accepts writes at any offset while keeping the
 * furthest end written, and on commit syncs when needed, publishes the file under the target name
 * and syncs the folder. writeFileAtomically runs that construct, write, commit sequence once for a
 * single buffer.
 */
#include "archive/file_io.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>

#include "archive/archive_error.h"

namespace fs = std::filesystem;

namespace dodari {

namespace {
fs::path nativePath(const std::string& name)
{
    return fs::path(name);
}
} // namespace

InputFile::InputFile(const std::string& nativeFile) : name_(nativeFile)
{
    std::error_code ec;
    // The status is taken before opening so that a missing path and a folder each get their own
    // message instead of whatever the open would report.
    const auto status = fs::status(nativePath(nativeFile), ec);
    if (ec || !fs::exists(status))
        throw ArchiveError(nativeFile, "file not found");
    if (fs::is_directory(status))
        throw ArchiveError(nativeFile, "is a folder, not a file");
    try {
        file_ = NativeFile::openForRead(nativeFile);
        stamp_ = file_.stamp();
    } catch (const std::runtime_error& e) {
        throw ArchiveError(e.what());
    }
    // The size comes from the stamp of the opened file, so the read bounds belong to the version
    // that is open.
    size_ = stamp_.size;
}

void InputFile::readAt(std::uint64_t offset, std::span<std::uint8_t> out)
{
    // The test runs as out.size() > size_ - offset only after offset <= size_ is known, so it
    // cannot wrap; with size 100, offset 90 and 16 bytes, 16 > 10 refuses the read.
    if (offset > size_ || out.size() > size_ - offset)
        throw ArchiveError(name_, "read of " + std::to_string(out.size()) + " bytes at offset " +
                                      std::to_string(offset) + " runs past the end of the file (size " +
                                      std::to_string(size_) + ")");
    // An empty read at offset size_ passes the bounds test and returns without touching the file.
    if (out.empty())
        return;
    try {
        file_.readAt(offset, out);
    } catch (const std::runtime_error& e) {
        throw ArchiveError(e.what());
    }
}

std::vector<std::uint8_t> readWholeFile(const std::string& nativeFile)
{
    InputFile file(nativeFile);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.size()));
    file.readAt(0, bytes);
    return bytes;
}

AtomicFileWriter::AtomicFileWriter(const std::string& nativeFile, Durability durability)
    : target_(nativeFile), durability_(durability)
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
    try {
        out_ = NativeFile::createTemporaryFor(nativeFile, ".part");
        // A file that replaces another keeps its permissions (and owner where allowed).
        struct stat st {};
        // stat follows the name; only an existing regular file lends its permission bits and owner
        // to the temporary file, so a new name keeps the temporary file's own mode.
        if (::stat(nativeFile.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            out_.setModeAndOwner(st.st_mode & 07777, st.st_uid, st.st_gid);
    } catch (const std::runtime_error& e) {
        throw ArchiveError(e.what());
    }
}

AtomicFileWriter::~AtomicFileWriter() = default; // NativeFile drops an unpublished temporary file

void AtomicFileWriter::write(std::span<const std::uint8_t> bytes)
{
    writeAt(position_, bytes);
}

void AtomicFileWriter::writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes)
{
    try {
        out_.writeAt(offset, bytes);
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        // A message that already starts with the target name is kept as it is; otherwise the name
        // is put in front, so it appears exactly once.
        throw ArchiveError(what.rfind(target_, 0) == 0 ? what : target_ + ": " + what);
    }
    // position_ only grows: overwriting earlier bytes through writeAt leaves it at the furthest
    // end, and write() appends after that.
    if (offset + bytes.size() > position_)
        position_ = offset + bytes.size();
}

void AtomicFileWriter::commit()
{
    std::error_code ec;
    // This has to be read before publish puts the new file under the name; any existing name
    // counts as a replacement, and an error counts as a new file.
    replaced_ = fs::exists(fs::symlink_status(nativePath(target_), ec));
    const bool durable = replaced_ || durability_ == Durability::Always;
    try {
        if (durable)
            out_.sync();
        out_.publish(target_);
        out_.close();
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        throw ArchiveError(what.rfind(target_, 0) == 0 ? what : target_ + ": " + what);
    }
    committed_ = true;
    // The folder is synced after the rename so that the new directory entry itself reaches the
    // disk; a target with no '/' lives in the current folder.
    if (durable)
        syncFolder(target_.find('/') == std::string::npos ? std::string(".")
                                                          : fs::path(target_).parent_path().string());
}

void writeFileAtomically(const std::string& nativeFile, std::span<const std::uint8_t> bytes,
                         AtomicFileWriter::Durability durability)
{
    AtomicFileWriter writer(nativeFile, durability);
    writer.write(bytes);
    writer.commit();
}

} // namespace dodari
