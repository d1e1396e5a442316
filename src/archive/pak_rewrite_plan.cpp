/*
 * Plans how one entry enters a pak archive without writing anything. It splits the entry path and
 * checks that the old file records tile the data area exactly, from byte 4 up to the table. It
 * then computes the new record list, the new entry's offset, the new table offset and the
 * stretches of old bytes to copy. The writer writes the header, the copies before entryOffset, the
 * new stored bytes, the copies after it and finally the encoded table, so the plan's offsets must
 * describe exactly that layout. The resulting sizes are checked against the signed 32-bit limit of
 * the format's offsets.
 */
#include "archive/pak_rewrite_plan.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "archive/archive_error.h"
#include "archive/extract_all.h"
#include "archive/pak_table_writer.h"
#include "platform/cp1252.h"

namespace dodari {

namespace {

constexpr std::int64_t kMaxArchive = std::numeric_limits<std::int32_t>::max();

// Directory names compared the way the reader joins them with file names: upper-cased, and with a
// trailing '\' even when the table left it out, so "GRAPH\OBJ" never counts as an ancestor of
// "GRAPH\OBJ3D\".
std::string dirKey(const std::string& stored)
{
    std::string key = asciiUpper(stored);
    if (!key.empty() && key.back() != '\\')
        key += '\\';
    return key;
}

// Like dirKey but keeps the stored case, for names that are written back or shown in messages.
std::string withSlash(const std::string& stored)
{
    return !stored.empty() && stored.back() != '\\' ? stored + '\\' : stored;
}

struct FileRef {
    std::size_t index;
    std::string path; // for messages
};

PakRecord dirRecord(std::string name, std::int32_t count)
{
    PakRecord rec;
    rec.isDirectory = true;
    rec.name = std::move(name);
    rec.fileCount = count;
    return rec;
}

PakRecord fileRecord(const std::string& name, std::int32_t offset, std::int32_t uncompressedSize,
                     std::int32_t storedSize)
{
    PakRecord rec;
    rec.name = name;
    rec.offset = offset;
    rec.flags = 1;
    rec.uncompressedSize = uncompressedSize;
    rec.storedSize = storedSize;
    return rec;
}

// Final size check, now that the table is known.
void checkArchiveSize(const PakRewritePlan& plan, const std::string& archiveName)
{
    const std::int64_t tableBytes = static_cast<std::int64_t>(encodePakTable(plan.records).size());
    if (static_cast<std::int64_t>(plan.tableOffset) + 4 + tableBytes > kMaxArchive)
        throw ArchiveError(archiveName, "the archive would grow past 2 GiB");
}

} // namespace

// Example: "GRAPH\obj\x.asl" gives file "x.asl", dir "GRAPH\obj\" and dirParts {GRAPH, obj}.
// "x.asl" alone gives an empty dir and no parts. A leading, doubled or trailing '\' makes an empty
// component and is refused.
PakEntryPath splitPakEntryPath(const std::string& entryPath, const std::string& archiveName)
{
    PakEntryPath result;
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t sep = entryPath.find('\\', start);
        parts.push_back(entryPath.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
        if (sep == std::string::npos)
            break;
        start = sep + 1;
    }
    for (const auto& part : parts)
        if (auto reason = unsafeNameReason(part))
            throw ArchiveError(archiveName, "cannot store the entry \"" + entryPath + "\": " +
                                                (part.empty() ? "its path has an empty component" : *reason));
    result.file = parts.back();
    parts.pop_back();
    for (const auto& part : parts)
        result.dir += part + '\\';
    result.dirParts = std::move(parts);
    return result;
}

void checkPakDataArea(const std::vector<PakRecord>& records, std::int32_t tableOffset, const std::string& archiveName)
{
    std::vector<FileRef> files;
    std::string dir;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const PakRecord& rec = records[i];
        if (rec.isDirectory) {
            dir = withSlash(rec.name);
            continue;
        }
        const std::string path = dir + rec.name;
        if (rec.storedSize < 0)
            throw ArchiveError(archiveName, "damaged table: entry " + path + " has a negative stored size (" +
                                                std::to_string(rec.storedSize) + ")");
        // Computed in 64 bits so offset plus size cannot overflow.
        const std::int64_t end = static_cast<std::int64_t>(rec.offset) + rec.storedSize;
        if (rec.offset < 4 || end > tableOffset)
            throw ArchiveError(archiveName, "damaged table: entry " + path + " (bytes " + std::to_string(rec.offset) +
                                                " to " + std::to_string(end) + ") lies outside the data area 4 to " +
                                                std::to_string(tableOffset));
        files.push_back({i, path});
    }
    // Ties at one offset put smaller entries first, so an empty entry sharing an offset with the
    // next entry passes. With the table at 20, entries (4, 10), (14, 0) and (14, 6) tile the area,
    // whereas (14, 6) placed before (14, 0) would be reported as an overlap.
    std::stable_sort(files.begin(), files.end(), [&](const FileRef& a, const FileRef& b) {
        const PakRecord& ra = records[a.index];
        const PakRecord& rb = records[b.index];
        return ra.offset != rb.offset ? ra.offset < rb.offset : ra.storedSize < rb.storedSize;
    });
    std::int64_t end = 4;
    const FileRef* previous = nullptr;
    for (const FileRef& f : files) {
        const PakRecord& rec = records[f.index];
        if (rec.offset > end)
            throw ArchiveError(archiveName, "the data area has a gap: bytes " + std::to_string(end) + " to " +
                                                std::to_string(rec.offset) + " (before entry " + f.path +
                                                ") belong to no entry");
        if (rec.offset < end)
            throw ArchiveError(archiveName, "entries overlap: " + f.path + " starts at offset " +
                                                std::to_string(rec.offset) + ", inside " + previous->path +
                                                " (which ends at " + std::to_string(end) + ")");
        end = static_cast<std::int64_t>(rec.offset) + rec.storedSize;
        previous = &f;
    }
    // Also catches an archive with no file records whose table does not start at 4.
    if (end != tableOffset)
        throw ArchiveError(archiveName, "the data area has a gap: bytes " + std::to_string(end) + " to " +
                                            std::to_string(tableOffset) + " (before the directory table) belong " +
                                            "to no entry");
}

// Example: "A\B\x" with 100 stored bytes gives records "A\" (0 files) and "A\B\" (1 file), then x
// at offset 4, with the table at 104. A root entry gets one empty-named directory record.
PakRewritePlan planNewPak(const PakEntryPath& path, std::int32_t uncompressedSize, std::int32_t storedSize,
                          const std::string& archiveName)
{
    PakRewritePlan plan;
    if (path.dirParts.empty()) {
        plan.records.push_back(dirRecord(std::string(), 1));
    } else {
        std::string name;
        for (std::size_t i = 0; i < path.dirParts.size(); ++i) {
            name += path.dirParts[i] + '\\';
            plan.records.push_back(dirRecord(name, i + 1 == path.dirParts.size() ? 1 : 0));
        }
    }
    plan.records.push_back(fileRecord(path.file, 4, uncompressedSize, storedSize));
    plan.entryOffset = 4;
    // Checked in 64 bits before tableOffset is assigned, because 4 + storedSize could overflow
    // int32.
    if (4 + static_cast<std::int64_t>(storedSize) > kMaxArchive)
        throw ArchiveError(archiveName, "the archive would grow past 2 GiB");
    plan.tableOffset = 4 + storedSize;
    checkArchiveSize(plan, archiveName);
    return plan;
}

PakRewritePlan planPakRewrite(std::vector<PakRecord> records, std::int32_t tableOffset, const PakEntryPath& path,
                              std::int32_t uncompressedSize, std::int32_t storedSize,
                              const std::string& archiveName)
{
    // A count with its top bit set means "no files" to every reader; written back as 0 it stays so,
    // and adding a file to such a directory gives it a count of 1, not a still-negative one.
    for (auto& rec : records)
        if (rec.isDirectory && rec.fileCount < 0)
            rec.fileCount = 0;
    checkPakDataArea(records, tableOffset, archiveName);

    // Find the target directory (and the entry to replace), else the deepest existing ancestor.
    const std::string wantedDir = asciiUpper(path.dir);
    const std::string wantedFile = asciiUpper(path.file);
    std::ptrdiff_t target = -1;
    std::ptrdiff_t replaced = -1;
    std::ptrdiff_t ancestor = -1;
    std::size_t ancestorLength = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!records[i].isDirectory)
            continue;
        const std::string key = dirKey(records[i].name);
        if (key == wantedDir) {
            target = static_cast<std::ptrdiff_t>(i);
            // Scans the directory's file records without stopping, so among duplicate names the
            // last one is the one replaced.
            for (std::size_t j = i + 1; j < records.size() && !records[j].isDirectory; ++j)
                if (asciiUpper(records[j].name) == wantedFile)
                    replaced = static_cast<std::ptrdiff_t>(j);
            // Only the first directory record with a matching key is used.
            break;
        }
        // The ancestor is the longest non-empty key that is a prefix of the wanted dir. Wanting
        // "GRAPH\OBJ3D\X\" with records "GRAPH\" and "GRAPH\OBJ3D\" picks the latter (length 12).
        // The root, whose key is empty, is never an ancestor.
        if (!key.empty() && key.size() > ancestorLength && wantedDir.compare(0, key.size(), key) == 0) {
            ancestor = static_cast<std::ptrdiff_t>(i);
            ancestorLength = key.size();
        }
    }

    // L: the old offset before whose bytes the new entry goes.
    std::int32_t insertAt = tableOffset;
    if (replaced >= 0) {
        insertAt = records[static_cast<std::size_t>(replaced)].offset;
    } else {
        // Without a replaced entry, the new bytes go before the first file record after the target
        // or ancestor, which may belong to a later directory. With neither, or with no file after
        // it, they go at the old table offset, the end of the data.
        const std::ptrdiff_t from = target >= 0 ? target : ancestor;
        if (from >= 0)
            for (std::size_t j = static_cast<std::size_t>(from) + 1; j < records.size(); ++j)
                if (!records[j].isDirectory) {
                    insertAt = records[j].offset;
                    break;
                }
    }
    const std::int32_t droppedSize = replaced >= 0 ? records[static_cast<std::size_t>(replaced)].storedSize : 0;
    // Example: replacing a 100-byte entry with 60 stored bytes gives a shift of -40, and a table
    // at 1000 moves to 960.
    const std::int64_t shift = static_cast<std::int64_t>(storedSize) - droppedSize;
    const std::int64_t newTable = static_cast<std::int64_t>(tableOffset) + shift;
    if (newTable > kMaxArchive)
        throw ArchiveError(archiveName, "the archive would grow past 2 GiB");

    // New offsets of the kept entries: those before L stay, the rest move by the size difference.
    // Empty entries sitting exactly at L hold no bytes and stay at L.
    for (std::size_t i = 0; i < records.size(); ++i) {
        PakRecord& rec = records[i];
        // oldOffset keeps every record's position in the old file, directories included.
        rec.oldOffset = rec.offset;
        // The replaced record keeps offset L, which is where its new bytes go.
        if (rec.isDirectory || static_cast<std::ptrdiff_t>(i) == replaced || rec.offset < insertAt)
            continue;
        if (rec.offset == insertAt && rec.storedSize == 0)
            continue;
        rec.offset = static_cast<std::int32_t>(rec.offset + shift);
    }

    PakRewritePlan plan;
    plan.entryOffset = insertAt;
    plan.tableOffset = static_cast<std::int32_t>(newTable);
    plan.replaced = replaced >= 0;
    // Copies are {from, length, to}. Continuing the example with L at 300: {4, 296, 4} keeps the
    // bytes before L, and {400, 600, 360} moves everything after the dropped entry behind the new
    // 60 bytes. With L at 4 the first copy is left out.
    if (insertAt > 4)
        plan.copies.push_back({4, static_cast<std::uint64_t>(insertAt - 4), 4});
    const std::int64_t restFrom = static_cast<std::int64_t>(insertAt) + droppedSize;
    // When the rest starts at the old table offset, nothing follows and no second copy is made.
    if (restFrom < tableOffset)
        plan.copies.push_back({static_cast<std::uint64_t>(restFrom), static_cast<std::uint64_t>(tableOffset - restFrom),
                               static_cast<std::uint64_t>(insertAt) + static_cast<std::uint64_t>(storedSize)});

    if (replaced >= 0) {
        // The record keeps its stored name and case; only its sizes and flags change.
        PakRecord& rec = records[static_cast<std::size_t>(replaced)];
        rec.flags = 1;
        rec.uncompressedSize = uncompressedSize;
        rec.storedSize = storedSize;
    } else if (target >= 0) {
        // The new record goes first among the directory's files. This matches L, which is that
        // directory's first file offset when it has any files.
        records[static_cast<std::size_t>(target)].fileCount += 1;
        records.insert(records.begin() + target + 1, fileRecord(path.file, insertAt, uncompressedSize, storedSize));
    } else {
        std::size_t at = records.size();
        std::string name;
        std::size_t firstMissing = 0;
        if (ancestor >= 0) {
            const PakRecord& anc = records[static_cast<std::size_t>(ancestor)];
            // New directory records go after the ancestor's file records, with the count clamped
            // to the end of the list. With no ancestor they are appended at the end of the table.
            at = std::min(records.size(), static_cast<std::size_t>(ancestor) + 1 + static_cast<std::size_t>(anc.fileCount));
            name = withSlash(anc.name);
            // The ancestor's name covers whole components of the path (its key ends in '\').
            std::size_t covered = 0;
            // Counts the path components the ancestor covers: "GRAPH\OBJ3D\" (12 characters)
            // covers GRAPH (6) and OBJ3D (6), so firstMissing becomes 2.
            while (covered < name.size())
                covered += path.dirParts[firstMissing++].size() + 1;
        }
        std::vector<PakRecord> added;
        // Happens only with no directory parts and no root record; an empty-named root record is
        // added to hold the file.
        if (firstMissing == path.dirParts.size()) {
            added.push_back(dirRecord(name, 1));
        } else {
            for (std::size_t k = firstMissing; k < path.dirParts.size(); ++k) {
                name += path.dirParts[k] + '\\';
                // Each missing level gets its own record, and only the deepest one counts the new
                // file.
                added.push_back(dirRecord(name, k + 1 == path.dirParts.size() ? 1 : 0));
            }
        }
        added.push_back(fileRecord(path.file, insertAt, uncompressedSize, storedSize));
        records.insert(records.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
    }
    plan.records = std::move(records);
    // Runs last, since the encoded table's size is known only once the records are final.
    checkArchiveSize(plan, archiveName);
    return plan;
}

} // namespace dodari
