#pragma once
// Reading the three level files into their records, without any side effect: no textures, no
// scripts, no octree. Loading a level (orv_level.h) starts here.
#include <cstdint>
#include <string>
#include <vector>

#include "level/level_records.h"

namespace dodari {

// The bytes of a level's three files and the catalogue paths they came from (named in errors).
struct TLevelFiles {
    std::string name; // the level's name: the folder that holds its files
    std::string dlfPath;
    std::string llfPath;
    std::string ftsPath;
    std::vector<std::uint8_t> dlf; // as ReadEntryData gives it: header plain, body imploded
    std::vector<std::uint8_t> llf; // as stored: the whole file imploded
    std::vector<std::uint8_t> fts; // as ReadEntryData gives it: header plain, body imploded
};

// Each fills its part of `out`. Throws LevelError naming the file on a count that cannot be
// right or a body that cannot be exploded; a file or body that ends early leaves the rest zero
// and adds one message naming the file to `problems`.
void ParseDlf(const std::vector<std::uint8_t>& bytes, const std::string& file, TLevelRecords& out,
              std::vector<std::string>& problems);
void ParseLlf(const std::vector<std::uint8_t>& bytes, const std::string& file, TLevelRecords& out,
              std::vector<std::string>& problems);
void ParseFts(const std::vector<std::uint8_t>& bytes, const std::string& file, TLevelRecords& out,
              std::vector<std::string>& problems);

// DLF, LLF, then FTS.
void ParseLevelFiles(const TLevelFiles& files, TLevelRecords& out, std::vector<std::string>& problems);

} // namespace dodari
