// Implode: encoder of the PKWARE DCL implode format.
//
// Output: byte 0 literal mode (0 binary, 1 ASCII), byte 1 dictionary size code (4, 5, 6 for
// 1024, 2048, 4096 bytes), then the tokens and the end code (a copy of length 519), the last
// byte padded with zero bits. Matches are 2..518 bytes long, at most 256 bytes back for length 2
// and at most the dictionary size otherwise. Return codes of the callback form: CMP_NO_ERROR,
// CMP_INVALID_MODE (type not 0 or 1), CMP_INVALID_DICTSIZE (size not 1024, 2048 or 4096),
// CMP_ABORT (a missing callback or work buffer).
//
// The default parser walks hash chains of bounded depth and decides lazily between the match at
// a position and the one a byte later, by the exact number of bits each saves; every code has a
// fixed length, so those savings are exact and not estimates.
#include "dcl/dcl.h"

#include "dcl/implode_internal.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace dcl {
namespace detail {
namespace {

constexpr unsigned kWindow = 4096;
constexpr unsigned kMaxChain = 48;    // candidates examined per position
constexpr unsigned kGoodLength = 32;  // matches this long are taken without looking a byte ahead
constexpr unsigned kNiceLength = 258; // stop walking the chain at a match this long

struct Match {
    unsigned length = 0;
    unsigned distance = 0;
    int saving = 0; // bits saved against coding the same bytes as literals
};

class ChainMatcher {
public:
    ChainMatcher(std::span<const std::uint8_t> in, bool binary, unsigned dictBits)
        : data_(in.data()), n_(in.size()), dictSize_(64u << dictBits), dictBits_(dictBits),
          lit_(binary), binary_(binary)
    {
        // Small inputs get small tables, so that compressing many tiny files stays cheap.
        unsigned bits = 10;
        while (bits < 15 && (std::size_t(1) << bits) < n_)
            ++bits;
        hashBits_ = bits;
        head_.assign(std::size_t(1) << bits, -1);
        pairHead_.assign(std::size_t(1) << std::min(16u, bits + 1), -1);
        pairBits_ = std::min(16u, bits + 1);
        prev_.assign(kWindow, -1);
        if (!binary) {
            litPrefix_.resize(n_ + 1);
            litPrefix_[0] = 0;
            for (std::size_t i = 0; i < n_; ++i)
                litPrefix_[i + 1] = litPrefix_[i] + lit_.bits[data_[i]];
        }
    }

    void insert(std::size_t i)
    {
        if (i + 1 >= n_)
            return;
        pairHead_[pairHash(i)] = static_cast<std::int32_t>(i);
        if (i + 2 >= n_)
            return;
        const unsigned h = hash3(i);
        prev_[i & (kWindow - 1)] = head_[h];
        head_[h] = static_cast<std::int32_t>(i);
    }

    int literalBits(std::size_t i, unsigned length) const
    {
        if (binary_)
            return 9 * int(length);
        return int(litPrefix_[i + length] - litPrefix_[i]);
    }

    int saving(std::size_t i, unsigned length, unsigned distance) const
    {
        return literalBits(i, length) -
               int(lengthTokenBits(length) + distanceBits(length, distance, dictBits_));
    }

    // The match at i that saves the most bits; position i itself is not inserted yet.
    Match find(std::size_t i) const
    {
        Match best;
        const unsigned maxLen = static_cast<unsigned>(std::min<std::size_t>(kMaxMatch, n_ - i));
        if (maxLen < 2)
            return best;
        const std::uint8_t* cur = data_ + i;
        unsigned longest = 1;

        const std::int32_t p2 = pairHead_[pairHash(i)];
        if (p2 >= 0 && i - std::size_t(p2) <= 256 && data_[p2] == cur[0] && data_[p2 + 1] == cur[1]) {
            const unsigned d = static_cast<unsigned>(i - std::size_t(p2));
            longest = matchLength(data_ + p2, cur, maxLen);
            // Longer than 2 is also fine at this distance: length 3+ reach the whole window.
            const int s = saving(i, longest, d);
            const int s2 = saving(i, 2, d);
            if (s >= s2)
                best = {longest, d, s};
            else
                best = {2, d, s2};
            if (longest == maxLen)
                return best;
        }
        if (maxLen < 3)
            return best;

        std::int32_t cand = head_[hash3(i)];
        unsigned chain = kMaxChain;
        while (cand >= 0 && chain-- > 0) {
            const std::size_t d = i - std::size_t(cand);
            if (d > dictSize_)
                break;
            const std::uint8_t* c = data_ + cand;
            if (c[longest] == cur[longest] && c[0] == cur[0]) {
                const unsigned len = matchLength(c, cur, maxLen);
                if (len > longest) {
                    longest = len;
                    if (len >= 3) {
                        const int s = saving(i, len, static_cast<unsigned>(d));
                        if (s > best.saving)
                            best = {len, static_cast<unsigned>(d), s};
                    }
                    if (len >= std::min(maxLen, kNiceLength))
                        break;
                }
            }
            cand = prev_[std::size_t(cand) & (kWindow - 1)];
        }
        return best;
    }

private:
    unsigned hash3(std::size_t i) const
    {
        const std::uint32_t v = data_[i] | (data_[i + 1] << 8) | (data_[i + 2] << 16);
        return (v * 2654435761u) >> (32 - hashBits_);
    }
    unsigned pairHash(std::size_t i) const
    {
        const std::uint32_t v = data_[i] | (data_[i + 1] << 8);
        return pairBits_ == 16 ? v : (v * 2654435761u) >> (32 - pairBits_);
    }

    const std::uint8_t* data_;
    std::size_t n_;
    std::size_t dictSize_;
    unsigned dictBits_;
    LiteralCosts lit_;
    bool binary_;
    unsigned hashBits_;
    unsigned pairBits_;
    std::vector<std::int32_t> head_, pairHead_, prev_;
    std::vector<std::uint32_t> litPrefix_;
};

} // namespace

void parseGreedyLazy(std::span<const std::uint8_t> in, TokenWriter& out, bool binary,
                     unsigned dictBits)
{
    const std::size_t n = in.size();
    ChainMatcher m(in, binary, dictBits);
    std::size_t i = 0;
    Match cur = n > 0 ? m.find(0) : Match{};
    while (i < n) {
        if (cur.saving <= 0) {
            out.literal(in[i]);
            m.insert(i);
            ++i;
            if (i < n)
                cur = m.find(i);
            continue;
        }
        if (cur.length < kGoodLength && i + 1 < n) {
            m.insert(i);
            const Match next = m.find(i + 1);
            // A literal now and the match a byte later, against this match.
            const std::size_t endCur = i + cur.length;
            if (next.length > 0 && next.saving > cur.saving) {
                out.literal(in[i]);
                ++i;
                cur = next;
                continue;
            }
            out.match(cur.length, cur.distance);
            for (std::size_t k = i + 1; k < endCur; ++k)
                m.insert(k);
            i = endCur;
        } else {
            out.match(cur.length, cur.distance);
            for (std::size_t k = i; k < i + cur.length; ++k)
                m.insert(k);
            i += cur.length;
        }
        if (i < n)
            cur = m.find(i);
    }
}

} // namespace detail

namespace {

unsigned dictBitsOf(unsigned dictSize)
{
    switch (dictSize) {
    case 1024:
        return 4;
    case 2048:
        return 5;
    case 4096:
        return 6;
    default:
        return 0;
    }
}

} // namespace

std::vector<std::uint8_t> implodeBuffer(std::span<const std::uint8_t> in, LiteralMode mode,
                                        unsigned dictSize, ImplodeLevel level)
{
    if (mode != CMP_BINARY && mode != CMP_ASCII)
        throw std::invalid_argument("implode: invalid literal mode " + std::to_string(unsigned(mode)));
    const unsigned dictBits = dictBitsOf(dictSize);
    if (dictBits == 0)
        throw std::invalid_argument("implode: invalid dictionary size " + std::to_string(dictSize));
    std::vector<std::uint8_t> out;
    detail::TokenWriter writer(out, in.size(), mode == CMP_BINARY, dictBits);
    if (level == ImplodeLevel::Best)
        detail::parseOptimal(in, writer, mode == CMP_BINARY, dictBits);
    else
        detail::parseGreedyLazy(in, writer, mode == CMP_BINARY, dictBits);
    writer.finish();
    return out;
}

// The callback form gathers the whole input first: both parsers look at the input as one block.
// The work buffer is not needed for that and stays untouched.
unsigned implode(ReadCallback read, WriteCallback write, char* work_buf, void* param,
                 unsigned* type, unsigned* dsize)
{
    if (read == nullptr || write == nullptr || work_buf == nullptr)
        return CMP_ABORT;
    if (type == nullptr || (*type != CMP_BINARY && *type != CMP_ASCII))
        return CMP_INVALID_MODE;
    if (dsize == nullptr || dictBitsOf(*dsize) == 0)
        return CMP_INVALID_DICTSIZE;

    std::vector<std::uint8_t> input;
    constexpr unsigned kChunk = 4096;
    for (;;) {
        const std::size_t used = input.size();
        input.resize(used + kChunk);
        unsigned size = kChunk;
        const unsigned got = std::min(read(reinterpret_cast<char*>(input.data() + used), &size, param), kChunk);
        input.resize(used + got);
        if (got == 0)
            break;
    }
    std::vector<std::uint8_t> out =
        implodeBuffer(input, static_cast<LiteralMode>(*type), *dsize, ImplodeLevel::Default);
    for (std::size_t done = 0; done < out.size();) {
        unsigned size = static_cast<unsigned>(std::min<std::size_t>(out.size() - done, kChunk));
        const unsigned chunk = size;
        write(reinterpret_cast<char*>(out.data() + done), &size, param);
        done += chunk;
    }
    return CMP_NO_ERROR;
}

} // namespace dcl
