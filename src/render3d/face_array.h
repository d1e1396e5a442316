#pragma once
// One draw batch: model batches carry interleaved vertices (u, v, x, y, z; GL_T2F_V3F), level
// batches carry 16-bit indices into their leaf's vertex arrays.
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

class TFaceArray {
public:
    std::vector<TBatchVertex> vertices;
    std::vector<std::uint16_t> indices;
    TFaceKind kind = TFaceKind::OpaqueTriangles;
    float transparency = 0.0f; // 0 for opaque kinds, the batch's shared value otherwise
    std::int32_t count = 0;    // indices (level batches) or vertices (model batches)
    std::uint32_t texture = 0; // OpenGL texture name, 0 = none
};

} // namespace dodari
