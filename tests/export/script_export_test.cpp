// Scripts to glTF: the object as the script's load and init events dressed it, and objects hung
// on other objects.
#include <cmath>

#include "export/animation_export.h"
#include "export/glb_export.h"
#include "export_test_support.h"
#include "game_fixture.h"
#include "render3d/object_owner.h"
#include "render3d/scalar_math.h"
#include "sample_game_fixture.h"
#include "script/script_obj.h"

namespace dodari::test {
namespace {

// Entry paths inside the sample game. The smith and the torch scripts are built from them.
const std::string kNpc = "GRAPH\\obj3d\\interactive\\NPC\\";
const std::string kSmith = kNpc + "human_base\\human_smith_0002\\human_base.asl";
const std::string kTorch = "GRAPH\\obj3d\\interactive\\items\\provisions\\torch\\torch_0001\\torch.asl";

// The script run as the viewer's debugger runs it.
void dress(TScriptObj& script, const std::string& path)
{
    // The path must name an entry of the sample catalogue. The script uses that catalogue as its
    // tree before loading.
    Catalogue& c = sampleCatalogue();
    script.tree = &c;
    script.loadScript(c.FindTreeNode(path), c, nullptr, false, true);
    script.run(-1, false);
}

// Lists one position per face corner, so shared vertices repeat. Each is converted as the
// exporter's output is read: divided by WorldScale, with y and z negated. working selects the
// animated working vertices instead of the rest mesh.
std::vector<std::array<double, 3>> facePositions(const T3DObject& o, bool working)
{
    std::vector<std::array<double, 3>> out;
    for (const TFtlFace& f : o.mesh.faces)
        for (std::uint16_t v : f.vid) {
            const TVector3 p = working ? o.workingVertices[v].position : o.mesh.vertices[v].position;
            out.push_back({p.x / WorldScale, -p.y / WorldScale, -p.z / WorldScale});
        }
    return out;
}

// Compares two position lists as sets, with a tolerance of 2e-3 per axis, ignoring order and
// repeats. Both directions are checked, so neither list may hold a position the other lacks.
bool sameSet(const std::vector<std::array<double, 3>>& a, const std::vector<std::array<double, 3>>& b)
{
    auto has = [](const auto& list, const auto& p) {
        return std::find_if(list.begin(), list.end(), [&](const auto& q) {
                   return std::abs(p[0] - q[0]) < 2e-3 && std::abs(p[1] - q[1]) < 2e-3 && std::abs(p[2] - q[2]) < 2e-3;
               }) != list.end();
    };
    for (const auto& p : a)
        if (!has(b, p))
            return false;
    for (const auto& p : b)
        if (!has(a, p))
            return false;
    return true;
}

// Returns the first node that carries a mesh, or -1 if there is none.
int meshNodeOf(const tinygltf::Model& m)
{
    for (std::size_t i = 0; i < m.nodes.size(); ++i)
        if (m.nodes[i].mesh >= 0)
            return static_cast<int>(i);
    return -1;
}

TEST(ScriptExport, TheDressedObjectWithItsAnimationsAsTheViewerPosesIt)
{
    // The smith swaps head, chest and leggings for donor parts and is scaled to 115 %; its class
    // loads WALK and WAIT.
    const std::string file = tempPath("smith.glb");
    const GlbExportReport report = ExportEntryToGlb(sampleCatalogue(), {kSmith, {}, file});
    EXPECT_VALID_GLB(file);
    EXPECT_EQ(report.kind, "script");
    // The animations from the smith's class, in the order given.
    EXPECT_EQ(report.animations, (std::vector<std::string>{"WALK", "WAIT"}));
    const tinygltf::Model m = readGlb(file);

    TScriptObj smith;
    dress(smith, kSmith);
    ASSERT_TRUE(smith.object.scaled);
    // Matching the dressed object's face count shows that the swapped donor parts are what was
    // exported.
    EXPECT_EQ(triangleCount(m), smith.object.mesh.faces.size());
    const int meshNode = meshNodeOf(m);
    ASSERT_GE(meshNode, 0);
    // The unanimated exported pose must match the dressed object's own mesh.
    EXPECT_TRUE(sameSet(posedVertices(m, meshNode, -1, 0), facePositions(smith.object, false)));

    // The walk on the scaled object: its translations scale with it.
    T3DObject& o = smith.object;
    // The walk is loaded straight from the entry bytes, with sound loading turned off.
    o.loadSounds = false;
    o.LoadAnimationFromBytes(sampleEntry("GRAPH\\obj3d\\anims\\NPC\\human_walk.tea"), "WALK", "walk");
    o.SetAnimating(true);
    // These are the key times of the first exported animation, WALK. Each time is divided by
    // SecondsPerFrame and rounded to a frame, the object is animated to that frame, and its
    // working vertices are compared with the exported pose at the same key.
    const std::vector<double> times = accessorValues(m, m.animations[0].samplers.at(0).input);
    for (std::size_t k = 0; k < times.size(); ++k) {
        o.Animate(static_cast<std::int32_t>(std::lround(times[k] / SecondsPerFrame)));
        EXPECT_TRUE(sameSet(posedVertices(m, meshNode, 0, k), facePositions(o, true))) << "key " << k;
    }
}

TEST(ScriptExport, ObjectTransparencyMakesOpaqueFacesBlend)
{
    const std::string file = tempPath("torch.glb");
    // The torch script gives the object a transparency, so every material must blend, even faces
    // that are opaque on their own.
    ExportEntryToGlb(sampleCatalogue(), {kTorch, {}, file});
    EXPECT_VALID_GLB(file);
    const tinygltf::Model m = readGlb(file);
    bool sawObjectAlpha = false;
    for (const auto& mat : m.materials) {
        EXPECT_EQ(mat.alphaMode, "BLEND") << mat.name;
        if (mat.extras.Has("object_transparency")) {
            sawObjectAlpha = true;
            // Materials marked with object_transparency carry it as an alpha factor of 0.8.
            EXPECT_NEAR(mat.pbrMetallicRoughness.baseColorFactor[3], 0.8, 1e-6);
        }
    }
    // Without this check, the loop could pass with no marked material at all.
    EXPECT_TRUE(sawObjectAlpha);
}

TEST(ScriptExport, AScriptWithoutMeshIsAnError)
{
    GameDir game;
    // The script only accepts its init event and dresses no model.
    game.write("GRAPH\\levels\\nothing\\nothing.asl", "ON INIT {\r\n  ACCEPT\r\n}\r\n");
    game.load();
    EXPECT_THROW(ExportEntryToGlb(game.catalogue, {"GRAPH\\levels\\nothing\\nothing.asl", {}, tempPath("none.glb")}),
                 ExportError);
    // A failed export leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(tempPath("none.glb")));
}

// A minimal owner at the origin with zero angles, which hands out its own object, as Attach
// requires on both sides.
class Owner : public IObjectOwner {
public:
    TVector3 OwnerPosition() const override { return {}; }
    TVector3 OwnerAngles() const override { return {}; }
    T3DObject* OwnerObject() override { return &object; }
    T3DObject object;
};

TEST(ScriptExport, AttachedObjectsHangAtTheirPointAndFollowTheHostsJoint)
{
    // Host: three vertices with HAND on vertex 0, in one group; rider: five vertices, hung by its
    // HEAD2CHEST point (its last vertex).
    const TFtlModel hostModel = makeGroupedModel(3, "arm");
    GameDir game;
    game.writeModel("GRAPH\\host.ftl", hostModel);
    game.writeModel("GRAPH\\rider.ftl", makeModel(5));
    game.load();
    Owner host, rider;
    for (auto [owner, path] : {std::pair{&host, "GRAPH\\host.ftl"}, std::pair{&rider, "GRAPH\\rider.ftl"}}) {
        // Both objects are read from catalogue bytes and prepared before attaching.
        owner->object.LoadFromStream(ReadEntryData(game.catalogue, game.catalogue.FindTreeNode(path)), path);
        owner->object.Prepare();
    }
    ASSERT_TRUE(host.object.Attach(&host, "HAND", rider.object, &rider, "HEAD2CHEST"));

    const std::string file = tempPath("attached.glb");
    ExportObjectToGlb(game.catalogue, host.object, {}, file);
    EXPECT_VALID_GLB(file);
    const tinygltf::Model m = readGlb(file);
    // The host and the rider get one mesh each, and the rider's is mesh 1.
    ASSERT_EQ(m.meshes.size(), 2u);
    int riderNode = -1;
    for (std::size_t i = 0; i < m.nodes.size(); ++i)
        if (m.nodes[i].mesh == 1)
            riderNode = static_cast<int>(i);
    ASSERT_GE(riderNode, 0);
    // The rider uses skin 0, the host's, so it follows the host's joint.
    EXPECT_EQ(m.nodes[static_cast<std::size_t>(riderNode)].skin, 0);
    // The rider's last vertex (128 * 4, -64 * 4) moves onto the host's HAND vertex (the origin).
    const auto posed = posedVertices(m, riderNode, -1, 0);
    // The rider's vertex i sits at (128i, -64i, 0), so its last vertex is (512, -256, 0). Moving
    // that onto the origin adds (-512, 256, 0). For i = 2 this gives (-256, 128), and after
    // negating y the expected position is (-256, -128, 0).
    const TVector3 shift{-512, 256, 0};
    std::vector<std::array<double, 3>> want;
    for (int i = 0; i < 3; ++i) // the rider's one face uses vertices 0, 1, 2
        want.push_back({i * 128.0 + shift.x, -(-i * 64.0 + shift.y), 0});
    EXPECT_TRUE(sameSet(posed, want));
}

} // namespace
} // namespace dodari::test
