#pragma once
// JPEG images through libjpeg.
#include <cstdint>
#include <span>

#include <QImage>

namespace dodari {

// Decodes a JPEG image held in memory into a 24-bit bitmap (QImage::Format_RGB888, bytes red,
// green, blue). Grayscale and CMYK pictures are converted to RGB.
// Throws std::runtime_error with libjpeg's message when the data are not a JPEG image, are
// damaged or end before the image is complete, and when the size exceeds image_limits.h.
QImage decodeJpeg(std::span<const std::uint8_t> bytes);

} // namespace dodari
