/*
 * Links the catalogue to the exporter's textures. CatalogueTextureDecoder returns a closure that
 * resolves a texture path to its entry and decodes it, and EncodeTexturePng turns the decoded
 * image into the PNG bytes, size and black-key flag the exporter embeds.
 */
#include "export/texture_images.h"

#include "archive/catalogue.h"
#include "archive/image_entries.h"
#include "render3d/tex_provider.h"

namespace dodari {

TextureDecoder CatalogueTextureDecoder(Catalogue& catalogue)
{
    // The closure holds the catalogue by reference, so the catalogue must outlive every copy of
    // the decoder.
    return [&catalogue](const std::string& texturePath, std::string& problem) -> QImage {
        const std::string key = TTexProvider::TextureKey(texturePath);
        const TreeNode* node = catalogue.FindNodeByPath(key);
        // A path with no entry, or one naming a folder, yields a null image and leaves `problem`
        // empty. Only a found entry that fails to decode is reported.
        if (node == nullptr || !node->isEntry())
            return {};
        QImage image;
        try {
            image = TTexProvider::DecodeTextureEntry(catalogue, node); // as the viewer decodes it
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
    // The QImage wraps the buffer of `pixels` without copying it, so `pixels` must live until
    // encodePng returns. The row strides of width × 4 and width × 3 require tightly packed rows.
    const QImage packed = pixels.keyed
                              ? QImage(pixels.rgba.data(), pixels.width, pixels.height, pixels.width * 4,
                                       QImage::Format_RGBA8888)
                              : QImage(pixels.rgb.data(), pixels.width, pixels.height, pixels.width * 3,
                                       QImage::Format_RGB888);
    try {
        out.png = encodePng(packed);
    } catch (const std::exception&) {
        out.png.clear(); // no picture: the material goes without its texture
    }
    return out;
}

} // namespace dodari
