#pragma once
// Pieces shared by the two parsers of implode: the token writer, literal costs and match length.
#include "dcl/code_tables.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <thread>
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

// Writes tokens as a little-endian bit stream into a vector sized for the worst case. A whole
// stream is header(), the tokens, endCode(), flush(); a part of a stream coded on its own thread
// is just its tokens and flush(), and is joined to the others with appendBits.
class TokenWriter {
public:
    TokenWriter(std::vector<std::uint8_t>& out, std::size_t inputSize, bool binary, unsigned dictBits)
        : out_(out), binary_(binary), dictBits_(dictBits)
    {
        // Worst case: every byte an ASCII literal of 14 bits, plus header, end code and slack.
        out_.resize(inputSize * 14 / 8 + 32);
        pos_ = out_.data();
    }

    // The two header bytes; only at the start of a stream.
    void header()
    {
        *pos_++ = binary_ ? 0 : 1;
        *pos_++ = static_cast<std::uint8_t>(dictBits_);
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

    void endCode() { putLength(kEndLength); }

    // Writes out the pending bits, the last byte padded with zero bits, trims the vector to the
    // bytes written and returns the number of bits written.
    std::size_t flush()
    {
        const std::size_t bits = static_cast<std::size_t>(pos_ - out_.data()) * 8 + cnt_;
        while (cnt_ > 0) {
            *pos_++ = static_cast<std::uint8_t>(buf_);
            buf_ >>= 8;
            cnt_ = cnt_ > 8 ? cnt_ - 8 : 0;
        }
        out_.resize(static_cast<std::size_t>(pos_ - out_.data()));
        return bits;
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

// Codes in[from, to); copies may reach back before `from`, as far as the dictionary does.
void parseNearOptimal(std::span<const std::uint8_t> in, std::size_t from, std::size_t to, TokenWriter& out,
                      bool binary, unsigned dictBits);
void parseOptimal(std::span<const std::uint8_t> in, TokenWriter& out, bool binary,
                  unsigned dictBits);

// Appends the first srcBits bits of src to the bit stream dst, which holds dstBits bits and whose
// unused high bits in its last byte are zero; src's unused bits must be zero too.
inline void appendBits(std::vector<std::uint8_t>& dst, std::size_t& dstBits, std::span<const std::uint8_t> src,
                       std::size_t srcBits)
{
    if (srcBits == 0)
        return;
    const std::size_t srcBytes = (srcBits + 7) / 8;
    const unsigned shift = static_cast<unsigned>(dstBits % 8);
    const std::size_t at = dstBits / 8;
    dst.resize((dstBits + srcBits + 7) / 8);
    if (shift == 0) {
        std::memcpy(dst.data() + at, src.data(), srcBytes);
    } else {
        std::uint8_t* d = dst.data() + at;
        const std::size_t end = dst.size() - at;
        for (std::size_t k = 0; k < srcBytes; ++k) {
            d[k] = static_cast<std::uint8_t>(d[k] | (src[k] << shift));
            if (k + 1 < end)
                d[k + 1] = static_cast<std::uint8_t>(src[k] >> (8 - shift));
        }
    }
    dstBits += srcBits;
}

// How the default level gets its worker threads: the number of cores to use and the call that
// starts one worker and keeps it in `workers`. Tests replace them to make a start fail; a failing
// start throws (std::system_error from std::thread, std::bad_alloc from growing the vector).
struct WorkerStart {
    unsigned (*cores)();
    void (*start)(std::vector<std::thread>& workers, const std::function<void()>& work);
};
// Installs `hooks` and returns the ones they replace.
WorkerStart setWorkerStart(WorkerStart hooks);

} // namespace dcl::detail
