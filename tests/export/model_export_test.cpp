// Models to glTF: geometry, materials, textures, skin and extras, damaged models, and how an export
// fails without touching the target.
#include <QImage>
#include <cmath>

#include "fixtures/bmp_writer.h"
#include "export/glb_export.h"
#include "export_test_support.h"
#include "game_fixture.h"
#include "render3d/ftl_writer.h"

namespace dodari::test {
namespace {

// The catalogue path the probe model is written under and exported from.
const std::string kModel = "GRAPH\\obj3d\\interactive\\items\\probe\\probe.ftl";
// The only texture ProbeGame writes to the game; its black texel makes materials that use it MASK.
const std::string kKeyed = "GRAPH\\obj3d\\textures\\keyed.bmp";

// A small model that covers every material path: masked, blended, untextured, missing texture and
// additive. It also has two nested groups, a selection and a named point. Vertex 5 is used by no
// face but belongs to the body group.
TFtlModel probeModel()
{
    TFtlModel m = NewFtlModel();
    const TVector3 pos[] = {{0, 0, 0}, {128, 0, 0}, {128, -128, 0}, {0, -128, 0}, {64, -64, -64}, {0, -200, 0}};
    for (int i = 0; i < 6; ++i) {
        TFtlVertex v;
        v.position = pos[i];
        // The zero normals on vertices 4 and 5 still have to come out unit length, as the geometry
        // test checks.
        v.normal = i < 4 ? TVector3{0, 0, -1} : TVector3{0, 0, 0}; // 4 and 5 have none
        m.vertices.push_back(v);
    }
    TFtlTextureName t0, t1;
    t0.SetText(kKeyed);
    // Never written to the game, so faces using texture 1 get a material with no picture, and the
    // report names it.
    t1.SetText("GRAPH\\obj3d\\textures\\missing.bmp");
    m.textures = {t0, t1};
    auto face = [&](std::uint16_t a, std::uint16_t b, std::uint16_t c, std::int16_t tex, float t) {
        TFtlFace f;
        f.vid = {a, b, c};
        f.texid = tex;
        f.u = {0, 1, 1};
        f.v = {0, 0, 1};
        f.transval = t;
        m.faces.push_back(f);
    };
    face(0, 1, 2, 0, 0.0f);  // keyed texture: MASK
    face(0, 2, 3, 0, 0.5f);  // blended
    face(1, 2, 4, -1, 0.0f); // untextured
    face(0, 3, 4, 1, 0.0f);  // texture missing from the game
    face(2, 3, 4, 0, 1.5f);  // additive
    TFtlGroup body, tip;
    body.SetName("body");
    // The origin is the vertex a group turns about; the damaged case moves tip's origin beyond the
    // table.
    body.origin = 5;
    body.indices = {0, 1, 2, 3, 4, 5};
    tip.SetName("tip");
    tip.origin = 3;
    // Vertex 4 lies in both groups, which puts tip under body in the skin.
    tip.indices = {4};
    m.groups = {body, tip};
    TFtlSelection sel;
    sel.SetName("TIP");
    sel.indices = {4};
    m.selections = {sel};
    TFtlNamedPoint p;
    p.SetName("HANDLE");
    // HANDLE stands at vertex 4, (64, -64, -64), which is (64, 64, 64) in glTF axes, as checked
    // below.
    p.vertex = 4;
    m.namedPoints = {p};
    return m;
}

QImage keyedPicture()
{
    QImage img(2, 2, QImage::Format_RGB888);
    // Only texel (0, 0) is black; in the exported texture it must get alpha 0 while the other
    // three stay opaque.
    img.setPixel(0, 0, qRgb(0, 0, 0));
    img.setPixel(1, 0, qRgb(200, 10, 20));
    img.setPixel(0, 1, qRgb(30, 40, 250));
    img.setPixel(1, 1, qRgb(255, 255, 255));
    return img;
}

// A game folder holding the probe model and the keyed BMP, loaded into its catalogue. Tests that
// change files afterwards must call load() again.
struct ProbeGame : GameDir {
    ProbeGame(const TFtlModel& model = probeModel())
    {
        writeModel(kModel, model);
        const auto bmp = fixtures::writeBmp(keyedPicture());
        write(kKeyed, std::string(bmp.begin(), bmp.end()));
        load();
    }
    GlbExportReport exportTo(const std::string& target, std::vector<std::string> animations = {})
    {
        // The request holds the source entry, the animations to include, and the target file.
        return ExportEntryToGlb(catalogue, {kModel, std::move(animations), target});
    }
};

const tinygltf::Material* materialNamed(const tinygltf::Model& m, const std::string& name)
{
    for (const auto& mat : m.materials)
        if (mat.name == name)
            return &mat;
    return nullptr;
}

TEST(ModelExport, GeometryMaterialsAndSkinMatchTheModel)
{
    ProbeGame game;
    const std::string file = tempPath("probe.glb");
    const GlbExportReport report = game.exportTo(file);
    EXPECT_VALID_GLB(file);
    const tinygltf::Model m = readGlb(file);

    // All five faces export; the report and the file must agree.
    EXPECT_EQ(triangleCount(m), 5u);
    EXPECT_EQ(report.triangles, 5u);

    // Every vertex a face uses is there, in glTF axes (y up, z towards the viewer).
    std::vector<std::array<double, 3>> positions;
    for (const auto& p : m.meshes.at(0).primitives) {
        const auto v = accessorValues(m, p.attributes.at("POSITION"));
        for (std::size_t i = 0; i < v.size(); i += 3)
            positions.push_back({v[i], v[i + 1], v[i + 2]});
        const auto normals = accessorValues(m, p.attributes.at("NORMAL"));
        for (std::size_t i = 0; i < normals.size(); i += 3)
            EXPECT_NEAR(std::hypot(normals[i], normals[i + 1], normals[i + 2]), 1.0, 1e-5);
    }
    const TFtlModel source = probeModel();
    for (int i = 0; i < 5; ++i) {
        const TVector3& s = source.vertices[static_cast<std::size_t>(i)].position;
        // Models keep their file units; only y and z change sign. Vertex 5 is used by no face, so
        // the loop stops at 4.
        const std::array<double, 3> want{s.x, -s.y, -s.z};
        EXPECT_NE(std::find(positions.begin(), positions.end(), want), positions.end()) << "vertex " << i;
    }

    // Materials: keyed texture as MASK, translucent faces as BLEND with the viewer's alpha,
    // untextured faces plain, a missing picture named in the report.
    const auto* mask = materialNamed(m, "keyed.bmp");
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->alphaMode, "MASK");
    EXPECT_GE(mask->pbrMetallicRoughness.baseColorTexture.index, 0);
    const auto* blend = materialNamed(m, "keyed.bmp (alpha 0.5)");
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend->alphaMode, "BLEND");
    EXPECT_DOUBLE_EQ(blend->pbrMetallicRoughness.baseColorFactor[3], 0.5);
    const auto* additive = materialNamed(m, "keyed.bmp (additive 0.5)");
    ASSERT_NE(additive, nullptr);
    EXPECT_EQ(additive->alphaMode, "BLEND");
    EXPECT_EQ(additive->extras.Get("blend").Get<std::string>(), "additive");
    const auto* plain = materialNamed(m, "untextured");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->pbrMetallicRoughness.baseColorTexture.index, -1);
    // A texture missing from the game still gets its own named material, with no picture attached.
    const auto* missing = materialNamed(m, "missing.bmp");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->pbrMetallicRoughness.baseColorTexture.index, -1);
    bool named = false;
    for (const auto& s : report.skipped)
        named = named || s.find("missing.bmp") != std::string::npos;
    EXPECT_TRUE(named);

    // The keyed texture's pixels: black is fully transparent, every other texel opaque and kept.
    const auto& tex = m.textures.at(static_cast<std::size_t>(mask->pbrMetallicRoughness.baseColorTexture.index));
    const tinygltf::Image& img = m.images.at(static_cast<std::size_t>(tex.source));
    ASSERT_EQ(img.width, 2);
    ASSERT_EQ(img.height, 2);
    const QImage picture = keyedPicture();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            // Texels are RGBA, two per row.
            const unsigned char* px = img.image.data() + (y * 2 + x) * 4;
            const QRgb want = picture.pixel(x, y);
            EXPECT_EQ(px[0], qRed(want));
            EXPECT_EQ(px[1], qGreen(want));
            EXPECT_EQ(px[2], qBlue(want));
            EXPECT_EQ(px[3], want == qRgb(0, 0, 0) ? 0 : 255) << x << "," << y;
        }

    // Skin: root, body, tip, with tip under body (its vertices lie inside body's).
    ASSERT_EQ(m.skins.size(), 1u);
    // Three joints: the root plus one per group.
    ASSERT_EQ(m.skins[0].joints.size(), 3u);
    const auto& root = m.nodes.at(static_cast<std::size_t>(m.skins[0].joints[0]));
    const auto& body = m.nodes.at(static_cast<std::size_t>(m.skins[0].joints[1]));
    EXPECT_EQ(root.name, "root");
    EXPECT_EQ(body.name, "body");
    // The root's only child is body; tip hangs under body.
    EXPECT_EQ(root.children, std::vector<int>{m.skins[0].joints[1]});
    EXPECT_NE(std::find(body.children.begin(), body.children.end(), m.skins[0].joints[2]), body.children.end());

    // Selections and named points ride on the mesh node; the named point is also a node that
    // stands at its vertex.
    int meshNode = -1;
    // Keeps the last node that has a mesh; the probe has only one.
    for (std::size_t i = 0; i < m.nodes.size(); ++i)
        if (m.nodes[i].mesh >= 0)
            meshNode = static_cast<int>(i);
    ASSERT_GE(meshNode, 0);
    const auto& extras = m.nodes[static_cast<std::size_t>(meshNode)].extras;
    EXPECT_EQ(extras.Get("selections").Get(0).Get("name").Get<std::string>(), "TIP");
    EXPECT_EQ(extras.Get("selections").Get(0).Get("vertices").Get(0).Get<int>(), 4);
    EXPECT_EQ(extras.Get("named_points").Get(0).Get("name").Get<std::string>(), "HANDLE");
    const auto world = worldMatrices(m, -1, 0);
    bool found = false;
    for (std::size_t i = 0; i < m.nodes.size(); ++i)
        if (m.nodes[i].name == "HANDLE") {
            found = true;
            // Translation elements 12 to 14 hold the world position of vertex 4, (64, -64, -64),
            // mapped to glTF axes.
            EXPECT_NEAR(world[i][12], 64, 1e-4);
            EXPECT_NEAR(world[i][13], 64, 1e-4);
            EXPECT_NEAR(world[i][14], 64, 1e-4);
        }
    EXPECT_TRUE(found);
    // At rest the skin reproduces the positions.
    const auto rest = posedVertices(m, meshNode, -1, 0);
    for (const auto& p : rest)
        EXPECT_NE(std::find_if(positions.begin(), positions.end(),
                               [&](const auto& q) {
                                   // The sum of absolute differences must be within 1e-3 of some
                                   // exported position.
                                   return std::abs(q[0] - p[0]) + std::abs(q[1] - p[1]) + std::abs(q[2] - p[2]) < 1e-3;
                               }),
                  positions.end());
}

TEST(ModelExport, DamagedModelExportsWhatLoadsAndSaysWhatWasSkipped)
{
    struct Case {
        const char* what;
        int faces; // expected triangles
        std::function<std::vector<std::uint8_t>(TFtlModel&)> make;
    };
    const std::vector<Case> cases = {
        {"a face naming a vertex beyond the table", 4,
         [](TFtlModel& m) {
             // Vertex 60 is beyond the six-entry table, so face 3 is dropped and four triangles
             // remain.
             m.faces[3].vid = {0, 3, 60};
             return WriteFtl(m);
         }},
        {"a texture index beyond the table", 5,
         [](TFtlModel& m) {
             // Texture index 9 is beyond the two-entry table; the face is kept, so all five
             // triangles remain.
             m.faces[0].texid = 9;
             return WriteFtl(m);
         }},
        {"an entry cut inside the faces", 2,
         [](TFtlModel& m) {
             auto bytes = WriteFtl(m);
             const std::size_t faces = 544 + 284 + 6 * 56;
             // The entry ends partway through the face table, and only the first two faces are
             // read whole, hence 2 triangles.
             bytes.resize(faces + 2 * 116 + 50);
             return bytes;
         }},
        {"a group turning about a vertex beyond the table", 5,
         [](TFtlModel& m) {
             // Origin 77 is beyond the vertex table; the faces are unaffected, so five triangles
             // remain.
             m.groups[1].origin = 77;
             return WriteFtl(m);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFtlModel model = probeModel();
        const auto bytes = c.make(model);
        ProbeGame game;
        // The damaged bytes overwrite the model written by the constructor, and the catalogue must
        // be reloaded to see them.
        game.write(kModel, std::string(bytes.begin(), bytes.end()));
        game.load();
        const std::string file = tempPath("damaged.glb");
        const GlbExportReport report = game.exportTo(file);
        EXPECT_EQ(report.triangles, static_cast<std::size_t>(c.faces));
        ASSERT_FALSE(report.skipped.empty());
        bool names = false;
        for (const auto& s : report.skipped)
            names = names || s.find("probe") != std::string::npos;
        EXPECT_TRUE(names);
        EXPECT_VALID_GLB(file);
        EXPECT_EQ(triangleCount(readGlb(file)), static_cast<std::size_t>(c.faces));
    }
}

TEST(ModelExport, AModelWithoutGeometryGivesAValidEmptyScene)
{
    TFtlModel empty = NewFtlModel();
    // With geometryOffset set to -1 the export finds no faces, and the file holds no meshes and a
    // single node.
    empty.geometryOffset = -1;
    ProbeGame game(empty);
    const std::string file = tempPath("empty.glb");
    const GlbExportReport report = game.exportTo(file);
    EXPECT_EQ(report.triangles, 0u);
    EXPECT_VALID_GLB(file);
    const tinygltf::Model m = readGlb(file);
    EXPECT_TRUE(m.meshes.empty());
    EXPECT_EQ(m.nodes.size(), 1u);
}

TEST(ModelExport, LargeModelsUseWideIndicesAndJoints)
{
    // 25 000 faces whose corners all have their own texture coordinates: 75 000 glTF vertices,
    // more than 16-bit indices reach; 300 groups: more joints than 8-bit joint indices reach.
    TFtlModel m = NewFtlModel();
    for (int i = 0; i < 3000; ++i) {
        TFtlVertex v;
        v.position = {float(i % 60), float(i / 60), float(i % 7)};
        v.normal = {0, 0, -1};
        m.vertices.push_back(v);
    }
    TFtlTextureName t;
    t.SetText(kKeyed);
    m.textures.push_back(t);
    for (int f = 0; f < 25000; ++f) {
        TFtlFace face;
        // a stays below 2900, so a + 60 is at most 2959, always inside the 3000 vertices.
        const int a = f % 2900;
        face.vid = {std::uint16_t(a), std::uint16_t(a + 1), std::uint16_t(a + 60)};
        face.texid = 0;
        // The u values differ for every face, so no corner can be shared, giving 25 000 × 3 = 75
        // 000 exported vertices.
        face.u = {f * 1e-4f, f * 1e-4f + 0.5f, f * 1e-4f + 0.25f};
        m.faces.push_back(face);
    }
    for (int g = 0; g < 300; ++g) {
        TFtlGroup group;
        group.SetName("g" + std::to_string(g));
        // Group g covers vertices g * 10 to g * 10 + 9 and turns about the first of them.
        group.origin = g * 10;
        for (int i = g * 10; i < g * 10 + 10; ++i)
            group.indices.push_back(i);
        m.groups.push_back(std::move(group));
    }
    ProbeGame game(m);
    const std::string file = tempPath("large.glb");
    const GlbExportReport report = game.exportTo(file);
    EXPECT_TRUE(report.skipped.empty());
    EXPECT_EQ(report.vertices, 75000u);
    // 300 groups plus the root.
    EXPECT_EQ(report.joints, 301u);
    EXPECT_VALID_GLB(file);
    const tinygltf::Model back = readGlb(file);
    const auto& prim = back.meshes.at(0).primitives.at(0);
    EXPECT_EQ(back.accessors.at(static_cast<std::size_t>(prim.indices)).componentType,
              TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
    EXPECT_EQ(back.accessors.at(static_cast<std::size_t>(prim.attributes.at("JOINTS_0"))).componentType,
              TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
    const auto joints = accessorValues(back, prim.attributes.at("JOINTS_0"));
    // The highest vertex a face uses, 2959, lies in group 295: joint 296 (the root is joint 0).
    EXPECT_EQ(*std::max_element(joints.begin(), joints.end()), 296.0);
    EXPECT_EQ(triangleCount(back), 25000u);
}

TEST(ModelExport, FailedExportsLeaveTheTargetAlone)
{
    ProbeGame game;
    game.write("GRAPH\\obj3d\\interactive\\items\\probe\\not_a_model.ftl", "this is no model");
    game.load();
    const std::string target = tempPath("kept.glb");
    struct Case {
        const char* what;
        GlbExportRequest request;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"missing entry", {"GRAPH\\nothing.ftl", {}, target}, "no such entry"},
        {"not a model", {kKeyed, {}, target}, "not a model"},
        {"no FTL identity", {"GRAPH\\obj3d\\interactive\\items\\probe\\not_a_model.ftl", {}, target}, "not an FTL model"},
        {"missing animation", {kModel, {"no_such_walk"}, target}, "no_such_walk"},
        {"folder that does not exist", {kModel, {}, tempPath("none") + "/sub/x.glb"}, "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        { std::ofstream(target) << "previous"; }
        try {
            ExportEntryToGlb(game.catalogue, c.request);
            // Reached only if the export returned without throwing ExportError.
            ADD_FAILURE() << "no error";
        } catch (const ExportError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        std::ifstream in(target);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content, "previous");
    }
}

TEST(ModelExport, ReplacesTheTargetWholeAndLeavesNoTemporaryFile)
{
    ProbeGame game;
    // A directory of its own, so the count below sees only what the export left there.
    const std::filesystem::path dir = std::filesystem::path(tempPath("replace")).concat("-dir");
    std::filesystem::create_directories(dir);
    const std::string target = (dir / "out.glb").string();
    { std::ofstream(target) << std::string(1 << 20, 'x'); } // larger than the export
    const GlbExportReport report = game.exportTo(target);
    // The file size equals report.bytes, so the target was replaced whole rather than partly
    // overwritten.
    EXPECT_EQ(std::filesystem::file_size(target), report.bytes);
    EXPECT_VALID_GLB(target);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        (void)e;
        ++files;
    }
    // Exactly one file remains: the target. No temporary file is left beside it.
    EXPECT_EQ(files, 1);
}

} // namespace
} // namespace dodari::test
