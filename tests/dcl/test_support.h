/*
 * Builds byte inputs for the codec tests: a string's bytes, seeded random bytes over a chosen
 * alphabet, and seeded random script-like text. It also gives a read callback that hands out input
 * in small pieces and a write callback that gathers output. Both callbacks share one ChunkedInput,
 * passed through their void pointer.
 */
#pragma once
// Input generators and callback helpers shared by the codec's tests.
#include "dcl/dcl.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace dcl_test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Each byte is the generator's output modulo `alphabet`, so values lie in 0..alphabet-1. A fixed
// seed gives the same bytes on every run, because mt19937 is fully determined by its seed.
inline Bytes randomBytes(std::size_t n, unsigned seed, unsigned alphabet = 256)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<std::uint8_t>(rng() % alphabet);
    return b;
}

// Each line has 0 to 3 leading spaces and 1 to 4 tokens, each followed by a space, and ends in
// CRLF. The final resize cuts the text to exactly n bytes, so the last line may stop mid-token.
inline Bytes scriptText(std::size_t n, unsigned seed)
{
    static const char* const words[] = {"ON INIT", "{", "}", "ACCEPT", "SET", "IF", "ELSE", "GOTO",
                                        "USEMESH", "\"HUMAN\\GOBLIN.TEO\"", "PLAYANIM", "§TIMER",
                                        "~£LIFE~", "SPEAK", "REFUSE", "INVENTORY ADD", "1000", "-12"};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) {
        s.append(rng() % 4, ' ');
        for (unsigned w = 0, count = 1 + rng() % 4; w < count; ++w) {
            s += words[rng() % std::size(words)];
            s += ' ';
        }
        s += "\r\n";
    }
    s.resize(n);
    return bytesOf(s);
}

// A read callback that hands out at most `chunk` bytes per call.
struct ChunkedInput {
    // Not owned: the vector must outlive every read made through this struct.
    const Bytes* data;
    std::size_t pos = 0;
    unsigned chunk = 1;
    Bytes output;
    unsigned reads = 0;
};

inline unsigned chunkedRead(char* buf, unsigned* size, void* param)
{
    auto* s = static_cast<ChunkedInput*>(param);
    ++s->reads;
    // Takes the smallest of the caller's buffer size, `chunk` and the bytes left. Once `pos`
    // reaches the end it returns 0, and `reads` still counts that empty call.
    std::size_t n = std::min<std::size_t>({std::size_t(*size), std::size_t(s->chunk), s->data->size() - s->pos});
    std::copy_n(s->data->begin() + static_cast<std::ptrdiff_t>(s->pos), n, buf);
    s->pos += n;
    return static_cast<unsigned>(n);
}

inline void collectWrite(char* buf, unsigned* size, void* param)
{
    auto* s = static_cast<ChunkedInput*>(param);
    s->output.insert(s->output.end(), buf, buf + *size);
}

} // namespace dcl_test
