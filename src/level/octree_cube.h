#pragma once
// The octree over a level's faces. Cubes are split until a leaf holds no more vertices than the
// vertex limit; every leaf then owns its vertex arrays and index batches (vertex_arrays.h), and
// the level's objects are filed into the leaves by their position.
//
// Stop rule: a cube becomes a leaf when its faces fit the vertex limit, when a split would put
// all its faces into one child (that child would have the same faces, bounds and centre, and
// split the same way for ever), or at depth MaxOctreeDepth. Such a leaf may hold more vertices
// than the limit; its faces are then spread over several batches of at most `limit` vertices
// each, so nothing is dropped. The limit is capped at 65 535 so every batch is addressable with
// 16-bit indices.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "level/face_octree.h"
#include "level/vertex_arrays.h"
#include "render3d/plane.h"
#include "render3d/vector3.h"

namespace dodari {

class TOrv_Level;
class TScriptObj;

inline constexpr int MaxOctreeDepth = 24;
inline constexpr std::int32_t MaxVertexLimit = 65535;
inline constexpr std::int32_t MinVertexLimit = 4; // one quad
// The limit used when no driver can be asked (the lowest met: Mesa's).
inline constexpr std::int32_t DefaultVertexLimit = 3000;

// The driver's limit brought into [MinVertexLimit, MaxVertexLimit].
std::int32_t ClampVertexLimit(std::int64_t limit);

class TOctreeCube {
public:
    explicit TOctreeCube(TOrv_Level* level = nullptr, int depth = 0);
    ~TOctreeCube();
    TOctreeCube(const TOctreeCube&) = delete;
    TOctreeCube& operator=(const TOctreeCube&) = delete;

    // --- building (on the root) -------------------------------------------------------------
    void AddFace(const TFaceOctree& face);
    // textureOrder: the texture names of the level's texture records in record order, each
    // distinct name once; batches follow this order. Splits, makes the leaf arrays and frees the
    // faces.
    void Build(std::int32_t vertexLimit, const std::vector<std::uint32_t>& textureOrder);
    // Files an object into the leaf holding `point` (its 3D object's centre plus its offset for
    // InsertObject). Runs after Build and before Prune.
    void InsertObject(TScriptObj* object);
    void InsertObjectAt(TScriptObj* object, const TVector3& point);
    // Removes leaves that hold neither arrays nor objects, then gives every cube bounds that
    // hold its faces, its objects and its children, so culling never drops what a cube holds.
    void Prune();

    // --- walking ----------------------------------------------------------------------------
    // Calls `leaf` for every leaf whose cube passes `inView` (children in slot order 0 to 7;
    // a cube that fails is skipped with everything below it).
    void ForEachVisibleLeaf(const std::function<bool(const TOctreeCube&)>& inView,
                            const std::function<void(TOctreeCube&)>& leaf);
    // The frame's culled walk: every leaf in the frustum adds its objects to visibleObjects and,
    // when it has arrays, itself to visibleCubes and draws its opaque batches (needs a current
    // GL context; coloured selects the vertex-lit array).
    void Visit(const TPlane planes[6], std::vector<TOctreeCube*>& visibleCubes,
               std::vector<TScriptObj*>& visibleObjects, bool coloured);
    // The same walk without drawing.
    void Collect(const TPlane planes[6], std::vector<TOctreeCube*>& visibleCubes,
                 std::vector<TScriptObj*>& visibleObjects);
    // Draws a leaf's opaque batches (GL).
    static void DrawOpaqueBatches(const TVA& arrays, bool coloured);

    // --- facts ------------------------------------------------------------------------------
    bool IsLeaf() const { return !subdivided; }
    // Calls f for every cube, parents before children.
    void ForEachCube(const std::function<void(const TOctreeCube&)>& f) const;

    // --- data -------------------------------------------------------------------------------
    std::vector<TFaceOctree> faces; // the root's faces until Build
    bool subdivided = false;
    TVector3 centre;
    float halfSize = 0.0f;
    TOrv_Level* level = nullptr;
    int depth = 0;
    std::array<std::unique_ptr<TOctreeCube>, 8> children;
    std::unique_ptr<TVA> arrays;
    std::vector<TScriptObj*> objects; // not owned: the level owns its objects
    std::int32_t vertexLimit = DefaultVertexLimit; // the limit the tree was built with

    // Slot of the child that takes a point: 4a + 2b + c with a, b, c set when x, y, z lie below
    // the centre (a point on the centre plane goes to the side of the larger values).
    static int ChildSlot(const TVector3& centre, const TVector3& point);

private:
    struct BuildState;
    void build(BuildState& state, std::uint32_t* first, std::size_t count);
    void makeLeaf(BuildState& state, const std::uint32_t* first, std::size_t count, std::size_t vertices);
    void setBounds(const TVector3& lo, const TVector3& hi);
    bool fitBounds(TVector3& lo, TVector3& hi);

    TVector3 facesMin_; // box of the cube's own faces (empty when it had none)
    TVector3 facesMax_;
    bool hasFaces_ = false;
};

} // namespace dodari

namespace dodari {

// GL_MAX_ELEMENTS_VERTICES of the current context, clamped (ClampVertexLimit); DefaultVertexLimit
// when no context is current or the driver does not say.
std::int32_t DriverVertexLimit();

} // namespace dodari
