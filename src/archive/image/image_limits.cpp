/*
 * Enforces the size limits shared by the image decoders, which call these checks after reading a
 * header and before allocating a bitmap. checkImageSize refuses a claimed area above
 * kMaxImagePixels; checkImageFillable refuses an area the pixel data cannot come close to
 * covering.
 */
#include "archive/image/image_limits.h"

#include <stdexcept>
#include <string>

namespace dodari {

void checkImageSize(std::string_view format, std::int64_t width, std::int64_t height)
{
    // A zero or negative side passes. Example: 65535 x 65535 gives about 4.29 billion, above
    // 268435456, and throws.
    if (width > 0 && height > 0 && width * height > kMaxImagePixels) {
        throw std::runtime_error(std::string(format) + " image is too large: " + std::to_string(width) + " x "
                                 + std::to_string(height) + " pixels (at most " + std::to_string(kMaxImagePixels)
                                 + " pixels are accepted)");
    }
}

void checkImageFillable(std::string_view format, std::int64_t width, std::int64_t height, std::uint64_t dataBytes,
                        std::uint64_t fillablePixels)
{
    if (width <= 0 || height <= 0)
        return;
    const auto pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    // Example: with fillable 0, a 100 x 100 picture (10000 pixels) passes under the 1048576
    // allowance, but 2048 x 1024 (2097152) throws.
    if (pixels > fillablePixels + static_cast<std::uint64_t>(kUnfilledAllowance)) {
        throw std::runtime_error(std::string(format) + " image claims " + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels, but its " + std::to_string(dataBytes) +
                                 " bytes of pixel data can fill at most " + std::to_string(fillablePixels) +
                                 " (damaged file)");
    }
}

} // namespace dodari
