// The optimal parse of implode ("best" level): the smallest possible stream for the input.
//
// Every code of the format has a fixed length, so the size of any parse is an exact sum, and the
// parse is a shortest path over positions. For a given length the nearest distance is never
// dearer (distance codes grow with the distance), so it suffices to know, at each position, the
// nearest distance that reaches every length: walking the hash chain from near to far and
// noting each new longest match gives exactly that, as intervals of lengths sharing a distance.
//
// The costs are computed backwards (cost[i] = cheapest coding of input[i..n)). Within one length
// code and one distance the token cost is constant, so the best length there is the one whose
// end position has the lowest cost: a range-minimum query, answered by a sparse table kept over
// a ring of the last 1024 positions. That keeps long runs (hundreds of lengths per position)
// cheap. Memory: 8 bytes per input byte plus fixed tables.
#include "dcl/implode_internal.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

namespace dcl::detail {
namespace {

constexpr unsigned kRing = 1024;       // > longest match + 1, a power of two
constexpr unsigned kLevels = 10;       // 2^9 = 512 covers a range of up to 517 lengths
constexpr unsigned kHashBits = 16;

// A sparse-table entry: cost in the high bits, the position's low 10 bits below.
using Key = std::uint64_t;
constexpr Key makeKey(std::uint64_t cost, std::size_t pos) { return (cost << 10) | (pos & (kRing - 1)); }

} // namespace

void parseOptimal(std::span<const std::uint8_t> in, TokenWriter& out, bool binary, unsigned dictBits)
{
    const std::size_t n = in.size();
    if (n == 0)
        return;
    const std::uint8_t* data = in.data();
    const std::size_t dictSize = std::size_t(64) << dictBits;
    const LiteralCosts lit(binary);

    // Forward pass: chains of equal 3-byte hashes and the nearest equal byte pair, as distances
    // (0 = none within reach).
    std::vector<std::uint16_t> chain(n, 0), pair(n, 0);
    {
        std::vector<std::int64_t> head(std::size_t(1) << kHashBits, -1);
        std::vector<std::int64_t> lastPair(65536, -1);
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const unsigned pk = data[i] | (data[i + 1] << 8);
            if (lastPair[pk] >= 0 && i - std::size_t(lastPair[pk]) <= 256)
                pair[i] = static_cast<std::uint16_t>(i - std::size_t(lastPair[pk]));
            lastPair[pk] = static_cast<std::int64_t>(i);
            if (i + 2 < n) {
                const std::uint32_t v = pk | (data[i + 2] << 16);
                const unsigned h = (v * 2654435761u) >> (32 - kHashBits);
                if (head[h] >= 0 && i - std::size_t(head[h]) <= dictSize)
                    chain[i] = static_cast<std::uint16_t>(i - std::size_t(head[h]));
                head[h] = static_cast<std::int64_t>(i);
            }
        }
    }

    // Backward pass. choice[i] = length (1 for a literal) and distance of the token at i.
    std::vector<std::uint32_t> choice(n);
    auto table = std::make_unique<std::array<std::array<Key, kRing>, kLevels>>();
    for (auto& level : *table)
        level.fill(std::numeric_limits<Key>::max());
    auto& st = *table;
    auto costAt = [&](std::size_t pos) { return st[0][pos & (kRing - 1)] >> 10; };
    auto rangeMin = [&](std::size_t a, std::size_t b) {
        const unsigned k = 31 - static_cast<unsigned>(std::countl_zero(static_cast<std::uint32_t>(b - a + 1)));
        return std::min(st[k][a & (kRing - 1)], st[k][(b + 1 - (std::size_t(1) << k)) & (kRing - 1)]);
    };
    auto store = [&](std::size_t pos, std::uint64_t cost) {
        const std::size_t r = pos & (kRing - 1);
        st[0][r] = makeKey(cost, pos);
        for (unsigned t = 1; t < kLevels; ++t)
            st[t][r] = std::min(st[t - 1][r], st[t - 1][(pos + (std::size_t(1) << (t - 1))) & (kRing - 1)]);
    };
    store(n, 0);

    struct Interval {
        unsigned from, to, distance;
    };
    std::array<Interval, kMaxMatch> intervals;

    // The longest match found one position later: inside a run or a repeated block the same
    // distance matches here one byte longer, without comparing the whole block again.
    unsigned nextLongest = 0, nextDistance = 0;
    for (std::size_t i = n; i-- > 0;) {
        const unsigned maxLen = static_cast<unsigned>(std::min<std::size_t>(kMaxMatch, n - i));
        std::uint64_t best = lit.bits[data[i]] + costAt(i + 1);
        std::uint32_t bestChoice = 1;

        if (maxLen >= 2 && pair[i] != 0) {
            const unsigned d = pair[i];
            const std::uint64_t c = lengthTokenBits(2) + distanceBits(2, d, dictBits) + costAt(i + 2);
            if (c < best) {
                best = c;
                bestChoice = 2 | (d << 10);
            }
        }

        unsigned foundLongest = 0, foundDistance = 0;
        if (maxLen >= 3) {
            // Nearest distance for every reachable length, as intervals of lengths.
            unsigned count = 0;
            unsigned longest = 2;
            const std::uint8_t* cur = data + i;
            // Candidates come nearest first from the chain of the trigram at offset k of the
            // current position (q walks that chain, the candidate is q - k). Once a match of
            // length L is known, a longer one must also share the trigram at offset L - 2,
            // whose chain is usually far sparser, so the walk moves over to it.
            std::size_t k = 0, q = i;
            while (chain[q] != 0) {
                q -= chain[q];
                const std::size_t d = i + k - q;
                if (d > dictSize || q < k)
                    break;
                const std::uint8_t* c = data + (q - k);
                // Only a candidate longer than the longest so far matters: its bytes up to and
                // including position `longest` must all match, so check the last eight first.
                if (c[longest] != cur[longest] ||
                    (longest >= 8 && loadLE64(c + longest - 8) != loadLE64(cur + longest - 8)))
                    continue;
                const unsigned len = d == nextDistance && c[0] == cur[0]
                                         ? std::min(nextLongest + 1, maxLen)
                                         : matchLength(c, cur, maxLen);
                if (len > longest) {
                    intervals[count++] = {longest + 1, len, static_cast<unsigned>(d)};
                    longest = len;
                    if (len == maxLen)
                        break;
                    k = longest - 2;
                    q = i + k;
                    while (chain[q] != 0 && i + k - (q - chain[q]) <= d)
                        q -= chain[q];
                }
            }
            if (count > 0) {
                foundLongest = intervals[count - 1].to;
                foundDistance = intervals[count - 1].distance;
            }
            for (unsigned k = 0; k < count; ++k) {
                const Interval& iv = intervals[k];
                const unsigned distBits = distanceBits(3, iv.distance, dictBits);
                for (unsigned s = lengthSymbol(iv.from); s < 16 && kLenBase[s] <= iv.to; ++s) {
                    const unsigned lo = std::max<unsigned>(iv.from, kLenBase[s]);
                    const unsigned hi = std::min<unsigned>(iv.to, kLenBase[s] + (1u << kLenExtra[s]) - 1);
                    const Key m = rangeMin(i + lo, i + hi);
                    const std::uint64_t c = (m >> 10) + 1 + kLenCodeLength[s] + kLenExtra[s] + distBits;
                    if (c < best) {
                        best = c;
                        const unsigned len = static_cast<unsigned>((m - i) & (kRing - 1));
                        bestChoice = len | (iv.distance << 10);
                    }
                }
            }
        }
        nextLongest = foundLongest;
        nextDistance = foundDistance;
        choice[i] = bestChoice;
        store(i, best);
    }

    for (std::size_t i = 0; i < n;) {
        const unsigned len = choice[i] & 1023;
        if (len == 1) {
            out.literal(data[i]);
        } else {
            out.match(len, choice[i] >> 10);
        }
        i += len;
    }
}

} // namespace dcl::detail
