#pragma once
// Where one new or replaced entry goes in an archive, worked out on the table alone before any file
// is touched: the new record list with its final offsets, the stretches of old data that are kept
// and where they land, and the new table offset.
//
// The old data area must be gap-free (every byte from offset 4 up to the table belongs to exactly
// one entry); anything else is refused, because the rewrite moves whole stretches of old bytes by a
// fixed distance and would otherwise carry or lose bytes no record accounts for.
#include <cstdint>
#include <string>
#include <vector>

#include "archive/pak_record.h"

namespace dodari {

// An entry path split for the writer: "GRAPH\obj3d\x.asl" gives directory "GRAPH\obj3d\" (as
// spelled, with a trailing '\'; empty for a root entry), its components and the file name.
struct PakEntryPath {
    std::string dir;
    std::vector<std::string> dirParts;
    std::string file;
};

// Splits and checks an entry path. Every component must be a usable file or folder name (not empty,
// ".", "..", no separator, drive colon or control character), so an archive written here never
// carries an entry that extraction would have to refuse. Throws ArchiveError naming archiveName.
PakEntryPath splitPakEntryPath(const std::string& entryPath, const std::string& archiveName);

// Old bytes kept: length bytes from offset `from` of the old archive go to offset `to`.
struct PakCopyStretch {
    std::uint64_t from = 0;
    std::uint64_t length = 0;
    std::uint64_t to = 0;
};

struct PakRewritePlan {
    std::vector<PakRecord> records;     // the new table, in order, offsets final
    std::int32_t entryOffset = 4;       // where the new entry's stored bytes start
    std::int32_t tableOffset = 0;       // T' of the new archive
    std::vector<PakCopyStretch> copies; // in the new file's order: before the entry, after it
    bool replaced = false;              // an entry of the same path was replaced
};

// A new archive holding only this entry: one directory record per level (a root record with an
// empty name for an entry without directory), then the file record at offset 4.
PakRewritePlan planNewPak(const PakEntryPath& path, std::int32_t uncompressedSize, std::int32_t storedSize,
                          const std::string& archiveName);

// The rewrite of an existing archive whose table starts at tableOffset and holds oldRecords.
// Throws ArchiveError naming archiveName when the data area has gaps or overlaps or the result
// would pass 2 GiB.
PakRewritePlan planPakRewrite(std::vector<PakRecord> oldRecords, std::int32_t tableOffset, const PakEntryPath& path,
                              std::int32_t uncompressedSize, std::int32_t storedSize,
                              const std::string& archiveName);

// Checks that the file records of a table tile the data area [4, tableOffset) exactly. Throws
// ArchiveError naming archiveName and the first fault found.
void checkPakDataArea(const std::vector<PakRecord>& records, std::int32_t tableOffset, const std::string& archiveName);

} // namespace dodari
