#pragma once
// Where the model code gets OpenGL texture names for texture paths. The program's one texture
// provider registers itself here; without one every path gives 0 (drawn untextured).
#include <cstdint>
#include <string>

namespace dodari {

class ITextureSource {
public:
    virtual ~ITextureSource() = default;
    virtual std::uint32_t GetTexture(const std::string& path) = 0;
};

// Not owned; pass nullptr to unregister.
void SetTextureSource(ITextureSource* source);
ITextureSource* CurrentTextureSource();
// The registered source's texture for path, or 0 without a source.
std::uint32_t TextureForPath(const std::string& path);

} // namespace dodari
