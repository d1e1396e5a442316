// Feeds arbitrary bytes to the image decoders. A clean decode or a std::runtime_error are the only
// acceptable outcomes; the sanitizers report everything else.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "archive/image/bmp_decoder.h"
#include "archive/image/jpeg_decoder.h"
#include "archive/image/tga_decoder.h"

namespace {

// Headers may legitimately claim up to the decoders' size limit (a 1 GiB bitmap); such inputs
// are accepted by design but make each run take seconds, so the fuzzer skips them.
constexpr std::int64_t kFuzzPixelBudget = 4096 * 4096;

std::int64_t tgaPixels(std::span<const std::uint8_t> b)
{
    if (b.size() < 18)
        return 0;
    return static_cast<std::int64_t>(b[12] | b[13] << 8) * (b[14] | b[15] << 8);
}

std::int64_t bmpPixels(std::span<const std::uint8_t> b)
{
    if (b.size() < 30)
        return 0;
    auto i32 = [&](std::size_t at) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8
                                         | static_cast<std::uint32_t>(b[at + 2]) << 16
                                         | static_cast<std::uint32_t>(b[at + 3]) << 24);
    };
    const std::int64_t w = i32(18);
    const std::int64_t h = i32(22);
    return (w < 0 ? -w : w) * (h < 0 ? -h : h);
}

// Size in the first start-of-frame marker of a JPEG stream, 0 when none is found.
std::int64_t jpegPixels(std::span<const std::uint8_t> b)
{
    for (std::size_t i = 0; i + 8 < b.size(); ++i) {
        if (b[i] == 0xFF && b[i + 1] >= 0xC0 && b[i + 1] <= 0xCF && b[i + 1] != 0xC4 && b[i + 1] != 0xC8
            && b[i + 1] != 0xCC)
            return static_cast<std::int64_t>(b[i + 5] << 8 | b[i + 6]) * (b[i + 7] << 8 | b[i + 8]);
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    if (tgaPixels(bytes) <= kFuzzPixelBudget) {
        try {
            QImage bitmap;
            dodari::DecodeTga(bytes, bitmap);
        } catch (const std::runtime_error&) {
        }
    }
    if (bmpPixels(bytes) <= kFuzzPixelBudget) {
        try {
            (void)dodari::decodeBmp(bytes);
        } catch (const std::runtime_error&) {
        }
    }
    if (jpegPixels(bytes) <= kFuzzPixelBudget) {
        try {
            (void)dodari::decodeJpeg(bytes);
        } catch (const std::runtime_error&) {
        }
    }
    return 0;
}
