// Explode on arbitrary bytes, through both interfaces, and the round trip of whatever it
// decoded: explode(implode(x)) must give x back in every mode.
#include "dcl/dcl.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Io {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
    unsigned chunk;
    std::vector<std::uint8_t> out;
};

unsigned readChunk(char* buf, unsigned* size, void* param)
{
    auto* io = static_cast<Io*>(param);
    std::size_t n = std::min<std::size_t>({std::size_t(*size), std::size_t(io->chunk), io->size - io->pos});
    std::memcpy(buf, io->data + io->pos, n);
    io->pos += n;
    return static_cast<unsigned>(n);
}

void collect(char* buf, unsigned* size, void* param)
{
    auto* io = static_cast<Io*>(param);
    io->out.insert(io->out.end(), buf, buf + *size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> out;
    const int code = dcl::explodeBuffer({data, size}, out);

    // The callback form must agree byte for byte and code for code, whatever the chunking.
    Io io{data, size, 0, size > 0 ? 1u + data[size - 1] % 13u : 1u, {}};
    std::vector<char> work(dcl::EXP_BUFFER_SIZE);
    const unsigned callbackCode = dcl::explode(readChunk, collect, work.data(), &io);
    if (callbackCode != unsigned(code) || io.out != out)
        std::abort();

    const dcl::LiteralMode mode = size > 0 && (data[0] & 1) ? dcl::CMP_ASCII : dcl::CMP_BINARY;
    const unsigned dict = 1024u << (size > 1 ? data[1] % 3 : 2);
    const auto level = size > 2 && (data[2] & 1) && out.size() < 20000 ? dcl::ImplodeLevel::Best
                                                                        : dcl::ImplodeLevel::Default;
    const std::vector<std::uint8_t> packed = dcl::implodeBuffer(out, mode, dict, level);
    std::vector<std::uint8_t> back;
    if (dcl::explodeBuffer(packed, back) != dcl::CMP_NO_ERROR || back != out)
        std::abort();
    return 0;
}
