// The level's frame: opaque faces through the octree, the visible objects, then the translucent
// faces with their blend table (level_renderer.h).
#include "level/level_renderer.h"

#include <GL/gl.h>

#include <algorithm>

#include "level/orv_level.h"
#include "render3d/bound_texture.h"
#include "render3d/camera.h"
#include "render3d/transparency.h"
#include "script/script_obj.h"

namespace dodari {

namespace {

// Appends a non-null object not yet listed; the linear search keeps each pointer once at the cost
// of a scan per call.
void addOnce(std::vector<TScriptObj*>& objects, TScriptObj* object)
{
    if (object != nullptr && std::find(objects.begin(), objects.end(), object) == objects.end())
        objects.push_back(object);
}

// Whether the entry at i goes behind the one at j (see CompleteVisibleObjects).
bool exchange(const T3DObject& i, const T3DObject& j)
{
    // Cases: two free objects swap when i carries nothing; a free carrier i never swaps; an
    // attached i swaps with a free j, or with an attached j when i carries nothing. Example: i
    // free and plain, j free carrying one attachment: they swap, so the carrier takes the earlier
    // slot.
    const bool iCarries = !i.attachments.empty();
    if (!i.attached && !j.attached && !iCarries)
        return true;
    return i.attached && (!j.attached || !iCarries);
}

void drawTranslucentFaces(const std::vector<TOctreeCube*>& cubes)
{
    // Kept across cubes in one call, so blend state is set again only where a batch's transparency
    // differs from the last one applied.
    float blend = 1.0f;
    for (const TOctreeCube* cube : cubes) {
        const TVA& va = *cube->arrays;
        // UINT32_MAX matches no batch start, so each cube's first non-empty batch sets the array
        // pointer; later batches re-point only when their start vertex changes.
        std::uint32_t pointed = UINT32_MAX;
        for (const TLeafBatch& b : va.translucent) {
            if (b.indices.empty())
                continue;
            if (b.firstVertex != pointed) {
                // Batch indices count from firstVertex, so the pointer is offset there; GL_T2F_V3F
                // matches the u, v, x, y, z order the leaf writes into plain.
                glInterleavedArrays(GL_T2F_V3F, 0, va.plain.data() + b.firstVertex);
                pointed = b.firstVertex;
            }
            BindTextureOnce(b.texture);
            if (b.transparency != blend) {
                // The level's table is the immediate-drawing one: 1 <= t < 2 adds (GL_ONE, GL_ONE).
                ApplyTransparency(b.transparency, TBlendForm::Immediate);
                blend = b.transparency;
            }
            glDrawElements(b.kind == TFaceKind::TranslucentQuads ? GL_QUADS : GL_TRIANGLES,
                           static_cast<GLsizei>(b.indices.size()), GL_UNSIGNED_SHORT, b.indices.data());
        }
    }
}

} // namespace

void CompleteVisibleObjects(std::vector<TScriptObj*>& objects)
{
    // Taken before appending: hosts and owners added here are not scanned themselves, so only one
    // step of hosts and hung objects is added.
    const std::size_t present = objects.size();
    for (std::size_t k = 0; k < present; ++k) {
        const T3DObject& o = objects[k]->object;
        // A host or owner that is not a script object casts to null, which addOnce drops; null
        // attachment entries are skipped.
        if (o.attached)
            addOnce(objects, dynamic_cast<TScriptObj*>(o.host));
    }
    for (std::size_t k = 0; k < present; ++k)
        for (const auto& a : objects[k]->object.attachments)
            if (a)
                addOnce(objects, dynamic_cast<TScriptObj*>(a->attachedOwner));
    if (objects.size() < 2)
        return;
    // Each pair is compared at its current slots and swapped in place, n(n-1)/2 tests; the order
    // is not stable.
    for (std::size_t i = 0; i + 1 < objects.size(); ++i)
        for (std::size_t j = i + 1; j < objects.size(); ++j)
            if (exchange(objects[i]->object, objects[j]->object))
                std::swap(objects[i], objects[j]);
}

void DrawLevel(TOrv_Level& level, const TCamera& camera, std::int32_t timeStep)
{
    // Cleared before the octree check, so a level without an octree ends with empty lists rather
    // than last frame's.
    level.visibleCubes.clear();
    level.visibleObjects.clear();
    if (!level.octree)
        return;
    glDepthFunc(GL_LESS);
    glDepthRange(0.001, 1.0);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    // The colour array is on only during the octree walk; objects and translucent faces draw after
    // it is off.
    if (level.vertexLighting) {
        glEnableClientState(GL_COLOR_ARRAY);
        level.octree->Visit(camera.planes.data(), level.visibleCubes, level.visibleObjects, true);
        glDisableClientState(GL_COLOR_ARRAY);
    } else {
        level.octree->Visit(camera.planes.data(), level.visibleCubes, level.visibleObjects, false);
    }
    // GL_LEQUAL from here, so objects and translucent faces still draw where their depth equals
    // what is stored.
    glDepthFunc(GL_LEQUAL);

    CompleteVisibleObjects(level.visibleObjects);
    for (TScriptObj* o : level.visibleObjects)
        o->object.RenderOpaque(timeStep);
    // Every opaque pass ends before any translucent one, and depth writes stay off to the end, so
    // translucent draws never block one another.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    for (TScriptObj* o : level.visibleObjects)
        o->object.RenderTranslucent();

    // Maps translucent faces slightly nearer than the opaque range 0.001 .. 1, so they pass
    // GL_LEQUAL over coincident opaque surfaces.
    glDepthRange(0.0, 0.999);
    drawTranslucentFaces(level.visibleCubes);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void DrawLevelForPicking(TOrv_Level& level)
{
    for (std::size_t i = 0; i < level.levelObjects.size(); ++i) {
        // The name is loaded even for an object without a script, so hit names equal positions in
        // levelObjects; such an object draws nothing and gives no hit.
        glLoadName(static_cast<GLuint>(i));
        if (level.levelObjects[i].script)
            level.levelObjects[i].script->object.RenderStill();
    }
}

void SetLevelWireframe(bool on)
{
    glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL);
}

bool LevelWireframe()
{
    GLint modes[2] = {GL_FILL, GL_FILL};
    // Returns front and back modes; only the front one decides, and SetLevelWireframe always sets
    // both alike.
    glGetIntegerv(GL_POLYGON_MODE, modes);
    return modes[0] == GL_LINE;
}

} // namespace dodari
