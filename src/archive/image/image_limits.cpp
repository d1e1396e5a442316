#include "archive/image/image_limits.h"

#include <stdexcept>
#include <string>

namespace dodari {

void checkImageSize(std::string_view format, std::int64_t width, std::int64_t height)
{
    if (width > 0 && height > 0 && width * height > kMaxImagePixels) {
        throw std::runtime_error(std::string(format) + " image is too large: " + std::to_string(width) + " x "
                                 + std::to_string(height) + " pixels (at most " + std::to_string(kMaxImagePixels)
                                 + " pixels are accepted)");
    }
}

} // namespace dodari
