// The generated sample game read back with the viewer's own readers: the archives, the catalogue
// paths the viewer's features look for, the models and their tweak donors, the scripts with their
// class scripts and meshes, and the animations.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "archive/image_entries.h"
#include "loose_game_dir.h"
#include "render3d/apply_tweak.h"
#include "render3d/t3d_object.h"
#include "render3d/tea_animation.h"
#include "render3d/tea_reader.h"
#include "sample_game.h"
#include "script/script_obj.h"

namespace dodari {
namespace {

namespace fs = std::filesystem;

// Script and folder prefixes without the GAME part, which model paths carry.
const std::string kNpc = "GRAPH\\obj3d\\interactive\\NPC\\";
const std::string kItems = "GRAPH\\obj3d\\interactive\\items\\";
const std::string kHumanMesh = "GAME\\GRAPH\\obj3d\\interactive\\NPC\\human_base\\human_base.ftl";
// The player's fallback spelled in upper case, as the candidate list gives it; the catalogue must
// still find it.
const std::string kPlayerFallback = "GAME\\GRAPH\\OBJ3D\\INTERACTIVE\\NPC\\HUMAN_BASE\\HUMAN_BASE.FTL";
const std::string kPlayer = "GRAPH\\obj3d\\interactive\\Player\\Player.asl";

using test::ensureGuiApp;

// ASCII letters only; bytes of 0x80 and above stay as they are.
std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Compares the tails ignoring ASCII case.
bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && upper(s.substr(s.size() - tail.size())) == upper(tail);
}

// An empty head matches every string, which is what the default "below" of entriesEndingIn relies
// on.
bool startsWith(const std::string& s, const std::string& head)
{
    return s.size() >= head.size() && upper(s.substr(0, head.size())) == upper(head);
}

// Builds the sample game and writes it under dir, returning dir so the caller can use it in one
// expression.
std::string generate(const std::string& dir)
{
    sample::SampleGame game;
    sample::buildSampleGame(game);
    game.write(dir);
    return dir;
}

// One generated game for the whole program, loaded as the viewer loads it.
class SampleGameTest : public ::testing::Test {
protected:
    // Runs before the first test of each suite using this fixture; the statics keep the temporary
    // directory, the game root, the catalogue and its archive failures for those tests until
    // TearDownTestSuite deletes them.
    static void SetUpTestSuite()
    {
        ensureGuiApp();
        dir_ = new QTemporaryDir;
        root_ = generate((fs::path(dir_->path().toStdString()) / "game").string());
        catalogue_ = new Catalogue;
        failures_ = catalogue_->LoadCatalogue(root_, {}, nullptr);
    }
    static void TearDownTestSuite()
    {
        delete catalogue_;
        delete dir_;
    }

    static Catalogue& cat() { return *catalogue_; }

    static std::vector<std::string> entryPaths()
    {
        std::vector<std::string> out;
        // Depth-first over the tree, collecting only entries; folder nodes are passed through, not
        // added.
        std::function<void(const TreeNode&)> walk = [&](const TreeNode& n) {
            if (n.isEntry())
                out.push_back(Catalogue::GetNodePath(&n));
            for (const auto& c : n.children)
                walk(*c);
        };
        for (const auto& r : cat().roots())
            walk(*r);
        return out;
    }
    static std::vector<std::string> entriesEndingIn(const std::string& ext, const std::string& below = "")
    {
        std::vector<std::string> out;
        for (const std::string& p : entryPaths())
            if (endsWith(p, ext) && startsWith(p, below))
                out.push_back(p);
        return out;
    }
    // A missing path throws, which gtest reports as a failure of the running test.
    static std::vector<std::uint8_t> bytesOf(const std::string& path)
    {
        const TreeNode* node = cat().FindTreeNode(path);
        if (!node)
            throw std::runtime_error("no entry " + path);
        return ReadEntryData(cat(), node);
    }
    static std::string textOf(const std::string& path)
    {
        const auto b = bytesOf(path);
        return {b.begin(), b.end()};
    }
    // Prepare is needed after loading because selectionBox reads workingVertices.
    static void loadModel(T3DObject& object, const std::string& path)
    {
        object.LoadFromStream(bytesOf(path), path);
        object.Prepare();
    }

    static QTemporaryDir* dir_;
    static std::string root_;
    static Catalogue* catalogue_;
    static std::vector<ArchiveFailure> failures_;
};

QTemporaryDir* SampleGameTest::dir_ = nullptr;
std::string SampleGameTest::root_;
Catalogue* SampleGameTest::catalogue_ = nullptr;
std::vector<ArchiveFailure> SampleGameTest::failures_;

// Every index a model holds points at something that exists.
void expectConsistent(const TFtlModel& m, const std::string& what)
{
    SCOPED_TRACE(what);
    const auto nv = static_cast<std::int64_t>(m.vertices.size());
    EXPECT_GT(nv, 0);
    EXPECT_FALSE(m.faces.empty());
    for (const TFtlFace& f : m.faces) {
        for (const auto v : f.vid)
            EXPECT_LT(v, nv);
        EXPECT_GE(f.texid, -1);
        EXPECT_LT(f.texid, static_cast<std::int64_t>(m.textures.size()));
    }
    for (const TFtlGroup& g : m.groups) {
        EXPECT_TRUE(m.ValidVertex(g.origin)) << g.Name();
        for (const auto i : g.indices)
            EXPECT_TRUE(m.ValidVertex(i)) << g.Name();
    }
    for (const TFtlSelection& s : m.selections)
        for (const auto i : s.indices)
            EXPECT_TRUE(m.ValidVertex(i)) << s.Name();
    for (const TFtlNamedPoint& p : m.namedPoints)
        EXPECT_TRUE(m.ValidVertex(p.vertex)) << p.Name();
}

// Bounding box of a selection's vertices in the object's working pose.
struct Box {
    // Start values beyond any real coordinate, so the first vertex replaces both corners.
    TVector3 min{1e9f, 1e9f, 1e9f};
    TVector3 max{-1e9f, -1e9f, -1e9f};
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
};

// Reads the posed workingVertices, while pointPosition reads the file positions in mesh.vertices.
Box selectionBox(const T3DObject& o, const std::string& name)
{
    Box b;
    for (const auto i : o.FindSelection(name).indices) {
        const TVector3& p = o.workingVertices.at(static_cast<std::size_t>(i)).position;
        b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
        b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
    }
    return b;
}

TVector3 pointPosition(const T3DObject& o, const std::string& name)
{
    return o.mesh.vertices.at(static_cast<std::size_t>(o.FindNamedPoint(name).vertex)).position;
}

// Keeps the upper-cased file name without folder or extension, e.g. "a\\b\\Skin.x.bmp" gives
// "SKIN", since everything from the first dot is dropped; a name without a backslash is kept
// whole.
std::set<std::string> textureNames(const T3DObject& o)
{
    std::set<std::string> names;
    for (const auto& t : o.mesh.textures) {
        std::string n = upper(t.Text());
        n = n.substr(n.find_last_of('\\') + 1);
        names.insert(n.substr(0, n.find('.')));
    }
    return names;
}

// --- the archives --------------------------------------------------------------------------------

TEST_F(SampleGameTest, EveryArchiveAndEveryEntryReads)
{
    // The catalogue load must report no archive failure.
    EXPECT_TRUE(failures_.empty()) << failures_.front().archive << ": " << failures_.front().message;
    for (const char* pak : {"data.pak", "graph.pak", "sound.pak"})
        EXPECT_TRUE(fs::is_regular_file(fs::path(root_) / pak)) << pak;
    const auto paths = entryPaths();
    // Every entry in the tree must also read back with some bytes.
    EXPECT_GT(paths.size(), 50u);
    for (const std::string& p : paths) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(bytesOf(p).empty());
    }
}

// Builds a second game in another temporary directory and compares both trees file by file, by
// relative path and content.
TEST_F(SampleGameTest, GeneratingAgainGivesTheSameFiles)
{
    QTemporaryDir other;
    const std::string again = generate((fs::path(other.path().toStdString()) / "game").string());
    std::map<std::string, std::string> first, second;
    // Reads every regular file under root into a map from its relative path, with forward slashes,
    // to its bytes.
    auto collect = [](const std::string& root, std::map<std::string, std::string>& out) {
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_regular_file()) {
                std::ifstream in(e.path(), std::ios::binary);
                std::ostringstream text;
                text << in.rdbuf();
                out[fs::relative(e.path(), root).generic_string()] = text.str();
            }
    };
    collect(root_, first);
    collect(again, second);
    EXPECT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) {
        // Every file of the first run must exist in the second before its bytes are compared.
        ASSERT_TRUE(second.count(name)) << name;
        EXPECT_TRUE(second[name] == bytes) << name << " differs between two runs";
    }
}

TEST_F(SampleGameTest, CatalogueHoldsWhatTheViewersFeaturesLookFor)
{
    const std::string tweaks = "GAME\\GRAPH\\obj3d\\interactive\\NPC\\human_base\\TWEAKS\\";
    const char* const paths[] = {
        "GAME\\GRAPH\\obj3d\\interactive\\NPC\\goblin_base\\goblin_base.ftl",
        "GAME\\GRAPH\\obj3d\\interactive\\NPC\\goblin_base\\goblin_chief.ftl",
        "GAME\\GRAPH\\obj3d\\interactive\\items\\provisions\\torch\\torch.ftl",
        "GAME\\GRAPH\\obj3d\\interactive\\items\\container\\chest\\chest.ftl",
        "GRAPH\\obj3d\\interactive\\items\\provisions\\torch\\torch[icon].bmp",
        "GRAPH\\obj3d\\anims\\NPC\\human_walk.tea",
        "GRAPH\\obj3d\\anims\\NPC\\human_idle.tea",
        "GRAPH\\obj3d\\anims\\FIX_Inter\\chest_open.tea",
        "SFX\\footstep.wav",
        "LOCALISATION\\Utext_english.ini",
    };
    // These paths are the ones the viewer's features look up, such as the human base, the player
    // script and the tweak donors.
    EXPECT_TRUE(cat().TreeHasPath(kHumanMesh));
    EXPECT_TRUE(cat().TreeHasPath(kPlayerFallback)) << "the player's mesh falls back to the human base";
    EXPECT_TRUE(cat().TreeHasPath(kPlayer));
    for (const char* donor : {"helmet_head", "armor_chest", "armor_leggings", "full_armor"})
        EXPECT_TRUE(cat().TreeHasPath(tweaks + donor + ".ftl")) << donor;
    for (const char* p : paths)
        EXPECT_TRUE(cat().TreeHasPath(p)) << p;

    // "Teleport to": at least two kinds of characters, each with several instance scripts.
    const TreeNode* npc = cat().FindTreeNode("GRAPH\\obj3d\\interactive\\NPC");
    ASSERT_NE(npc, nullptr);
    // Counts the kind folders under NPC that have at least two instance folders holding a script;
    // a class script lying directly in a kind folder has no children and adds nothing.
    int kinds = 0;
    for (const auto& kind : npc->children) {
        int instances = 0;
        for (const auto& instance : kind->children)
            for (const auto& file : instance->children)
                instances += file->isEntry() && endsWith(file->text, ".asl");
        kinds += instances >= 2;
    }
    EXPECT_GE(kinds, 2);
}

// --- models --------------------------------------------------------------------------------------

TEST_F(SampleGameTest, EveryModelLoadsWithoutProblemsAndItsTexturesDecode)
{
    const auto models = entriesEndingIn(".ftl");
    // At least nine models, and each must load with no problems listed, with every index valid and
    // every texture found and decoded.
    EXPECT_GE(models.size(), 9u);
    for (const std::string& path : models) {
        SCOPED_TRACE(path);
        T3DObject o;
        o.LoadFromStream(bytesOf(path), path);
        EXPECT_TRUE(o.LoadProblems().empty()) << o.LoadProblems().front();
        ASSERT_TRUE(o.mesh.HasIdentity());
        expectConsistent(o.mesh, path);
        for (const auto& t : o.mesh.textures) {
            const TreeNode* node = cat().FindNodeByPath(t.Text());
            ASSERT_NE(node, nullptr) << t.Text();
            EXPECT_FALSE(LoadImageEntry(cat(), node).isNull()) << t.Text();
        }
    }
}

TEST_F(SampleGameTest, HumanBaseHasThePartsJointsGroupsAndFacesTheViewerUses)
{
    T3DObject o;
    loadModel(o, kHumanMesh);
    const TFtlModel& m = o.mesh;

    std::set<std::string> selections, points, groups;
    for (const auto& s : m.selections) {
        EXPECT_FALSE(s.indices.empty()) << s.Name();
        selections.insert(s.Name());
    }
    for (const auto& p : m.namedPoints)
        points.insert(p.Name());
    for (const auto& g : m.groups) {
        EXPECT_FALSE(g.indices.empty()) << g.Name();
        groups.insert(g.Name());
    }
    EXPECT_EQ(selections, (std::set<std::string>{"HEAD", "CHEST", "LEGGINGS"}));
    for (const char* p : {"HEAD2CHEST", "CHEST2LEGGINGS", "PRIMARY_ATTACH", "LEFT_ATTACH"})
        EXPECT_TRUE(points.count(p)) << p;
    for (const char* g : {"head", "chest", "left_arm", "right_arm", "left_leg", "right_leg"})
        EXPECT_TRUE(groups.count(g)) << g;
    // The head sits above the chest, the chest above the leggings (y grows downwards).
    EXPECT_LT(pointPosition(o, "HEAD2CHEST").y, pointPosition(o, "CHEST2LEGGINGS").y);
    // The head's lowest point, its largest y, lies above the leggings' highest point, their
    // smallest y.
    EXPECT_LT(selectionBox(o, "HEAD").max.y, selectionBox(o, "LEGGINGS").min.y);

    // Faces: untextured ones, and one or more in every transparency range.
    std::map<std::string, int> ranges;
    // An untextured face counts as untextured whatever its transval; a textured one falls into a
    // range by transval, e.g. 1.5 goes to "1<=t<2" and exactly 0 to "opaque".
    for (const auto& f : m.faces) {
        const float t = f.transval;
        ranges[f.texid < 0 ? "untextured" : t == 0 ? "opaque" : t < 0 ? "t<0" : t < 1 ? "0<t<1" : t < 2 ? "1<=t<2" : "t>=2"]++;
    }
    for (const char* r : {"untextured", "opaque", "t<0", "0<t<1", "1<=t<2", "t>=2"})
        EXPECT_GT(ranges[r], 0) << r;

    // Textures in all three formats; exactly one of them keyed with pure black.
    std::set<std::string> formats;
    // The format is taken from each texture file's extension, upper-cased.
    int keyed = 0;
    for (const auto& t : m.textures) {
        const TreeNode* node = cat().FindNodeByPath(t.Text());
        ASSERT_NE(node, nullptr) << t.Text();
        formats.insert(upper(node->text.substr(node->text.rfind('.') + 1)));
        const QImage image = LoadImageEntry(cat(), node).convertToFormat(QImage::Format_RGB32);
        // A texture counts as keyed if any pixel has all three colour channels at zero; the mask
        // ignores alpha.
        bool black = false;
        for (int y = 0; y < image.height() && !black; ++y)
            for (int x = 0; x < image.width() && !black; ++x)
                black = (image.pixel(x, y) & 0xFFFFFF) == 0;
        keyed += black;
    }
    EXPECT_EQ(formats, (std::set<std::string>{"BMP", "JPG", "TGA"}));
    EXPECT_EQ(keyed, 1);
}

// The human base part to replace, the donor model and a texture that only the donor's part brings.
struct TweakCase {
    const char* part;
    const char* donor;
    const char* changedTexture; // a texture only the donor's part brings
};

// Adds parameters to the shared fixture, so these cases use the same generated game.
class TweakDonors : public SampleGameTest, public ::testing::WithParamInterface<TweakCase> {};

TEST_P(TweakDonors, ReplacedPartDiffersVisiblyAndTheRestStays)
{
    const TweakCase& c = GetParam();
    T3DObject before, after;
    loadModel(before, kHumanMesh);
    loadModel(after, kHumanMesh);
    // Only after is tweaked; before stays the untouched host for comparison.
    ASSERT_TRUE(ApplyTweak(after, c.part, c.donor, nullptr, cat()));
    expectConsistent(after.mesh, c.donor);
    EXPECT_FALSE(textureNames(before).count(c.changedTexture));
    EXPECT_TRUE(textureNames(after).count(c.changedTexture));

    const Box was = selectionBox(before, c.part), is = selectionBox(after, c.part);
    // The replaced part must be over 10% wider than the host's, so the change is visible.
    EXPECT_GT(is.width(), was.width() * 1.1f) << "the donor's part is larger";

    // Aligned on the junctions: the donor's part is joined where the host's was.
    for (const char* junction : {"HEAD2CHEST", "CHEST2LEGGINGS"}) {
        // Both junction points must stay within 1e-4 of the host's, so the donor's part is joined
        // where the host's was.
        const TVector3 a = pointPosition(before, junction), b = pointPosition(after, junction);
        EXPECT_NEAR(a.x, b.x, 1e-4f) << junction;
        EXPECT_NEAR(a.y, b.y, 1e-4f) << junction;
        EXPECT_NEAR(a.z, b.z, 1e-4f) << junction;
    }
    // The head's bottom stays at the neck, the leggings' top at the waist.
    if (std::string(c.part) == "HEAD") {
        // The head's largest y, its bottom, must lie within 0.2 of the neck junction.
        EXPECT_NEAR(is.max.y, pointPosition(after, "HEAD2CHEST").y, 0.2f);
    }
    if (std::string(c.part) == "LEGGINGS") {
        // The leggings' smallest y, their top, must meet the waist junction within 1e-3.
        EXPECT_NEAR(is.min.y, pointPosition(after, "CHEST2LEGGINGS").y, 1e-3f);
    }
}

// full_armor is used as donor for each of the three parts, next to one single-part donor per part.
INSTANTIATE_TEST_SUITE_P(SampleGame, TweakDonors,
                         ::testing::Values(TweakCase{"HEAD", "helmet_head", "HELMET_IRON"},
                                           TweakCase{"CHEST", "armor_chest", "ARMOR_STEEL"},
                                           TweakCase{"LEGGINGS", "armor_leggings", "LEGGINGS_CHAIN"},
                                           TweakCase{"HEAD", "full_armor", "HELMET_IRON"},
                                           TweakCase{"CHEST", "full_armor", "ARMOR_STEEL"},
                                           TweakCase{"LEGGINGS", "full_armor", "LEGGINGS_CHAIN"}));

// --- scripts -------------------------------------------------------------------------------------

TEST_F(SampleGameTest, ScriptsAreCrLfWindows1252TextUsingEveryConstruct)
{
    // Every line feed must follow a carriage return; all scripts are joined upper-cased so the
    // constructs below can be searched in upper case.
    std::string all;
    for (const std::string& path : entriesEndingIn(".asl")) {
        const std::string text = textOf(path);
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') {
                EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << path << " has a bare LF";
            }
        all += upper(text);
    }
    // Each entry must occur at least once across all scripts; several carry a following blank,
    // CRLF or brace to pin the form, e.g. "ON INIT\r\n{" needs a header whose brace is on the next
    // line.
    const char* const used[] = {"\xA7", "\xA3", " #", " &", " @", " $", "GOTO ", "GOSUB ", "RETURN", ">>",
                                "ELSE\r\n", "ELSE {", "ELSE REFUSE", "ACCEPT", "REFUSE", "USEMESH ",
                                "TWEAK HEAD ", "TWEAK ALL ", "TWEAK UPPER", "TWEAK SKIN ", "~", "LOADANIM ",
                                "SETSCALE ", "SETTRANSPARENCY ", "SETGROUP ", "ISGROUP", "ON INIT\r\n{",
                                "ON INITEND", "// ", "\""};
    for (const char* u : used)
        EXPECT_NE(all.find(u), std::string::npos) << u;
}

// inherits is checked against whether any line of the loaded script is marked inherited.
struct ScriptCase {
    std::string path;
    bool inherits;   // has a class script one folder up
    std::string mesh; // the mesh it is shown with
};

TEST_F(SampleGameTest, ScriptsLoadWithTheirClassScriptsAndFindTheirMeshes)
{
    const std::string human = kNpc + "human_base\\";
    const std::string goblin = kNpc + "goblin_base\\";
    const std::string goblinMesh = "GAME\\" + goblin + "goblin_base.ftl";
    const std::string torchMesh = "GAME\\" + kItems + "provisions\\torch\\torch.ftl";
    const std::string chestMesh = "GAME\\" + kItems + "container\\chest\\chest.ftl";
    const std::vector<ScriptCase> cases = {
        {human + "human_base.asl", false, kHumanMesh},
        {human + "human_guard_0001\\human_base.asl", true, kHumanMesh},
        {human + "human_smith_0002\\human_base.asl", true, kHumanMesh},
        {human + "human_ghost_0003\\human_base.asl", true, kHumanMesh},
        {goblin + "goblin_base.asl", false, goblinMesh},
        {goblin + "goblin_0001\\goblin_base.asl", true, goblinMesh},
        {goblin + "goblin_0002\\goblin_base.asl", true, goblinMesh},
        {goblin + "goblin_chief_0003\\goblin_base.asl", true, goblinMesh},
        {kPlayer, false, kPlayerFallback},
        {kItems + "provisions\\torch\\torch.asl", false, torchMesh},
        {kItems + "provisions\\torch\\torch_0001\\torch.asl", true, torchMesh},
        {kItems + "container\\chest\\chest.asl", false, chestMesh},
        {kItems + "container\\chest\\chest_0001\\chest.asl", true, chestMesh},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.path);
        const TreeNode* node = cat().FindTreeNode(c.path);
        ASSERT_NE(node, nullptr);
        TScriptObj script;
        script.loadScript(node, cat(), nullptr, true, true);
        int inherited = 0;
        for (int i = 0; i < script.lineCount(); ++i)
            inherited += script.isInherited(i);
        EXPECT_EQ(inherited > 0, c.inherits);
        // Every event the instance shares with its class is fused under one header.
        std::map<std::string, int> headers;
        // After leading blanks, a line starting with "ON " counts under its text up to the next
        // blank or brace, e.g. "ON INIT {" under "ON INIT"; a line without either counts whole.
        for (int i = 0; i < script.lineCount(); ++i) {
            std::string t = upper(script.lineText(i));
            t.erase(0, t.find_first_not_of(' '));
            if (t.rfind("ON ", 0) == 0)
                ++headers[t.substr(0, t.find_first_of(" {", 3))];
        }
        for (const auto& [event, count] : headers)
            EXPECT_EQ(count, 1) << event;

        // Each script must then find its mesh at the expected path, compared ignoring case, and
        // load it without problems.
        ASSERT_TRUE(script.loadMesh());
        EXPECT_EQ(upper(script.object.filePath), upper(c.mesh));
        EXPECT_TRUE(script.object.LoadProblems().empty());
    }
}

// The assets the scripts' commands name exist where the viewer will look for them.
TEST_F(SampleGameTest, AssetsNamedByScriptCommandsExist)
{
    // Drops everything from "//" on, splits on whitespace, removes quote characters and
    // upper-cases each word.
    auto words = [](const std::string& line) {
        std::vector<std::string> out;
        std::istringstream in(line.substr(0, line.find("//")));
        for (std::string w; in >> w;) {
            w.erase(std::remove(w.begin(), w.end(), '"'), w.end());
            out.push_back(upper(w));
        }
        return out;
    };
    // Each doubled backslash becomes one, e.g. "a\\\\b" becomes "a\\b".
    auto single = [](std::string name) { // scripts double their backslashes
        for (std::size_t p; (p = name.find("\\\\")) != std::string::npos;)
            name.erase(p, 1);
        return name;
    };
    int checked = 0;
    for (const std::string& path : entriesEndingIn(".asl", "GRAPH\\obj3d\\interactive")) {
        SCOPED_TRACE(path);
        // The herald names missing assets on purpose, for the script view's help cursor; the hover
        // tests check each of its names.
        if (path.find("human_herald_0004") != std::string::npos)
            continue;
        TScriptObj script;
        // The mesh is loaded because the TWEAK SKIN and TWEAK checks below read its textures and
        // pass the object to TweakPath; the result is not checked here.
        script.loadScript(cat().FindTreeNode(path), cat(), nullptr, false, true);
        script.loadMesh();
        // A first pass collects SET names and values, so a skin written "~name~" can be looked up
        // by name.
        std::map<std::string, std::string> texts; // SET values, for "~name~" skins
        for (const ScriptLine& line : script.lines) {
            const auto w = words(line.text);
            if (w.size() >= 3 && w[0] == "SET")
                texts[w[1]] = w[2];
        }
        for (const ScriptLine& line : script.lines) {
            const auto w = words(line.text);
            // An animation may live in either of the two animation folders.
            if (w.size() >= 3 && w[0] == "LOADANIM") {
                EXPECT_TRUE(cat().FindNodeByPath("GRAPH\\obj3d\\anims\\FIX_Inter\\" + w[2] + ".tea") ||
                            cat().FindNodeByPath("GRAPH\\obj3d\\anims\\NPC\\" + w[2] + ".tea"))
                    << line.text;
                ++checked;
            } else if (w.size() >= 4 && w[0] == "TWEAK" && w[1] == "SKIN") {
                // The skin's first word must name a texture the current mesh has, and its second a
                // texture file.
                EXPECT_TRUE(textureNames(script.object).count(w[2])) << line.text;
                std::string skin = w[3];
                // A name not SET in this script looks up as empty, so its texture check fails.
                if (skin.size() > 2 && skin.front() == '~')
                    skin = texts[skin.substr(1, skin.size() - 2)];
                EXPECT_TRUE(cat().FindNodeByPath("GRAPH\\obj3d\\textures\\" + skin + ".bmp")) << line.text;
                ++checked;
            } else if (w.size() >= 3 && w[0] == "TWEAK") {
                // TWEAK SKIN is matched first, so only other TWEAK forms reach this branch.
                EXPECT_TRUE(cat().FindNodeByPath(TweakPath(script.object, w[2]))) << line.text;
                ++checked;
            } else if (w.size() >= 2 && w[0] == "PLAY") {
                EXPECT_TRUE(cat().FindNodeByPath("SFX\\" + w[1] + ".wav")) << line.text;
                ++checked;
            } else if (w.size() >= 3 && w[0] == "INVENTORY" && w[1] == "ADD") {
                // An added item must have both an icon and a script under the items folder.
                const std::string item = single(w[2]);
                EXPECT_TRUE(cat().FindNodeByPath(kItems + item + "[Icon].bmp")) << line.text;
                EXPECT_TRUE(cat().FindNodeByPath(kItems + item + ".asl")) << line.text;
                ++checked;
            } else if (w.size() >= 2 && w[0] == "USEMESH") {
                const std::string mesh = single(w[1]);
                // The new mesh stays on the object, so later lines of the same script are checked
                // against it.
                script.object.meshName = mesh;
                ASSERT_TRUE(script.loadMesh()) << line.text;
                EXPECT_TRUE(endsWith(script.object.filePath, mesh)) << script.object.filePath;
                ++checked;
            }
        }
    }
    // Over 15 commands must have been checked in all, so the loop cannot pass by finding nothing.
    EXPECT_GT(checked, 15);
}

// --- animations ----------------------------------------------------------------------------------

struct AnimationCase {
    // The animation name, the model it poses and the version its header must carry.
    const char* file;
    const char* model;
    std::int32_t version;
};

class SampleAnimations : public SampleGameTest, public ::testing::WithParamInterface<AnimationCase> {};

TEST_P(SampleAnimations, LoadAndPoseTheirModel)
{
    const AnimationCase& c = GetParam();
    T3DObject o;
    // Sounds are not loaded, so this test touches only the animation data.
    o.loadSounds = false;
    loadModel(o, c.model);
    std::vector<std::string> problems;
    ASSERT_TRUE(o.LoadAnimation(c.file, cat(), &problems));
    EXPECT_TRUE(problems.empty()) << problems.front();
    ASSERT_NE(o.currentAnimation, nullptr);
    const TTEA_Animation& a = *o.currentAnimation;
    EXPECT_EQ(a.header.version, c.version);
    // The animation must have one track per group of the model.
    EXPECT_EQ(a.header.groupCount, static_cast<std::int32_t>(o.mesh.groups.size()));
    EXPECT_GE(o.keyFrameCount, 2);

    // Between two key frames the pose differs from the rest pose.
    const TArrayVertex rest = o.workingVertices;
    // The rest pose is copied before animating so positions can be compared afterwards.
    o.SetAnimating(true);
    o.Animate(a.keyFrames.at(1)->header.frame / 2 + 1);
    int moved = 0;
    // E.g. with the second key frame at frame 20, the model is posed at frame 11, between the
    // first two keys.
    for (std::size_t i = 0; i < rest.size(); ++i)
        moved += !(rest[i].position == o.workingVertices[i].position);
    EXPECT_GT(moved, 0);
}

// kHumanMesh is defined earlier in this file and lives for the whole run, so its c_str pointer
// stays valid in these values.
INSTANTIATE_TEST_SUITE_P(SampleGame, SampleAnimations,
                         ::testing::Values(AnimationCase{"human_walk", kHumanMesh.c_str(), 2015},
                                           AnimationCase{"human_idle", kHumanMesh.c_str(), 2014},
                                           AnimationCase{"chest_open",
                                                         "GAME\\GRAPH\\obj3d\\interactive\\items\\container\\chest\\chest.ftl",
                                                         2015}));

TEST_F(SampleGameTest, WalkCarriesTheFootstepItNames)
{
    const std::string path = "GRAPH\\obj3d\\anims\\NPC\\human_walk.tea";
    // The file is read directly with ReadTea rather than through a model, to reach the raw key
    // records.
    const TeaReadResult tea = ReadTea(bytesOf(path), path);
    ASSERT_TRUE(tea.problems.empty()) << tea.problems.front();
    int sounds = 0;
    for (const TTeaKeyRecord& k : tea.file.keys) {
        if (!k.HasSound())
            continue;
        ++sounds;
        // The sound header is read as a zero-terminated catalogue path.
        const std::string name(reinterpret_cast<const char*>(k.soundHeader.data()));
        ASSERT_TRUE(cat().TreeHasPath(name)) << name;
        // The sound bytes stored in the key must equal that catalogue file's bytes.
        EXPECT_EQ(k.soundData, bytesOf(name));
    }
    // At least one key carries a sound, and the first and last keys' translations differ.
    EXPECT_GE(sounds, 1);
    // The whole model moves over the cycle.
    EXPECT_NE(tea.file.keys.front().translation, tea.file.keys.back().translation);
}

} // namespace
} // namespace dodari
