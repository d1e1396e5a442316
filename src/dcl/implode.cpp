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
//
// The default level codes an input of at least 2 x kPartBytes in 2, 4 or 8 equal parts, each on its
// own thread (as many threads as the machine has cores, at most one per part), and joins their bit
// streams. A part's copies still reach back into the part before it, so the cost is one decision
// boundary per part. The number of parts depends on the input size alone: the output is the same
// on every machine.
#include "dcl/dcl.h"

#include "dcl/implode_internal.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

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

unsigned machineCores() { return std::thread::hardware_concurrency(); }

void startThread(std::vector<std::thread>& workers, const std::function<void()>& work)
{
    workers.emplace_back(work);
}

detail::WorkerStart gWorkerStart{machineCores, startThread};

constexpr std::size_t kPartBytes = 64 * 1024; // smaller parts are not worth a thread
constexpr std::size_t kMaxParts = 8;

std::size_t partCount(std::size_t n)
{
    std::size_t parts = 1;
    while (parts < kMaxParts && n / (parts * 2) >= kPartBytes)
        parts *= 2;
    return parts;
}

// The default parse of in, part by part on worker threads, joined into one stream; a single part
// is coded on this thread.
std::vector<std::uint8_t> implodeInParts(std::span<const std::uint8_t> in, bool binary, unsigned dictBits,
                                         std::size_t parts)
{
    std::vector<std::vector<std::uint8_t>> outs(parts);
    std::vector<std::size_t> bits(parts, 0);
    std::vector<std::exception_ptr> errors(parts);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t k = next++; k < parts; k = next++) {
            try {
                detail::TokenWriter writer(outs[k], in.size() / parts + 1, binary, dictBits);
                if (k == 0)
                    writer.header();
                detail::parseNearOptimal(in, in.size() * k / parts, in.size() * (k + 1) / parts, writer, binary,
                                         dictBits);
                if (k + 1 == parts)
                    writer.endCode();
                bits[k] = writer.flush();
            } catch (...) {
                errors[k] = std::current_exception();
            }
        }
    };
    const std::size_t wanted = std::min<std::size_t>(parts, std::max(1u, gWorkerStart.cores())) - 1;
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(wanted);
        for (std::size_t t = 0; t < wanted; ++t)
            gWorkerStart.start(helpers, work);
    } catch (...) {
        // No more threads to be had (or no memory to hold one): the workers already started keep
        // running and are joined below; this thread codes the parts left over.
    }
    work();
    for (std::thread& t : helpers)
        t.join();
    for (const std::exception_ptr& e : errors)
        if (e)
            std::rethrow_exception(e);

    std::vector<std::uint8_t> out = std::move(outs[0]);
    std::size_t outBits = bits[0];
    for (std::size_t k = 1; k < parts; ++k) {
        detail::appendBits(out, outBits, outs[k], bits[k]);
        std::vector<std::uint8_t>().swap(outs[k]);
    }
    return out;
}

} // namespace

namespace detail {

WorkerStart setWorkerStart(WorkerStart hooks)
{
    return std::exchange(gWorkerStart, hooks);
}

} // namespace detail

std::vector<std::uint8_t> implodeBuffer(std::span<const std::uint8_t> in, LiteralMode mode,
                                        unsigned dictSize, ImplodeLevel level)
{
    if (mode != CMP_BINARY && mode != CMP_ASCII)
        throw std::invalid_argument("implode: invalid literal mode " + std::to_string(unsigned(mode)));
    const unsigned dictBits = dictBitsOf(dictSize);
    if (dictBits == 0)
        throw std::invalid_argument("implode: invalid dictionary size " + std::to_string(dictSize));
    const bool binary = mode == CMP_BINARY;
    if (level == ImplodeLevel::Default)
        return implodeInParts(in, binary, dictBits, partCount(in.size()));
    std::vector<std::uint8_t> out;
    detail::TokenWriter writer(out, in.size(), binary, dictBits);
    writer.header();
    detail::parseOptimal(in, writer, binary, dictBits);
    writer.endCode();
    writer.flush();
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
