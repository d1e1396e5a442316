#include "archive/pak_entry_writer.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include <unistd.h>

#include "archive/archive_error.h"
#include "archive/archive_files.h"
#include "archive/archive_lock.h"
#include "archive/byte_order.h"
#include "archive/compression_adapter.h"
#include "archive/pak_reader.h"
#include "archive/pak_rewrite_plan.h"
#include "archive/pak_table_writer.h"
#include "archive/progress.h"
#include "platform/native_file.h"
#include "platform/stale_temporaries.h"

namespace fs = std::filesystem;

namespace dodari {

namespace {

// Kept bytes are copied in steps of this size so that the progress (and the window's messages)
// move during a long rewrite.
constexpr std::uint64_t kCopyStep = 64u << 20;

// The temporary-name scheme that removeStaleTemporaries recognises: the writer's process id
// tells whether the file still has an owner.
std::string uniqueSuffix()
{
    static std::atomic<unsigned> counter{0};
    return ".~new" + std::to_string(static_cast<long long>(::getpid())) + "-" + std::to_string(++counter);
}

std::string folderOf(const std::string& file)
{
    return fs::path(file).parent_path().string();
}

// Writes the whole new archive into a temporary file beside the archive (unnamed where the file
// system allows it) and flushes it to the disk. The file keeps the old archive's permissions and
// owner. On failure nothing is left behind.
NativeFile writeNewArchive(const std::string& archiveFile, const PakRewritePlan& plan,
                           const std::vector<std::uint8_t>& stored, const NativeFile* old, ArchiveFiles& files,
                           IProgress* progress)
{
    NativeFile out = files.createTemporary(archiveFile, 0666);
    try {
        if (old) {
            const FileOwnership own = old->ownership();
            out.setModeAndOwner(own.mode, own.owner, own.group);
        }
        std::vector<std::uint8_t> tail;
        appendPakTable(tail, plan.records);
        const std::uint64_t total = static_cast<std::uint64_t>(plan.tableOffset) + tail.size();
        std::uint64_t written = 0;
        auto advance = [&](std::uint64_t bytes) {
            written += bytes;
            if (progress)
                progress->setPosition(static_cast<int>(std::min<std::uint64_t>(written, total)));
        };
        if (progress) {
            progress->setMaximum(static_cast<int>(total));
            progress->setPosition(0);
        }
        std::uint8_t header[4];
        storeLe32(header, 0, plan.tableOffset);
        files.writeAt(out, 0, header);
        advance(4);
        auto copyStretch = [&](const PakCopyStretch& c) {
            for (std::uint64_t done = 0; done < c.length;) {
                const std::uint64_t step = std::min(kCopyStep, c.length - done);
                files.copy(*old, c.from + done, step, out, c.to + done);
                done += step;
                advance(step);
            }
        };
        for (const auto& c : plan.copies)
            if (c.to < static_cast<std::uint64_t>(plan.entryOffset))
                copyStretch(c);
        files.writeAt(out, static_cast<std::uint64_t>(plan.entryOffset), stored);
        advance(stored.size());
        for (const auto& c : plan.copies)
            if (c.to >= static_cast<std::uint64_t>(plan.entryOffset))
                copyStretch(c);
        files.writeAt(out, static_cast<std::uint64_t>(plan.tableOffset), tail);
        advance(tail.size());
        files.sync(out);
    } catch (const std::runtime_error& e) {
        out = NativeFile(); // drops the temporary file
        if (dynamic_cast<const ArchiveError*>(&e))
            throw;
        throw ArchiveError(e.what());
    }
    return out;
}

// The new archive is on the disk already; a failed close cannot lose it any more.
void closeQuietly(NativeFile& file) noexcept
{
    try {
        file.close();
    } catch (...) {
    }
}

[[noreturn]] void rethrowUnchanged(const std::string& archiveFile, const std::exception& e, bool existed)
{
    throw ArchiveError(archiveFile, std::string(existed ? "not rewritten, the archive is unchanged ("
                                                        : "not created (") +
                                        e.what() + ")");
}

} // namespace

std::string pakBackupName(const std::string& archiveFile)
{
    fs::path path(archiveFile);
    path.replace_extension(".~pak");
    return path.string();
}

PakWriteResult WriteEntryToPak(const std::vector<std::uint8_t>& content, const std::string& archiveFile,
                               const std::string& entryPath, IProgress* progress)
{
    ArchiveFiles files;
    return WriteEntryToPak(content, archiveFile, entryPath, files, progress);
}

PakWriteResult WriteEntryToPak(const std::vector<std::uint8_t>& content, const std::string& givenArchive,
                               const std::string& entryPath, ArchiveFiles& files, IProgress* progress)
{
    const PakEntryPath path = splitPakEntryPath(entryPath, givenArchive);
    if (fs::path(givenArchive).filename().empty())
        throw ArchiveError(givenArchive, "no archive file name given");
    // An archive reached through a symbolic link is rewritten where it lies; the link stays.
    std::string archiveFile;
    try {
        archiveFile = followLinks(givenArchive);
    } catch (const std::runtime_error& e) {
        throw ArchiveError(e.what());
    }
    const std::string backup = pakBackupName(archiveFile);
    if (fs::path(archiveFile).filename() == fs::path(backup).filename())
        throw ArchiveError(givenArchive, "is the backup of another archive (\".~pak\"); write to the archive itself");
    if (files.isFolder(archiveFile))
        throw ArchiveError(givenArchive, "is a folder, not an archive");
    if (isSpecialFile(archiveFile))
        throw ArchiveError(givenArchive, "is not a regular file (a named pipe, device or socket)");
    if (content.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw ArchiveError(givenArchive, "the entry " + entryPath + " is larger than 2 GiB");

    std::vector<std::uint8_t> stored;
    ImplodeStream(content, stored);
    if (stored.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw ArchiveError(givenArchive, "the entry " + entryPath + " is larger than 2 GiB once compressed");
    const auto uncompressedSize = static_cast<std::int32_t>(content.size());
    const auto storedSize = static_cast<std::int32_t>(stored.size());

    const fs::path folder = fs::path(archiveFile).parent_path();
    if (!folder.empty() && !files.exists(archiveFile)) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec)
            throw ArchiveError(archiveFile, "cannot create its folder (" + ec.message() + ")");
    }
    // From here to the last rename no other writer may read the old table or put its archive in
    // place.
    const FileLock lock = lockArchiveForWriting(archiveFile);
    removeStaleTemporaries(folderOf(archiveFile));

    PakWriteResult result;
    result.storedSize = storedSize;
    const bool existed = files.exists(archiveFile);
    result.created = !existed;

    if (!existed) {
        const PakRewritePlan plan = planNewPak(path, uncompressedSize, storedSize, archiveFile);
        result.offset = plan.entryOffset;
        try {
            NativeFile temp = writeNewArchive(archiveFile, plan, stored, nullptr, files, progress);
            files.publish(temp, archiveFile);
            closeQuietly(temp);
        } catch (const ArchiveError& e) {
            rethrowUnchanged(archiveFile, e, false);
        }
        files.syncFolderQuietly(folderOf(archiveFile));
        return result;
    }

    // Everything about the old archive is checked before the first byte is written.
    const PakTable table = readPakTable(archiveFile);
    NativeFile old = files.openForRead(archiveFile);
    const std::uint64_t oldSize = old.size();
    if (oldSize < static_cast<std::uint64_t>(table.tableOffset) + 4 + static_cast<std::uint64_t>(table.tableSize) ||
        !(old.stamp() == table.stamp))
        throw ArchiveError(archiveFile, "changed while it was being read");
    const PakRewritePlan plan =
        planPakRewrite(table.records, table.tableOffset, path, uncompressedSize, storedSize, archiveFile);
    result.offset = plan.entryOffset;
    result.replaced = plan.replaced;
    result.backup = backup;

    std::string backupTemp;
    try {
        NativeFile temp = writeNewArchive(archiveFile, plan, stored, &old, files, progress);
        old.close();
        try {
            // The old archive takes the backup's name (replacing the previous backup in one step)
            // while it still has its own; only then does the new archive take over the name.
            backupTemp = backup + uniqueSuffix();
            files.link(archiveFile, backupTemp);
            files.rename(backupTemp, backup);
            // When the backup already was this very file (a hard link left by an earlier rewrite
            // that failed at its last step), the rename changes nothing and keeps both names.
            files.removeQuietly(backupTemp);
            backupTemp.clear();
            files.publish(temp, archiveFile);
            closeQuietly(temp);
        } catch (...) {
            if (!backupTemp.empty())
                files.removeQuietly(backupTemp);
            throw;
        }
    } catch (const ArchiveError& e) {
        rethrowUnchanged(archiveFile, e, true);
    }
    files.syncFolderQuietly(folderOf(archiveFile));
    return result;
}

} // namespace dodari
