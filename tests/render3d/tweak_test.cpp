/*
 * Tests ApplyTweakBytes and ApplyTweak, which replace one part of a host model, named by its HEAD,
 * CHEST or LEGGINGS selection, with the matching part of a donor FTL. The Human and Helmet
 * fixtures are small enough that every merged index can be traced by hand. ExpectDrawable checks
 * after each merge that all face, group and selection indices stay in range. The cases cover
 * alignment on junction points, rebuilding of faces, textures, groups, selections and named
 * points, stable counts on repeats, empty or missing data, donor lookup through the catalogue or a
 * cache, and attachments being resolved again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "anim_fixtures.h"
#include "archive/catalogue.h"
#include "model_builder.h"
#include "render3d/apply_tweak.h"
#include "render3d/ftl_writer.h"
#include "render3d/t3d_object.h"

namespace dodari {
namespace {

using namespace dodari::test;

const std::string kHostPath = "GRAPH\\obj3d\\interactive\\npc\\human\\human.ftl";
// ApplyTweak resolves "helmet.asl" and, with the cache, "helmet" to this path; the cache is keyed
// by it.
const std::string kDonorPath = "GRAPH\\obj3d\\interactive\\npc\\human\\TWEAKS\\helmet.FTL";

// A figure standing on the y axis (y down): head 0-2, neck 3 (head and chest), chest 4-5, waist 6
// (chest and leggings), legs 7-8.
TFtlModel Human()
{
    TFtlModel m = NewFtlModel();
    m.vertices = {Vertex(0, -300, 0),  Vertex(-50, -250, 0), Vertex(50, -250, 0), Vertex(0, -200, 0), Vertex(-60, -100, 0),
                  Vertex(60, -100, 0), Vertex(0, 0, 0),      Vertex(-30, 100, 0), Vertex(30, 100, 0)};
    m.faces = {Face(0, 1, 2, 0), Face(1, 2, 3, 0), Face(3, 4, 5, 1), Face(4, 5, 6, 1), Face(6, 7, 8, 2)};
    m.textures = {Texture("GRAPH\\obj3d\\textures\\face.bmp"), Texture("GRAPH\\obj3d\\textures\\body.bmp"),
                  Texture("GRAPH\\obj3d\\textures\\legs.bmp"), Texture("GRAPH\\obj3d\\textures\\unused.bmp")};
    // hat's only member (vertex 0) and tail's only member (vertex 1) lie inside the head, so a
    // head swap empties both. head's origin is the neck.
    m.groups = {Group("head", 3, {0, 1, 2}), Group("chest", 6, {3, 4, 5}), Group("legs", 6, {7, 8}),
                Group("hat", 0, {0}), Group("tail", 1, {1})};
    // The two junction points mark the vertices shared between parts.
    m.namedPoints = {NamedPoint("HEAD2CHEST", 3), NamedPoint("CHEST2LEGGINGS", 6), NamedPoint("TOP", 0)};
    m.selections = {Selection("HEAD", {0, 1, 2, 3}), Selection("CHEST", {3, 4, 5, 6}), Selection("LEGGINGS", {6, 7, 8})};
    return m;
}

// A helmeted head modelled 1000 units to the right and 10 higher than the host's.
TFtlModel Helmet()
{
    TFtlModel m = NewFtlModel();
    // The donor's neck (vertex 3) sits at (1000,-210), so aligning it on the host neck (0,-200)
    // shifts every donor vertex by (-1000,+10). Vertex 4 lies outside the donor's head selection.
    m.vertices = {Vertex(1000, -310, 0), Vertex(960, -270, 0), Vertex(1040, -270, 0), Vertex(1000, -210, 0),
                  Vertex(1000, -100, 0)};
    m.faces = {Face(0, 1, 2, 0), Face(1, 2, 3, 1), Face(3, 4, 4, 1)};
    // Two names that differ only in case and extension.
    m.textures = {Texture("GRAPH\\obj3d\\textures\\Helmet.BMP"), Texture("graph\\obj3d\\textures\\HELMET.tga")};
    m.groups = {Group("HEAD", 3, {0, 1, 2})};
    m.namedPoints = {NamedPoint("HEAD2CHEST", 3), NamedPoint("TOP", 0)};
    m.selections = {Selection("head", {0, 1, 2, 3})};
    return m;
}

// Every index the renderer, animator and attachments follow points at a vertex or texture.
void ExpectDrawable(const T3DObject& o)
{
    // Signed 64-bit, so comparisons with the unsigned face indices and the signed group indices
    // are both well defined.
    const auto nv = static_cast<std::int64_t>(o.mesh.vertices.size());
    EXPECT_EQ(o.workingVertices.size(), o.mesh.vertices.size());
    for (const TFtlFace& f : o.mesh.faces) {
        for (auto v : f.vid)
            EXPECT_LT(v, nv);
        // -1 is accepted, as well as any valid texture index.
        EXPECT_GE(f.texid, -1);
        EXPECT_LT(f.texid, static_cast<std::int64_t>(o.mesh.textures.size()));
    }
    for (const TFtlGroup& g : o.mesh.groups) {
        EXPECT_TRUE(o.mesh.ValidVertex(g.origin)) << g.Name();
        for (auto i : g.indices)
            EXPECT_TRUE(o.mesh.ValidVertex(i)) << g.Name();
    }
    for (const TFtlSelection& s : o.mesh.selections)
        for (auto i : s.indices)
            EXPECT_TRUE(o.mesh.ValidVertex(i)) << s.Name();
}

std::vector<std::string> TextureNames(const T3DObject& o)
{
    std::vector<std::string> names;
    for (const TFtlTextureName& t : o.mesh.textures)
        names.push_back(t.Text());
    return names;
}

// Matches Prepare's division by 128, so expected positions can be written in file units.
TVector3 Scaled(float x, float y, float z) { return {x / 128, y / 128, z / 128}; }

const TFtlGroup& GroupNamed(const T3DObject& o, const std::string& name)
{
    for (const TFtlGroup& g : o.mesh.groups)
        if (g.Name() == name)
            return g;
    // Throws rather than returning a dangling reference, so a missing group fails the test.
    throw std::runtime_error("no group " + name);
}

TEST(Tweak, HeadReplacementAlignsOnTheNeckAndRebuildsEverything)
{
    T3DObject host;
    LoadModel(host, Human(), kHostPath);
    ApplyTweakBytes(host, "HEAD", WriteFtl(Helmet()), kDonorPath);
    const TFtlModel& m = host.mesh;

    // Host 3-8 stay (0-5), donor 0-3 follow (6-9), and the tail's origin, which was head-only and
    // has no twin in the donor, is appended (10).
    ASSERT_EQ(m.vertices.size(), 11u);
    // Host 3 (the neck) is now index 0. Donor vertex 0 at (1000,-310) plus the shift (-1000,+10)
    // gives (0,-300).
    EXPECT_EQ(m.vertices[0].position, Scaled(0, -200, 0));
    EXPECT_EQ(m.vertices[6].position, Scaled(0, -300, 0)) << "the donor moved onto the host's neck";
    EXPECT_EQ(m.vertices[7].position, Scaled(-40, -260, 0));
    EXPECT_EQ(m.vertices[10].position, Scaled(-50, -250, 0));

    // The host's head faces go (one of them only partly in the head: a corner is gone); the
    // donor's faces inside its head come in, the one reaching outside does not.
    ASSERT_EQ(m.faces.size(), 5u);
    // Host faces (3,4,5), (4,5,6) and (6,7,8) become (0,1,2), (1,2,3) and (3,4,5). Donor faces
    // (0,1,2) and (1,2,3) become (6,7,8) and (7,8,9); (3,4,4) is left out because it uses vertex
    // 4.
    EXPECT_EQ(m.faces[0].vid, (std::array<std::uint16_t, 3>{0, 1, 2}));
    EXPECT_EQ(m.faces[3].vid, (std::array<std::uint16_t, 3>{6, 7, 8}));
    EXPECT_EQ(m.faces[4].vid, (std::array<std::uint16_t, 3>{7, 8, 9}));

    // One texture per key, only those in use, all ending in ".BMP".
    EXPECT_EQ(TextureNames(host), (std::vector<std::string>{"GRAPH\\OBJ3D\\TEXTURES\\BODY.BMP",
                                                            "GRAPH\\OBJ3D\\TEXTURES\\LEGS.BMP",
                                                            "GRAPH\\OBJ3D\\TEXTURES\\HELMET.BMP"}));
    EXPECT_EQ(m.faces[0].texid, 0);
    EXPECT_EQ(m.faces[2].texid, 1);
    EXPECT_EQ(m.faces[3].texid, 2);
    EXPECT_EQ(m.faces[4].texid, 2);

    const TFtlGroup& head = GroupNamed(host, "head");
    EXPECT_EQ(head.indices, (std::vector<std::int32_t>{6, 7, 8})) << "the donor's namesake group fills it";
    // The old origin, host vertex 3, sat at the neck's position, which is now index 0.
    EXPECT_EQ(head.origin, 0) << "found by the position of its old origin, the neck";
    EXPECT_EQ(GroupNamed(host, "chest").indices, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(GroupNamed(host, "chest").origin, 3);
    const TFtlGroup& hat = GroupNamed(host, "hat");
    EXPECT_TRUE(hat.indices.empty()) << "emptied by the merge";
    // Old origin vertex 0 was at (0,-300), the same position as donor vertex 6.
    EXPECT_EQ(hat.origin, 6) << "its old origin's position is the donor's top";
    EXPECT_TRUE(GroupNamed(host, "tail").indices.empty());
    // Old origin vertex 1 at (-50,-250) has no match, so it is appended as vertex 10.
    EXPECT_EQ(GroupNamed(host, "tail").origin, 10);

    // The neck (0) plus the donor's head vertices 6-9.
    EXPECT_EQ(m.selections[0].indices, (std::vector<std::int32_t>{0, 6, 7, 8, 9}));
    EXPECT_EQ(m.selections[1].indices, (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(m.namedPoints[0].vertex, 0);
    EXPECT_EQ(m.namedPoints[1].vertex, 3);
    EXPECT_EQ(m.namedPoints[2].vertex, 6) << "TOP moves to the donor's TOP";
    ExpectDrawable(host);
}

TEST(Tweak, ApplyingTheSameDonorTwiceGivesTheSameCounts)
{
    for (const char* part : {"HEAD", "CHEST", "LEGGINGS"}) {
        TFtlModel donor = Human();
        for (TFtlVertex& v : donor.vertices)
            v.position.x += 500;
        // A donor that names only the part it gives.
        std::erase_if(donor.selections, [part](const TFtlSelection& s) { return s.Name() != part; });
        T3DObject host;
        LoadModel(host, Human(), kHostPath);
        ApplyTweakBytes(host, part, WriteFtl(donor), kDonorPath);
        const std::size_t vertices = host.mesh.vertices.size();
        const std::size_t faces = host.mesh.faces.size();
        const std::size_t textures = host.mesh.textures.size();
        // A second identical tweak must replace the first one's part rather than add to it.
        ApplyTweakBytes(host, part, WriteFtl(donor), kDonorPath);
        EXPECT_EQ(host.mesh.vertices.size(), vertices) << part;
        EXPECT_EQ(host.mesh.faces.size(), faces) << part;
        EXPECT_EQ(host.mesh.textures.size(), textures) << part;
        ExpectDrawable(host);
    }
}

// A whole armoured figure naming all three parts, as the donors of the multi-part tweaks do;
// its chest group carries the head, as animated bodies' do. Bulkier than the host about the same
// neck and waist, and moved by `shift` as a whole.
TFtlModel FullArmor(float shift)
{
    TFtlModel m = Human();
    for (TFtlVertex& v : m.vertices) {
        v.position.x = v.position.x * 1.5f + shift;
        if (v.position.y < -200)
            v.position.y = -200 + (v.position.y + 200) * 1.25f;
    }
    m.textures = {Texture("GRAPH\\obj3d\\textures\\helmet.bmp"), Texture("GRAPH\\obj3d\\textures\\steel.bmp"),
                  Texture("GRAPH\\obj3d\\textures\\chain.bmp")};
    m.groups = {Group("chest", 6, {0, 1, 2, 3, 4, 5}), Group("head", 3, {0, 1, 2}), Group("legs", 6, {7, 8})};
    return m;
}

std::vector<std::int32_t> SortedSelection(const T3DObject& o, const std::string& name)
{
    for (const TFtlSelection& s : o.mesh.selections)
        if (s.Name() == name) {
            // Sorted because std::set_intersection needs sorted input.
            std::vector<std::int32_t> sorted = s.indices;
            std::sort(sorted.begin(), sorted.end());
            return sorted;
        }
    // A missing selection reads as empty, so Shared returns nothing for it.
    return {};
}

std::vector<std::int32_t> Shared(const T3DObject& o, const std::string& a, const std::string& b)
{
    const std::vector<std::int32_t> first = SortedSelection(o, a), second = SortedSelection(o, b);
    std::vector<std::int32_t> both;
    std::set_intersection(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(both));
    return both;
}

TEST(Tweak, RepeatingAFullBodyDonorKeepsTheMeshAsItIs)
{
    // The part lists the script's tweak forms apply, one part after the other.
    const struct {
        const char* form;
        std::vector<std::string> parts;
    } forms[] = {
        {"HEAD", {"HEAD"}},
        {"TORSO", {"CHEST"}},
        {"LEGS", {"LEGGINGS"}},
        {"ALL", {"HEAD", "CHEST", "LEGGINGS"}},
        {"UPPER", {"HEAD", "CHEST"}},
        {"LOWER", {"CHEST", "LEGGINGS"}},
        {"UP_LO", {"HEAD", "LEGGINGS"}},
    };
    // Each form is tried with the donor in place and with the donor offset by 500.
    for (const float shift : {0.0f, 500.0f}) {
        const std::vector<std::uint8_t> donor = WriteFtl(FullArmor(shift));
        for (const auto& form : forms) {
            SCOPED_TRACE(std::string(form.form) + (shift != 0 ? ", donor modelled aside" : ", donor in place"));
            T3DObject host;
            LoadModel(host, Human(), kHostPath);
            auto apply = [&] {
                for (const std::string& part : form.parts)
                    ApplyTweakBytes(host, part, donor, kDonorPath);
            };
            apply();
            const std::size_t vertices = host.mesh.vertices.size();
            const std::size_t faces = host.mesh.faces.size();
            const std::size_t textures = host.mesh.textures.size();
            // Repeats 2 to 4 must leave every count as it was after the first application.
            for (int repeat = 2; repeat <= 4; ++repeat) {
                apply();
                EXPECT_EQ(host.mesh.vertices.size(), vertices) << "repeat " << repeat;
                EXPECT_EQ(host.mesh.faces.size(), faces) << "repeat " << repeat;
                EXPECT_EQ(host.mesh.textures.size(), textures) << "repeat " << repeat;
            }
            // The parts still meet on one vertex each: the donor's own copy of a junction went
            // with the part it came with only.
            EXPECT_EQ(Shared(host, "HEAD", "CHEST").size(), 1u);
            EXPECT_EQ(Shared(host, "CHEST", "LEGGINGS").size(), 1u);
            ExpectDrawable(host);
        }
    }
}

// The donor is offset by 640 in x.
TEST(Tweak, ChestKeepsTheJunctionsAndMovesNothing)
{
    TFtlModel donor = Human();
    for (TFtlVertex& v : donor.vertices)
        v.position.x += 640;
    T3DObject host;
    LoadModel(host, Human(), kHostPath);
    ApplyTweakBytes(host, "CHEST", WriteFtl(donor), kDonorPath);
    const TFtlModel& m = host.mesh;
    // Only 4 and 5 (chest-only) go; host 0-3 and 6-8 stay, the donor's 3-6 come in unmoved.
    ASSERT_EQ(m.vertices.size(), 11u);
    // The kept neck record takes the donor's position, (640,-200), rather than keeping the host's.
    EXPECT_EQ(m.vertices[3].position, Scaled(640, -200, 0)) << "the neck record is the donor's";
    EXPECT_EQ(m.vertices[4].position, Scaled(640, 0, 0)) << "the waist record is the donor's";
    EXPECT_EQ(m.vertices[7].position, Scaled(640, -200, 0));
    EXPECT_EQ(m.vertices[10].position, Scaled(640, 0, 0));
    EXPECT_EQ(m.vertices[0].position, Scaled(0, -300, 0));
    ExpectDrawable(host);
}

TEST(Tweak, AnEmptyDonorHeadOnlyRemoves)
{
    TFtlModel donor = Helmet();
    donor.selections[0].indices.clear();
    donor.namedPoints.pop_back(); // no TOP
    T3DObject host;
    LoadModel(host, Human(), kHostPath);
    ApplyTweakBytes(host, "HEAD", WriteFtl(donor), kDonorPath);
    const TFtlModel& m = host.mesh;
    // Host 3-8 stay; the emptied groups get their old origins back as appended vertices.
    EXPECT_EQ(m.vertices.size(), 6u + 2u);
    // Only the three non-head host faces remain, using body and legs.
    EXPECT_EQ(m.faces.size(), 3u);
    EXPECT_EQ(TextureNames(host).size(), 2u);
    EXPECT_EQ(m.namedPoints[2].vertex, -1) << "TOP has nowhere to go";
    ExpectDrawable(host);
}

TEST(Tweak, MissingSelectionsOrJunctionsLeaveADrawableMesh)
{
    // Each row removes selections from the host, the donor, or both, or removes the junction
    // points.
    struct Case {
        const char* what;
        bool hostSelections;
        bool donorSelections;
        bool junctions;
    } cases[] = {
        {"host without selections", false, true, true},
        {"donor without selections", true, false, true},
        {"no junction points", true, true, false},
        {"nothing at all", false, false, false},
    };
    for (const Case& c : cases) {
        // ARMS is named by no selection in either model.
        for (const char* part : {"HEAD", "CHEST", "LEGGINGS", "ARMS"}) {
            TFtlModel hostModel = Human();
            TFtlModel donor = Helmet();
            if (!c.hostSelections)
                hostModel.selections.clear();
            if (!c.donorSelections)
                donor.selections.clear();
            if (!c.junctions) {
                // Removes the host's HEAD2CHEST and CHEST2LEGGINGS and the donor's HEAD2CHEST,
                // keeping TOP.
                hostModel.namedPoints.erase(hostModel.namedPoints.begin(), hostModel.namedPoints.begin() + 2);
                donor.namedPoints.erase(donor.namedPoints.begin());
            }
            T3DObject host;
            LoadModel(host, hostModel, kHostPath);
            ApplyTweakBytes(host, part, WriteFtl(donor), kDonorPath);
            SCOPED_TRACE(std::string(c.what) + ", " + part);
            ExpectDrawable(host);
            if (!c.hostSelections) {
                // Without host selections no part is found, so nothing is removed.
                EXPECT_GE(host.mesh.vertices.size(), 9u) << "nothing is removed";
            }
            if (!c.junctions && std::string(part) == "HEAD" && c.donorSelections) {
                // With no neck to align on, donor vertex 0 keeps its own position.
                EXPECT_TRUE(std::any_of(host.mesh.vertices.begin(), host.mesh.vertices.end(),
                                        [](const TFtlVertex& v) { return v.position == Scaled(1000, -310, 0); }))
                    << "no alignment";
            }
        }
    }
}

TEST(Tweak, DonorsComeFromTheCatalogueOrTheCache)
{
    GameFolder game;
    game.write(kDonorPath, WriteFtl(Helmet()));
    Catalogue catalogue;
    catalogue.LoadCatalogue(game.path(), {}, nullptr);

    T3DObject host;
    LoadModel(host, Human(), kHostPath);
    // An unknown name returns false and leaves the host untouched.
    EXPECT_FALSE(ApplyTweak(host, "HEAD", "nothing.ftl", nullptr, catalogue));
    EXPECT_EQ(host.mesh.vertices.size(), 9u) << "a missing donor changes nothing";

    TEntryCache cache;
    // The catalogue resolves the name, and the donor's bytes are stored in the cache under
    // kDonorPath.
    ASSERT_TRUE(ApplyTweak(host, "HEAD", "helmet.asl", &cache, catalogue));
    EXPECT_EQ(host.mesh.vertices.size(), 11u);
    ASSERT_EQ(cache.count(kDonorPath), 1u);

    // With the path cached the catalogue is not consulted: an empty donor there removes the head.
    TFtlModel bare = Helmet();
    bare.selections[0].indices.clear();
    // Swaps in a donor with an empty head. ApplyTweak then reads these cached bytes, so the result
    // matches AnEmptyDonorHeadOnlyRemoves.
    cache[kDonorPath] = std::make_shared<const std::vector<std::uint8_t>>(WriteFtl(bare));
    T3DObject other;
    LoadModel(other, Human(), kHostPath);
    ASSERT_TRUE(ApplyTweak(other, "HEAD", "helmet", &cache, catalogue));
    EXPECT_EQ(other.mesh.faces.size(), 3u);
}

TEST(Tweak, AttachmentsAreResolvedAgain)
{
    TFtlModel swordModel = NewFtlModel();
    swordModel.vertices = {Vertex(0, 0, 0)};
    swordModel.namedPoints = {NamedPoint("GRIP", 0)};
    T3DObject sword;
    LoadModel(sword, swordModel);
    T3DObject host;
    LoadModel(host, Human(), kHostPath);
    ASSERT_TRUE(host.Attach(nullptr, "CHEST2LEGGINGS", sword, nullptr, "GRIP"));
    // CHEST2LEGGINGS names host vertex 6, the waist.
    EXPECT_EQ(host.attachments[0]->hostVertex, 6);
    ApplyTweakBytes(host, "HEAD", WriteFtl(Helmet()), kDonorPath);
    // After the head swap the waist is index 3, as in the head test's renumbering.
    EXPECT_EQ(host.attachments[0]->hostVertex, 3);
    ASSERT_EQ(host.attachments[0]->hostGroups.Count(), 0) << "the waist is no group's member";
}

} // namespace
} // namespace dodari
