/*
 * Reads, appends and overwrites signed 32-bit values as four little-endian bytes, lowest first.
 */
#pragma once
// Little-endian 32-bit fields, assembled byte by byte so no alignment or host order is assumed.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dodari {

// The caller must keep pos + 4 within bytes, because nothing here checks it. For example, bytes 01
// 02 03 04 read as 0x04030201.
inline std::int32_t readLe32(std::span<const std::uint8_t> bytes, std::size_t pos)
{
    const std::uint32_t v = static_cast<std::uint32_t>(bytes[pos]) |
                            (static_cast<std::uint32_t>(bytes[pos + 1]) << 8) |
                            (static_cast<std::uint32_t>(bytes[pos + 2]) << 16) |
                            (static_cast<std::uint32_t>(bytes[pos + 3]) << 24);
    return static_cast<std::int32_t>(v);
}

inline void appendLe32(std::vector<std::uint8_t>& out, std::int32_t value)
{
    // Going through uint32_t makes negative values round-trip: -1 is written as FF FF FF FF, and
    // readLe32 gives -1 back.
    const auto v = static_cast<std::uint32_t>(value);
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 24));
}

// Uses the same byte order as appendLe32 but writes in place, and pos + 4 must lie within bytes.
inline void storeLe32(std::span<std::uint8_t> bytes, std::size_t pos, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    bytes[pos] = static_cast<std::uint8_t>(v);
    bytes[pos + 1] = static_cast<std::uint8_t>(v >> 8);
    bytes[pos + 2] = static_cast<std::uint8_t>(v >> 16);
    bytes[pos + 3] = static_cast<std::uint8_t>(v >> 24);
}

} // namespace dodari
