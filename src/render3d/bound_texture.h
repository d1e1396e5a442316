#pragma once
// The texture the renderers last bound. Every renderer (objects, level) binds through here, so a
// texture shared by consecutive faces or batches is bound once. Anything that changes the binding
// behind the renderers' back (texture creation, deletion) must update or forget this value.
#include <cstdint>

namespace dodari {

// No texture can have this name, so the first bind after a reset always happens.
inline constexpr std::uint32_t NoBoundTexture = 2147483647u;

std::uint32_t LastBoundTexture();
// Records a binding made directly with glBindTexture (texture creation binds the new name).
void NoteBoundTexture(std::uint32_t name);
// Forget the remembered binding: after textures were deleted their names may come back for new
// textures, and a remembered name would then wrongly skip the bind of the new texture.
void ForgetBoundTexture();
// glBindTexture(GL_TEXTURE_2D, name) unless name is the last bound texture. Needs a current context.
void BindTextureOnce(std::uint32_t name);

} // namespace dodari
