#pragma once
// The fixed-function state every drawing of this program assumes, set once on each new OpenGL
// context (the 3D panel's, and the off-screen contexts of the rendering tests and benchmarks).

namespace dodari {

// Smooth shading, clear depth 1, depth test LESS, normal rescaling, alpha test NOTEQUAL 0, vertex
// and texture-coordinate arrays, 2D texturing, NICEST hints, no polygon offset. The clear colour
// is the caller's. A context must be current.
void ApplyRenderingContextState();

} // namespace dodari
