/*
 * Bridges the codec's read and write callbacks to in-memory byte vectors. Each public call opens a
 * SlotScope that points the process-wide slots at its input and output. The codec then pulls bytes
 * through readCallback and pushes them through writeCallback, which advance the slot positions. An
 * exception caught in a callback is stored and rethrown once the codec returns. g_busy turns a
 * nested call into an ArchiveError rather than letting it overwrite the slots in use.
 */
#include "archive/compression_adapter.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "archive/archive_error.h"

namespace dodari {

namespace {

struct Slots {
    const std::vector<std::uint8_t>* in = nullptr;
    std::size_t inPos = 0;
    std::vector<std::uint8_t>* out = nullptr;
    std::size_t outPos = 0;
    std::size_t written = 0;
    std::exception_ptr error; // an exception raised inside a callback, rethrown after the call
};

Slots g_slots;
bool g_busy = false;

// Work blocks of the sizes the codec asks for, allocated once for the process.
alignas(16) char g_explodeWork[dcl::EXP_BUFFER_SIZE];
alignas(16) char g_implodeWork[dcl::CMP_BUFFER_SIZE];

// Gives the codec up to *size bytes from inPos and returns the count. Once input runs out, or
// after a write has failed, it returns 0. The min on inPos keeps a start past the end from
// underflowing.
unsigned readCallback(char* buf, unsigned* size, void*)
{
    if (g_slots.error || g_slots.in == nullptr)
        return 0;
    const auto& in = *g_slots.in;
    const std::size_t left = in.size() - std::min(g_slots.inPos, in.size());
    const std::size_t n = std::min<std::size_t>(*size, left);
    if (n > 0)
        std::memcpy(buf, in.data() + g_slots.inPos, n);
    g_slots.inPos += n;
    return static_cast<unsigned>(n);
}

void writeCallback(char* buf, unsigned* size, void*)
{
    if (g_slots.error || g_slots.out == nullptr)
        return;
    // Output grows only as far as this write reaches, so bytes past it keep their value. An
    // allocation failure is caught here instead of being thrown through the codec, and every later
    // write is dropped.
    try {
        auto& out = *g_slots.out;
        const std::size_t n = *size;
        if (out.size() < g_slots.outPos + n)
            out.resize(g_slots.outPos + n);
        std::memcpy(out.data() + g_slots.outPos, buf, n);
        g_slots.outPos += n;
        g_slots.written += n;
    } catch (...) {
        g_slots.error = std::current_exception();
    }
}

// Fills the slots for one codec call and clears them afterwards, whatever happens.
class SlotScope {
public:
    SlotScope(const std::vector<std::uint8_t>& in, std::size_t inPos, std::vector<std::uint8_t>& out,
              std::size_t outPos)
    {
        if (g_busy)
            throw ArchiveError("the compression adapter is already in use (nested call)");
        g_busy = true;
        g_slots = Slots{&in, inPos, &out, outPos, 0, nullptr};
    }
    ~SlotScope()
    {
        g_slots = Slots{};
        g_busy = false;
    }
    SlotScope(const SlotScope&) = delete;
    SlotScope& operator=(const SlotScope&) = delete;
};

// Only truncation gets its own wording; every other code is reported as damage.
std::string codecProblem(unsigned code)
{
    switch (code) {
    case dcl::CMP_TRUNCATED:
        return std::string("truncated compressed data (") + dcl::resultText(static_cast<int>(code)) + ")";
    default:
        return std::string("damaged compressed data (") + dcl::resultText(static_cast<int>(code)) + ")";
    }
}

} // namespace

bool looksImploded(const std::uint8_t* data, std::size_t size)
{
    return size >= 2 && data[0] == 0 && data[1] >= 4 && data[1] <= 6;
}

std::size_t ExplodeStream(const std::vector<std::uint8_t>& in, std::size_t inPos, std::vector<std::uint8_t>& out,
                          std::size_t outPos)
{
    SlotScope scope(in, inPos, out, outPos);
    unsigned param = 0;
    const unsigned code = dcl::explode(readCallback, writeCallback, g_explodeWork, &param);
    // The stored exception is checked before the result code, so the callback's own failure is
    // what gets reported.
    if (g_slots.error)
        std::rethrow_exception(g_slots.error);
    if (code != dcl::CMP_NO_ERROR)
        throw ArchiveError(codecProblem(code));
    // This is the count written, not out.size(), since out may have been larger before the call.
    return g_slots.written;
}

void ImplodeStream(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out, unsigned dictSize,
                   dcl::ImplodeLevel level)
{
    if (dictSize != 1024 && dictSize != 2048 && dictSize != 4096)
        throw ArchiveError("invalid dictionary size " + std::to_string(dictSize) + " (1024, 2048 or 4096)");
    // The best level goes through implodeBuffer and appends its result without using the slots.
    if (level == dcl::ImplodeLevel::Best) {
        const auto packed = dcl::implodeBuffer(in, dcl::CMP_BINARY, dictSize, level);
        out.insert(out.end(), packed.begin(), packed.end());
        return;
    }
    // Starting the output position at out.size() makes the stream append after what out already
    // holds.
    SlotScope scope(in, 0, out, out.size());
    unsigned type = dcl::CMP_BINARY;
    unsigned dsize = dictSize;
    const unsigned code = dcl::implode(readCallback, writeCallback, g_implodeWork, &g_slots, &type, &dsize);
    if (g_slots.error)
        std::rethrow_exception(g_slots.error);
    if (code != dcl::CMP_NO_ERROR)
        throw ArchiveError(std::string("compression failed (") + dcl::resultText(static_cast<int>(code)) + ")");
}

} // namespace dodari
