#include "render3d/bound_texture.h"

#include <GL/gl.h>

namespace dodari {

namespace {
std::uint32_t g_lastBound = NoBoundTexture; // single-threaded: all drawing runs on the UI thread
}

std::uint32_t LastBoundTexture() { return g_lastBound; }

void NoteBoundTexture(std::uint32_t name) { g_lastBound = name; }

void ForgetBoundTexture() { g_lastBound = NoBoundTexture; }

void BindTextureOnce(std::uint32_t name)
{
    if (name == g_lastBound)
        return;
    glBindTexture(GL_TEXTURE_2D, name);
    g_lastBound = name;
}

} // namespace dodari
