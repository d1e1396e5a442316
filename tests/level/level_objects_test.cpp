// The placed objects of a level: names, script paths with the class-script fallback, the run of
// their scripts (ATTACH included) and their place in the octree.
#include <gtest/gtest.h>

#include "level/level_object_names.h"
#include "level/orv_level.h"
#include "level_test_support.h"
#include "render3d/ftl_format.h"
#include "render3d/ftl_writer.h"
#include "script/script_obj.h"

namespace dodari {
namespace {

// The name is the file title without its last extension, upper-cased, then an underscore, then the
// instance number padded to four digits; 12345 keeps only its last four, 2345, and lamp.v1 keeps
// .v1.
TEST(LevelObjectNames, NameIsFileTitleAndLastFourDigits)
{
    const struct {
        const char* path;
        std::int32_t instance;
        const char* name;
    } cases[] = {
        {"C:\\GAME\\GRAPH\\OBJ3D\\INTERACTIVE\\NPC\\HUMAN_BASE\\human_base.teo", 182, "HUMAN_BASE_0182"},
        {"graph\\obj3d\\interactive\\items\\chest\\chest.teo", 7, "CHEST_0007"},
        {"graph\\obj3d\\interactive\\items\\chest\\chest.teo", 12345, "CHEST_2345"},
        {"graph\\obj3d\\interactive\\items\\chest\\chest", 0, "CHEST_0000"},
        {"lamp.v1.teo", 42, "LAMP.V1_0042"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LevelObjectName(c.path, c.instance), c.name) << c.path << " " << c.instance;
}

TEST(LevelObjectNames, InstanceScriptLiesInsideTheClassFolder)
{
    const struct {
        const char* path;
        const char* name;
        const char* instanceScript;
        const char* classScript;
    } cases[] = {
        {"C:\\GAME\\GRAPH\\OBJ3D\\INTERACTIVE\\NPC\\HUMAN_BASE\\HUMAN_BASE.TEO", "HUMAN_BASE_0182",
         "GRAPH\\OBJ3D\\INTERACTIVE\\NPC\\HUMAN_BASE\\HUMAN_BASE_0182\\HUMAN_BASE.ASL",
         "GRAPH\\OBJ3D\\INTERACTIVE\\NPC\\HUMAN_BASE\\HUMAN_BASE.ASL"},
        {"graph\\obj3d\\items\\key\\key.teo", "KEY_0001", "GRAPH\\OBJ3D\\ITEMS\\KEY\\KEY_0001\\KEY.ASL",
         "GRAPH\\OBJ3D\\ITEMS\\KEY\\KEY.ASL"},
        // Without "GRAPH\" the whole path's folder is used.
        {"objects\\barrel.teo", "BARREL_0003", "OBJECTS\\BARREL_0003\\BARREL.ASL", "OBJECTS\\BARREL.ASL"},
        {"barrel.teo", "BARREL_0003", "BARREL_0003\\BARREL.ASL", "BARREL.ASL"},
    };
    for (const auto& c : cases) {
        const std::string instance = LevelInstanceScriptPath(c.path, c.name);
        EXPECT_EQ(instance, c.instanceScript) << c.path;
        // The class script path comes from the instance path alone, by dropping the object-name
        // folder.
        EXPECT_EQ(LevelClassScriptPath(instance), c.classScript) << c.path;
    }
}

// A model whose named point HAND is vertex 0.
std::vector<std::uint8_t> handModel()
{
    TFtlModel m = test::oneTriangleModel();
    TFtlNamedPoint p;
    const std::string hand = "HAND";
    // Only the four letters are copied; the rest of the name array stays as TFtlNamedPoint leaves
    // it.
    std::copy(hand.begin(), hand.end(), p.name.begin());
    p.vertex = 0;
    m.namedPoints.push_back(p);
    return WriteFtl(m);
}

class LevelObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two cells, each holding a 1280-unit quad, need eight colours; the x offset of 128 is one
        // view unit.
        blueprint.cellsX = 2;
        blueprint.cellsZ = 1;
        blueprint.textures = {{1, "floor.bmp"}};
        blueprint.cell(0, 0).faces = {test::quad(0, 0, 1280, 1)};
        blueprint.cell(1, 0).faces = {test::quad(1280, 0, 1280, 1)};
        blueprint.colours.assign(8, 0xFFFFFF);
        blueprint.offset = {128, 0, 0};
        blueprint.objects = {
            {"C:\\GAME\\GRAPH\\OBJ3D\\INTERACTIVE\\NPC\\GOBLIN\\GOBLIN.TEO", {256, -64, 512}, {10, 30, 5}, 1},
            {"C:\\GAME\\GRAPH\\OBJ3D\\INTERACTIVE\\ITEMS\\SWORD\\SWORD.TEO", {1280, 0, 128}, {0, 0, 0}, 2},
            {"C:\\GAME\\GRAPH\\OBJ3D\\INTERACTIVE\\ITEMS\\CHEST\\CHEST.TEO", {0, 0, 0}, {0, 0, 0}, 3},
        };
        // The goblin has an instance script that hangs the sword, listed after it, on its hand;
        // the sword has only its class script; the chest has none.
        game.write("graph\\obj3d\\interactive\\npc\\goblin\\goblin.asl", "ON INIT {\r\n SET #KIND 1\r\n}\r\n");
        // The scripts are written in lower case, while the paths derived from the placed objects
        // are upper case, so finding them depends on the catalogue lookup matching across case.
        game.write("graph\\obj3d\\interactive\\npc\\goblin\\goblin_0001\\goblin.asl",
                   "ON INIT {\r\n ATTACH sword_0002 HAND SELF HAND\r\n}\r\n");
        game.write("graph\\obj3d\\interactive\\items\\sword\\sword.asl", "ON INIT {\r\n SET #RAN 1\r\n}\r\n");
        game.write("game\\graph\\obj3d\\interactive\\npc\\goblin\\goblin.ftl", handModel());
        game.write("game\\graph\\obj3d\\interactive\\items\\sword\\sword.ftl", handModel());
    }

    // A vertex limit of 3000 keeps the whole level in the root cube; smaller limits make the
    // octree subdivide.
    void load(std::int32_t vertexLimit = 3000)
    {
        game.load();
        level.Load(test::levelFiles(blueprint), {.catalogue = &game.catalogue, .vertexLimit = vertexLimit});
    }

    test::LevelGame game;
    fixtures::LevelBlueprint blueprint;
    TOrv_Level level;
};

TEST_F(LevelObjects, ObjectsWithAScriptAreListedInOrderWithTheScriptFound)
{
    load();
    ASSERT_EQ(level.levelObjects.size(), 2u);
    EXPECT_EQ(level.levelObjects[0].name, "GOBLIN_0001");
    // scriptPath is the catalogue's spelling of the file found; the goblin's instance script
    // exists, while the sword falls back to its class script.
    EXPECT_EQ(level.levelObjects[0].scriptPath, "graph\\obj3d\\interactive\\npc\\goblin\\goblin_0001\\goblin.asl");
    // placedIndex points into the placed objects; the chest, at index 2, has no script and gets no
    // level object.
    EXPECT_EQ(level.levelObjects[0].placedIndex, 0u);
    EXPECT_EQ(level.levelObjects[1].name, "SWORD_0002");
    EXPECT_EQ(level.levelObjects[1].scriptPath, "graph\\obj3d\\interactive\\items\\sword\\sword.asl");
    EXPECT_EQ(level.levelObjects[1].placedIndex, 1u);
    // The name lookup matches a lower-case query against the upper-case name.
    EXPECT_EQ(level.findObjectByName("sword_0002"), level.levelObjects[1].script.get());
    EXPECT_EQ(level.findObjectByName("CHEST_0003"), nullptr);
}

TEST_F(LevelObjects, ScriptObjectsArePlacedAndRunOnce)
{
    load();
    TScriptObj& goblin = *level.levelObjects[0].script;
    TScriptObj& sword = *level.levelObjects[1].script;
    // 256, -64, 512 divided by 128 gives 2, -0.5, 4, and the one-unit x offset then moves x to 3.
    EXPECT_EQ(goblin.position, (TVector3{2 + 1, -0.5f, 4}));
    // Only the y angle changes: the file's 30 comes out as 240.
    EXPECT_EQ(goblin.angles, (TVector3{10, 240, 5}));
    EXPECT_EQ(goblin.instanceName, "GOBLIN_0001");
    EXPECT_EQ(goblin.levelIndex, 0);
    EXPECT_EQ(goblin.level, &level);
    EXPECT_TRUE(goblin.hasRun);
    EXPECT_EQ(goblin.getVariable("#KIND"), "1"); // the class script's lines come with it
    EXPECT_TRUE(goblin.object.loaded);
    EXPECT_EQ(goblin.object.offset, goblin.position);
    EXPECT_EQ(sword.getVariable("#RAN"), "1");
    // ATTACH ran the sword first and hung it on the goblin.
    ASSERT_EQ(goblin.object.attachments.size(), 1u);
    // The goblin's ATTACH names the sword, which is listed after it, yet the attachment still
    // points at the sword's object.
    EXPECT_EQ(goblin.object.attachments[0]->attachedObject, &sword.object);
    EXPECT_FALSE(goblin.meshCache);
    EXPECT_TRUE(level.problems.empty()) << level.problems.front();
}

TEST_F(LevelObjects, ObjectsAreFiledIntoTheLeafHoldingThem)
{
    // A limit of four vertices allows one quad per leaf, so the two cells end up in separate
    // leaves.
    load(4); // one quad per leaf
    ASSERT_TRUE(level.octree->subdivided);
    std::vector<const TScriptObj*> filed;
    level.octree->ForEachCube([&](const TOctreeCube& c) {
        if (c.subdivided) {
            EXPECT_TRUE(c.objects.empty());
            return;
        }
        for (const TScriptObj* o : c.objects) {
            filed.push_back(o);
            // An object's point is its model centre moved by its offset, and that point is what
            // decides its leaf.
            const TVector3 p = VecAdd(o->object.centre, o->object.offset);
            // The leaf's cube holds the object's point.
            EXPECT_LE(std::abs(p.x - c.centre.x), c.halfSize + 1e-4f);
            EXPECT_LE(std::abs(p.y - c.centre.y), c.halfSize + 1e-4f);
            EXPECT_LE(std::abs(p.z - c.centre.z), c.halfSize + 1e-4f);
        }
    });
    // Each scripted object is filed exactly once, and only in a leaf; the unscripted chest is not
    // filed.
    EXPECT_EQ(filed.size(), 2u);
}

TEST_F(LevelObjects, RootLeafTakesEveryObject)
{
    load();
    EXPECT_FALSE(level.octree->subdivided);
    // With no subdivision, the root cube is the only leaf and holds both scripted objects.
    EXPECT_EQ(level.octree->objects.size(), 2u);
}

TEST_F(LevelObjects, ScriptsCanBeLeftUnrun)
{
    game.load();
    // With runScripts off, the objects and their scripts are still created, but no handler runs,
    // so variables set in ON INIT stay empty.
    level.Load(test::levelFiles(blueprint), {.catalogue = &game.catalogue, .runScripts = false});
    ASSERT_EQ(level.levelObjects.size(), 2u);
    EXPECT_FALSE(level.levelObjects[0].script->hasRun);
    EXPECT_EQ(level.levelObjects[0].script->getVariable("#KIND"), "");
}

} // namespace
} // namespace dodari
