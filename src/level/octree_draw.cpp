// The octree's drawing: the culled walk that draws every visible leaf's opaque batches, and the
// driver's vertex limit. Needs a current OpenGL context.
#include <QOpenGLContext>

#include <GL/gl.h>

#include "level/octree_cube.h"
#include "render3d/bound_texture.h"

#ifndef GL_MAX_ELEMENTS_VERTICES
// Defined here for GL headers that do not declare the enum, so the query in DriverVertexLimit
// still compiles.
#define GL_MAX_ELEMENTS_VERTICES 0x80E8
#endif

namespace dodari {

void TOctreeCube::DrawOpaqueBatches(const TVA& va, bool coloured)
{
    // Holds the firstVertex the interleaved array points at; starting at UINT32_MAX makes the
    // first non-empty batch set the pointer, and batches at 0, 0 and 65535 set it twice.
    std::uint32_t set = UINT32_MAX;
    for (const TLeafBatch& b : va.opaque) {
        if (b.indices.empty())
            continue;
        // Indices are 16-bit and relative to firstVertex, so the array is re-pointed whenever a
        // batch starts at a different vertex.
        if (b.firstVertex != set) {
            if (coloured)
                glInterleavedArrays(GL_T2F_C3F_V3F, 0, va.coloured.data() + b.firstVertex);
            else
                glInterleavedArrays(GL_T2F_V3F, 0, va.plain.data() + b.firstVertex);
            set = b.firstVertex;
        }
        BindTextureOnce(b.texture);
        // The draw reads its indices from the array position set above; OpaqueQuads draws as
        // GL_QUADS, other kinds as GL_TRIANGLES.
        glDrawElements(b.kind == TFaceKind::OpaqueQuads ? GL_QUADS : GL_TRIANGLES, static_cast<GLsizei>(b.indices.size()),
                       GL_UNSIGNED_SHORT, b.indices.data());
    }
}

void TOctreeCube::Visit(const TPlane planes[6], std::vector<TOctreeCube*>& visibleCubes,
                        std::vector<TScriptObj*>& visibleObjects, bool coloured)
{
    ForEachVisibleLeaf(
        [planes](const TOctreeCube& c) {
            return CubeInFrustum(planes, c.halfSize, c.centre.x, c.centre.y, c.centre.z);
        },
        [&](TOctreeCube& c) {
            // Objects are taken even from leaves without arrays, since Prune keeps leaves that
            // hold objects only.
            visibleObjects.insert(visibleObjects.end(), c.objects.begin(), c.objects.end());
            if (!c.arrays)
                return;
            visibleCubes.push_back(&c);
            DrawOpaqueBatches(*c.arrays, coloured);
        });
}

std::int32_t DriverVertexLimit()
{
    if (QOpenGLContext::currentContext() == nullptr)
        return DefaultVertexLimit;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_ELEMENTS_VERTICES, &limit);
    // A query the driver does not answer leaves 0, which falls back to the default instead of a
    // zero limit.
    return limit > 0 ? ClampVertexLimit(limit) : DefaultVertexLimit;
}

} // namespace dodari
