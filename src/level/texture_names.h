#pragma once
// Texture names without OpenGL: each distinct texture (by the texture provider's key, so paths
// that differ only in letter case or extension are one texture) gets its own number, 1, 2, ...
// Loading a level with it gives the batches the viewer builds, without a context.
#include <cstdint>
#include <map>
#include <string>

#include "render3d/texture_source.h"

namespace dodari {

class Catalogue;

class TTextureNames : public ITextureSource {
public:
    // With a catalogue, a path it does not hold gives 0, as the texture provider's does.
    explicit TTextureNames(Catalogue* catalogue = nullptr) : catalogue_(catalogue) {}
    std::uint32_t GetTexture(const std::string& path) override;

private:
    Catalogue* catalogue_;
    std::map<std::string, std::uint32_t> names_;
};

} // namespace dodari
