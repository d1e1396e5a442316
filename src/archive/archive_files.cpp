/*
 * Carries out the file steps of an archive rewrite on NativeFile and std::filesystem, turning
 * every failure into ArchiveError. The NativeFile steps run inside asArchiveError, which rethrows
 * ArchiveError as it is and rewraps any other std::runtime_error with the same message. The copy
 * fallback in link goes through this class's own virtual openForRead, createNew, copy, sync, close
 * and removeQuietly, so a test override of any of them also makes the fallback fail.
 */
#include "archive/archive_files.h"

#include <filesystem>
#include <stdexcept>

#include "archive/archive_error.h"

namespace fs = std::filesystem;

namespace dodari {

namespace {

// Platform errors already read "<file>: <problem>"; they travel on as the archive store's error.
template <typename F>
auto asArchiveError(F&& f) -> decltype(f())
{
    // ArchiveError derives from std::runtime_error, so it is caught first and travels on
    // unchanged. Exceptions outside std::runtime_error, such as std::bad_alloc, pass through
    // untouched.
    try {
        return f();
    } catch (const ArchiveError&) {
        throw;
    } catch (const std::runtime_error& e) {
        throw ArchiveError(e.what());
    }
}

} // namespace

bool ArchiveFiles::exists(const std::string& path)
{
    std::error_code ec;
    // symlink_status does not follow the link, so a dangling symbolic link still counts as
    // existing. A status that cannot be read gives false rather than an exception.
    return fs::exists(fs::symlink_status(path, ec));
}

bool ArchiveFiles::isFolder(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

NativeFile ArchiveFiles::openForRead(const std::string& path)
{
    return asArchiveError([&] { return NativeFile::openForRead(path); });
}

NativeFile ArchiveFiles::createNew(const std::string& path)
{
    return asArchiveError([&] { return NativeFile::createNew(path); });
}

NativeFile ArchiveFiles::createTemporary(const std::string& target, unsigned mode)
{
    return asArchiveError([&] { return NativeFile::createTemporaryFor(target, ".~new", mode); });
}

void ArchiveFiles::publish(NativeFile& file, const std::string& target)
{
    asArchiveError([&] { file.publish(target); });
}

void ArchiveFiles::writeAt(NativeFile& file, std::uint64_t offset, std::span<const std::uint8_t> bytes)
{
    asArchiveError([&] { file.writeAt(offset, bytes); });
}

void ArchiveFiles::copy(const NativeFile& from, std::uint64_t fromOffset, std::uint64_t length, NativeFile& to,
                        std::uint64_t toOffset)
{
    asArchiveError([&] { to.copyFrom(from, fromOffset, length, toOffset); });
}

void ArchiveFiles::sync(NativeFile& file)
{
    asArchiveError([&] { file.sync(); });
}

void ArchiveFiles::close(NativeFile& file)
{
    asArchiveError([&] { file.close(); });
}

void ArchiveFiles::link(const std::string& existing, const std::string& newName)
{
    std::error_code ec;
    fs::create_hard_link(existing, newName, ec);
    if (!ec)
        return;
    // File systems without hard links (FAT, some network shares) get a full copy instead.
    if (ec == std::errc::operation_not_permitted || ec == std::errc::operation_not_supported ||
        ec == std::errc::function_not_supported || ec == std::errc::too_many_links) {
        // createNew refuses an existing newName, so the fallback never writes over a file. The
        // whole source is copied, from offset 0.
        NativeFile in = openForRead(existing);
        NativeFile out = createNew(newName);
        try {
            copy(in, 0, in.size(), out, 0);
            sync(out);
            close(out);
        } catch (...) {
            // On any failure the partial copy's name is removed and the first exception is
            // rethrown. removeQuietly is noexcept, so it cannot replace that exception.
            out = NativeFile();
            removeQuietly(newName);
            throw;
        }
        return;
    }
    // Errors outside the four above, such as newName already existing, are not retried.
    throw ArchiveError(existing, "cannot give the file the second name " + newName + " (" + ec.message() + ")");
}

void ArchiveFiles::rename(const std::string& from, const std::string& to)
{
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec)
        throw ArchiveError(to, "cannot move " + from + " to this name (" + ec.message() + ")");
}

void ArchiveFiles::removeQuietly(const std::string& path) noexcept
{
    std::error_code ec;
    fs::remove(path, ec);
}

void ArchiveFiles::syncFolderQuietly(const std::string& folder) noexcept
{
    syncFolder(folder);
}

} // namespace dodari
