// Levels exported to glTF: the sample levels as the viewer loads them, and small levels built with
// the level writer for quads, blends, lighting and damage.
#include <QImage>

#include <map>
#include <set>

#include "export/axis_mapping.h"
#include "export/glb_export.h"
#include "export/level_export.h"
#include "export/texture_images.h"
#include "export_test_support.h"
#include "fixtures/level_writer.h"
#include "level/level_files.h"
#include "level/orv_level.h"
#include "level/texture_names.h"
#include "render3d/scalar_math.h"
#include "sample_game_fixture.h"
#include "script/script_obj.h"

namespace dodari::test {
namespace {

// Level vertices and script positions are held in the viewer's world units; multiplying by this
// factor returns them to file units, the units the export writes.
constexpr float kFileUnits = 1.0f / WorldScale;

using Vec3 = std::array<float, 3>;

// Must match the exporter's own conversion bit for bit, because the positions below are compared
// through std::set by exact float equality.
Vec3 filePoint(float x, float y, float z)
{
    return gltf_axes::Point({x, y, z}, kFileUnits);
}

// Returns the first node with that name, or nullptr when none has it.
const tinygltf::Node* nodeNamed(const tinygltf::Model& m, const std::string& name)
{
    for (const auto& n : m.nodes)
        if (n.name == name)
            return &n;
    return nullptr;
}

// Pointer arithmetic: node must point into m.nodes.
int nodeIndex(const tinygltf::Model& m, const tinygltf::Node* node)
{
    return static_cast<int>(node - m.nodes.data());
}

// The level node's mesh: the node whose extras name the level.
const tinygltf::Mesh& levelMesh(const tinygltf::Model& m)
{
    for (const auto& n : m.nodes)
        if (n.extras.Has("level"))
            return m.meshes.at(static_cast<std::size_t>(n.mesh));
    // Any export that passes the checks has a node carrying the "level" extra; this throw only
    // fires when it is missing.
    throw std::runtime_error("no level node");
}

// Loads the level the way the viewer does, from the catalogue, with texture names resolved through
// it. The result is compared against the exported file.
std::unique_ptr<TOrv_Level> loadSampleLevel(const std::string& name)
{
    Catalogue& c = sampleCatalogue();
    const TLevelNodes nodes = FindLevelNodes(c, name);
    TTextureNames names(&c);
    auto level = std::make_unique<TOrv_Level>();
    level->Load(ReadLevelFiles(c, nodes), {.catalogue = &c, .textures = &names});
    return level;
}

struct FaceCounts {
    std::size_t triangles = 0, quads = 0;
};

FaceCounts countFaces(const TOrv_Level& level)
{
    FaceCounts n;
    for (const auto& cell : level.records.cells)
        for (const auto& f : cell.faces)
            ++(f.isQuad() ? n.quads : n.triangles);
    return n;
}

TEST(LevelExport, EverySampleLevelValidatesAndKeepsItsFacesColoursAndObjects)
{
    // For each sample level, the test compares the exported file with the loaded level face by
    // face, corner by corner and object by object.
    for (const std::string name : {"level11", "level12"}) {
        SCOPED_TRACE(name);
        const auto level = loadSampleLevel(name);
        const FaceCounts faces = countFaces(*level);
        // Both sample levels must contain quads, so that the two-triangles-per-quad count below is
        // actually tested.
        ASSERT_GT(faces.quads, 0u);
        const std::string file = tempPath(name + ".glb");
        const TLevelNodes nodes = FindLevelNodes(sampleCatalogue(), name);
        // The export is requested through the level's DLF path; the baked export below uses its
        // FTS path, and other tests use the LLF path, so any of the level's files can name it.
        const GlbExportReport report = ExportEntryToGlb(sampleCatalogue(), {nodes.dlfPath, {}, file});
        EXPECT_EQ(report.kind, "level");
        EXPECT_EQ(report.triangles, faces.triangles + 2 * faces.quads);
        EXPECT_EQ(report.objects, level->records.placedObjects.size());
        EXPECT_VALID_GLB(file);

        const tinygltf::Model m = readGlb(file);
        std::size_t levelTriangles = 0;
        for (const auto& p : levelMesh(m).primitives)
            levelTriangles += m.accessors.at(static_cast<std::size_t>(p.indices)).count / 3;
        EXPECT_EQ(levelTriangles, faces.triangles + 2 * faces.quads);
        // Every corner's position, and every opaque corner's position with its LLF colour.
        std::set<Vec3> positions;
        // Position plus RGB, so the colour check also confirms that the colour sits on that
        // corner.
        std::set<std::array<float, 6>> coloured;
        for (const auto& p : levelMesh(m).primitives) {
            const auto pos = accessorValues(m, p.attributes.at("POSITION"));
            const bool blended = m.materials.at(static_cast<std::size_t>(p.material)).alphaMode == "BLEND";
            EXPECT_EQ(p.attributes.count("COLOR_0"), blended ? 0u : 1u) << "translucent faces are drawn without colours";
            const auto col = p.attributes.count("COLOR_0") ? accessorValues(m, p.attributes.at("COLOR_0"))
                                                           : std::vector<double>{};
            for (std::size_t v = 0; v < pos.size() / 3; ++v) {
                const Vec3 q{float(pos[v * 3]), float(pos[v * 3 + 1]), float(pos[v * 3 + 2])};
                positions.insert(q);
                if (!col.empty())
                    coloured.insert({q[0], q[1], q[2], float(col[v * 3]), float(col[v * 3 + 1]), float(col[v * 3 + 2])});
            }
        }
        std::size_t opaqueCorners = 0;
        for (const auto& cell : level->records.cells)
            for (const auto& f : cell.faces)
                for (int k = 0; k < f.vertexCount(); ++k) {
                    const auto& v = f.vertices[static_cast<std::size_t>(k)];
                    const Vec3 q = filePoint(v.x, v.y, v.z);
                    EXPECT_TRUE(positions.count(q)) << q[0] << " " << q[1] << " " << q[2];
                    // Only opaque corners are checked for colour, because translucent primitives
                    // carry none.
                    if (f.transparency != 0.0f)
                        continue;
                    ++opaqueCorners;
                    const auto& c = f.colours[static_cast<std::size_t>(k)];
                    // Looks up the exact position-and-colour pair written for this corner.
                    EXPECT_TRUE(coloured.count({q[0], q[1], q[2], c[0], c[1], c[2]}))
                        << q[0] << " " << q[1] << " " << q[2] << " colour " << c[0] << " " << c[1] << " " << c[2];
                }
        EXPECT_GT(opaqueCorners, 0u);

        // Every placed object is a node at its place; a scripted one carries its dressed mesh,
        // placed as the viewer places it (its working vertices after the script ran).
        const auto world = worldMatrices(m, -1, 0);
        for (const TLevelObject& o : level->levelObjects) {
            SCOPED_TRACE(o.name);
            const tinygltf::Node* n = nodeNamed(m, o.name);
            ASSERT_NE(n, nullptr);
            const Vec3 at = gltf_axes::Point(o.script->position, kFileUnits);
            ASSERT_EQ(n->translation.size(), 3u);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(n->translation[static_cast<std::size_t>(i)], at[static_cast<std::size_t>(i)], 1e-3);
            const T3DObject& object = o.script->object;
            // Attached objects, and objects whose model did not load, have no dressed mesh to
            // compare. Only attached ones may have children, since an attached mesh hangs under
            // its host.
            if (object.attached || !object.loaded) {
                EXPECT_TRUE(n->children.empty() || object.attached);
                continue;
            }
            ASSERT_FALSE(n->children.empty());
            // The placement node's first child holds the dressed mesh; its world matrix carries
            // the exported vertices into the level.
            const int meshNode = n->children.front();
            const auto& mat = world.at(static_cast<std::size_t>(meshNode));
            std::vector<Vec3> expected;
            for (const TFtlVertex& v : object.workingVertices)
                expected.push_back(filePoint(v.position.x, v.position.y, v.position.z));
            for (const auto& p : m.meshes.at(static_cast<std::size_t>(m.nodes[static_cast<std::size_t>(meshNode)].mesh)).primitives) {
                const auto pos = accessorValues(m, p.attributes.at("POSITION"));
                for (std::size_t v = 0; v < pos.size() / 3; ++v) {
                    const double x = pos[v * 3], y = pos[v * 3 + 1], z = pos[v * 3 + 2];
                    // Column-major multiplication of the exported vertex by its node's world
                    // matrix.
                    const Vec3 w{float(mat[0] * x + mat[4] * y + mat[8] * z + mat[12]),
                                 float(mat[1] * x + mat[5] * y + mat[9] * z + mat[13]),
                                 float(mat[2] * x + mat[6] * y + mat[10] * z + mat[14])};
                    const bool found = std::any_of(expected.begin(), expected.end(), [&](const Vec3& e) {
                        // A tolerance of 0.05 file units per axis allows for rounding through the
                        // node transforms.
                        return std::abs(e[0] - w[0]) < 0.05f && std::abs(e[1] - w[1]) < 0.05f && std::abs(e[2] - w[2]) < 0.05f;
                    });
                    EXPECT_TRUE(found) << "exported vertex " << w[0] << " " << w[1] << " " << w[2] << " is not where the viewer draws one";
                    // One miss is enough to fail; stopping here avoids a failure for every
                    // remaining vertex of the primitive.
                    if (!found)
                        break;
                }
            }
        }
        // Placed objects without a script are empty nodes.
        std::size_t plain = 0;
        for (const auto& n : m.nodes)
            if (n.extras.Has("placed_index") && n.extras.Get("script").Get<std::string>().empty()) {
                ++plain;
                EXPECT_EQ(n.mesh, -1);
            }
        // Every placed object without a script becomes such an empty node: the count is all placed
        // objects minus the scripted levelObjects.
        EXPECT_EQ(plain, level->records.placedObjects.size() - level->levelObjects.size());

        // Baked, the file is as valid and holds the same faces.
        const std::string baked = tempPath(name + "_baked.glb");
        const GlbExportReport bakedReport =
            ExportEntryToGlb(sampleCatalogue(), {nodes.ftsPath, {}, baked, /*bakeLighting=*/true});
        // Baking changes materials and colours but not the triangle count.
        EXPECT_EQ(bakedReport.triangles, report.triangles);
        EXPECT_VALID_GLB(baked);
    }
}

TEST(LevelExport, TheYardsAttachedTorchHangsInTheGoblinsNodeAndItsOwnIsEmpty)
{
    const std::string file = tempPath("yard_torch.glb");
    // Export level11 and find the goblin node and the torch node in the written file.
    ExportEntryToGlb(sampleCatalogue(), {"GRAPH\\levels\\level11\\level11.dlf", {}, file});
    const tinygltf::Model m = readGlb(file);
    const tinygltf::Node* goblin = nodeNamed(m, "GOBLIN_BASE_0004");
    const tinygltf::Node* torch = nodeNamed(m, "TORCH_0007");
    ASSERT_NE(goblin, nullptr);
    ASSERT_NE(torch, nullptr);
    // The torch is attached to a host, so its own placement node stays empty and is flagged with
    // hangs_on_host.
    EXPECT_TRUE(torch->children.empty());
    EXPECT_TRUE(torch->extras.Get("hangs_on_host").Get<bool>());
    ASSERT_EQ(goblin->children.size(), 2u);
    // The goblin holds its own mesh and, as its second child, the torch's mesh.
    EXPECT_NE(m.nodes.at(static_cast<std::size_t>(goblin->children[1])).name.find("torch"), std::string::npos);
    // Placement nodes are roots; the meshes they hold are not.
    const auto& roots = m.scenes.at(0).nodes;
    // Placement nodes such as the goblin are scene roots; the mesh nodes under them are not.
    EXPECT_NE(std::find(roots.begin(), roots.end(), nodeIndex(m, goblin)), roots.end());
    for (int child : goblin->children)
        EXPECT_EQ(std::find(roots.begin(), roots.end(), child), roots.end());
}

TEST(LevelExport, TheTexturePixelsOfALevelMaterial)
{
    const std::string file = tempPath("yard_pixels.glb");
    // The level is named through its LLF path this time.
    ExportEntryToGlb(sampleCatalogue(), {"GRAPH\\levels\\level11\\level11.llf", {}, file});
    const tinygltf::Model m = readGlb(file);
    const std::string path = "GRAPH\\obj3d\\textures\\wall24.bmp";
    std::string problem;
    // The same decoder the export uses, converted to 8-bit RGB for comparison.
    const QImage source = CatalogueTextureDecoder(sampleCatalogue())(path, problem).convertToFormat(QImage::Format_RGB888);
    ASSERT_FALSE(source.isNull()) << problem;
    const tinygltf::Material* wall = nullptr;
    // Chooses the opaque material for wall24; if several match, the last one is kept.
    for (const auto& mat : m.materials)
        if (mat.extras.Get("texture").Get<std::string>() == path && mat.alphaMode != "BLEND")
            wall = &mat;
    ASSERT_NE(wall, nullptr);
    const int texture = wall->pbrMetallicRoughness.baseColorTexture.index;
    ASSERT_GE(texture, 0);
    const tinygltf::Image& image = m.images.at(static_cast<std::size_t>(m.textures.at(static_cast<std::size_t>(texture)).source));
    ASSERT_EQ(image.width, source.width());
    ASSERT_EQ(image.height, source.height());
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const QRgb want = source.pixel(x, y);
            // The image is stored as RGBA, four bytes per texel, row-major with a stride of
            // image.width. Only RGB is compared.
            const unsigned char* got = image.image.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
            ASSERT_EQ(got[0], qRed(want)) << x << "," << y;
            ASSERT_EQ(got[1], qGreen(want)) << x << "," << y;
            ASSERT_EQ(got[2], qBlue(want)) << x << "," << y;
        }
}

TEST(LevelExport, ProgressHasAStepForTheLoadTexturesFacesAndEachObject)
{
    std::vector<std::pair<int, int>> steps;
    std::vector<std::string> texts;
    ExportEntryToGlb(sampleCatalogue(), {"GRAPH\\levels\\level11\\level11.dlf", {}, tempPath("progress_level.glb")},
                     [&](int step, int total, const std::string& what) {
                         steps.emplace_back(step, total);
                         texts.push_back(what);
                     });
    const auto level = loadSampleLevel("level11");
    // The steps are: load, textures, faces, one per scripted object, and the final write, hence 4
    // plus the object count.
    ASSERT_EQ(steps.size(), 4 + level->levelObjects.size());
    // The load comes first, before the number of objects is known: a step of its own.
    EXPECT_EQ(steps[0], std::make_pair(0, 1));
    for (std::size_t i = 1; i < steps.size(); ++i) {
        // After the first step, the steps count up by one and all report the final total.
        EXPECT_EQ(steps[i].first, static_cast<int>(i));
        EXPECT_EQ(steps[i].second, static_cast<int>(steps.size()));
    }
    EXPECT_EQ(texts[0], "loading level level11");
    EXPECT_EQ(texts[1], "textures");
    EXPECT_EQ(texts[2], "faces");
    for (std::size_t i = 0; i < level->levelObjects.size(); ++i)
        EXPECT_EQ(texts[3 + i], "object " + level->levelObjects[i].name);
    // rfind from position 0 checks that the last text starts with "writing ".
    EXPECT_EQ(texts.back().rfind("writing ", 0), 0u) << texts.back();
}

} // namespace
} // namespace dodari::test
