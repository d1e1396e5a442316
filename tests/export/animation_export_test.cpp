// Animations to glTF: the skin posed by each exported key frame must put every vertex where the
// viewer's animator puts it at that frame.
#include <cmath>

#include "export/animation_export.h"
#include "export/glb_export.h"
#include "export_test_support.h"
#include "game_fixture.h"
#include "render3d/ftl_writer.h"
#include "render3d/scalar_math.h"
#include "render3d/t3d_object.h"
#include "render3d/tea_animation.h"
#include "render3d/tea_writer.h"
#include "sample_game_fixture.h"

namespace dodari::test {
namespace {

const std::string kHuman = "GAME\\GRAPH\\obj3d\\interactive\\NPC\\human_base\\human_base.ftl";
const std::string kWalk = "GRAPH\\obj3d\\anims\\NPC\\human_walk.tea";
const std::string kIdle = "GRAPH\\obj3d\\anims\\NPC\\human_idle.tea";

// Returns the first node that has both a mesh and a skin, or -1 when there is none.
int meshNodeOf(const tinygltf::Model& m)
{
    for (std::size_t i = 0; i < m.nodes.size(); ++i)
        if (m.nodes[i].mesh >= 0 && m.nodes[i].skin >= 0)
            return static_cast<int>(i);
    return -1;
}

// The viewer's pose at `frame`, in file units and glTF axes, for the vertices faces use.
std::vector<std::array<double, 3>> viewerPose(const std::vector<std::uint8_t>& model,
                                              const std::vector<std::uint8_t>& tea, std::int32_t frame)
{
    // Loads, prepares and animates a fresh object on each call, so no pose carries over between
    // frames.
    T3DObject object;
    object.loadSounds = false;
    object.LoadFromStream(model, kHuman);
    object.Prepare();
    object.LoadAnimationFromBytes(tea, "anim", "anim.tea");
    object.SetAnimating(true);
    object.Animate(frame);
    std::vector<std::array<double, 3>> out;
    for (const TFtlFace& f : object.mesh.faces)
        for (std::uint16_t v : f.vid) {
            const TVector3 p = object.workingVertices[v].position;
            // Divides by WorldScale and negates y and z to turn viewer coordinates into the
            // exported axes.
            out.push_back({p.x / WorldScale, -p.y / WorldScale, -p.z / WorldScale});
        }
    return out;
}

// Allows 2e-3 on each axis separately, not on the distance between the points.
bool near(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    return std::abs(a[0] - b[0]) < 2e-3 && std::abs(a[1] - b[1]) < 2e-3 && std::abs(a[2] - b[2]) < 2e-3;
}

TEST(AnimationExport, EveryKeyFramePosesTheSkinAsTheViewerDoes)
{
    Catalogue& catalogue = sampleCatalogue();
    const std::string file = tempPath("human_anims.glb");
    // The walk is named by its path and the idle by a short name. The report lists both by short
    // name, in the order requested.
    const GlbExportReport report = ExportEntryToGlb(catalogue, {kHuman, {kWalk, "human_idle"}, file});
    EXPECT_VALID_GLB(file);
    EXPECT_EQ(report.animations, (std::vector<std::string>{"human_walk", "human_idle"}));
    const tinygltf::Model m = readGlb(file);
    ASSERT_EQ(m.animations.size(), 2u);
    const int meshNode = meshNodeOf(m);
    ASSERT_GE(meshNode, 0);

    const auto model = sampleEntry(kHuman);
    const std::string teas[] = {kWalk, kIdle};
    for (int a = 0; a < 2; ++a) {
        const auto tea = sampleEntry(teas[a]);
        const auto& anim = m.animations[static_cast<std::size_t>(a)];
        // Key times come from the first sampler's input. The loop treats them as the key times of
        // every channel of the animation.
        const std::vector<double> times = accessorValues(m, anim.samplers.at(0).input);
        ASSERT_FALSE(times.empty());
        for (std::size_t k = 0; k < times.size(); ++k) {
            // lround absorbs float error in the exported times. For example, 0.4799 s at 0.024 s
            // per frame gives 19.996, which rounds to frame 20.
            const auto frame = static_cast<std::int32_t>(std::lround(times[k] / SecondsPerFrame));
            SCOPED_TRACE(teas[a] + " frame " + std::to_string(frame));
            const auto want = viewerPose(model, tea, frame);
            const auto got = posedVertices(m, meshNode, a, k);
            // Vertices are matched by nearness in both directions, not by index. The check then
            // catches positions that are missing and positions that are extra, whatever order or
            // duplication either side has.
            for (const auto& w : want)
                EXPECT_NE(std::find_if(got.begin(), got.end(), [&](const auto& g) { return near(g, w); }), got.end())
                    << "viewer vertex " << w[0] << " " << w[1] << " " << w[2] << " missing";
            for (const auto& g : got)
                EXPECT_NE(std::find_if(want.begin(), want.end(), [&](const auto& w) { return near(g, w); }), want.end())
                    << "exported vertex " << g[0] << " " << g[1] << " " << g[2] << " not in the viewer's pose";
        }
    }

    // One joint: the left arm turns about its shoulder, which the chest carries; at every walk key
    // the joint stands where the viewer has the shoulder vertex.
    T3DObject object;
    object.loadSounds = false;
    object.LoadFromStream(model, kHuman);
    object.Prepare();
    object.LoadAnimationFromBytes(sampleEntry(kWalk), "walk", kWalk);
    object.SetAnimating(true);
    // 0 here means no node named left_arm was seen, which the ASSERT then rejects.
    std::size_t arm = 0;
    for (std::size_t i = 0; i < m.nodes.size(); ++i)
        if (m.nodes[i].name == "left_arm")
            arm = i;
    ASSERT_NE(arm, 0u);
    // The origin of group 2 is used as an index into workingVertices, giving the point the arm's
    // joint must coincide with.
    const std::int32_t shoulder = object.mesh.groups[2].origin;
    const std::vector<double> times = accessorValues(m, m.animations[0].samplers.at(0).input);
    for (std::size_t k = 0; k < times.size(); ++k) {
        object.Animate(static_cast<std::int32_t>(std::lround(times[k] / SecondsPerFrame)));
        const TVector3 p = object.workingVertices[static_cast<std::size_t>(shoulder)].position;
        // Entries 12 to 14 of a column-major matrix are its translation, that is the joint's world
        // position.
        const auto world = worldMatrices(m, 0, k);
        EXPECT_NEAR(world[arm][12], p.x / WorldScale, 1e-3);
        EXPECT_NEAR(world[arm][13], -p.y / WorldScale, 1e-3);
        EXPECT_NEAR(world[arm][14], -p.z / WorldScale, 1e-3);
    }

    // Key-frame sounds, with their time in seconds.
    const auto& sounds = m.animations[0].extras.Get("sounds");
    ASSERT_EQ(sounds.ArrayLen(), 2u);
    EXPECT_EQ(sounds.Get(0).Get("sound").Get<std::string>(), "SFX\\footstep.wav");
    EXPECT_EQ(sounds.Get(1).Get("frame").Get<int>(), 20);
    // Frame 20 at 0.024 s per frame gives 0.48 s.
    EXPECT_NEAR(sounds.Get(1).Get("time").GetNumberAsDouble(), 0.48, 1e-9);
    EXPECT_EQ(m.animations[1].extras.Get("sounds").ArrayLen(), 0u);
}

TEST(AnimationExport, KeysThatCannotBeTimedAndModelsWithoutGroupsAreReported)
{
    // Keys at 0, 10, 10 (again), 5 (earlier) and 20: glTF needs increasing times.
    TTeaFile tea;
    tea.header.frameCount = 30;
    tea.header.groupCount = 1;
    // Frames 0, 10, 10, 5 and 20 give five keys. Only 0, 10 and 20 can form increasing times, so
    // two keys are expected to be reported.
    for (int frame : {0, 10, 10, 5, 20}) {
        TTeaKeyRecord k;
        k.header.frame = frame;
        k.groups.resize(1);
        // The translation equals the frame number, which keeps each key distinguishable.
        k.groups[0].translation = {float(frame), 0, 0};
        tea.keys.push_back(std::move(k));
    }
    const auto teaBytes = WriteTea(tea);

    const TFtlModel grouped = makeGroupedModel(3, "all");

    GameDir game;
    game.writeModel("GRAPH\\grouped.ftl", grouped);
    game.writeModel("GRAPH\\plain.ftl", makeModel(3));
    game.write("GRAPH\\obj3d\\anims\\NPC\\odd.tea", std::string(teaBytes.begin(), teaBytes.end()));
    game.load();

    const std::string file = tempPath("odd.glb");
    GlbExportReport report = ExportEntryToGlb(game.catalogue, {"GRAPH\\grouped.ftl", {"odd"}, file});
    EXPECT_VALID_GLB(file);
    // One skipped entry is for the model's missing texture and the other for the two dropped keys,
    // in that order.
    ASSERT_EQ(report.skipped.size(), 2u) << "the missing texture and the two keys";
    EXPECT_NE(report.skipped[1].find("2 key frame(s)"), std::string::npos) << report.skipped[1];
    tinygltf::Model m = readGlb(file);
    ASSERT_EQ(m.animations.size(), 1u);
    // The expected times are rounded through float, as the times are read back from a float
    // accessor: frames 10 and 20 at 0.024 s each.
    EXPECT_EQ(accessorValues(m, m.animations[0].samplers[0].input), (std::vector<double>{0, double(float(10 * 0.024)), double(float(20 * 0.024))}));

    // Exports again into the same file, with a model made without groups, which leaves nothing for
    // the animation to drive.
    report = ExportEntryToGlb(game.catalogue, {"GRAPH\\plain.ftl", {"odd"}, file});
    EXPECT_VALID_GLB(file);
    EXPECT_TRUE(report.animations.empty());
    EXPECT_NE(report.skipped.back().find("no groups"), std::string::npos);
    EXPECT_TRUE(readGlb(file).animations.empty());
}

} // namespace
} // namespace dodari::test
