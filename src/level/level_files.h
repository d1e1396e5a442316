#pragma once
// Where a level's three files lie in the catalogue, and reading them.
#include <string>

#include "level/level_parser.h"

namespace dodari {

class Catalogue;
struct TreeNode;

// Whether a catalogue path names a level file (extension DLF, LLF or FTS, any letter case).
bool IsLevelFilePath(const std::string& path);
// The level's name for a selected file: the last folder of its path ("" for none).
std::string LevelNameFromPath(const std::string& path);

struct TLevelNodes {
    std::string name;
    std::string dlfPath; // where each file is looked for
    std::string llfPath;
    std::string ftsPath;
    const TreeNode* dlf = nullptr; // found, or none
    const TreeNode* llf = nullptr;
    const TreeNode* fts = nullptr;

    bool complete() const { return dlf && llf && fts; }
    // "DLF file GRAPH\levels\N\N.DLF, ..." for the files that are missing.
    std::string missing() const;
};

// GRAPH\levels\N\N.DLF and .LLF (exact paths, any letter case) and GAME\GRAPH\Levels\N\fast.FTS
// (through the path index).
TLevelNodes FindLevelNodes(Catalogue& catalogue, const std::string& name);

// The DLF and FTS as ReadEntryData gives them, the LLF as stored. The nodes must be complete;
// read failures raise ArchiveError.
TLevelFiles ReadLevelFiles(const Catalogue& catalogue, const TLevelNodes& nodes);

} // namespace dodari
