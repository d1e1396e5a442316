// The octree over level faces: splitting, the stop rule, leaf arrays and batches, objects,
// pruning and the culled walk.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "level/octree_cube.h"
#include "level_test_support.h"
#include "script/script_obj.h"

namespace dodari {
namespace {

// The corners go round the square as (0,0), (size,0), (size,size), (0,size), shifted by (x, z) at
// height y; a triangle uses the first three. ComputeCentre runs after the vertices are set because
// the centre decides which child a face goes to.
TFaceOctree face(float x, float y, float z, float size, bool quad, std::uint32_t texture, float transparency = 0.0f,
                 bool textured = true)
{
    TFaceOctree f;
    f.quad = quad;
    f.texture = texture;
    f.textured = textured;
    f.transparency = transparency;
    const float corners[4][2] = {{0, 0}, {size, 0}, {size, size}, {0, size}};
    for (int i = 0; i < 4; ++i)
        f.vertices[i] = {corners[i][0], corners[i][1], 1, 1, 1, x + corners[i][0], y, z + corners[i][1]};
    f.ComputeCentre();
    return f;
}

// A face whose vertices all lie on one point.
TFaceOctree pointFace(float x, float y, float z, std::uint32_t texture = 1)
{
    // A zero-size triangle puts its three vertices and its centre on (x, y, z), so a test can
    // place a face exactly on a chosen side of a centre plane.
    return face(x, y, z, 0.0f, false, texture);
}

std::vector<const TOctreeCube*> leaves(const TOctreeCube& root)
{
    std::vector<const TOctreeCube*> out;
    root.ForEachCube([&](const TOctreeCube& c) {
        if (!c.subdivided)
            out.push_back(&c);
    });
    return out;
}

// Every batch's indices must reach only vertices of its leaf, within the limit; returns the
// positions drawn, one entry per face corner.
std::multiset<std::tuple<float, float, float>> drawnCorners(const TOctreeCube& root, std::int32_t limit)
{
    std::multiset<std::tuple<float, float, float>> out;
    for (const TOctreeCube* c : leaves(root)) {
        if (!c->arrays)
            continue;
        for (const auto* list : {&c->arrays->opaque, &c->arrays->translucent})
            for (const TLeafBatch& b : *list) {
                EXPECT_LE(b.vertexCount, static_cast<std::uint32_t>(limit));
                // Indices count from the batch's firstVertex. at() throws on a stray index instead
                // of reading past the coloured vertices. A multiset keeps counts, since many faces
                // can share positions.
                for (std::uint16_t i : b.indices) {
                    EXPECT_LT(i, b.vertexCount);
                    const TLevelVertex& v = c->arrays->coloured.at(b.firstVertex + i);
                    out.emplace(v.x, v.y, v.z);
                }
            }
    }
    return out;
}

std::multiset<std::tuple<float, float, float>> corners(const std::vector<TFaceOctree>& faces)
{
    std::multiset<std::tuple<float, float, float>> out;
    for (const TFaceOctree& f : faces)
        for (int i = 0; i < f.vertexCount(); ++i)
            out.emplace(f.vertices[i].x, f.vertices[i].y, f.vertices[i].z);
    return out;
}

TEST(Octree, WithinTheLimitTheRootIsALeaf)
{
    TOctreeCube root;
    for (int i = 0; i < 10; ++i)
        root.AddFace(face(static_cast<float>(i), 0, 0, 1, true, 1));
    // Ten quads of four vertices make 40, equal to the limit, so the root stays a leaf. Building
    // moves the faces into the leaf's arrays and leaves the face list empty.
    root.Build(40, {1});
    EXPECT_FALSE(root.subdivided);
    ASSERT_NE(root.arrays, nullptr);
    EXPECT_EQ(root.arrays->vertexCount(), 40u);
    EXPECT_TRUE(root.faces.empty());
    // The cube around the faces' box: x from 0 to 10, y 0, z 0 to 1.
    EXPECT_EQ(root.centre, (TVector3{5, 0, 0.5f}));
    // The last face ends at x = 10, so half the longest extent gives 5, and the box's middle gives
    // the centre.
    EXPECT_FLOAT_EQ(root.halfSize, 5.0f);

    TScriptObj a;
    TScriptObj b;
    a.object.offset = {100, 100, 100};
    // a lies far outside the cube and b keeps its default offset. A root leaf keeps both in
    // insertion order, and pruning keeps a root that has arrays.
    root.InsertObject(&a);
    root.InsertObject(&b);
    root.Prune();
    EXPECT_FALSE(root.subdivided);
    EXPECT_NE(root.arrays, nullptr);
    EXPECT_EQ(root.objects, (std::vector<TScriptObj*>{&a, &b}));
}

TEST(Octree, ChildSlotPutsTheCentrePlaneOnTheSideOfLargerValues)
{
    const TVector3 c{1, 2, 3};
    const struct {
        TVector3 p;
        int slot;
    } cases[] = {
        {{1, 2, 3}, 0}, {{0, 2, 3}, 4}, {{1, 1, 3}, 2}, {{1, 2, 2}, 1}, {{0, 1, 2}, 7}, {{5, 1, 3}, 2},
    };
    for (const auto& k : cases)
        EXPECT_EQ(TOctreeCube::ChildSlot(c, k.p), k.slot) << k.p.x << " " << k.p.y << " " << k.p.z;
}

TEST(Octree, FaceCentredOnTheCentrePlaneGoesWithTheLargerSide)
{
    TOctreeCube root;
    root.AddFace(pointFace(-1, 0, 0));
    root.AddFace(pointFace(0, 0, 0)); // exactly on the root's centre in x, y and z
    root.AddFace(pointFace(1, 0, 0));
    // Nine vertices exceed the limit of 8, so the root splits around the centre (0,0,0). The faces
    // at 0 and 1 both take slot 0 (6 vertices), and the face at -1 takes slot 4 (3 vertices).
    root.Build(8, {1});
    ASSERT_TRUE(root.subdivided);
    ASSERT_NE(root.children[0]->arrays, nullptr);
    EXPECT_EQ(root.children[0]->arrays->vertexCount(), 6u);
    ASSERT_NE(root.children[4]->arrays, nullptr);
    EXPECT_EQ(root.children[4]->arrays->vertexCount(), 3u);
    // Children without faces stay empty leaves until pruned.
    EXPECT_FALSE(root.children[1]->subdivided);
    EXPECT_EQ(root.children[1]->arrays, nullptr);
    EXPECT_EQ(root.children[1]->halfSize, 0.0f);
    root.Prune();
    for (int k : {1, 2, 3, 5, 6, 7})
        EXPECT_EQ(root.children[k], nullptr) << k;
    EXPECT_NE(root.children[0], nullptr);
}

TEST(Octree, TranslucentFacesShareABatchWhenTheirValuesPrintAlike)
{
    TOctreeCube root;
    // Every face here has a non-zero transparency, so all are translucent. Quads batch by the
    // transparency's text in order of first appearance: 0.5 takes faces 0, 1 and 3 (vertices 0–7
    // and 12–15), 0.25 takes face 2 (8–11), and 2.0 takes face 4 (16–19). The 0.25 triangle
    // (20–22) gets its own batch after every quad batch.
    const float values[] = {0.5f, 0.5f, 0.25f, 0.5f, 2.0f};
    for (int i = 0; i < 5; ++i)
        root.AddFace(face(static_cast<float>(i), 0, 0, 1, true, 7, values[i]));
    root.AddFace(face(9, 0, 0, 1, false, 7, 0.25f));
    root.Build(3000, {7});
    const TVA& va = *root.arrays;
    EXPECT_TRUE(va.opaque.empty());
    ASSERT_EQ(va.translucent.size(), 4u);
    EXPECT_EQ(va.translucent[0].kind, TFaceKind::TranslucentQuads);
    EXPECT_FLOAT_EQ(va.translucent[0].transparency, 0.5f);
    EXPECT_EQ(va.translucent[0].indices,
              (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15})); // faces 0, 1, 3
    EXPECT_FLOAT_EQ(va.translucent[1].transparency, 0.25f);
    EXPECT_EQ(va.translucent[1].indices, (std::vector<std::uint16_t>{8, 9, 10, 11}));
    EXPECT_FLOAT_EQ(va.translucent[2].transparency, 2.0f);
    EXPECT_EQ(va.translucent[3].kind, TFaceKind::TranslucentTriangles);
    EXPECT_EQ(va.translucent[3].indices, (std::vector<std::uint16_t>{20, 21, 22}));
    for (const TLeafBatch& b : va.translucent)
        EXPECT_EQ(b.texture, 7u);
}

TEST(Octree, TransparencyTextsTellEveryFloatApart)
{
    // Neighbouring floats near 0.3 print differently, so grouping by text keeps such values apart.
    EXPECT_EQ(TransparencyText(0.5f), "0.5");
    EXPECT_EQ(TransparencyText(-1.0f), "-1");
    EXPECT_NE(TransparencyText(0.3f), TransparencyText(std::nextafter(0.3f, 1.0f)));
}

TEST(Octree, OneTextureOfOpaqueQuadsIsOneBatch)
{
    TOctreeCube root;
    for (int i = 0; i < 6; ++i)
        root.AddFace(face(static_cast<float>(i), 0, 0, 1, true, 3));
    root.Build(3000, {3});
    ASSERT_EQ(root.arrays->opaque.size(), 1u);
    EXPECT_TRUE(root.arrays->translucent.empty());
    const TLeafBatch& b = root.arrays->opaque[0];
    EXPECT_EQ(b.kind, TFaceKind::OpaqueQuads);
    EXPECT_EQ(b.texture, 3u);
    EXPECT_EQ(b.firstVertex, 0u);
    // Six quads of four vertices give 24 indices, starting from vertex 0.
    EXPECT_EQ(b.indices.size(), 24u);
}

TEST(Octree, BatchesFollowTheTextureRecordOrderThenKind)
{
    TOctreeCube root;
    root.AddFace(face(0, 0, 0, 1, false, 2));
    root.AddFace(face(1, 0, 0, 1, true, 1));
    root.AddFace(face(2, 0, 0, 1, true, 2));
    root.AddFace(face(3, 0, 0, 1, false, 1));
    // Batches follow the record order {1, 2}, not face order: texture 2's triangle, added first,
    // comes after both of texture 1's batches.
    root.Build(3000, {1, 2});
    const auto& o = root.arrays->opaque;
    ASSERT_EQ(o.size(), 4u);
    EXPECT_EQ(std::make_pair(o[0].texture, o[0].kind), std::make_pair(1u, TFaceKind::OpaqueQuads));
    EXPECT_EQ(std::make_pair(o[1].texture, o[1].kind), std::make_pair(1u, TFaceKind::OpaqueTriangles));
    EXPECT_EQ(std::make_pair(o[2].texture, o[2].kind), std::make_pair(2u, TFaceKind::OpaqueQuads));
    EXPECT_EQ(std::make_pair(o[3].texture, o[3].kind), std::make_pair(2u, TFaceKind::OpaqueTriangles));
    // Vertices are written texture by texture: texture 1's quad first.
    EXPECT_EQ(o[0].indices, (std::vector<std::uint16_t>{0, 1, 2, 3}));
    EXPECT_EQ(o[1].indices, (std::vector<std::uint16_t>{4, 5, 6}));
}

TEST(Octree, FaceWithoutATextureRecordTakesSlotsButNoBatch)
{
    TOctreeCube root;
    root.AddFace(face(0, 0, 0, 1, true, 1));
    // Each face still writes its four vertices, 12 in all, but only texture 1's quad gets a batch.
    root.AddFace(face(1, 0, 0, 1, true, 0, 0.0f, false)); // id matched no record
    root.AddFace(face(2, 0, 0, 1, true, 9));              // a name no record has
    root.Build(3000, {1});
    EXPECT_EQ(root.arrays->vertexCount(), 12u);
    ASSERT_EQ(root.arrays->opaque.size(), 1u);
    EXPECT_EQ(root.arrays->opaque[0].indices.size(), 4u);
    EXPECT_TRUE(root.arrays->translucent.empty());
}

TEST(Octree, FacesSharingOneCentreEndInABoundedLeafWithEveryFaceBatched)
{
    const struct {
        const char* what;
        std::int32_t limit;
        int spread; // faces elsewhere, so the root splits first
    } cases[] = {{"root", 3000, 0}, {"below a split", 3000, 40}, {"tiny limit", 4, 3}, {"capped limit", 100000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A limit above 65535 clamps to 65535, so 20000 quads (80000 vertices) are needed to
        // exceed it. 10000 quads (40000 vertices) already exceed 3000 and 4.
        const int count = c.limit > 65535 ? 20000 : 10000;
        std::vector<TFaceOctree> faces;
        for (int i = 0; i < count; ++i)
            faces.push_back(face(-0.5f, 0, -0.5f, 1, true, 1, i % 3 == 0 ? 0.5f : 0.0f));
        for (int i = 0; i < c.spread; ++i)
            faces.push_back(face(static_cast<float>(10 + i), 5, 10, 1, i % 2 == 0, 1));
        TOctreeCube root;
        for (const TFaceOctree& f : faces)
            root.AddFace(f);
        root.Build(c.limit, {1});
        root.Prune();
        const std::int32_t limit = ClampVertexLimit(c.limit);
        EXPECT_EQ(root.vertexLimit, limit);
        for (const TOctreeCube* leaf : leaves(root))
            EXPECT_LE(leaf->depth, MaxOctreeDepth);
        // Equal multisets mean each corner is drawn exactly once, with none lost or doubled.
        EXPECT_EQ(drawnCorners(root, limit), corners(faces));
    }
}

TEST(Octree, SplitLeavesHoldAtMostTheLimitAndEveryFaceOnce)
{
    std::vector<TFaceOctree> faces;
    for (int z = 0; z < 32; ++z)
        for (int x = 0; x < 32; ++x)
            faces.push_back(face(static_cast<float>(x), static_cast<float>((x * z) % 5), static_cast<float>(z), 1,
                                 (x + z) % 3 != 0, static_cast<std::uint32_t>(1 + x % 3), x % 7 == 0 ? 1.5f : 0.0f));
    TOctreeCube root;
    for (const TFaceOctree& f : faces)
        root.AddFace(f);
    // The record order {3, 1, 2} differs from id order.
    root.Build(64, {3, 1, 2});
    ASSERT_TRUE(root.subdivided);
    for (const TOctreeCube* leaf : leaves(root)) {
        if (!leaf->arrays)
            continue;
        EXPECT_LE(leaf->arrays->vertexCount(), 64u);
        // Every vertex lies in its leaf's cube.
        for (const TLevelVertex& v : leaf->arrays->coloured) {
            // The 1e-5 allows for float rounding of centre and half-size; a vertex on a cube's
            // face counts as inside.
            EXPECT_LE(std::abs(v.x - leaf->centre.x), leaf->halfSize + 1e-5f);
            EXPECT_LE(std::abs(v.y - leaf->centre.y), leaf->halfSize + 1e-5f);
            EXPECT_LE(std::abs(v.z - leaf->centre.z), leaf->halfSize + 1e-5f);
        }
    }
    EXPECT_EQ(drawnCorners(root, 64), corners(faces));
}

TEST(Octree, PruningKeepsObjectLeavesAndBoundsThemByTheirObjects)
{
    TOctreeCube root;
    for (int i = 0; i < 4; ++i)
        root.AddFace(pointFace(static_cast<float>(i % 2) * 10, 0, static_cast<float>(i / 2) * 10));
    root.Build(6, {1});
    ASSERT_TRUE(root.subdivided);
    // The root's centre is (5, 0, 5) and the faces fill slots 0, 1, 4 and 5 (y on the centre
    // plane). An object at (8, -2, 8) lies in slot 2 (y below), which got no face.
    TScriptObj object;
    object.object.offset = {8, -2, 8};
    root.InsertObject(&object);
    root.Prune();
    const TOctreeCube* leaf = root.children[2].get();
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->arrays, nullptr);
    EXPECT_EQ(leaf->objects, (std::vector<TScriptObj*>{&object}));
    // A leaf with only an object and no arrays is centred on that object.
    EXPECT_EQ(leaf->centre, (TVector3{8, -2, 8}));
    // The root's cube grew to hold the object.
    EXPECT_LE(root.centre.y - root.halfSize, -2.0f);
    // Slots without faces or objects are gone.
    for (int k : {3, 6, 7})
        EXPECT_EQ(root.children[k], nullptr) << k;
}

// Six planes bounding the box lo..hi (inside > 0).
std::array<TPlane, 6> box(const TVector3& lo, const TVector3& hi)
{
    // Each plane (a, b, c, d) holds the points where ax+by+cz+d > 0; the first gives x - lo.x > 0.
    return {TPlane{1, 0, 0, -lo.x}, TPlane{-1, 0, 0, hi.x}, TPlane{0, 1, 0, -lo.y},
            TPlane{0, -1, 0, hi.y}, TPlane{0, 0, 1, -lo.z}, TPlane{0, 0, -1, hi.z}};
}

TEST(Octree, CollectWalksOnlyCubesInTheFrustum)
{
    TOctreeCube root;
    for (int i = 0; i < 3; ++i) {
        root.AddFace(face(static_cast<float>(i), 0, 0, 1, true, 1));        // near the origin
        root.AddFace(face(100 + static_cast<float>(i), 0, 100, 1, true, 1)); // far away
    }
    // Each cluster of three quads has 12 vertices, equal to the limit. The 24 in all split the
    // root, and each cluster fits one leaf.
    root.Build(12, {1});
    TScriptObj near;
    near.object.offset = {1, 0, 0.5f};
    root.InsertObject(&near);
    root.Prune();

    std::vector<TOctreeCube*> cubes;
    std::vector<TScriptObj*> objects;
    const auto nearBox = box({-5, -5, -5}, {5, 5, 5});
    // The near box reaches only the near cluster's leaf and the object inserted there.
    root.Collect(nearBox.data(), cubes, objects);
    ASSERT_EQ(cubes.size(), 1u);
    EXPECT_LT(cubes[0]->centre.x, 50.0f);
    EXPECT_EQ(objects, (std::vector<TScriptObj*>{&near}));

    cubes.clear();
    objects.clear();
    const auto everything = box({-500, -500, -500}, {500, 500, 500});
    root.Collect(everything.data(), cubes, objects);
    // The two face leaves are reached; the pruned empty slots add no cubes.
    EXPECT_EQ(cubes.size(), 2u);

    cubes.clear();
    // The slab at y 50 to 60 lies above every face (all at y = 0), so no cube is reached.
    const auto nothing = box({-500, 50, -500}, {500, 60, 500});
    root.Collect(nothing.data(), cubes, objects);
    EXPECT_TRUE(cubes.empty());
}

TEST(Octree, VertexLimitIsClampedToSixteenBitIndices)
{
    const struct {
        std::int64_t in;
        std::int32_t out;
    } cases[] = {{0, 4}, {-3, 4}, {3000, 3000}, {65535, 65535}, {65536, 65535}, {1 << 30, 65535}};
    for (const auto& c : cases)
        EXPECT_EQ(ClampVertexLimit(c.in), c.out) << c.in;
}

} // namespace
} // namespace dodari
