#include "render3d/texture_source.h"

namespace dodari {

namespace {
ITextureSource* g_source = nullptr; // single-threaded: everything runs on the UI thread
}

void SetTextureSource(ITextureSource* source) { g_source = source; }

ITextureSource* CurrentTextureSource() { return g_source; }

std::uint32_t TextureForPath(const std::string& path) { return g_source ? g_source->GetTexture(path) : 0; }

} // namespace dodari
