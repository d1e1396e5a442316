/*
 * Builds in memory the large model of the model benchmarks and returns it by value. Vertices lie
 * on a grid 317 wide, faces are triangles over neighbouring grid vertices with texture and
 * translucency cycling by face index, and groups and selections split the vertices by stride, so
 * each family covers every vertex once.
 */
#pragma once
// The large model of the model benchmarks: 100 000 vertices, 200 000 faces over 16 textures (a
// tenth translucent), 32 groups and 8 selections covering every vertex, 64 named points.
#include <cstdint>
#include <string>

#include "render3d/ftl_format.h"

namespace dodari::bench {

inline constexpr int kLargeModelVertices = 100000;
inline constexpr int kLargeModelFaces = 200000;

inline TFtlModel BuildLargeModel()
{
    TFtlModel m = NewFtlModel();
    m.vertices.resize(kLargeModelVertices);
    for (int i = 0; i < kLargeModelVertices; ++i) {
        TFtlVertex& v = m.vertices[static_cast<std::size_t>(i)];
        // Vertex 1000, for instance, sits at (49 * 3, 3 * 2, 12 - 6) = (147, 6, 6).
        v.position = {float(i % 317) * 3.0f, float(i / 317) * 2.0f, float(i % 13) - 6.0f};
        v.normal = {0.0f, 0.0f, -1.0f};
    }
    m.faces.resize(kLargeModelFaces);
    for (int i = 0; i < kLargeModelFaces; ++i) {
        TFtlFace& f = m.faces[static_cast<std::size_t>(i)];
        // Faces 2k and 2k+1 share one start vertex; the 318 subtracted keeps a + 317 below the
        // vertex count.
        const int a = (i / 2) % (kLargeModelVertices - 318);
        // Indices are taken mod 65536 to fit 16 bits: face 140000 has a = 70000 and vid {4464,
        // 4465, 4781}.
        f.vid = {std::uint16_t(a % 65536), std::uint16_t((a + 1) % 65536), std::uint16_t((a + 317) % 65536)};
        f.texid = static_cast<std::int16_t>(i % 16);
        f.transval = (i % 10 == 0) ? 0.5f : 0.0f;
    }
    for (int t = 0; t < 16; ++t) {
        TFtlTextureName name;
        name.SetText("GRAPH\\obj3d\\textures\\bench_" + std::to_string(t) + ".bmp");
        m.textures.push_back(name);
    }
    for (int g = 0; g < 32; ++g) {
        TFtlGroup group;
        group.SetName("group" + std::to_string(g));
        for (int i = g; i < kLargeModelVertices; i += 32)
            group.indices.push_back(i);
        group.origin = g;
        m.groups.push_back(std::move(group));
    }
    for (int p = 0; p < 64; ++p) {
        TFtlNamedPoint point;
        point.SetName("point" + std::to_string(p));
        point.vertex = p * 1000;
        m.namedPoints.push_back(point);
    }
    for (int s = 0; s < 8; ++s) {
        TFtlSelection sel;
        sel.SetName("sel" + std::to_string(s));
        for (int i = s; i < kLargeModelVertices; i += 8)
            sel.indices.push_back(i);
        m.selections.push_back(std::move(sel));
    }
    return m;
}

} // namespace dodari::bench
