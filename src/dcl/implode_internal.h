#pragma once
// Pieces shared by the two parsers of implode: the token writer, literal costs and match length.
#include "dcl/code_tables.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace dcl::detail {

inline std::uint64_t loadLE64(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

// Length of the common prefix of a and b (a before b, overlapping allowed), at most maxLen;
// b + maxLen must not pass the end of the input.
inline unsigned matchLength(const std::uint8_t* a, const std::uint8_t* b, unsigned maxLen)
{
    unsigned len = 0;
    while (len + 8 <= maxLen) {
        const std::uint64_t x = loadLE64(a + len) ^ loadLE64(b + len);
        if (x != 0)
            return len + static_cast<unsigned>(std::countr_zero(x)) / 8;
        len += 8;
    }
    while (len < maxLen && a[len] == b[len])
        ++len;
    return len;
}

// Writes the header and the tokens of one stream into a vector sized for the worst case.
class TokenWriter {
public:
    TokenWriter(std::vector<std::uint8_t>& out, std::size_t inputSize, bool binary, unsigned dictBits)
        : out_(out), binary_(binary), dictBits_(dictBits)
    {
        // Worst case: every byte an ASCII literal of 14 bits, plus header, end code and slack.
        out_.resize(inputSize * 14 / 8 + 32);
        pos_ = out_.data();
        *pos_++ = binary ? 0 : 1;
        *pos_++ = static_cast<std::uint8_t>(dictBits);
    }

    void literal(std::uint8_t b)
    {
        if (binary_)
            put(unsigned(b) << 1, 9);
        else
            put(unsigned(kLitCode[b]) << 1, 1 + kLitCodeLength[b]);
    }

    void match(unsigned length, unsigned distance)
    {
        putLength(length);
        const unsigned low = length == 2 ? 2 : dictBits_;
        const unsigned high = (distance - 1) >> low;
        put(kDistCode[high] | (((distance - 1) & ((1u << low) - 1)) << kDistCodeLength[high]),
            kDistCodeLength[high] + low);
    }

    void finish()
    {
        putLength(kEndLength);
        while (cnt_ > 0) {
            *pos_++ = static_cast<std::uint8_t>(buf_);
            buf_ >>= 8;
            cnt_ = cnt_ > 8 ? cnt_ - 8 : 0;
        }
        out_.resize(static_cast<std::size_t>(pos_ - out_.data()));
    }

private:
    void putLength(unsigned length)
    {
        const unsigned s = lengthSymbol(length);
        put(1u | (unsigned(kLenCode[s]) << 1) | ((length - kLenBase[s]) << (1 + kLenCodeLength[s])),
            1 + kLenCodeLength[s] + kLenExtra[s]);
    }

    void put(std::uint32_t bits, unsigned n)
    {
        buf_ |= std::uint64_t(bits) << cnt_;
        cnt_ += n;
        if (cnt_ >= 32) {
            for (int k = 0; k < 4; ++k)
                pos_[k] = static_cast<std::uint8_t>(buf_ >> (8 * k));
            pos_ += 4;
            buf_ >>= 32;
            cnt_ -= 32;
        }
    }

    std::vector<std::uint8_t>& out_;
    std::uint8_t* pos_;
    std::uint64_t buf_ = 0;
    unsigned cnt_ = 0;
    bool binary_;
    unsigned dictBits_;
};

// Bits of each literal in the chosen literal mode.
struct LiteralCosts {
    explicit LiteralCosts(bool binary)
    {
        for (unsigned b = 0; b < 256; ++b)
            bits[b] = binary ? 9 : 1 + kLitCodeLength[b];
    }
    std::uint8_t bits[256];
};

void parseNearOptimal(std::span<const std::uint8_t> in, TokenWriter& out, bool binary,
                     unsigned dictBits);
void parseOptimal(std::span<const std::uint8_t> in, TokenWriter& out, bool binary,
                  unsigned dictBits);

} // namespace dcl::detail
