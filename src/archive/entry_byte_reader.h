#pragma once
// Random access to an entry's usable bytes without reading them whole where that can be avoided:
// a loose file or an entry stored raw is read range by range from its open file; an imploded
// entry is decoded once (the format can only be decoded from its start). The views that show
// entries of hundreds of megabytes read through this.
#include <cstdint>
#include <string>
#include <vector>

#include "archive/entry_reader.h"

namespace dodari {

class EntryByteReader {
public:
    // Raises ArchiveError naming the archive and entry, as ReadEntryData does.
    EntryByteReader(const Catalogue& catalogue, const TreeNode* node);

    std::uint64_t size() const { return size_; }
    // Up to length bytes from offset; fewer only at the end.
    std::size_t read(std::uint64_t offset, std::size_t length, std::uint8_t* out);
    // The entry was imploded and is held decoded in memory.
    bool decoded() const { return !range_.file; }

private:
    EntryStoredRange range_;
    std::vector<std::uint8_t> decoded_;
    std::uint64_t size_ = 0;
};

} // namespace dodari
