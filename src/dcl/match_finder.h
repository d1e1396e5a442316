#pragma once
// Match search over chains of equal three-byte hashes, shared by both parsers of implode.
//
// A chain link is the distance from a position back to the previous position with the same
// hash (0 = none within the dictionary). The search walks candidates nearest first and keeps only
// those longer than every nearer one, so it yields, for each reachable length, the nearest
// distance that reaches it: the only distance worth coding, since distance codes never get
// shorter with the distance. Once a match of length L is known, a longer one must also share the
// three bytes at offset L - 2, whose chain is usually far sparser, so the walk moves over to it.
#include "dcl/implode_internal.h"

#include <cstddef>
#include <cstdint>

namespace dcl::detail {

// Lengths from..to are reached at `distance`, and by nothing nearer.
struct Interval {
    unsigned from, to, distance;
};

// Appends to `out` the intervals of lengths 3..maxLen reachable from position i, nearest
// distance first, and returns their number (at most maxLen - 2). `link(q)` must be valid for
// every position q from i - dictSize to i + maxLen - 3; maxLen <= kMaxMatch and i + maxLen <= the
// input size. `maxSteps` bounds the chain nodes visited, candidates and nodes passed over alike,
// so the work per position is bounded whatever the input; with no bound the result is exact.
template <class Link>
unsigned findMatches(const std::uint8_t* data, std::size_t i, unsigned maxLen, std::size_t dictSize,
                     const Link& link, unsigned maxSteps, Interval* out)
{
    unsigned count = 0;
    unsigned longest = 2;
    const std::uint8_t* cur = data + i;
    std::size_t k = 0, q = i; // q walks the chain of the three bytes at offset k
    while (maxSteps-- > 0) {
        const unsigned step = link(q);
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
        if (len == maxLen)
            break;
        // Move to the chain at offset longest - 2, past the candidates nearer than d: those
        // differ from the current bytes before offset longest, so none of them is longer.
        k = longest - 2;
        q = i + k;
        // The nodes passed over here count against the same bound: on text the chain of a
        // common trigram can hold thousands of nearer positions.
        for (unsigned s = link(q); s != 0 && i + k - (q - s) <= d; s = link(q)) {
            if (maxSteps == 0)
                return count;
            --maxSteps;
            q -= s;
        }
    }
    return count;
}

} // namespace dcl::detail
