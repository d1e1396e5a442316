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

// A header claims the size; only the data can fill it. A decoder allocates no more pixels than
// its data bytes can possibly draw (fillablePixels), so that a few hostile bytes cannot make it
// allocate and clear a gigabyte. Up to kUnfilledAllowance pixels more are accepted: a small
// picture cut short still shows what it has.
inline constexpr std::int64_t kUnfilledAllowance = 1 << 20; // 4 MiB at 32 bits per pixel

// Throws std::runtime_error naming the format, the size and the data when width x height exceeds
// fillablePixels + kUnfilledAllowance.
void checkImageFillable(std::string_view format, std::int64_t width, std::int64_t height, std::uint64_t dataBytes,
                        std::uint64_t fillablePixels);

} // namespace dodari
