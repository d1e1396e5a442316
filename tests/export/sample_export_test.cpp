// Every model, animation and script of the sample game exports to a file the validator accepts.
#include <map>

#include "export/glb_export.h"
#include "export_test_support.h"
#include "render3d/text_util.h"
#include "sample_game_fixture.h"

namespace dodari::test {
namespace {

// Walks the catalogue tree depth first and collects the paths of entries whose ending,
// upper-cased, equals ext. Only the path is upper-cased, so ext must be given in capitals. A path
// no longer than ext is skipped. Children are walked for every node, entries included.
void collect(const std::vector<std::unique_ptr<TreeNode>>& nodes, const std::string& ext, std::vector<std::string>& out)
{
    for (const auto& node : nodes) {
        if (node->isEntry()) {
            const std::string path = Catalogue::GetNodePath(node.get());
            if (path.size() > ext.size() && UpperAscii(path.substr(path.size() - ext.size())) == ext)
                out.push_back(path);
        }
        collect(node->children, ext, out);
    }
}

std::vector<std::string> sampleEntries(const std::string& ext)
{
    std::vector<std::string> out;
    collect(sampleCatalogue().roots(), ext, out);
    return out;
}

TEST(SampleExport, EveryModelAndAnimation)
{
    const auto models = sampleEntries(".FTL");
    // The lower bound keeps the loop from passing with nothing to check if the sample game loses
    // its models.
    ASSERT_GE(models.size(), 8u);
    for (const std::string& model : models) {
        SCOPED_TRACE(model);
        // Every iteration overwrites the same temporary file, and the file is validated before the
        // next export.
        const std::string file = tempPath("sample_model.glb");
        // The three fields are the entry, its animations (none here) and the output file.
        const GlbExportReport report = ExportEntryToGlb(sampleCatalogue(), {model, {}, file});
        EXPECT_GT(report.triangles, 0u);
        // The streamed front() is only evaluated when the expectation fails, that is when skipped
        // is non-empty, so it never reads an empty vector.
        EXPECT_TRUE(report.skipped.empty()) << report.skipped.front();
        EXPECT_VALID_GLB(file);
    }
    // Each animation on the model it was made for.
    const auto animations = sampleEntries(".TEA");
    // The sample game has exactly three animations. Each is paired with a model by a
    // case-sensitive search for "chest" in its path, and the rest go to the human.
    ASSERT_EQ(animations.size(), 3u);
    for (const std::string& tea : animations) {
        SCOPED_TRACE(tea);
        const bool chest = tea.find("chest") != std::string::npos;
        const std::string model = chest ? "GAME\\GRAPH\\obj3d\\interactive\\items\\container\\chest\\chest.ftl"
                                        : "GAME\\GRAPH\\obj3d\\interactive\\NPC\\human_base\\human_base.ftl";
        const std::string file = tempPath("sample_anim.glb");
        // The animation is passed by its full entry path, so report.animations must list exactly
        // that one.
        const GlbExportReport report = ExportEntryToGlb(sampleCatalogue(), {model, {tea}, file});
        EXPECT_EQ(report.animations.size(), 1u);
        EXPECT_TRUE(report.skipped.empty()) << report.skipped.front();
        EXPECT_VALID_GLB(file);
    }
}

TEST(SampleExport, EveryScriptWithAMesh)
{
    // A script counts only when its export succeeds and validates. An ExportError must be the "has
    // no mesh" kind. Any other exception escapes and fails the test.
    std::size_t exported = 0;
    for (const std::string& script : sampleEntries(".ASL")) {
        SCOPED_TRACE(script);
        const std::string file = tempPath("sample_script.glb");
        try {
            const GlbExportReport report = ExportEntryToGlb(sampleCatalogue(), {script, {}, file});
            EXPECT_TRUE(report.skipped.empty()) << report.skipped.front();
            EXPECT_VALID_GLB(file);
            ++exported;
        } catch (const ExportError& e) {
            // Only scripts whose object has no model may fail (the level script, the door).
            EXPECT_NE(std::string(e.what()).find("has no mesh"), std::string::npos) << e.what();
            std::printf("no mesh: %s\n", script.c_str());
        }
    }
    // The minimum keeps the catch branch from excusing every script.
    EXPECT_GE(exported, 10u);
}

} // namespace
} // namespace dodari::test

namespace dodari::test {
namespace {

TEST(SampleExport, ProgressCountsEveryStepInOrder)
{
    // Covers one model and one script. Both ask for the bare name "human_walk", which must resolve
    // to the .tea entry, since a progress text has to name it.
    for (const std::string entry : {"GAME\\GRAPH\\obj3d\\interactive\\NPC\\human_base\\human_base.ftl",
                                    "GRAPH\\obj3d\\interactive\\NPC\\human_base\\human_smith_0002\\human_base.asl"}) {
        SCOPED_TRACE(entry);
        std::vector<std::pair<int, int>> steps;
        std::vector<std::string> texts;
        ExportEntryToGlb(sampleCatalogue(), {entry, {"human_walk"}, tempPath("progress.glb")},
                         [&](int step, int total, const std::string& what) {
                             steps.emplace_back(step, total);
                             texts.push_back(what);
                         });
        ASSERT_GE(steps.size(), 4u);
        // Step numbers must rise strictly, so no step is reported twice or out of order.
        for (std::size_t i = 1; i < steps.size(); ++i)
            EXPECT_GT(steps[i].first, steps[i - 1].first);
        // The last reported step stays below the total.
        EXPECT_LT(steps.back().first, steps.back().second);
        // rfind with position 0 is a starts-with test: the last step must be writing the file.
        EXPECT_EQ(texts.back().rfind("writing ", 0), 0u) << texts.back();
        EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                               [](const std::string& t) { return t.find("human_walk.tea") != std::string::npos; }),
                  texts.end());
    }
}

} // namespace
} // namespace dodari::test

namespace dodari::test {
namespace {

TEST(SampleExport, TheHumansMaterialsFollowItsTexturesAndTransparencies)
{
    const std::string file = tempPath("human_materials.glb");
    // The materials are named after their texture, with the blend variant in brackets or
    // "untextured". Matching by name makes the check independent of their order in the file.
    ExportEntryToGlb(sampleCatalogue(), {"GAME\\GRAPH\\obj3d\\interactive\\NPC\\human_base\\human_base.ftl", {}, file});
    const tinygltf::Model m = readGlb(file);
    std::map<std::string, const tinygltf::Material*> byName;
    for (const auto& mat : m.materials)
        byName[mat.name] = &mat;
    struct Case {
        const char* material;
        const char* alphaMode;
        double alpha;
        bool transparentTexels; // the embedded picture has texels with alpha 0
    };
    const Case cases[] = {
        {"human_skin.bmp", "OPAQUE", 1.0, false},
        {"human_tunic.bmp", "OPAQUE", 1.0, false}, // stored as a JPEG
        {"human_leggings.tga", "OPAQUE", 1.0, false},
        {"human_cape.bmp", "MASK", 1.0, true},
        {"human_cape.bmp (darken 0.5)", "BLEND", 0.5, true},
        {"human_cape.bmp (alpha 0.5)", "BLEND", 0.5, true},
        {"human_cape.bmp (additive 0.5)", "BLEND", 0.5, true}, // t = 1.5 and t = 2.5 alike
        {"untextured", "OPAQUE", 1.0, false},                  // the soles
    };
    // Equal counts mean no material appears beyond the listed cases.
    EXPECT_EQ(byName.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        ASSERT_TRUE(byName.count(c.material));
        const tinygltf::Material& mat = *byName[c.material];
        EXPECT_EQ(mat.alphaMode, c.alphaMode);
        // Index 3 of the base colour factor is the alpha factor.
        EXPECT_DOUBLE_EQ(mat.pbrMetallicRoughness.baseColorFactor[3], c.alpha);
        const int texture = mat.pbrMetallicRoughness.baseColorTexture.index;
        if (std::string(c.material) == "untextured") {
            // tinygltf uses -1 for a material with no base colour texture.
            EXPECT_EQ(texture, -1);
            continue;
        }
        ASSERT_GE(texture, 0);
        // Follows the texture to its source image. The loop below reads every fourth byte from
        // index 3, which treats the pixels as 8-bit RGBA with alpha last.
        const auto& img = m.images.at(static_cast<std::size_t>(m.textures.at(static_cast<std::size_t>(texture)).source));
        bool clear = false;
        for (std::size_t i = 3; i < img.image.size(); i += 4)
            clear = clear || img.image[i] == 0;
        EXPECT_EQ(clear, c.transparentTexels);
    }
}

} // namespace
} // namespace dodari::test
