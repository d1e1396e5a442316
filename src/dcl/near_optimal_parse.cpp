// The default parse of implode: close to the optimal parse at a fraction of its cost.
//
// Every code of the format has a fixed length, so the cost of a literal or of a copy is an exact
// number of bits, and the best parse of a stretch is a shortest path. The parser moves forward,
// finds at each position the nearest distance for each longer length (over chains walked to a
// bounded depth), and lowers the cost of every position those copies reach. A stretch of kSegment
// positions is decided at once (deciding sooner, whenever no copy crosses a position, made the
// bookkeeping per stretch the main cost on data with few copies); a copy of at least
// kGreedyLength bytes is taken at once, which keeps long runs and repeated blocks cheap.
//
// Memory: fixed tables only (a ring of chain links and pair distances, hash heads, the stretch),
// about 450 KB whatever the input size (per part when the input is coded in parts).
#include "dcl/implode_internal.h"
#include "dcl/match_finder.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

namespace dcl::detail {
namespace {

constexpr unsigned kRing = 8192;          // > dictionary + longest match: links ahead stay valid
constexpr unsigned kMaxSteps = 24;        // chain nodes visited per position
constexpr unsigned kGreedyLength = 24;    // copies this long are taken without weighing others
constexpr unsigned kSegment = 2048;       // longest stretch decided at once

constexpr auto kLengthBits = [] {
    std::array<std::uint8_t, kMaxMatch + 1> bits{};
    for (unsigned l = kMinMatch; l <= kMaxMatch; ++l)
        bits[l] = static_cast<std::uint8_t>(lengthTokenBits(l));
    return bits;
}();

// Chain links (three-byte hashes) and nearest equal byte pairs, filled ahead of the parse so that
// the search can move to the chain of any offset inside the longest match.
class LinkRing {
public:
    // Links are made from position `start` on; earlier bytes are never matched.
    LinkRing(std::span<const std::uint8_t> in, std::size_t dictSize, std::size_t start)
        : data_(in.data()), n_(in.size()), dictSize_(dictSize), next_(start)
    {
        head_.fill(kNone);
        lastPair_.fill(0);
    }

    unsigned operator()(std::size_t q) const { return link_[q & (kRing - 1)]; }
    unsigned pairDistance(std::size_t q) const { return pair_[q & (kRing - 1)]; }

    // Fills the links of every position up to i + kMaxMatch. The heads keep positions modulo
    // 2^16: a stale head can only name a wrong earlier position, which the byte comparisons of
    // the search reject or take for what it really is.
    void advanceTo(std::size_t i)
    {
        const std::size_t to = std::min(n_ >= 2 ? n_ - 1 : 0, i + kMaxMatch + 1);
        for (; next_ < to; ++next_) {
            const std::size_t q = next_;
            const auto q16 = static_cast<std::uint16_t>(q);
            const std::uint32_t pairValue = data_[q] | (data_[q + 1] << 8);
            // Every pair has its own slot, so the last position seen is exact: no bytes to compare.
            // Without branches: whether a pair is found is as good as random on most data.
            std::uint32_t& seen = lastPair_[pairValue];
            const std::size_t pd = q + 1 - seen;
            pair_[q & (kRing - 1)] = static_cast<std::uint16_t>(pd * ((seen != 0) & (pd <= 256)));
            seen = static_cast<std::uint32_t>(q + 1);
            if (q + 2 >= n_) {
                link_[q & (kRing - 1)] = 0;
                continue;
            }
            const std::uint32_t v = pairValue | (data_[q + 2] << 16);
            std::uint16_t& h = head_[(v * 2654435761u) >> (32 - kHashBits)];
            const unsigned d = static_cast<std::uint16_t>(q16 - h);
            const bool linked = (h != kNone) & (d <= dictSize_) & (d <= q);
            link_[q & (kRing - 1)] = static_cast<std::uint16_t>(d * linked);
            h = q16;
        }
    }

private:
    static constexpr unsigned kHashBits = 16;
    static constexpr std::uint16_t kNone = 0xFFFF; // positions 65535 modulo 2^16 are never linked to

    const std::uint8_t* data_;
    std::size_t n_;
    std::size_t dictSize_;
    std::size_t next_;
    std::array<std::uint16_t, std::size_t(1) << kHashBits> head_;
    // Per byte pair: its last position + 1, 0 = none yet. Past 4 GiB the stored value wraps; the
    // distance then comes out larger than the true one, never smaller, so a pair may be missed
    // but none is ever made up.
    std::array<std::uint32_t, 65536> lastPair_;
    std::array<std::uint16_t, kRing> link_{}, pair_{};
};

struct Node {
    std::uint32_t cost;
    std::uint16_t length; // of the token ending here: 1 = a literal
    std::uint16_t distance;
};

} // namespace

void parseNearOptimal(std::span<const std::uint8_t> in, std::size_t from, std::size_t to, TokenWriter& out,
                      bool binary, unsigned dictBits)
{
    const std::uint8_t* data = in.data();
    const std::size_t dictSize = std::size_t(64) << dictBits;
    const LiteralCosts lit(binary);
    auto ring = std::make_unique<LinkRing>(in, dictSize, from > dictSize ? from - dictSize : 0);
    std::vector<Node> opt(kSegment + kMaxMatch + 1);
    std::vector<std::uint16_t> ends(kSegment + 1); // the path's token ends, last first
    std::array<Interval, kMaxMatch> intervals;

    std::size_t base = from;
    while (base < to) {
        opt[0] = {0, 0, 0};
        unsigned last = 0; // furthest position reached so far, relative to base
        unsigned j = 0;
        unsigned greedyLength = 0, greedyDistance = 0;
        auto reach = [&](unsigned to) {
            for (; last < to; )
                opt[++last].cost = std::numeric_limits<std::uint32_t>::max();
        };
        for (;; ++j) {
            const std::size_t i = base + j;
            if (i == to || j == kSegment)
                break;
            const std::uint32_t c0 = opt[j].cost;
            reach(j + 1);
            const std::uint32_t cl = c0 + lit.bits[data[i]];
            if (cl < opt[j + 1].cost)
                opt[j + 1] = {cl, 1, 0};
            const unsigned maxLen = static_cast<unsigned>(std::min<std::size_t>(kMaxMatch, to - i));
            if (maxLen < 2)
                continue;
            ring->advanceTo(i);
            if (const unsigned d2 = ring->pairDistance(i); d2 != 0) {
                reach(j + 2);
                const std::uint32_t c = c0 + kLengthBits[2] + distanceBits(2, d2, dictBits);
                if (c < opt[j + 2].cost)
                    opt[j + 2] = {c, 2, static_cast<std::uint16_t>(d2)};
            }
            if (maxLen < 3)
                continue;
            const unsigned count = findMatches(data, i, maxLen, dictSize, *ring, kMaxSteps, intervals.data());
            if (count == 0)
                continue;
            if (intervals[count - 1].to >= kGreedyLength) {
                greedyLength = intervals[count - 1].to;
                greedyDistance = intervals[count - 1].distance;
                break;
            }
            reach(j + intervals[count - 1].to);
            for (unsigned k = 0; k < count; ++k) {
                const Interval& iv = intervals[k];
                const std::uint32_t cd = c0 + distanceBits(3, iv.distance, dictBits);
                for (unsigned l = iv.from; l <= iv.to; ++l) {
                    const std::uint32_t c = cd + kLengthBits[l];
                    if (c < opt[j + l].cost)
                        opt[j + l] = {c, static_cast<std::uint16_t>(l), static_cast<std::uint16_t>(iv.distance)};
                }
            }
        }

        // The cheapest way to position j, traced back and written in order.
        std::size_t tokens = 0;
        for (unsigned k = j; k > 0; k -= opt[k].length)
            ends[tokens++] = static_cast<std::uint16_t>(k);
        std::size_t at = base;
        while (tokens > 0) {
            const Node& t = opt[ends[--tokens]];
            if (t.length == 1)
                out.literal(data[at]);
            else
                out.match(t.length, t.distance);
            at += t.length;
        }
        base += j;
        if (greedyLength != 0) {
            out.match(greedyLength, greedyDistance);
            base += greedyLength;
        }
    }
}

} // namespace dcl::detail
