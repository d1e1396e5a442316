#pragma once
// Size limits shared by the image decoders. A damaged or hostile header can claim any size; the
// decoders refuse a bitmap that would not reasonably fit in memory before allocating it, instead
// of asking for gigabytes.
#include <cstdint>
#include <string_view>

namespace dodari {

// Largest bitmap any decoder creates: 16384 x 16384 pixels (1 GiB at 32 bits per pixel). The
// game's own textures are a few hundred pixels wide.
inline constexpr std::int64_t kMaxImageSide = 16384;
inline constexpr std::int64_t kMaxImagePixels = kMaxImageSide * kMaxImageSide;

// Throws std::runtime_error naming the format and the size when width x height pixels exceed
// kMaxImagePixels.
void checkImageSize(std::string_view format, std::int64_t width, std::int64_t height);

} // namespace dodari
