// `dodari-pak info` on the sample game's two levels and on other entries, run as the user runs it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "fixtures/byte_writer.h"
#include "level_test_support.h"
#include "tool_run.h"
#include "sample_game.h"

namespace dodari {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using test::ToolRun;

// The sample game is built once for the whole suite inside a temporary folder that every test
// shares. The folder is held through a static pointer and deleted in TearDownTestSuite.
class LevelInfo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::ensureGuiApp();
        dir = new QTemporaryDir;
        // The game is written to a "game" subfolder, so the temporary folder itself is not the
        // game folder.
        game = dir->path().toStdString() + "/game";
        sample::SampleGame g;
        sample::buildSampleGame(g);
        g.write(game);
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    static ToolRun info(std::vector<std::string> args)
    {
        // Every run gets the "info" subcommand first, and the suite's temporary folder is passed
        // to runTool as its third argument.
        args.insert(args.begin(), "info");
        return test::runTool(DODARI_PAK_EXE, args, fs::path(dir->path().toStdString()));
    }
    // Arguments are ordered as --json, any extra options, the game folder, then the entry. The
    // status check is non-fatal, so output that is not JSON makes json::parse throw, and the test
    // fails with that exception.
    static json infoJson(const std::vector<std::string>& extra, const std::string& entry)
    {
        std::vector<std::string> args = {"--json"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(game);
        args.push_back(entry);
        const ToolRun run = info(args);
        EXPECT_EQ(run.status, 0) << run.err;
        return json::parse(run.out);
    }

    static QTemporaryDir* dir;
    static std::string game;
};

// The static members are defined out of class. dir stays null until SetUpTestSuite runs.
QTemporaryDir* LevelInfo::dir = nullptr;
std::string LevelInfo::game;

TEST_F(LevelInfo, YardLevelWithRoomsObjectsAndWater)
{
    // The entry is written with forward slashes and mixed case, yet it must resolve to the same
    // level as the backslash spellings used elsewhere.
    const json j = infoJson({}, "graph/LEVELS/level11/LEVEL11.dlf");
    EXPECT_EQ(j["kind"], "level");
    EXPECT_EQ(j["name"], "level11");
    EXPECT_EQ(j["cells"], json::array({4, 4}));
    ASSERT_EQ(j["textures"].size(), 6u);
    EXPECT_EQ(j["textures"][0]["id"], 1);
    EXPECT_EQ(j["textures"][0]["path"], "GRAPH\\obj3d\\textures\\stone.jpg");
    // The faces add up: 94 = 91 quads + 3 triangles.
    EXPECT_EQ(j["faces"]["total"], 94);
    EXPECT_EQ(j["faces"]["quads"], 91);
    EXPECT_EQ(j["faces"]["triangles"], 3);
    EXPECT_EQ(j["faces"]["translucent"], 4);
    EXPECT_EQ(j["faces"]["without_texture"], 2); // the rim with id 99, the moss whose texture is missing
    // One colour per face vertex: 91 * 4 + 3 * 3 = 373. The file holds exactly as many colours as
    // are used.
    EXPECT_EQ(j["colours"]["used"], 91 * 4 + 3 * 3);
    EXPECT_EQ(j["colours"]["in_file"], j["colours"]["used"]);
    EXPECT_EQ(j["start"], json::array({2.0, -1.40625, 2.0}));
    EXPECT_EQ(j["offset"], json::array({0.0, 0.0, 0.0}));
    EXPECT_EQ(j["anchors"], 4);
    EXPECT_EQ(j["portals"], 2);
    EXPECT_EQ(j["rooms"], 2);
    EXPECT_EQ(j["placed_objects"], 5);

    // The barrel has no script and is not listed; the others in the level's order.
    const json& objects = j["objects"];
    ASSERT_EQ(objects.size(), 4u);
    const char* names[] = {"GOBLIN_BASE_0004", "HUMAN_BASE_0002", "CHEST_0001", "TORCH_0007"};
    const char* scripts[] = {
        "GRAPH\\obj3d\\interactive\\NPC\\goblin_base\\goblin_base_0004\\goblin_base.asl",
        "GRAPH\\obj3d\\interactive\\NPC\\human_base\\human_base.asl",
        "GRAPH\\obj3d\\interactive\\items\\container\\chest\\chest_0001\\chest.asl",
        "GRAPH\\obj3d\\interactive\\items\\provisions\\torch\\torch.asl",
    };
    // names[i] and scripts[i] describe the same object, in the level's order.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(objects[i]["name"], names[i]);
        EXPECT_EQ(objects[i]["script"], scripts[i]);
    }
    EXPECT_EQ(objects[0]["position"], json::array({6.0, 0.0, 5.0}));
    EXPECT_EQ(objects[0]["angles"], json::array({0.0, 225.0, 0.0}));
    // The goblin's script hung the torch in its hand.
    EXPECT_EQ(objects[3]["attached_to"], "GOBLIN_BASE_0004");
    // An object that hangs on nothing gives a JSON null for attached_to, not a missing key or an
    // empty string.
    EXPECT_EQ(objects[0]["attached_to"], nullptr);
    EXPECT_FALSE(objects[0]["mesh"].is_null());

    const json& o = j["octree"];
    EXPECT_EQ(o["vertex_limit"], 3000);
    EXPECT_EQ(o["leaves"], 1);
    EXPECT_EQ(o["depth"], 0);
    // All 373 vertices sit in the single leaf. That is under the limit of 3000, so the octree is
    // not split (one leaf, depth 0).
    EXPECT_EQ(o["max_leaf_vertices"], 373);
    EXPECT_EQ(o["opaque_batches"], 6);
    EXPECT_EQ(o["translucent_batches"], 4); // one per blend value of the water
    EXPECT_TRUE(j["problems"].empty()) << j["problems"];
}

TEST_F(LevelInfo, AnyOfTheThreeFilesGivesTheSameLevel)
{
    // The whole JSON document is compared. Naming the DLF, LLF or FTS file, in any case, with
    // either separator and with or without a GAME prefix, must yield identical output.
    const json dlf = infoJson({}, "GRAPH\\levels\\level11\\level11.DLF");
    EXPECT_EQ(infoJson({}, "graph\\levels\\level11\\level11.llf"), dlf);
    EXPECT_EQ(infoJson({}, "GAME/GRAPH/Levels/level11/fast.FTS"), dlf);
}

TEST_F(LevelInfo, CellarHasNoRoomsAndLiesOffset)
{
    const json j = infoJson({}, "GAME\\GRAPH\\Levels\\level12\\fast.FTS");
    EXPECT_EQ(j["name"], "level12");
    EXPECT_EQ(j["rooms"], 0);
    EXPECT_EQ(j["portals"], 0);
    EXPECT_EQ(j["offset"], json::array({10.0, 0.0, 5.0}));
    EXPECT_EQ(j["start"], json::array({11.0, -1.171875, 6.0}));
    ASSERT_EQ(j["objects"].size(), 2u);
    EXPECT_EQ(j["objects"][1]["name"], "DOOR_2345");
    EXPECT_EQ(j["objects"][1]["script"], "GRAPH\\obj3d\\interactive\\items\\misc\\door\\door.asl");
    EXPECT_EQ(j["colours"]["used"], 77);
}

TEST_F(LevelInfo, VertexLimitSplitsTheOctree)
{
    // With a limit of 64 the 373 vertices cannot fit in one leaf, so the octree must subdivide and
    // every leaf must stay within 64 vertices.
    const json j = infoJson({"--vertex-limit", "64"}, "GRAPH\\levels\\level11\\level11.DLF");
    const json& o = j["octree"];
    EXPECT_EQ(o["vertex_limit"], 64);
    EXPECT_GT(o["leaves"].get<int>(), 1);
    EXPECT_GT(o["depth"].get<int>(), 0);
    EXPECT_LE(o["max_leaf_vertices"].get<int>(), 64);
}

TEST_F(LevelInfo, OtherEntriesGiveWhereTheyAreStored)
{
    // An entry that is not a level reports which archive stores it and whether it is imploded,
    // instead of level data.
    const json j = infoJson({}, "GRAPH\\obj3d\\textures\\stone.jpg");
    EXPECT_EQ(j["kind"], "entry");
    EXPECT_EQ(j["path"], "GRAPH\\obj3d\\textures\\stone.jpg");
    EXPECT_TRUE(j["archive"].get<std::string>().ends_with("graph.pak"));
    EXPECT_EQ(j["imploded"], false);
    const json user = infoJson({}, "GRAPH\\levels\\level12\\level12.LLF");
    EXPECT_EQ(user["kind"], "level"); // a level file, though a loose one

    // Without --json the report is plain text, which here must name the level and list the goblin.
    const ToolRun text = info({game, "GRAPH\\levels\\level11\\level11.dlf"});
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("Level: level11"), std::string::npos);
    EXPECT_NE(text.out.find("GOBLIN_BASE_0004"), std::string::npos);
}

// Bad arguments exit with 2, and an entry or folder that cannot be found exits with 1. Every error
// goes to stderr and stdout stays empty. A vertex limit of 70000 gets the same message as a
// non-number.
TEST_F(LevelInfo, ErrorsAreOneLineWithTheUsualExitCodes)
{
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{game, "GRAPH\\levels\\nowhere.dlf"}, 1, "no entry GRAPH\\levels\\nowhere.dlf"},
        {{game + "/missing", "x"}, 1, "not a folder"},
        {{"--vertex-limit", "70000", game, "x"}, 2, "--vertex-limit needs a number"},
        {{"--frobnicate", game, "x"}, 2, "unknown option"},
        {{}, 2, "give the game folder (or set DODARI_GAME_DIR) and one entry path"},
        {{game, "x", "y"}, 2, "give the game folder (or set DODARI_GAME_DIR) and one entry path"},
    };
    for (const auto& c : cases) {
        const ToolRun run = info(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

TEST_F(LevelInfo, LevelWithAMissingFileIsAnError)
{
    test::LevelGame g;
    fixtures::LevelBlueprint s;
    g.writeLevel(s, "lonely");
    // The level is written complete and then its FTS file is deleted, so the error must name both
    // the level and the missing file's path.
    fs::remove(fs::path(g.root) / "GAME" / "GRAPH" / "Levels" / "lonely" / "fast.FTS");
    const ToolRun run = info({g.root, "GRAPH\\levels\\lonely\\lonely.DLF"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("level lonely: missing FTS file GAME\\GRAPH\\Levels\\lonely\\fast.FTS"), std::string::npos)
        << run.err;
}

TEST_F(LevelInfo, DamagedLevelIsAnErrorNamingTheFile)
{
    test::LevelGame g;
    fixtures::LevelBlueprint s;
    s.objects = {{"x.teo", {}, {}, 1}};
    std::vector<std::uint8_t> header = fixtures::DlfHeader(s);
    // The object count is patched to 0x7fffffff (2147483647) and this header replaces the DLF that
    // writeLevel wrote. The error must then start with the entry path and name the placed objects.
    fixtures::patchU32(header, fixtures::DlfObjectCountOffset, 0x7fffffff);
    g.writeLevel(s, "broken");
    g.write("GRAPH\\levels\\broken\\broken.DLF", fixtures::PackDlf(header, fixtures::DlfBody(s)));
    const ToolRun run = info({"--json", g.root, "GRAPH\\levels\\broken\\broken.DLF"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("GRAPH\\levels\\broken\\broken.DLF: placed objects"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
}

} // namespace
} // namespace dodari
