/*
 * Tests for T3DObject: its defaults, loading through LoadFromStream and Prepare, pose operations,
 * scaling about a root vertex, bounds, render-mode switching on selection, case-insensitive
 * lookups, skin replacement, the animation table and tolerance of bad indices. Most tests build a
 * small model with the model_builder helpers and load it with LoadModel. They then call a setter,
 * which records a value and a flag, followed by the matching Apply call, which moves
 * workingVertices. ResetPose copies mesh.vertices back, so poses never accumulate on the loaded
 * vertices except where ApplyScaleAboutRoot changes them.
 */
#include <gtest/gtest.h>

#include "model_builder.h"
#include "render3d/ftl_writer.h"
#include "render3d/t3d_object.h"

namespace dodari {
namespace {

using namespace dodari::test;

constexpr float kEps = 1e-5f;

void ExpectNear(const TVector3& a, const TVector3& b)
{
    EXPECT_NEAR(a.x, b.x, kEps);
    EXPECT_NEAR(a.y, b.y, kEps);
    EXPECT_NEAR(a.z, b.z, kEps);
}

TEST(T3DObjectCreate, StartsEmptyWithItsDefaults)
{
    T3DObject o;
    EXPECT_FALSE(o.loaded);
    EXPECT_EQ(o.renderMode, 0);
    EXPECT_EQ(o.animationScale, 1.0f);
    EXPECT_EQ(o.transparency, 1.0f);
    EXPECT_TRUE(o.loadSounds);
    EXPECT_EQ(o.lastFrameShown, -1);
    EXPECT_FALSE(o.currentAnimation);
    EXPECT_TRUE(o.attachments.empty());
    EXPECT_EQ(o.rotationMatrix, MatrixIdentity());
}

// Prepare divides by 128: (128,256,64) becomes (1,2,0.5). centre is the midpoint of the bounds,
// (0,1,1), not the mean, and mesh.vertices are not shifted by it.
TEST(T3DObjectLoad, PrepareScalesToViewUnitsAndCentres)
{
    TFtlModel m = NewFtlModel();
    m.vertices = {Vertex(-128, 0, 64), Vertex(128, 256, 64), Vertex(0, 128, 192)};
    T3DObject o;
    LoadModel(o, m, "GRAPH\\obj3d\\a.ftl");
    EXPECT_TRUE(o.loaded);
    EXPECT_EQ(o.filePath, "GRAPH\\obj3d\\a.ftl");
    EXPECT_TRUE(o.LoadProblems().empty());
    EXPECT_EQ(o.mesh.vertices[1].position, (TVector3{1, 2, 0.5f}));
    EXPECT_EQ(o.centre, (TVector3{0, 1, 1}));
    ASSERT_EQ(o.workingVertices.size(), 3u);
    EXPECT_EQ(o.workingVertices[2].position, o.mesh.vertices[2].position);
    o.ComputeBounds();
    EXPECT_EQ(o.boundsMin, (TVector3{-1, 0, 0.5f}));
    EXPECT_EQ(o.boundsMax, (TVector3{1, 2, 1.5f}));
}

// Unreadable bytes still leave the object loaded but empty, with a problem message that names the
// path. The calls that follow must cope with zero vertices and produce no batches.
TEST(T3DObjectLoad, EmptyAndBrokenEntriesLoadEmpty)
{
    T3DObject o;
    std::vector<std::uint8_t> junk = {'N', 'O', 'P', 'E', 0, 0, 0, 0, 1, 2};
    o.LoadFromStream(junk, "GRAPH\\junk.ftl");
    o.Prepare();
    EXPECT_TRUE(o.loaded);
    EXPECT_TRUE(o.workingVertices.empty());
    EXPECT_EQ(o.centre, (TVector3{0, 0, 0}));
    ASSERT_FALSE(o.LoadProblems().empty());
    EXPECT_NE(o.LoadProblems()[0].find("GRAPH\\junk.ftl"), std::string::npos);
    o.ComputeBounds();
    o.ApplyScaleAboutRoot();
    o.BuildBatches();
    EXPECT_TRUE(o.batches.empty());
}

// Offset (5,5,5) moves (1,0,0) to (6,5,5), and ResetPose restores (1,0,0) from the mesh.
TEST(T3DObjectLoad, ResetPoseRestoresTheLoadedVertices)
{
    TFtlModel m = NewFtlModel();
    m.vertices = {Vertex(128, 0, 0), Vertex(0, 128, 0)};
    T3DObject o;
    LoadModel(o, m);
    o.SetOffset({5, 5, 5});
    o.ApplyTranslation();
    EXPECT_EQ(o.workingVertices[0].position, (TVector3{6, 5, 5}));
    o.ResetPose();
    EXPECT_EQ(o.workingVertices[0].position, (TVector3{1, 0, 0}));
    EXPECT_EQ(o.workingVertices.size(), o.mesh.vertices.size());
}

// The deleter counts calls, so the test can see that Clear(false) released the animation exactly
// once while keeping batches; Clear(true) then drops them too.
TEST(T3DObjectLoad, ClearReleasesTheMeshAndOptionallyTheBatches)
{
    static int destroyed = 0;
    static int token = 0;
    destroyed = 0;
    TFtlModel m = NewFtlModel();
    m.vertices = {Vertex(0, 0, 0), Vertex(128, 0, 0), Vertex(0, 128, 0)};
    m.faces = {Face(0, 1, 2, 0)};
    m.textures = {Texture("t.bmp")};
    T3DObject o;
    LoadModel(o, m);
    o.meshName = "HUMAN";
    o.BuildBatches();
    o.animating = true;
    // The token is never dereferenced: the deleter only counts, so any address serves.
    o.currentAnimation = TAnimationPtr(reinterpret_cast<TTEA_Animation*>(&token),
                                       TAnimationDeleter{[](TTEA_Animation*) { ++destroyed; }});
    o.Clear(false);
    EXPECT_FALSE(o.loaded);
    EXPECT_TRUE(o.mesh.vertices.empty());
    EXPECT_TRUE(o.mesh.faces.empty());
    EXPECT_TRUE(o.workingVertices.empty());
    EXPECT_EQ(o.mesh.primaryHeader[0], 0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(o.animating);
    EXPECT_TRUE(o.meshName.empty());
    EXPECT_EQ(o.batches.size(), 1u) << "batches stay unless asked";
    o.Clear(true);
    EXPECT_TRUE(o.batches.empty());
}

// One row per case: whether the model has a group, the scale, and where vertices 0 and 1 must end
// up.
struct ScaleCase {
    const char* name;
    bool withGroup;
    float scale;
    TVector3 expected0;
    TVector3 expected1;
};

class ScaleAboutRoot : public ::testing::TestWithParam<ScaleCase> {};

// The vertices are scaled about the root, then shifted along y so the largest y returns to its old
// value. With no group, root (0,0,0) and scale 2 send (1,1,1) to (2,2,2), and a shift of -1 gives
// (2,1,2). The change lands in mesh.vertices and is copied to workingVertices.
TEST_P(ScaleAboutRoot, ScalesAboutTheRootAndKeepsTheTop)
{
    const auto& c = GetParam();
    TFtlModel m = NewFtlModel();
    m.vertices = {Vertex(0, 0, 0), Vertex(128, 128, 128)}; // (0,0,0) and (1,1,1) once prepared
    if (c.withGroup)
        m.groups = {Group("root", 1, {0, 1})};
    T3DObject o;
    LoadModel(o, m);
    o.SetScale(c.scale);
    EXPECT_TRUE(o.scaled);
    o.ApplyScaleAboutRoot();
    ExpectNear(o.mesh.vertices[0].position, c.expected0);
    ExpectNear(o.mesh.vertices[1].position, c.expected1);
    ExpectNear(o.workingVertices[1].position, c.expected1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScaleAboutRoot,
    ::testing::Values(
        // No groups: about vertex 0; the top (largest y) moves from 1 to 2 and is shifted back.
        ScaleCase{"noGroupsUsesVertex0", false, 2.0f, {0, -1, 0}, {2, 1, 2}},
        // Group 0's origin is vertex 1, which is also the top: nothing to shift back.
        ScaleCase{"groupOrigin", true, 2.0f, {-1, -1, -1}, {1, 1, 1}},
        ScaleCase{"shrinkAboutVertex0", false, 0.5f, {0, 0.5f, 0}, {0.5f, 1, 0.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

// The flag is set only for a positive scale other than 1, but animationScale stores any value.
// Setting 3 first makes each case a real change.
TEST(T3DObjectPlacement, ScaleFlagFollowsTheValue)
{
    struct Case {
        float scale;
        bool scaled;
    };
    for (const Case& c : {Case{1.0f, false}, Case{2.0f, true}, Case{0.0f, false}, Case{-2.0f, false},
                          Case{0.5f, true}}) {
        T3DObject o;
        o.SetScale(3.0f);
        o.SetScale(c.scale);
        EXPECT_EQ(o.scaled, c.scaled) << c.scale;
        EXPECT_EQ(o.animationScale, c.scale);
    }
    T3DObject o;
    // SetScale with the value already held returns early, so a stale flag is not reset.
    o.scaled = true; // an unchanged scale leaves the flags alone
    o.SetScale(1.0f);
    EXPECT_TRUE(o.scaled);
}

// Angles are in degrees; 90 about z sends (1,0,0) to (0,-1,0), as in the Euler table. Rotating
// about pivot (1,0,0) leaves vertex 0 fixed and sends (2,0,0) to (1,-1,0). Zero angles or a zero
// offset clear their flags.
TEST(T3DObjectPlacement, RotationTranslationAndPivot)
{
    TFtlModel m = NewFtlModel();
    m.vertices = {Vertex(128, 0, 0), Vertex(256, 0, 0)};
    T3DObject o;
    LoadModel(o, m);
    o.SetRotation({0, 0, 0});
    EXPECT_FALSE(o.rotated);
    o.SetRotation({0, 0, 90});
    EXPECT_TRUE(o.rotated);
    EXPECT_EQ(o.rotationAngles, (TVector3{0, 0, 90}));
    o.ApplyRotation();
    ExpectNear(o.workingVertices[0].position, {0, -1, 0});
    o.ResetPose();
    o.rotationPivot = {1, 0, 0};
    o.RotateAboutPivot();
    ExpectNear(o.workingVertices[0].position, {1, 0, 0});
    ExpectNear(o.workingVertices[1].position, {1, -1, 0});
    EXPECT_EQ(o.mesh.vertices[1].position, (TVector3{2, 0, 0})) << "the loaded vertices never move";

    o.SetOffset({0, 0, 0});
    EXPECT_FALSE(o.translated);
    o.SetOffset({0, 0.5f, 0});
    EXPECT_TRUE(o.translated);
    o.ResetPose();
    o.ApplyTranslation();
    EXPECT_EQ(o.workingVertices[0].position, (TVector3{1, 0.5f, 0}));
}

// Corners 0-3 lie on the min-z face, going x0y0, x1y0, x1y1, x0y1; corners 4-7 repeat that on max
// z. Bounds come from workingVertices, so an offset of +10 moves min x from -1 to 9.
TEST(T3DObjectPlacement, BoundsCornersComeInTheirOrder)
{
    TFtlModel m = NewFtlModel();
    m.vertices = {Vertex(0, 0, 0), Vertex(-128, 256, 384), Vertex(128, -128, 0)};
    T3DObject o;
    LoadModel(o, m);
    o.ComputeBounds();
    const float x0 = -1, x1 = 1, y0 = -1, y1 = 2, z0 = 0, z1 = 3;
    const std::array<TVector3, 8> expected = {TVector3{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                                              TVector3{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    EXPECT_EQ(o.boundsCorners, expected);
    o.SetOffset({10, 0, 0});
    o.ApplyTranslation();
    o.ComputeBounds();
    EXPECT_EQ(o.boundsMin.x, 9.0f) << "bounds follow the working vertices";
}

// Selecting switches batch drawing to faces and refreshes the bounds without a ComputeBounds call.
// A repeat of the same state does nothing. Deselecting rebuilds the cleared batches and returns to
// batches, unless the object is animating; other modes such as wireframe are left alone.
TEST(T3DObjectSelection, SelectingSwitchesBetweenBatchesAndFaces)
{
    TFtlModel m = NewFtlModel();
    m.vertices = {Vertex(0, 0, 0), Vertex(128, 0, 0), Vertex(0, 128, 0)};
    m.faces = {Face(0, 1, 2, 0)};
    m.textures = {Texture("t.bmp")};
    T3DObject o;
    LoadModel(o, m);
    o.BuildBatches();
    ASSERT_EQ(o.renderMode, RenderBatches);
    o.SetSelected(true);
    EXPECT_EQ(o.renderMode, RenderFaces);
    EXPECT_EQ(o.boundsMax, (TVector3{1, 1, 0}));
    o.batches.clear();
    o.SetSelected(true); // unchanged: no effect
    EXPECT_EQ(o.renderMode, RenderFaces);
    o.SetSelected(false);
    EXPECT_EQ(o.renderMode, RenderBatches);
    EXPECT_EQ(o.batches.size(), 1u);

    o.SetSelected(true);
    o.animating = true;
    o.SetSelected(false);
    EXPECT_EQ(o.renderMode, RenderFaces) << "an animating object keeps drawing its faces";
    o.animating = false;
    o.renderMode = RenderWireframe;
    o.SetSelected(true);
    o.SetSelected(false);
    EXPECT_EQ(o.renderMode, RenderWireframe);
}

// Duplicate names that differ only in case, so lookups can show which namesake wins.
TFtlModel NamedModel()
{
    TFtlModel m = NewFtlModel();
    m.vertices = {Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(2, 0, 0)};
    m.selections = {Selection("first", {0}), Selection("Head", {1}), Selection("HEAD", {1, 2})};
    m.namedPoints = {NamedPoint("origin", 0), NamedPoint("Hand", 1), NamedPoint("HAND", 2)};
    return m;
}

// Lookups ignore case. FindSelection and FindNamedPoint return the last match, or the first record
// when none match. IndexOfNamedPoint returns the first match, or -1.
TEST(T3DObjectLookups, LastNamesakeWinsAndTheFirstIsTheFallback)
{
    T3DObject o;
    LoadModel(o, NamedModel());
    EXPECT_EQ(o.FindSelection("head").indices, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(o.FindSelection("HEAD").Name(), "HEAD");
    EXPECT_EQ(o.FindSelection("missing").Name(), "first");
    EXPECT_EQ(o.FindNamedPoint("hand").vertex, 2);
    EXPECT_EQ(o.FindNamedPoint("nothing").Name(), "origin");
    EXPECT_EQ(o.IndexOfNamedPoint("HaNd"), 1) << "the first match";
    EXPECT_EQ(o.IndexOfNamedPoint("nothing"), -1);
}

// With no records at all, the lookups return a default record with an empty name, and the index
// lookup returns -1.
TEST(T3DObjectLookups, ModelsWithoutRecordsGiveEmptyRecords)
{
    T3DObject o;
    TFtlModel m = NewFtlModel();
    m.vertices = {Vertex(0, 0, 0)};
    LoadModel(o, m);
    EXPECT_TRUE(o.FindSelection("HEAD").indices.empty());
    EXPECT_EQ(o.FindSelection("HEAD").Name(), "");
    EXPECT_EQ(o.FindNamedPoint("HEAD2CHEST").Name(), "");
    EXPECT_EQ(o.IndexOfNamedPoint("HEAD2CHEST"), -1);
}

// Matching is by bare file name, ignoring case, directory and extension. Entries 0 and 2 match;
// entry 1 (…body2) does not, nor does entry 3, whose file is skin.bmp. A match is rewritten as
// GRAPH\obj3d\textures\<new>.bmp, whatever its old directory.
TEST(T3DObjectSkins, ReplaceSkinMatchesTheBareFileName)
{
    TFtlModel m = NewFtlModel();
    m.textures = {Texture("Graph\\Obj3D\\Textures\\npc_human_body.BMP"), Texture("npc_human_body2.bmp"),
                  Texture("other\\NPC_HUMAN_BODY"), Texture("x\\npc_human_body.old\\skin.bmp")};
    T3DObject o;
    LoadModel(o, m);
    o.ReplaceSkin("NPC_HUMAN_BODY", "npc_chain_body");
    const std::string replaced = "GRAPH\\obj3d\\textures\\npc_chain_body.bmp";
    EXPECT_EQ(o.mesh.textures[0].Text(), replaced);
    for (std::size_t i = replaced.size(); i < 256; ++i)
        ASSERT_EQ(o.mesh.textures[0].field[i], 0) << "the field is cleared before it is filled";
    EXPECT_EQ(o.mesh.textures[1].Text(), "npc_human_body2.bmp");
    EXPECT_EQ(o.mesh.textures[2].Text(), replaced);
    EXPECT_EQ(o.mesh.textures[3].Text(), "x\\npc_human_body.old\\skin.bmp");

    // The new name is cut so the 256-byte field keeps a terminating zero: 255 characters.
    o.ReplaceSkin("npc_chain_body", std::string(400, 'n'));
    EXPECT_EQ(o.mesh.textures[0].Text().size(), 255u) << "an overlong name is cut, never overflows";
}

// Names ignore case: setting "WAIT" replaces the value but keeps the first spelling. An empty
// value removes the entry, and a missing name reads as "".
TEST(T3DObjectAnimationTable, NamesAreCaseInsensitivePairs)
{
    T3DObject o;
    o.SetAnimationFile("wait", "human_wait.tea");
    o.SetAnimationFile("walk", "human_walk.tea");
    o.SetAnimationFile("WAIT", "human_wait2.tea");
    ASSERT_EQ(o.animationTable.Count(), 2);
    EXPECT_EQ(o.animationTable.Name(0), "wait");
    EXPECT_EQ(o.animationTable.Value("Wait"), "human_wait2.tea");
    o.SetAnimationFile("walk", "");
    EXPECT_EQ(o.animationTable.Count(), 1);
    o.ClearAnimations();
    EXPECT_EQ(o.animationTable.Count(), 0);
    EXPECT_EQ(o.animationTable.Value("wait"), "");
}

// The faces hold a corner 999 and a texture 5 out of range; only the third face survives, giving
// one batch of 3 indices. Root 77 falls back to vertex 0: (1,1,0) scales to (2,2,0), then shifts
// by -1 in y. Attaching at a point whose vertex 900 does not exist still succeeds, with no host
// groups.
TEST(T3DObjectRobustness, OutOfRangeReferencesAreHarmless)
{
    TFtlModel m = NewFtlModel();
    m.vertices = {Vertex(0, 0, 0), Vertex(128, 128, 0)};
    m.faces = {Face(0, 1, 999, 0), Face(0, 1, 1, 5), Face(0, 1, 1, 0)};
    m.textures = {Texture("t.bmp")};
    m.groups = {Group("root", 77, {0, 1, 500, -4})};
    m.namedPoints = {NamedPoint("p", 900)};
    T3DObject o;
    LoadModel(o, m);
    EXPECT_FALSE(o.LoadProblems().empty());
    o.SetScale(2.0f);
    o.ApplyScaleAboutRoot(); // origin 77 does not exist: vertex 0 is the root
    ExpectNear(o.mesh.vertices[1].position, {2, 1, 0});
    o.BuildBatches();
    ASSERT_EQ(o.batches.size(), 1u);
    EXPECT_EQ(o.batches[0].count, 3) << "only the face whose corners exist";
    T3DObject other;
    LoadModel(other, m);
    EXPECT_TRUE(o.Attach(nullptr, "p", other, nullptr, "p"));
    EXPECT_TRUE(o.attachments[0]->hostGroups.Count() == 0);
}

} // namespace
} // namespace dodari
