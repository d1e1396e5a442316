#pragma once
// The pictures of a model's textures as the exporter embeds them: found in the catalogue the way
// the texture provider finds them (upper-cased path without extension, any extension in the
// catalogue), decoded with the viewer's decoders and encoded as PNG. Pure black is the
// transparent colour of the game: a picture holding any becomes an RGBA PNG with those texels
// fully transparent, any other an RGB PNG.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QImage>

namespace dodari {

class Catalogue;

// Decodes the picture of a texture path; a null image when there is none. A picture that exists
// but cannot be decoded throws or sets `problem`.
using TextureDecoder = std::function<QImage(const std::string& texturePath, std::string& problem)>;

TextureDecoder CatalogueTextureDecoder(Catalogue& catalogue);

struct EncodedTexture {
    int width = 0;
    int height = 0;
    bool keyed = false; // holds pure black texels, stored transparent
    std::vector<std::uint8_t> png;
};

// Empty png when the image is null or could not be encoded.
EncodedTexture EncodeTexturePng(const QImage& image);

} // namespace dodari
