#pragma once
// Image entries of the catalogue as bitmaps. The caller owns the result.
#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace dodari {

class Catalogue;
struct TreeNode;

// 24-bit bitmap of a JPEG entry. Decoding errors raise std::runtime_error naming the entry.
QImage LoadJpegEntry(const Catalogue& catalogue, const TreeNode* node);
// A BMP entry in the format stored in the file.
QImage LoadBmpEntry(const Catalogue& catalogue, const TreeNode* node);
// 32-bit bitmap of a TGA entry; a TGA the decoder leaves alone (colour map, depth below 16)
// gives a null image.
QImage LoadTgaEntry(const Catalogue& catalogue, const TreeNode* node);

// Chooses the decoder by the entry's extension (".JPG", ".JPEG", ".BMP", ".TGA", any case);
// a null image for any other entry.
QImage LoadImageEntry(const Catalogue& catalogue, const TreeNode* node);
bool isImageEntryName(const std::string& name);

// The PNG file of a bitmap, as extraction writes pictures (and the Image sheet saves them).
// Raises std::runtime_error when Qt cannot encode it.
std::vector<std::uint8_t> encodePng(const QImage& image);

} // namespace dodari
