#pragma once
// Writing archives: the directory table from a record list (shared by every writer), and a whole
// archive from a list of entries.
//
// Archives written here are gap-free (the first entry at offset 4, each next one where the
// previous ends), carry one directory record for every level of a path, give every directory path
// a trailing '\', and end right after the scrambled table.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/pak_record.h"
#include "dcl/dcl.h"

namespace dodari {

class IProgress;

// The unscrambled table bytes of the records, in list order.
std::vector<std::uint8_t> encodePakTable(const std::vector<PakRecord>& records);

// Appends the table-size word S and the scrambled table to out (which is positioned at T).
void appendPakTable(std::vector<std::uint8_t>& out, const std::vector<PakRecord>& records);

struct PakEntryOptions {
    bool store = false;        // keep the bytes as they are (unless they would read as imploded)
    unsigned dictSize = 4096;  // 1024, 2048 or 4096
    dcl::ImplodeLevel level = dcl::ImplodeLevel::Default;
};

struct PakInputEntry {
    std::string path;                                 // catalogue path, e.g. GRAPH\obj3d\door.bmp
    std::function<std::vector<std::uint8_t>()> read;  // the entry's content, asked for once
    std::optional<PakEntryOptions> options;           // per-entry choice; else the archive's
};

// Orders the entries into table order: a root record first (when there are root entries), then
// each directory depth-first, its files before its subfolders, names compared without case.
// Returns the record list with offsets still 0 and, for each file record, the entry index.
std::vector<PakRecord> planPakTable(const std::vector<PakInputEntry>& entries, std::vector<std::size_t>& entryOfRecord);

// Builds a whole archive in memory.
std::vector<std::uint8_t> buildPakArchive(const std::vector<PakInputEntry>& entries,
                                          const PakEntryOptions& defaults = {}, IProgress* progress = nullptr);

// Writes a whole archive to a file; the file appears only once it is complete.
void writePakArchive(const std::string& archiveFile, const std::vector<PakInputEntry>& entries,
                     const PakEntryOptions& defaults = {}, IProgress* progress = nullptr);

} // namespace dodari
