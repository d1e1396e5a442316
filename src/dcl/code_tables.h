#pragma once
// The implode format's fixed code tables, shared by the encoder and the decoder.
//
// Every code is a canonical prefix code given by its bit lengths alone: codes are handed out in
// order of (length, symbol), shorter first, and then every bit is inverted, so the first code of
// the shortest length is all ones and the last code of the longest length is all zeros. The
// first bit of a code goes first into the little-endian bit stream; the values below are the
// codes as they sit in the stream (bit 0 = first bit read), ready to OR into a bit buffer.
//
// Limits: match lengths 2..518 (length 519 encodes the end of the stream); distances 1..256 for
// length 2 (6 high bits coded, 2 low bits raw) and 1..dictionary size otherwise (6 high bits
// coded, 4/5/6 low bits raw for 1024/2048/4096).
#include <array>
#include <cstdint>

namespace dcl::detail {

inline constexpr unsigned kMinMatch = 2;
inline constexpr unsigned kMaxMatch = 518;
inline constexpr unsigned kEndLength = 519;

// Length codes: symbol s covers lengths kLenBase[s] .. kLenBase[s] + 2^kLenExtra[s] - 1.
inline constexpr std::array<std::uint8_t, 16> kLenCodeLength = {3, 2, 3, 3, 4, 4, 4, 5,
                                                                5, 5, 5, 6, 6, 6, 7, 7};
inline constexpr std::array<std::uint8_t, 16> kLenExtra = {0, 0, 0, 0, 0, 0, 0, 0,
                                                           1, 2, 3, 4, 5, 6, 7, 8};
inline constexpr std::array<std::uint16_t, 16> kLenBase = {2,  3,  4,  5,  6,  7,   8,   9,
                                                           10, 12, 16, 24, 40, 72, 136, 264};

// Distance codes for the high 6 bits of (distance - 1).
inline constexpr std::array<std::uint8_t, 64> kDistCodeLength = {
    2, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
};

// Literal codes of the ASCII literal mode: short codes for letters, digits and punctuation,
// 12 and 13 bits for control and high characters.
inline constexpr std::array<std::uint8_t, 256> kLitCodeLength = {
    11, 12, 12, 12, 12, 12, 12, 12, 12, 8,  7,  12, 12, 7,  12, 12, // 0x00
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 13, 12, 12, 12, 12, 12, // 0x10
    4,  10, 8,  12, 10, 12, 10, 8,  7,  7,  8,  9,  7,  6,  7,  8,  // 0x20
    7,  6,  7,  7,  7,  7,  8,  7,  7,  8,  8,  12, 11, 7,  9,  11, // 0x30
    12, 6,  7,  6,  6,  5,  7,  8,  8,  6,  11, 9,  6,  7,  6,  6,  // 0x40
    7,  11, 6,  6,  6,  7,  9,  8,  9,  9,  11, 8,  11, 9,  12, 8,  // 0x50
    12, 5,  6,  6,  6,  5,  6,  6,  6,  5,  11, 7,  5,  6,  5,  5,  // 0x60
    6,  10, 5,  5,  5,  5,  8,  7,  8,  8,  10, 11, 11, 12, 12, 12, // 0x70
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, // 0x80
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, // 0x90
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, // 0xA0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, // 0xB0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, // 0xC0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, // 0xD0
    13, 12, 13, 13, 13, 12, 13, 13, 13, 12, 13, 13, 13, 13, 12, 13, // 0xE0
    13, 13, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, // 0xF0
};

// Stream-order code values from bit lengths (see the comment at the top).
template <std::size_t N>
constexpr std::array<std::uint16_t, N> makeCodes(const std::array<std::uint8_t, N>& lengths)
{
    std::array<std::uint16_t, N> codes{};
    unsigned next = 0;
    for (unsigned len = 1; len <= 16; ++len) {
        for (std::size_t s = 0; s < N; ++s) {
            if (lengths[s] != len)
                continue;
            const unsigned inverted = next ^ ((1u << len) - 1);
            unsigned reversed = 0;
            for (unsigned b = 0; b < len; ++b)
                reversed |= ((inverted >> (len - 1 - b)) & 1u) << b;
            codes[s] = static_cast<std::uint16_t>(reversed);
            ++next;
        }
        next <<= 1;
    }
    return codes;
}

inline constexpr auto kLenCode = makeCodes(kLenCodeLength);
inline constexpr auto kDistCode = makeCodes(kDistCodeLength);
inline constexpr auto kLitCode = makeCodes(kLitCodeLength);

// Decoding tables: indexed by the next `Bits` bits of the stream, each entry holds the symbol
// (low bits) and the code length (shifted by `Shift`).
template <unsigned Bits, std::size_t N>
constexpr std::array<std::uint16_t, (1u << Bits)>
makeDecodeTable(const std::array<std::uint8_t, N>& lengths, const std::array<std::uint16_t, N>& codes,
                unsigned shift)
{
    std::array<std::uint16_t, (1u << Bits)> table{};
    for (std::size_t s = 0; s < N; ++s)
        for (unsigned fill = codes[s]; fill < (1u << Bits); fill += 1u << lengths[s])
            table[fill] = static_cast<std::uint16_t>(s | (unsigned(lengths[s]) << shift));
    return table;
}

inline constexpr unsigned kLitDecodeBits = 13;
inline constexpr unsigned kLenDecodeBits = 7;
inline constexpr unsigned kDistDecodeBits = 8;
inline constexpr auto kLitDecode = makeDecodeTable<kLitDecodeBits>(kLitCodeLength, kLitCode, 8);
inline constexpr auto kLenDecode = makeDecodeTable<kLenDecodeBits>(kLenCodeLength, kLenCode, 4);
inline constexpr auto kDistDecode = makeDecodeTable<kDistDecodeBits>(kDistCodeLength, kDistCode, 8);

// Length symbol of each match length 2..519, looked up once per token by the encoder.
inline constexpr auto kLengthSymbol = [] {
    std::array<std::uint8_t, kEndLength + 1> symbols{};
    for (unsigned length = kMinMatch; length <= kEndLength; ++length) {
        unsigned s = 15;
        while (kLenBase[s] > length)
            --s;
        symbols[length] = static_cast<std::uint8_t>(s);
    }
    return symbols;
}();

// Length symbol of a match length 2..519.
constexpr unsigned lengthSymbol(unsigned length) { return kLengthSymbol[length]; }

// Bits of a whole copy token apart from its distance: flag, length code and extra bits.
constexpr unsigned lengthTokenBits(unsigned length)
{
    const unsigned s = lengthSymbol(length);
    return 1 + kLenCodeLength[s] + kLenExtra[s];
}

// Bits of the distance part of a copy token.
constexpr unsigned distanceBits(unsigned length, unsigned distance, unsigned dictBits)
{
    const unsigned low = length == 2 ? 2 : dictBits;
    return kDistCodeLength[(distance - 1) >> low] + low;
}

} // namespace dcl::detail
