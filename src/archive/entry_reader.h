#pragma once
// Getting an entry's bytes: the loose file in the game directory when one exists, else the
// archive's stored bytes, decompressed when they are imploded. Every viewer and loader reads
// assets through ReadEntryData.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/file_io.h"

namespace dodari {

class Catalogue;
struct TreeNode;

// Where an entry's stored bytes lie: an open file (the loose file, or the archive in the version
// the catalogue loaded; it stays that version even if the name is replaced later) and the range
// in it. Raises ArchiveError as ReadEntryStored does.
struct EntryStoredRange {
    std::unique_ptr<InputFile> file;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};
EntryStoredRange OpenEntryStored(const Catalogue& catalogue, const TreeNode* node);

// The entry's usable bytes. A null node or a directory gives an empty result. The content test
// (not the flags) decides on decompression, whatever the source; when the record knows the
// uncompressed size the result is at least that long (missing bytes stay zero). Raises
// ArchiveError naming the archive and entry when the archive is missing, short or damaged.
std::vector<std::uint8_t> ReadEntryData(const Catalogue& catalogue, const TreeNode* node);

// The loose file or the stored bytes exactly as they are, never decompressed.
std::vector<std::uint8_t> ReadEntryStored(const Catalogue& catalogue, const TreeNode* node);

// The loose file that overrides the node's entry (native name), or empty when there is none.
std::string looseFileFor(const Catalogue& catalogue, const TreeNode* node);

// The bytes an extraction writes for the entry: level lighting (".LLF") in its stored form,
// everything else as ReadEntryData gives it.
std::vector<std::uint8_t> entryFileBytes(const Catalogue& catalogue, const TreeNode* node);

// Writes the entry to nativeFile, creating missing folders. Level lighting (".LLF") is written in
// its stored form, everything else as ReadEntryData gives it. The file appears only complete.
void ExtractEntryToFile(const std::string& nativeFile, const Catalogue& catalogue, const TreeNode* node);

} // namespace dodari
