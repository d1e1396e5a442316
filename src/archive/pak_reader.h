#pragma once
// Reading an archive's directory table.
//
// The table is read with one read, unscrambled in place and decoded completely before anything
// reaches the catalogue, so a damaged archive adds nothing at all. Damage (a table offset or size
// beyond the file, negative values, names or records running past the table) raises ArchiveError
// naming the archive and the problem; nothing is ever read past the table or the file.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "archive/pak_record.h"
#include "platform/native_file.h"

namespace dodari {

class Catalogue;
class IProgress;

struct PakTable {
    std::int32_t tableOffset = 0; // T: where the table-size word sits
    std::int32_t tableSize = 0;   // S: bytes of directory table after it
    std::vector<PakRecord> records; // every record, ".DOC" and ".OLD" files included
    FileStamp stamp;                // the version of the file the table was read from
};

// Decodes S unscrambled table bytes. archiveName only serves the error messages.
std::vector<PakRecord> decodePakTable(std::span<const std::uint8_t> table, const std::string& archiveName);

// Reads and decodes the table of the archive file.
PakTable readPakTable(const std::string& archiveFile);

// The same for a whole archive held in memory.
PakTable readPakTableFromMemory(std::span<const std::uint8_t> archive, const std::string& archiveName);

// Reads the archive's table and reports its entries to the catalogue (directory nodes, entry
// nodes, index keys), skipping ".DOC" and ".OLD" files. Progress moves once per directory record.
void ReadPakDirectory(const std::string& archiveFile, Catalogue& catalogue, IProgress* progress);

} // namespace dodari
