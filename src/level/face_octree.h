#pragma once
// One level face while the octree is built: its texture, kind, transparency and the four (or
// three) vertices in the order they are drawn.
#include <array>
#include <cstdint>

#include "render3d/vector3.h"

namespace dodari {

// A vertex as GL_T2F_C3F_V3F lays it out.
struct TLevelVertex {
    float u = 0.0f;
    float v = 0.0f;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
static_assert(sizeof(TLevelVertex) == 32, "coloured level vertices are handed to GL as packed T2F_C3F_V3F");

class TFaceOctree {
public:
    std::uint32_t texture = 0; // OpenGL texture name, 0 = none
    // Whether the face's texture id matched a texture record. A face that matched none takes
    // vertex slots in its leaf but no batch: it is not drawn.
    bool textured = false;
    bool quad = false;
    float transparency = 0.0f; // 0 = opaque
    std::array<TLevelVertex, 4> vertices{}; // only the first three of a triangle are used
    TVector3 centre;

    int vertexCount() const { return quad ? 4 : 3; }
    // The mean of the used vertices' positions.
    void ComputeCentre();
};

} // namespace dodari
