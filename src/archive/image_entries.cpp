/*
 * Loads catalogue entries as images: it reads an entry's bytes and picks the JPEG, BMP or TGA
 * decoder by extension. It also re-encodes a QImage as PNG bytes. decodeEntry is the shared path.
 * A null node or a non-entry gives a null image. A decoder's exception comes back as
 * std::runtime_error prefixed with the node's path. Extensions match without regard to case, and
 * isImageEntryName accepts the same four that LoadImageEntry dispatches.
 */
#include "archive/image_entries.h"

#include <QBuffer>
#include <QByteArray>

#include <stdexcept>
#include <string>

#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "archive/image/bmp_decoder.h"
#include "archive/image/jpeg_decoder.h"
#include "archive/image/tga_decoder.h"
#include "platform/cp1252.h"

namespace dodari {

namespace {

template <typename Decode>
QImage decodeEntry(const Catalogue& catalogue, const TreeNode* node, Decode decode)
{
    if (node == nullptr || !node->isEntry())
        return {};
    // The read sits outside the try, so anything it throws does not get the path prefix.
    const auto bytes = ReadEntryData(catalogue, node);
    try {
        return decode(bytes);
    } catch (const std::exception& e) {
        throw std::runtime_error(Catalogue::GetNodePath(node) + ": " + e.what());
    }
}

std::string upperExtension(const std::string& name)
{
    // The last dot counts, so "a.tar.bmp" gives ".BMP". A name without a dot gives an empty
    // string, which matches no extension.
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : asciiUpper(std::string_view(name).substr(dot));
}

} // namespace

QImage LoadJpegEntry(const Catalogue& catalogue, const TreeNode* node)
{
    return decodeEntry(catalogue, node, [](const std::vector<std::uint8_t>& b) { return decodeJpeg(b); });
}

QImage LoadBmpEntry(const Catalogue& catalogue, const TreeNode* node)
{
    return decodeEntry(catalogue, node, [](const std::vector<std::uint8_t>& b) { return decodeBmp(b); });
}

QImage LoadTgaEntry(const Catalogue& catalogue, const TreeNode* node)
{
    return decodeEntry(catalogue, node, [](const std::vector<std::uint8_t>& b) {
        // For a colour-mapped TGA or one below 16 bits DecodeTga leaves this untouched, so a null
        // image comes back.
        QImage image;
        DecodeTga(b, image);
        return image;
    });
}

bool isImageEntryName(const std::string& name)
{
    const std::string ext = upperExtension(name);
    return ext == ".JPG" || ext == ".JPEG" || ext == ".BMP" || ext == ".TGA";
}

QImage LoadImageEntry(const Catalogue& catalogue, const TreeNode* node)
{
    if (node == nullptr || !node->isEntry())
        return {};
    const std::string ext = upperExtension(node->text);
    if (ext == ".JPG" || ext == ".JPEG")
        return LoadJpegEntry(catalogue, node);
    if (ext == ".BMP")
        return LoadBmpEntry(catalogue, node);
    if (ext == ".TGA")
        return LoadTgaEntry(catalogue, node);
    return {};
}

std::vector<std::uint8_t> encodePng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An encoding failure throws instead of returning empty bytes.
    if (!image.save(&buffer, "PNG"))
        throw std::runtime_error("cannot encode the image as PNG");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

} // namespace dodari
