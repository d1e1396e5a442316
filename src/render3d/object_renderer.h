#pragma once
// What object drawing needs from the window around it: the shared camera (the wire frame greys
// the corners that face away from it) and the system's button-face colour (their grey). The
// drawing itself is T3DObject's Render family (t3d_object.h).
#include <cstdint>

namespace dodari {

class TCamera;

// Not owned; nullptr (the default) draws every wire-frame corner white.
void SetRenderCamera(const TCamera* camera);
const TCamera* RenderCamera();

// 24-bit colour with red in the low byte (as SplitColour reads it); default 0xF0F0F0.
void SetButtonFaceColour(std::uint32_t colour);
std::uint32_t ButtonFaceColour();

} // namespace dodari
