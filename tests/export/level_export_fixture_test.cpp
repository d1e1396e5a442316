// Level export of small levels built with the level writer: the quad diagonal, the blend ranges,
// baked and unbaked lighting, and damaged levels.
#include <QImage>

#include <map>

#include "export/axis_mapping.h"
#include "export/glb_export.h"
#include "export/level_export.h"
#include "export_test_support.h"
#include "fixtures/level_writer.h"
#include "level/level_error.h"
#include "level/orv_level.h"
#include "level/texture_names.h"
#include "render3d/scalar_math.h"

namespace dodari::test {
namespace {

using fixtures::LevelFace;
using fixtures::LevelBlueprint;
using Vec3 = std::array<double, 3>;

// The texture record's path in this exact spelling; the damaged-level test expects the
// missing-texture message to quote it character for character.
const std::string kWall = "GRAPH\\obj3d\\textures\\wall.bmp";

// A non-planar quad (its two diagonals give different surfaces) of texture 1.
LevelFace quad(float x, float transparency = 0.0f)
{
    // A quad face (four stored corners) using the single texture record that specOf declares, id
    // 1.
    LevelFace f;
    f.quad = true;
    f.textureId = 1;
    f.transparency = transparency;
    // The corner y values 0, 10, 20 and -30 keep the four corners off one plane, so the two
    // possible diagonals give different triangles and the split test can tell them apart. Each
    // quad spans x to x + 100, so quads at 0, 200 and 400 never share a corner.
    f.vertices = {{{x, 0, 0, 0, 0}, {x + 100, 10, 0, 1, 0}, {x, 20, 100, 0, 1}, {x + 100, -30, 100, 1, 1}}};
    return f;
}

// Every face goes into cell (0, 0), and texture id 1 maps to kWall. The colours list one entry per
// corner in face order: four per quad, as the baked-lighting test lays them out. A short list
// models a damaged LLF.
LevelBlueprint specOf(const std::vector<LevelFace>& faces, const std::vector<std::uint32_t>& colours)
{
    LevelBlueprint s;
    s.textures = {{1, kWall}};
    s.cell(0, 0).faces = faces;
    s.colours = colours;
    return s;
}

// The level's files as the shared writer lays them out, under lower-case names: what is reported
// about them must name them as the catalogue spelled them.
TLevelFiles filesOf(const LevelBlueprint& s)
{
    // The writer lays out the level under the name "test". The three paths are then overwritten
    // with mixed-case spellings, and the report's messages must carry those spellings; the cut-FTS
    // case looks for "fast.fts".
    TLevelFiles f = fixtures::WriteLevelFiles(s, "test");
    f.dlfPath = "GRAPH\\levels\\test\\test.dlf";
    f.llfPath = "GRAPH\\levels\\test\\test.llf";
    f.ftsPath = "GAME\\GRAPH\\Levels\\test\\fast.fts";
    return f;
}

// A texture decoder that ignores the path, never sets the problem text, and returns a 4 by 2 solid
// picture. Every texture therefore resolves, and no texture message enters the report.
QImage wallPicture(const std::string&, std::string&)
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(QColor(200, 100, 50));
    return image;
}

// The exporter's report together with the written file read back, so tests can check both what was
// said and what was written.
struct Exported {
    GlbExportReport report;
    tinygltf::Model model;
};

// Loads the files, exports them, checks that the written file is valid glTF, and reads it back.
// Any load failure or export exception surfaces here, so tests that expect a failure call the
// loader and exporter themselves.
Exported exportFiles(const TLevelFiles& files, bool bake, const std::string& name)
{
    TOrv_Level level;
    TTextureNames names;
    level.Load(files, {.textures = &names});
    const std::string file = tempPath(name);
    Exported e;
    // The last argument chooses baked lighting: false keeps per-corner COLOR_0, true moves
    // lighting into per-face material factors.
    e.report = ExportLevelToGlb(level, wallPicture, file, bake);
    EXPECT_VALID_GLB(file);
    e.model = readGlb(file);
    return e;
}

// Maps a stored corner into glTF axes with the default scale. The split test compares these values
// with exported positions by exact equality, which holds only if the export uses this same
// mapping.
Vec3 fileCorner(const fixtures::LevelVertex& v)
{
    const auto p = gltf_axes::Point({v.x, v.y, v.z});
    return {p[0], p[1], p[2]};
}

// The triangles of every primitive, as corner positions.
std::vector<std::array<Vec3, 3>> triangles(const tinygltf::Model& m)
{
    std::vector<std::array<Vec3, 3>> out;
    for (const auto& mesh : m.meshes)
        for (const auto& p : mesh.primitives) {
            const auto pos = accessorValues(m, p.attributes.at("POSITION"));
            const auto idx = accessorValues(m, p.indices);
            // The i + 2 bound stops at the last whole triple; trailing indices that do not fill a
            // triangle are ignored.
            for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
                std::array<Vec3, 3> t;
                for (std::size_t k = 0; k < 3; ++k) {
                    const auto v = static_cast<std::size_t>(idx[i + k]);
                    // POSITION is read as three values per vertex, so vertex v starts at element v
                    // * 3.
                    t[k] = {pos[v * 3], pos[v * 3 + 1], pos[v * 3 + 2]};
                }
                out.push_back(t);
            }
        }
    return out;
}

TEST(LevelExportFaces, QuadsSplitAlongTheStripDiagonalAndBlendsFollowTheViewersRanges)
{
    struct Case {
        float transparency;
        const char* alphaMode; // "" = opaque
        double alpha;
        const char* blend;
        const char* name;
    };
    // The viewer's ranges traced by value. 0 is opaque. -0.5 is darken at 0.5. 0.25 is alpha at
    // 0.25. 1.5 is additive at 0.5. 2.25 is additive at 0.25. Each translucent material is named
    // after the texture file with its mode and alpha.
    const std::vector<Case> cases = {
        {0.0f, "", 1.0, nullptr, "wall.bmp"},
        {-0.5f, "BLEND", 0.5, "darken", "wall.bmp (darken 0.5)"},
        {0.25f, "BLEND", 0.25, "alpha", "wall.bmp (alpha 0.25)"},
        {1.5f, "BLEND", 0.5, "additive", "wall.bmp (additive 0.5)"},
        {2.25f, "BLEND", 0.25, "additive", "wall.bmp (additive 0.25)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transparency);
        const LevelFace f = quad(0, c.transparency);
        // Four colours, one per corner of the single quad, in stored corner order. Baking is off,
        // so opaque faces keep them as vertex colours.
        const Exported e = exportFiles(filesOf(specOf({f}, {0x102030, 0x405060, 0x708090, 0xA0B0C0})), false, "quad.glb");
        EXPECT_EQ(e.report.triangles, 2u);
        // Stored corners 0, 1, 2, 3 (drawn 0, 1, 3, 2): triangles (0, 1, 2) and (1, 3, 2).
        const auto t = triangles(e.model);
        ASSERT_EQ(t.size(), 2u);
        const std::array<Vec3, 3> first{fileCorner(f.vertices[0]), fileCorner(f.vertices[1]), fileCorner(f.vertices[2])};
        const std::array<Vec3, 3> second{fileCorner(f.vertices[1]), fileCorner(f.vertices[3]), fileCorner(f.vertices[2])};
        // Both corner order and triangle order must match exactly, not just the set of corners.
        EXPECT_EQ(t[0], first);
        EXPECT_EQ(t[1], second);

        ASSERT_EQ(e.model.materials.size(), 1u);
        const tinygltf::Material& mat = e.model.materials[0];
        EXPECT_EQ(mat.name, c.name);
        // An empty alphaMode in the table stands for the default "OPAQUE".
        EXPECT_EQ(mat.alphaMode, *c.alphaMode ? c.alphaMode : "OPAQUE");
        EXPECT_DOUBLE_EQ(mat.pbrMetallicRoughness.baseColorFactor[3], c.alpha);
        EXPECT_EQ(mat.extras.Has("blend"), c.blend != nullptr);
        if (c.blend) {
            EXPECT_EQ(mat.extras.Get("blend").Get<std::string>(), c.blend);
        }
        const auto& prim = e.model.meshes.at(0).primitives.at(0);
        // Only opaque faces carry COLOR_0; translucent faces are written without per-corner
        // colours.
        EXPECT_EQ(prim.attributes.count("COLOR_0"), c.blend ? 0u : 1u);
        if (!c.blend) {
            const auto col = accessorValues(e.model, prim.attributes.at("COLOR_0"));
            // Twelve values are four vertices times RGB, so the two triangles share the quad's
            // four corners instead of duplicating them. Index 9 is the red of the fourth corner,
            // 0xA0 from 0xA0B0C0, and index 11 is its blue, 0xC0.
            ASSERT_EQ(col.size(), 12u);
            EXPECT_FLOAT_EQ(float(col[9]), 0xA0 / 255.0f); // the fourth stored corner's red
            EXPECT_FLOAT_EQ(float(col[11]), 0xC0 / 255.0f);
        }
    }
}

TEST(LevelExportFaces, BakedLightingMovesTheColoursIntoMaterialsPerFace)
{
    // Two opaque quads of one texture, lit differently, and a translucent one.
    const std::vector<LevelFace> faces = {quad(0), quad(200), quad(400, 0.5f)};
    const std::vector<std::uint32_t> colours = {0x808080, 0x808080, 0x808080, 0x808080,  // grey
                                                0xFF0000, 0xFF0000, 0xFF4000, 0xFF4000,  // red, mean green 0x20
                                                0x000000, 0x000000, 0x000000, 0x000000}; // ignored: translucent
    const LevelBlueprint s = specOf(faces, colours);

    // Without baking, both opaque quads share one texture and therefore one material, whose factor
    // stays white. Their lighting lives in COLOR_0 instead.
    const Exported plain = exportFiles(filesOf(s), false, "plain.glb");
    std::size_t opaque = 0;
    for (const auto& mat : plain.model.materials)
        if (mat.alphaMode != "BLEND") {
            ++opaque;
            EXPECT_EQ(mat.pbrMetallicRoughness.baseColorFactor, (std::vector<double>{1, 1, 1, 1}));
        }
    EXPECT_EQ(opaque, 1u);

    // With baking, each opaque face gets its own material whose factor carries that face's mean
    // corner colour, and no primitive keeps COLOR_0. The translucent quad's black colours must not
    // reach any factor.
    const Exported baked = exportFiles(filesOf(s), true, "baked.glb");
    EXPECT_EQ(baked.report.triangles, 6u);
    for (const auto& p : baked.model.meshes.at(0).primitives)
        EXPECT_EQ(p.attributes.count("COLOR_0"), 0u);
    std::map<std::string, std::vector<double>> factors;
    for (const auto& mat : baked.model.materials) {
        EXPECT_GE(mat.pbrMetallicRoughness.baseColorTexture.index, 0) << "the texture is kept";
        factors[mat.alphaMode] = mat.pbrMetallicRoughness.baseColorFactor;
        if (mat.alphaMode == "BLEND") {
            // Translucent faces are never lit by baking, so their material has no baked_lighting
            // extra.
            EXPECT_FALSE(mat.extras.Has("baked_lighting"));
        }
    }
    std::vector<std::vector<double>> lit;
    for (const auto& mat : baked.model.materials)
        if (mat.alphaMode != "BLEND")
            lit.push_back(mat.pbrMetallicRoughness.baseColorFactor);
    // One lit material per opaque quad. The checks below assume materials come out in face order:
    // grey first, then red.
    ASSERT_EQ(lit.size(), 2u);
    // 0x80 / 255 rounds to 8/16; 0x20 / 255 rounds to 2/16.
    EXPECT_EQ(lit[0], (std::vector<double>{0.5, 0.5, 0.5, 1}));
    // Red 0xFF gives 1; green is the mean of 0, 0, 0x40 and 0x40, that is 0x20, which rounds to
    // 0.125; blue is 0.
    EXPECT_EQ(lit[1], (std::vector<double>{1, 0.125, 0, 1}));
}

TEST(LevelExportFaces, DamagedLevelsExportWhatLoadedAndSaySo)
{
    // Too few LLF colours: the rest are white, as the viewer draws them.
    {
        // Two quads need eight colours but only five are given, so corners six to eight fall back
        // to white.
        LevelBlueprint s = specOf({quad(0), quad(200)}, {0x102030, 0x102030, 0x102030, 0x102030, 0x405060});
        const Exported e = exportFiles(filesOf(s), false, "few_colours.glb");
        ASSERT_FALSE(e.report.skipped.empty());
        EXPECT_NE(e.report.skipped.front().find("missing are drawn white"), std::string::npos) << e.report.skipped.front();
        const auto& prims = e.model.meshes.at(0).primitives;
        // Both quads are opaque and share the texture, so they land in one primitive of 24 colour
        // values (8 corners times RGB). The last three values belong to the last corner, which had
        // no stored colour.
        ASSERT_EQ(prims.size(), 1u);
        const auto col = accessorValues(e.model, prims[0].attributes.at("COLOR_0"));
        ASSERT_EQ(col.size(), 24u);
        EXPECT_EQ(std::vector<double>(col.end() - 3, col.end()), (std::vector<double>{1, 1, 1}));
    }
    // A face whose texture id has no record, and a texture the game lacks.
    {
        LevelBlueprint s = specOf({quad(0)}, {});
        LevelFace stray = quad(200);
        // Texture id 7 has no record. The face is still exported (4 triangles in all), and the
        // report counts it.
        stray.textureId = 7;
        s.cell(0, 0).faces.push_back(stray);
        TOrv_Level level;
        TTextureNames names;
        level.Load(filesOf(s), {.textures = &names});
        const std::string file = tempPath("stray.glb");
        const GlbExportReport r =
            ExportLevelToGlb(level, [](const std::string&, std::string&) { return QImage(); }, file, false);
        EXPECT_EQ(r.triangles, 4u);
        std::string all;
        // The report lines are joined so the checks do not depend on the order of the messages.
        for (const auto& line : r.skipped)
            all += line + "\n";
        EXPECT_NE(all.find("1 face(s) whose texture id matches no texture record"), std::string::npos) << all;
        EXPECT_NE(all.find("texture GRAPH\\obj3d\\textures\\wall.bmp: not found"), std::string::npos) << all;
        EXPECT_VALID_GLB(file);
    }
    // An FTS body cut short: the faces read are exported.
    {
        LevelBlueprint s = specOf({quad(0), quad(200), quad(400)}, {});
        std::vector<std::uint8_t> body = fixtures::FtsBody(s);
        body.resize(body.size() - 100); // into the last face: its quad flag is lost, it reads as a triangle
        TLevelFiles files = filesOf(s);
        files.fts = fixtures::PackFts(fixtures::FtsHeader(s, body.size()), 0, body);
        const Exported e = exportFiles(files, false, "short.glb");
        // Five triangles: two from each whole quad, and one from the damaged last face.
        EXPECT_EQ(e.report.triangles, 5u);
        ASSERT_FALSE(e.report.skipped.empty());
        // The first report line names the FTS file as the catalogue spelled it in filesOf.
        EXPECT_NE(e.report.skipped.front().find("fast.fts"), std::string::npos) << e.report.skipped.front();
    }
    // A level that did not load writes nothing, and an older file of the target's name stays.
    {
        LevelBlueprint s = specOf({quad(0)}, {});
        std::vector<std::uint8_t> body = fixtures::FtsBody(s);
        const std::size_t count = fixtures::FtsBodyCellsOffset(1);
        // Overwrites the four bytes at the offset the writer gives for the count, and the load
        // then throws LevelError, as the assertion below expects.
        body[count] = body[count + 1] = body[count + 2] = 0xFF;
        body[count + 3] = 0x7F;
        TLevelFiles files = filesOf(s);
        files.fts = fixtures::PackFts(fixtures::FtsHeader(s, body.size()), 0, body);
        TOrv_Level level;
        TTextureNames names;
        EXPECT_THROW(level.Load(files, {.textures = &names}), LevelError);
        const std::string file = tempPath("kept.glb");
        { std::ofstream(file) << "older"; }
        // Exporting a level whose load threw raises ExportError before anything is written.
        EXPECT_THROW(ExportLevelToGlb(level, wallPicture, file, false), ExportError);
        std::ifstream in(file);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "older");
    }
}

TEST(LevelExportFaces, APlacedObjectWithoutScriptIsAnEmptyNodeAtItsPlaceAndAngles)
{
    LevelBlueprint s = specOf({quad(0)}, {});
    // The level offset is added to each object's stored position before the axes are mapped.
    s.offset = {1000, 0, 0};
    s.objects = {{"C:\\ORV\\GRAPH\\OBJ3D\\ITEMS\\BOX\\BOX.TEO", {128, -64, 256}, {0, 180, 0}, 3}};
    const Exported e = exportFiles(filesOf(s), false, "plain_object.glb");
    // The object has no script, so it becomes an empty node (mesh -1) named after the last
    // component of its path.
    EXPECT_EQ(e.report.objects, 1u);
    const tinygltf::Node* box = nullptr;
    for (const auto& n : e.model.nodes)
        if (n.name == "BOX.TEO")
            box = &n;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->mesh, -1);
    // Stored position plus the level's offset, in file units and glTF axes.
    ASSERT_EQ(box->translation.size(), 3u);
    // x is 128 + 1000 = 1128. y and z change sign under the axis mapping, so -64 becomes 64 and
    // 256 becomes -256. No scale is applied.
    EXPECT_NEAR(box->translation[0], 1128, 1e-3);
    EXPECT_NEAR(box->translation[1], 64, 1e-3);
    EXPECT_NEAR(box->translation[2], -256, 1e-3);
    // 270 - 180 = 90 degrees about the engine's y: a quarter turn about glTF's y (the same axis,
    // turned half a turn about x, so the sense flips).
    ASSERT_EQ(box->rotation.size(), 4u);
    // A quarter turn about y is the quaternion (0, ±√0.5, 0, ±√0.5). Absolute values accept either
    // sense and either sign of the quaternion, since q and -q give the same rotation.
    EXPECT_NEAR(std::abs(box->rotation[1]), std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(std::abs(box->rotation[3]), std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(box->rotation[0], 0, 1e-6);
    EXPECT_NEAR(box->rotation[2], 0, 1e-6);
}

} // namespace
} // namespace dodari::test
