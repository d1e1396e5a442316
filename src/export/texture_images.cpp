#include "export/texture_images.h"

#include <QBuffer>

#include "archive/catalogue.h"
#include "archive/image_entries.h"
#include "render3d/tex_provider.h"
#include "render3d/text_util.h"

namespace dodari {

namespace {

std::string upperExtension(const std::string& name)
{
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : UpperAscii(name.substr(dot));
}

} // namespace

TextureDecoder CatalogueTextureDecoder(Catalogue& catalogue)
{
    return [&catalogue](const std::string& texturePath, std::string& problem) -> QImage {
        const std::string key = TTexProvider::TextureKey(texturePath);
        const TreeNode* node = catalogue.FindNodeByPath(key);
        if (node == nullptr || !node->isEntry())
            return {};
        // The same decoder choice as the texture provider: JPG and TGA by name, BMP otherwise.
        const std::string ext = upperExtension(node->text);
        QImage image;
        try {
            if (ext == ".JPG")
                image = LoadJpegEntry(catalogue, node);
            else if (ext == ".TGA")
                image = LoadTgaEntry(catalogue, node);
            else
                image = LoadBmpEntry(catalogue, node);
        } catch (const std::exception& e) {
            problem = Catalogue::GetNodePath(node) + ": " + e.what();
            return {};
        }
        if (image.isNull())
            problem = Catalogue::GetNodePath(node) + ": no picture in the entry";
        return image;
    };
}

EncodedTexture EncodeTexturePng(const QImage& image)
{
    EncodedTexture out;
    if (image.isNull())
        return out;
    const TTextureImage pixels = TTexProvider::PrepareTextureImage(image);
    out.width = pixels.width;
    out.height = pixels.height;
    out.keyed = pixels.keyed;
    const QImage packed = pixels.keyed
                              ? QImage(pixels.rgba.data(), pixels.width, pixels.height, pixels.width * 4,
                                       QImage::Format_RGBA8888)
                              : QImage(pixels.rgb.data(), pixels.width, pixels.height, pixels.width * 3,
                                       QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!packed.save(&buffer, "PNG"))
        return out;
    out.png.assign(bytes.begin(), bytes.end());
    return out;
}

} // namespace dodari
