#pragma once
// The vertex arrays and index batches of one octree leaf, ready for drawing: the coloured array
// for vertex lighting, the plain one without, and the batches grouped by texture, kind and
// transparency.
#include <cstdint>
#include <string>
#include <vector>

#include "level/face_octree.h"
#include "render3d/face_array.h"

namespace dodari {

// One indexed draw of a leaf. Indices are 16-bit and count from firstVertex of the leaf's arrays:
// point the interleaved array at that vertex, then draw `indices`. firstVertex is 0 in every leaf
// that holds no more vertices than the vertex limit; only a leaf that could not be split further
// spreads its faces over batches starting at later vertices.
struct TLeafBatch {
    TFaceKind kind = TFaceKind::OpaqueQuads; // quads (1, 2) draw as GL_QUADS, triangles (3, 4) as GL_TRIANGLES
    std::uint32_t texture = 0;
    float transparency = 0.0f; // 0 for the opaque kinds
    std::uint32_t firstVertex = 0;
    std::uint32_t vertexCount = 0; // the vertices the indices can reach from firstVertex
    std::vector<std::uint16_t> indices;
};

class TVA {
public:
    std::vector<TLevelVertex> coloured; // u, v, red, green, blue, x, y, z
    std::vector<TBatchVertex> plain;    // u, v, x, y, z; same order as coloured
    std::vector<TLeafBatch> opaque;      // kinds 1 and 3
    std::vector<TLeafBatch> translucent; // kinds 2 and 4

    std::size_t vertexCount() const { return coloured.size(); }
};

// The text a transparency value is grouped by: values that print alike share a batch.
std::string TransparencyText(float transparency);

} // namespace dodari
