#pragma once
// Match search of the default parse of implode.
//
// It yields, for each reachable length, the nearest distance that reaches it: the only distance
// worth coding, since distance codes never get shorter with the distance. The nearest equal
// triple gives the shortest copies; longer ones come from a chain of equal four-byte hashes (a
// chain link is the distance from a position back to the previous position with the same hash,
// 0 = none within the dictionary), walked nearest first, keeping only candidates longer than every
// nearer one. Once a match of length L is known, a longer one must also share the four bytes at
// offset L - 3, whose chain is usually far sparser, so the walk moves over to it.
#include "dcl/implode_internal.h"

#include <cstddef>
#include <cstdint>

namespace dcl::detail {

// Lengths from..to are reached at `distance`, and by nothing nearer.
struct Interval {
    unsigned from, to, distance;
};

// Appends to `out` the intervals of lengths 3..maxLen reachable from position i, nearest
// distance first, and returns their number (at most maxLen - 2). `ring(q)` is the chain link and
// `ring.tripleDistance(q)` the nearest equal triple of position q; both must be valid for every
// position q from i - dictSize to i + maxLen - 4. maxLen <= kMaxMatch and i + maxLen <= the
// input size. `maxSteps` bounds the chain nodes visited, candidates and nodes passed over alike,
// so the work per position is bounded whatever the input.
template <class Ring>
unsigned findMatches(const std::uint8_t* data, std::size_t i, unsigned maxLen, std::size_t dictSize, const Ring& ring,
                     unsigned maxSteps, Interval* out)
{
    unsigned count = 0;
    unsigned longest = 2;
    const std::uint8_t* cur = data + i;
    std::size_t k = 0, q = i; // q walks the chain of the four bytes at offset k
    std::size_t nearest = 0;  // distance of the longest match so far
    // Moves the walk to the chain at offset longest - 3, past the candidates nearer than the
    // longest match: those differ from the current bytes before offset longest, so none of them
    // is longer. The nodes passed over count against the bound: on text the chain of a common
    // word can hold many nearer positions. False when the bound is spent.
    const auto moveToLongestChain = [&] {
        k = longest - 3;
        q = i + k;
        for (unsigned s = ring(q); s != 0 && i + k - (q - s) <= nearest; s = ring(q)) {
            if (maxSteps == 0)
                return false;
            --maxSteps;
            q -= s;
        }
        return true;
    };
    if (const unsigned d3 = ring.tripleDistance(i); d3 != 0) {
        const unsigned len = 3 + matchLength(cur - d3 + 3, cur + 3, maxLen - 3);
        out[count++] = {3, len, d3};
        longest = len;
        nearest = d3;
        if (len == maxLen || (len >= 4 && !moveToLongestChain()))
            return count;
    }
    while (maxSteps-- > 0) {
        const unsigned step = ring(q);
        if (step == 0)
            break;
        q -= step;
        const std::size_t d = i + k - q;
        if (d > dictSize || q < k)
            break;
        const std::uint8_t* c = data + (q - k);
        // Only a candidate longer than the longest so far matters: its bytes up to and including
        // offset `longest` must all match, so check that byte and the eight before it first.
        if (c[longest] != cur[longest] ||
            (longest >= 8 && loadLE64(c + longest - 8) != loadLE64(cur + longest - 8)))
            continue;
        const unsigned len = matchLength(c, cur, maxLen);
        if (len <= longest)
            continue;
        out[count++] = {longest + 1, len, static_cast<unsigned>(d)};
        longest = len;
        nearest = d;
        if (len == maxLen || !moveToLongestChain())
            break;
    }
    return count;
}

} // namespace dcl::detail
