#pragma once
// The game's TGA images: uncompressed (type 2) and run-length (type 10) true-colour pictures.
#include <cstdint>
#include <span>

#include <QImage>

namespace dodari {

// Decodes a TGA image held in memory into `bitmap`.
//
// The result has 32 bits per pixel (QImage::Format_ARGB32: bytes blue, green, red, alpha in
// memory). The first row of pixel data is always the bottom row of the picture; the origin bit of
// the descriptor is not consulted. An image with a colour map or a depth below 16 bits leaves
// `bitmap` untouched. Image types other than 2 and 10 give an all-zero image of the header's size.
// Pixel data that end early leave the rest of the image zero; nothing is read past `bytes`.
//
// Throws std::runtime_error when the 18-byte header is incomplete or the header's size exceeds
// the limits of image_limits.h; `bitmap` is then unchanged.
void DecodeTga(std::span<const std::uint8_t> bytes, QImage& bitmap);

} // namespace dodari
