#pragma once
// Windows bitmaps (BMP), decoded with the pixel format stored in the file.
#include <cstdint>
#include <span>

#include <QImage>

namespace dodari {

// Text key of the decoded image that holds the file's bits per pixel ("1", "4", "8", "16", "24",
// "32"). 4-bit pictures are widened to one byte per pixel (Qt has no 4-bit format); byte-wise
// operations that must treat them as 4-bit data read this key.
inline constexpr const char* kBmpBitsPerPixelKey = "BitsPerPixel";

// Decodes a BMP file held in memory, keeping the stored format:
//   1 bit            -> QImage::Format_Mono with the file's colour table
//   4 bits, RLE4     -> QImage::Format_Indexed8 (one index per byte) with the colour table
//   8 bits, RLE8     -> QImage::Format_Indexed8 with the colour table
//   16 bits 5-5-5    -> QImage::Format_RGB555; 5-6-5 bit fields -> QImage::Format_RGB16
//   24 bits          -> QImage::Format_RGB888
//   32 bits          -> QImage::Format_RGB32, or QImage::Format_ARGB32 when the file has an alpha mask
// Other bit-field layouts are converted to Format_RGB32 / Format_ARGB32. Colour tables shorter than
// the index range are completed with opaque black, so every index has a colour.
// Bottom-up and top-down (negative height) files are both read.
// Throws std::runtime_error with a message naming the problem (not a BMP file, truncated, bad or
// unsupported header values, size beyond image_limits.h).
QImage decodeBmp(std::span<const std::uint8_t> bytes);

} // namespace dodari
