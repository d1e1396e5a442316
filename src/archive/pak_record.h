#pragma once
// One record of an archive's directory table, as the reader decodes it and the writer encodes it.
// A table is a flat list: each directory record is followed by its file records.
#include <cstdint>
#include <string>

namespace dodari {

struct PakRecord {
    bool isDirectory = false;
    std::string name;                 // directory path as stored (usually ending in '\'), or file name
    std::int32_t fileCount = 0;       // directory records: number of file records that follow
    std::int32_t offset = 0;          // file records: absolute offset of the stored bytes
    std::int32_t flags = 0;           // 0 stored, 1 imploded; informative only
    std::int32_t uncompressedSize = 0; // 0 for entries stored as is
    std::int32_t storedSize = 0;
    std::int32_t oldOffset = 0;       // writer: where the bytes sat in the archive being rewritten
    std::uint32_t tableEnd = 0;       // reader, directory records: table bytes consumed up to the end
                                      // of this directory's file records
};

// True for the file names the game never loads (".DOC" and ".OLD" in any case, taken from the
// last '.'); such records stay in the table but never reach the catalogue.
bool isIgnoredEntryName(const std::string& name);

} // namespace dodari
