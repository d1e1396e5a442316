// The facts `dodari-pak info` gives for models and animations.
#include "export/model_info.h"
#include "export_test_support.h"
#include "game_fixture.h"
#include "info_model.h"
#include "render3d/ftl_writer.h"
#include "render3d/tea_writer.h"

namespace dodari::test {
namespace {

// Builds the info fixture on the three-vertex helper model. Group "arm" covers vertices 1 and 2,
// and selection "HEAD" covers all three. The info reports each of them by name with its vertex
// count, 2 and 3, as the expected JSON below shows.
TFtlModel infoModel()
{
    TFtlModel m = makeModel(3); // vertices (0,0,0) (128,-64,0) (256,-128,0), one face, one texture
    TFtlGroup g;
    g.SetName("arm");
    g.indices = {1, 2};
    m.groups.push_back(g);
    TFtlSelection s;
    s.SetName("HEAD");
    s.indices = {0, 1, 2};
    m.selections.push_back(s);
    return m;
}

// Builds an animation of 40 frames over 6 groups, with three key frames at frames 0, 10 and 20.
// Keys 0 and 2 carry the same sound and key 1 carries none, so the sound list must hold that name
// once.
TTeaFile infoAnimation()
{
    TTeaFile tea;
    tea.header.frameCount = 40;
    tea.header.groupCount = 6;
    for (int i = 0; i < 3; ++i) {
        TTeaKeyRecord k;
        k.header.frame = i * 10;
        // Each key holds one record per group, matching the header's group count of 6.
        k.groups.resize(6);
        if (i != 1) { // the same sound twice is named once
            k.soundMarker = 0;
            const std::string name = "SFX\\step.wav";
            std::copy(name.begin(), name.end(), k.soundHeader.begin());
            k.soundData = {1, 2, 3};
        }
        tea.keys.push_back(std::move(k));
    }
    return tea;
}

TEST(ModelInfo, ModelAndAnimationFacts)
{
    const nlohmann::json model = {
        {"kind", "model"},
        {"vertices", 3},
        {"faces", 1},
        {"textures", {"GRAPH\\obj3d\\textures\\skin.bmp"}},
        {"groups", {{{"name", "arm"}, {"vertices", 2}}}},
        {"selections", {{{"name", "HEAD"}, {"vertices", 3}}}},
        {"points", {"HAND", "HEAD2CHEST"}},
        {"bounds", {{"min", {0.0, -128.0, 0.0}}, {"max", {256.0, 0.0, 0.0}}}},
    };
    EXPECT_EQ(ModelInfo(infoModel()), model);
    const nlohmann::json animation = {
        {"kind", "animation"}, {"groups", 6}, {"frames", 40}, {"key_frames", 3}, {"sounds", {"SFX\\step.wav"}}};
    EXPECT_EQ(AnimationInfo(infoAnimation()), animation);

    // From entry bytes, and through the printing of the tool: the same object.
    std::vector<std::string> problems;
    EXPECT_EQ(EntryModelInfo(WriteFtl(infoModel()), "A\\B.FTL", problems), model);
    EXPECT_EQ(EntryModelInfo(WriteTea(infoAnimation()), "a\\walk.tea", problems), animation);
    // A well-formed entry adds nothing to the list of non-fatal problems.
    EXPECT_TRUE(problems.empty());
    testing::internal::CaptureStdout();
    EXPECT_EQ(printModelInfo(WriteFtl(infoModel()), "A\\B.ftl", true), 0);
    EXPECT_EQ(nlohmann::json::parse(testing::internal::GetCapturedStdout()), model);
    testing::internal::CaptureStdout();
    EXPECT_EQ(printModelInfo(WriteTea(infoAnimation()), "a\\walk.tea", false), 0);
    const std::string text = testing::internal::GetCapturedStdout();
    EXPECT_NE(text.find("animation, 6 groups, 40 frames, 3 key frames"), std::string::npos) << text;
}

TEST(ModelInfo, EmptyDamagedAndForeignEntries)
{
    TFtlModel empty = NewFtlModel();
    // A model with no vertices reports all-zero bounds.
    EXPECT_EQ(ModelInfo(empty)["bounds"], (nlohmann::json{{"min", {0, 0, 0}}, {"max", {0, 0, 0}}}));

    std::vector<std::uint8_t> cut = WriteFtl(infoModel());
    // The cut leaves exactly one vertex readable. The reader then reports what it got, a count of
    // 1, and records a problem instead of throwing.
    cut.resize(544 + 284 + 56 + 20); // one whole vertex
    std::vector<std::string> problems;
    const nlohmann::json info = EntryModelInfo(cut, "cut.ftl", problems);
    EXPECT_EQ(info["vertices"], 1);
    EXPECT_FALSE(problems.empty());

    const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    // Bytes that are not a model throw invalid_argument, under a model extension and under a
    // foreign one alike. printModelInfo turns this into a message on standard error and exit
    // status 1.
    EXPECT_THROW(EntryModelInfo(text, "x.ftl", problems), std::invalid_argument);
    EXPECT_THROW(EntryModelInfo(text, "x.bmp", problems), std::invalid_argument);
    testing::internal::CaptureStderr();
    EXPECT_EQ(printModelInfo(text, "x.ftl", true), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not an FTL model"), std::string::npos);
    // The extension test ignores letter case, and scripts (.asl) are not info entries.
    EXPECT_TRUE(isModelInfoEntry("a\\b.Tea"));
    EXPECT_FALSE(isModelInfoEntry("a\\b.asl"));
}

} // namespace
} // namespace dodari::test
