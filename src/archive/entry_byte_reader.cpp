/*
 * Opens an entry's stored range once and tests its first bytes. Reads are then served either
 * straight from the file or from a fully decoded copy.
 */
#include "archive/entry_byte_reader.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "archive/compression_adapter.h"

namespace dodari {

EntryByteReader::EntryByteReader(const Catalogue& catalogue, const TreeNode* node)
    : range_(OpenEntryStored(catalogue, node))
{
    // The same content test as ReadEntryData decides whether the stored bytes are imploded.
    std::uint8_t head[16] = {};
    const std::size_t headSize = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof head, range_.size));
    range_.file->readAt(range_.offset, std::span(head, headSize));
    // An imploded entry gives up its file range, and the null file is what decoded() reports.
    if (looksImploded(head, headSize)) {
        range_ = {};
        decoded_ = ReadEntryData(catalogue, node);
        size_ = decoded_.size();
    } else {
        size_ = range_.size;
    }
}

std::size_t EntryByteReader::read(std::uint64_t offset, std::size_t length, std::uint8_t* out)
{
    if (offset >= size_)
        return 0;
    // Reads are clamped to the end: with size 100, offset 90 and length 32, n is 10.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length, size_ - offset));
    if (decoded())
        std::memcpy(out, decoded_.data() + offset, n);
    else
        range_.file->readAt(range_.offset + offset, std::span(out, n));
    return n;
}

} // namespace dodari
