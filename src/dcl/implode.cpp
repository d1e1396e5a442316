// Implode: encoder of the PKWARE DCL implode format.
//
// Output: byte 0 literal mode (0 binary, 1 ASCII), byte 1 dictionary size code (4, 5, 6 for
// 1024, 2048, 4096 bytes), then the tokens and the end code (a copy of length 519), the last
// byte padded with zero bits. Matches are 2..518 bytes long, at most 256 bytes back for length 2
// and at most the dictionary size otherwise. Return codes of the callback form: CMP_NO_ERROR,
// CMP_INVALID_MODE (type not 0 or 1), CMP_INVALID_DICTSIZE (size not 1024, 2048 or 4096),
// CMP_ABORT (a missing callback or work buffer).
//
// Two parsers: the default one (near_optimal_parse.cpp) weighs the copies a bounded search finds by
// their exact cost; "best" (optimal_parse.cpp) finds every copy and yields the smallest stream.
#include "dcl/dcl.h"

#include "dcl/implode_internal.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace dcl {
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
        detail::parseNearOptimal(in, writer, mode == CMP_BINARY, dictBits);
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
