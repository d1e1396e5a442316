/*
 * Tests the mesh path helpers and TScriptObj::loadMesh. The first tests check folderOf,
 * oneFolderUp and withExtension on backslash paths, and the order in which meshCandidates lists
 * candidate model paths for a script path, a script name and an optional mesh name. The LoadMesh
 * fixture writes class, instance and player scripts plus models of 3, 5 and 7 vertices into a
 * GameDir and loads it, so the vertex count of a loaded mesh tells which candidate was used. Its
 * tests cover the default and chosen meshes, the player fallback, failure, damaged files, the mesh
 * cache, scaling, placement and resetting.
 */
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "script/mesh_paths.h"

namespace dodari {
namespace {

using test::GameDir;
using test::makeModel;

// ---- Path rules ----------------------------------------------------------------------------

struct PathCase {
    // Input path, expected folderOf result and expected oneFolderUp result.
    const char* path;
    const char* folder;
    const char* up;
};

TEST(MeshPaths, FolderAndOneFolderUp)
{
    // A trailing backslash makes the path a folder: folderOf returns it whole and oneFolderUp
    // drops its last folder. For a file, oneFolderUp moves the file up one folder, e.g.
    // "A\\B\\f.asl" becomes "A\\f.asl", and a file in a top-level folder stays where it is. A path
    // without a backslash has an empty folder, and one starting with two backslashes keeps both in
    // its folder, while moving up leaves only one.
    const PathCase cases[] = {
        {"A\\B\\C\\", "A\\B\\C\\", "A\\B\\"},
        {"A\\B\\f.asl", "A\\B\\", "A\\f.asl"},
        {"A\\f.asl", "A\\", "A\\f.asl"},
        {"f.asl", "", "f.asl"},
        {"", "", ""},
        {"\\\\x", "\\\\", "\\x"},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(folderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(oneFolderUp(c.path), c.up) << c.path;
    }
}

TEST(MeshPaths, ExtensionOfTheLastComponentOnly)
{
    // Only the text after the last backslash is looked at: a dot in a folder name is ignored and
    // the extension is appended, and "a.b.c" loses only ".c".
    EXPECT_EQ(withExtension("A\\b.teo", ".ftl"), "A\\b.ftl");
    EXPECT_EQ(withExtension("A.X\\b", ".ftl"), "A.X\\b.ftl");
    EXPECT_EQ(withExtension("b", ".ftl"), "b.ftl");
    EXPECT_EQ(withExtension("a.b.c", ".ftl"), "a.b.ftl");
}

// Inputs for meshCandidates and the full list it must return, in search order.
struct CandidateCase {
    const char* name;
    const char* scriptPath;
    const char* scriptName;
    const char* meshName;
    std::vector<std::string> expected;
};

class MeshCandidates : public ::testing::TestWithParam<CandidateCase> {};

TEST_P(MeshCandidates, SearchOrder)
{
    const CandidateCase& c = GetParam();
    EXPECT_EQ(meshCandidates(c.scriptPath, c.scriptName, c.meshName), c.expected);
}

// For the goblin instance the first candidate is the class folder's model named after the script
// (npc\\goblin\\goblin.ftl), then the instance's own path with .ftl, then that file one folder up.
// A mesh name puts two candidates in front, resolved against the npc folder and against the class
// folder, with .teo replaced by .ftl. Only the case without a script name starts with the bare
// script path, without the GAME prefix. The player gets the upper-case human base path as its last
// candidate.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeshCandidates,
    ::testing::Values(
        CandidateCase{"instance_default",
                      "GRAPH\\obj3d\\interactive\\npc\\goblin\\goblin_0001\\goblin.asl", "goblin", "",
                      {"GAME\\GRAPH\\obj3d\\interactive\\npc\\goblin\\goblin.ftl",
                       "GAME\\GRAPH\\obj3d\\interactive\\npc\\goblin\\goblin_0001\\goblin.ftl",
                       "GAME\\GRAPH\\obj3d\\interactive\\npc\\goblin\\goblin.ftl"}},
        CandidateCase{"instance_with_mesh_name",
                      "GRAPH\\obj3d\\interactive\\npc\\goblin\\goblin_0001\\goblin.asl", "goblin",
                      "troll\\troll.teo",
                      {"GAME\\GRAPH\\obj3d\\interactive\\npc\\troll\\troll.ftl",
                       "GAME\\GRAPH\\obj3d\\interactive\\npc\\goblin\\troll\\troll.ftl",
                       "GAME\\GRAPH\\obj3d\\interactive\\npc\\goblin\\goblin_0001\\goblin.ftl",
                       "GAME\\GRAPH\\obj3d\\interactive\\npc\\goblin\\goblin.ftl"}},
        CandidateCase{"no_script_name", "X\\Y\\s.asl", "", "",
                      {"X\\Y\\s.ftl", "GAME\\X\\Y\\s.ftl", "GAME\\X\\s.ftl"}},
        CandidateCase{"player_folder_falls_back_on_the_human_base",
                      "graph\\obj3d\\interactive\\player\\player.asl", "player", "",
                      {"GAME\\graph\\obj3d\\player\\player.ftl",
                       "GAME\\graph\\obj3d\\interactive\\player\\player.ftl",
                       "GAME\\graph\\obj3d\\interactive\\player.ftl",
                       "GAME\\GRAPH\\OBJ3D\\INTERACTIVE\\NPC\\HUMAN_BASE\\HUMAN_BASE.FTL"}}),
    [](const ::testing::TestParamInfo<CandidateCase>& info) { return std::string(info.param.name); });

// ---- Loading from the catalogue ------------------------------------------------------------------

const char* const kInstance = "graph\\obj3d\\interactive\\npc\\goblin\\goblin_0001\\goblin.asl";

// The three models differ in vertex count (3 for the goblin class, 5 for the troll, 7 for the
// human base), so each test can tell from the vertex count which file was loaded.
class LoadMesh : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The class script sits one folder above the instance script, matching the layout
        // meshCandidates searches.
        game.write("graph\\obj3d\\interactive\\npc\\goblin\\goblin.asl", "ON LOAD {\r\n}\r\n");
        game.write(kInstance, "ON INIT {\r\n}\r\n");
        game.write("graph\\obj3d\\interactive\\player\\player.asl", "ON INIT {\r\n}\r\n");
        game.writeModel("game\\graph\\obj3d\\interactive\\npc\\goblin\\goblin.ftl", makeModel(3));
        game.writeModel("game\\graph\\obj3d\\interactive\\npc\\troll\\troll.ftl", makeModel(5));
        game.writeModel("game\\graph\\obj3d\\interactive\\npc\\human_base\\human_base.ftl", makeModel(7));
        game.load();
    }
    GameDir game;
    test::FakeListView view;
};

TEST_F(LoadMesh, DefaultMeshOfAnInstanceIsTheClassModel)
{
    TScriptObj s;
    s.listBox = &view;
    // Only this test gives the script a list view; the others load without one.
    game.loadScript(s, kInstance);
    ASSERT_TRUE(s.loadMesh());
    EXPECT_TRUE(s.object.loaded);
    EXPECT_EQ(s.object.mesh.vertices.size(), 3u);
    // The path kept is the first candidate, spelled as the candidate list spells it, not as the
    // file was written.
    EXPECT_EQ(s.object.filePath, "GAME\\graph\\obj3d\\interactive\\npc\\goblin\\goblin.ftl");
    // Prepared: file units scaled to view units.
    EXPECT_FLOAT_EQ(s.object.workingVertices[2].position.x, 2.0f);
    // A freshly loaded mesh is shown with faces.
    EXPECT_EQ(s.object.renderMode, RenderFaces);
}

TEST_F(LoadMesh, ChosenMeshIsFoundFromTheClassesFolderAndRemembered)
{
    TScriptObj s;
    game.loadScript(s, kInstance);
    // An upper-case mesh name still finds the lower-case troll file, and the name is kept as it
    // was set.
    s.object.meshName = "TROLL\\TROLL.TEO";
    ASSERT_TRUE(s.loadMesh());
    EXPECT_EQ(s.object.mesh.vertices.size(), 5u);
    EXPECT_EQ(s.object.meshName, "TROLL\\TROLL.TEO");
}

TEST_F(LoadMesh, PlayerWithoutMeshShowsTheHumanBase)
{
    TScriptObj s;
    // The path is upper case and no player model exists, so the 7-vertex human base from the end
    // of the candidate list is loaded.
    game.loadScript(s, "GRAPH\\OBJ3D\\INTERACTIVE\\PLAYER\\PLAYER.ASL");
    ASSERT_TRUE(s.loadMesh());
    EXPECT_EQ(s.object.mesh.vertices.size(), 7u);
}

TEST_F(LoadMesh, NothingFoundKeepsWhatTheObjectHad)
{
    TScriptObj s;
    game.loadScript(s, kInstance);
    ASSERT_TRUE(s.loadMesh());
    // A script whose folders hold no model at all.
    s.scriptPath = "graph\\obj3d\\interactive\\items\\key\\key.asl";
    s.scriptName = "key";
    s.object.meshName = "NOWHERE";
    // After a good load, a failed loadMesh returns false and leaves the object as it was, still
    // loaded with the goblin's 3 vertices.
    EXPECT_FALSE(s.loadMesh());
    EXPECT_TRUE(s.object.loaded);
    EXPECT_EQ(s.object.mesh.vertices.size(), 3u);

    TScriptObj none; // no catalogue at all
    // A script object never given a source has nothing to search, so loadMesh fails.
    EXPECT_FALSE(none.loadMesh());
}

TEST_F(LoadMesh, DamagedModelLoadsEmpty)
{
    game.write("game\\graph\\obj3d\\interactive\\npc\\goblin\\goblin.ftl", "not a model");
    game.load();
    TScriptObj s;
    game.loadScript(s, kInstance);
    // The file exists but does not parse; loadMesh still reports success and the object is loaded
    // with an empty mesh.
    EXPECT_TRUE(s.loadMesh());
    EXPECT_TRUE(s.object.loaded);
    EXPECT_TRUE(s.object.mesh.vertices.empty());
}

TEST_F(LoadMesh, MeshCacheServesLaterObjects)
{
    auto cache = std::make_shared<MeshCache>();
    TScriptObj first;
    game.loadScript(first, kInstance);
    first.meshCache = cache;
    ASSERT_TRUE(first.loadMesh());
    // The cache is keyed by the upper-cased path of the model read.
    ASSERT_EQ(cache->size(), 1u);
    EXPECT_EQ(cache->begin()->first, "GAME\\GRAPH\\OBJ3D\\INTERACTIVE\\NPC\\GOBLIN\\GOBLIN.FTL");

    // The loose file is gone, but the catalogue still lists it: the cached bytes are used.
    game.remove("game\\graph\\obj3d\\interactive\\npc\\goblin\\goblin.ftl");
    // The catalogue is not reloaded, so it still lists the removed file; the 3-vertex result can
    // only come from the cached bytes.
    TScriptObj second;
    game.loadScript(second, kInstance);
    second.meshCache = cache;
    ASSERT_TRUE(second.loadMesh());
    EXPECT_EQ(second.object.mesh.vertices.size(), 3u);
}

TEST_F(LoadMesh, ScaledObjectIsScaledAfterLoading)
{
    TScriptObj s;
    game.loadScript(s, kInstance);
    // The scale is set before any mesh exists and is applied once loadMesh brings vertices.
    s.object.SetScale(0.5f);
    ASSERT_TRUE(s.loadMesh());
    // Root is vertex 0 (no groups): x halves; the largest y stays where it was.
    EXPECT_FLOAT_EQ(s.object.mesh.vertices[2].position.x, 1.0f);
    EXPECT_FLOAT_EQ(s.object.mesh.vertices[0].position.y, 0.0f);
}

TEST_F(LoadMesh, RefreshPlacesOnlyASelectedObject)
{
    TScriptObj s;
    game.loadScript(s, kInstance);
    ASSERT_TRUE(s.loadMesh());
    s.object.SetOffset({10.0f, 0.0f, 0.0f});
    // The object is not selected, so refreshing leaves vertex 0 at x 0 despite the offset.
    s.refreshObject();
    EXPECT_FLOAT_EQ(s.object.workingVertices[0].position.x, 0.0f);

    s.object.SetSelected(true);
    s.object.ResetPose();
    s.refreshObject();
    // Once selected, vertex 0 moves from 0 to 10, and the bounds become 10 to 12 because the
    // prepared model spans x 0 to 2 (vertex 2 sits at x 2 after loading).
    EXPECT_FLOAT_EQ(s.object.workingVertices[0].position.x, 10.0f);
    EXPECT_FLOAT_EQ(s.object.boundsMin.x, 10.0f);
    EXPECT_FLOAT_EQ(s.object.boundsMax.x, 12.0f);
}

TEST_F(LoadMesh, ResetObjectReturnsToTheUnscriptedLook)
{
    TScriptObj s;
    game.loadScript(s, kInstance);
    s.object.meshName = "TROLL\\TROLL";
    ASSERT_TRUE(s.loadMesh());
    s.variables = {"#X=1"};
    s.object.SetAnimationFile("WALK", "walk.tea");
    s.object.SetScale(2.0f);
    s.object.transparency = 0.5f;
    s.object.renderMode = RenderWireframe;

    // resetObject clears the script variables, animations, mesh name, scale, transparency and
    // render mode, then reloads the default mesh, which is why the goblin's 3 vertices come back
    // instead of the troll's 5.
    s.resetObject();
    EXPECT_TRUE(s.variables.empty());
    EXPECT_EQ(s.object.animationTable.Count(), 0);
    EXPECT_TRUE(s.object.meshName.empty());
    EXPECT_FLOAT_EQ(s.object.animationScale, 1.0f);
    EXPECT_FALSE(s.object.scaled);
    EXPECT_FLOAT_EQ(s.object.transparency, 1.0f);
    EXPECT_EQ(s.object.renderMode, RenderFaces);
    EXPECT_EQ(s.object.mesh.vertices.size(), 3u); // the default mesh again
}

TEST_F(LoadMesh, ResetOfAnUnloadedObjectLoadsNothing)
{
    TScriptObj s;
    game.loadScript(s, kInstance);
    // The object was never loaded, so reset puts no mesh on it.
    s.resetObject();
    EXPECT_FALSE(s.object.loaded);
}

TEST_F(LoadMesh, LoadingAScriptForTheEditorUnloadsTheObject)
{
    TScriptObj s;
    game.loadScript(s, kInstance);
    ASSERT_TRUE(s.loadMesh());
    s.object.SetAnimationFile("WALK", "walk.tea");
    // Loading the same script again unloads the object and drops its animation table.
    game.loadScript(s, kInstance);
    EXPECT_FALSE(s.object.loaded);
    EXPECT_EQ(s.object.animationTable.Count(), 0);
}

} // namespace
} // namespace dodari
