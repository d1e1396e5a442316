#pragma once
// One draw batch: interleaved vertices (u, v, x, y, z; GL_T2F_V3F) and 16-bit indices. A model
// batch holds its own vertices, each distinct (corner position, u, v) once, and three indices per
// face in face order; a level batch's indices point into its leaf's vertex arrays instead.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dodari {

struct TBatchVertex {
    float u = 0.0f;
    float v = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
static_assert(sizeof(TBatchVertex) == 20, "batch vertices are handed to GL as packed T2F_V3F");

enum class TFaceKind : std::uint8_t {
    OpaqueQuads = 1,
    TranslucentQuads = 2,
    OpaqueTriangles = 3,
    TranslucentTriangles = 4,
};

// The most vertices and indices one model batch holds. Drivers take indexed draws fastest when
// both stay within GL_MAX_ELEMENTS_VERTICES and GL_MAX_ELEMENTS_INDICES; Mesa reports 3000 for
// each, the lowest of the drivers met so far. Batches are built without a context, so the split
// uses this fixed bound rather than the current driver's.
inline constexpr std::size_t BatchVertexLimit = 3000;
inline constexpr std::size_t BatchIndexLimit = 3000;

class TFaceArray {
public:
    std::vector<TBatchVertex> vertices;
    std::vector<std::uint16_t> indices;
    TFaceKind kind = TFaceKind::OpaqueTriangles;
    float transparency = 0.0f; // 0 for opaque kinds, the batch's shared value otherwise
    std::int32_t count = 0;    // indices drawn: three per face
    std::uint32_t texture = 0; // OpenGL texture name, 0 = none
};

} // namespace dodari
