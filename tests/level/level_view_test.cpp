// The level view's decisions: the object box's names, the camera for a shown level and a chosen
// object, the selection box moving with the choice, the object a token names, the fps caption.
#include <gtest/gtest.h>

#include "level/level_view.h"
#include "level/orv_level.h"
#include "level_test_support.h"
#include "render3d/camera.h"
#include "render3d/ftl_writer.h"
#include "script/script_obj.h"

namespace dodari {
namespace {

std::vector<std::uint8_t> triangleModel()
{
    return WriteFtl(test::oneTriangleModel());
}

class LevelView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Texture id 1 names floor.bmp. The one floor quad spans 1280 units from the origin, so
        // the start at (640, -100, 640) lies above its middle.
        blueprint.textures = {{1, "floor.bmp"}};
        blueprint.cell(0, 0).faces = {test::quad(0, 0, 1280, 1)};
        blueprint.colours.assign(4, 0xFFFFFF);
        blueprint.start = {640, -100, 640};
        // Listed out of name order.
        const std::string kinds[] = {"SWORD", "chest", "GOBLIN"};
        for (int i = 0; i < 3; ++i) {
            const std::string& k = kinds[i];
            std::string lower = k;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Object i+1 stands at (128(i+1), -64, 256(i+1)) and has id i+1. The tests expect its
            // name to be the capitalised kind plus the id in four digits, so SWORD gets SWORD_0001
            // and chest gets CHEST_0002.
            blueprint.objects.push_back({"C:\\GAME\\GRAPH\\OBJ3D\\INTERACTIVE\\ITEMS\\" + k + "\\" + k + ".TEO",
                                    {128.0f * (i + 1), -64, 256.0f * (i + 1)}, {0, 0, 0}, i + 1});
            // The script and model files sit under lower-case folders while the level spells the
            // kind in capitals, so the load has to find them across that difference for each
            // object to get its script.
            game.write("graph\\obj3d\\interactive\\items\\" + lower + "\\" + lower + ".asl", "ON INIT {\r\n}\r\n");
            game.write("game\\graph\\obj3d\\interactive\\items\\" + lower + "\\" + lower + ".ftl", triangleModel());
        }
    }
    void load()
    {
        game.load();
        // Loads under the default name "level1". The same level object is loaded again after the
        // objects are cleared, and the size check then expects no objects, so each load replaces
        // the previous one's objects.
        level.Load(test::levelFiles(blueprint), {.catalogue = &game.catalogue});
        ASSERT_EQ(level.levelObjects.size(), blueprint.objects.size());
    }

    test::LevelGame game;
    fixtures::LevelBlueprint blueprint;
    TOrv_Level level;
    TCamera camera;
};

TEST_F(LevelView, TheBoxListsTheObjectNamesSorted)
{
    load();
    EXPECT_EQ(SortedLevelObjectNames(level), (std::vector<std::string>{"CHEST_0002", "GOBLIN_0003", "SWORD_0001"}));
}

TEST_F(LevelView, AShownLevelLooksAtItsFirstObjectOrElseItsStart)
{
    load();
    PlaceCameraForLevel(level, camera);
    // The sword's (128, -64, 256) divided by 128 gives the target (1, -0.5, 2). The eye stands one
    // unit back along z, with up pointing along -y.
    EXPECT_EQ(camera.target, (TVector3{1, -0.5f, 2}));
    EXPECT_EQ(camera.eye, (TVector3{1, -0.5f, 1}));
    EXPECT_EQ(camera.up, (TVector3{0, -1, 0}));

    blueprint.objects.clear();
    load();
    PlaceCameraForLevel(level, camera);
    // With no objects, the start (640, -100, 640) divided by 128 becomes the target.
    EXPECT_EQ(camera.target, (TVector3{5, -100.0f / 128, 5}));
    EXPECT_EQ(camera.eye, (TVector3{5, -100.0f / 128, 4}));
}

TEST_F(LevelView, ChoosingAnObjectPlacesTheCameraAndMovesTheSelection)
{
    load();
    TLevelObject* goblin = ChooseLevelObject(level, "GOBLIN_0003", &camera);
    ASSERT_NE(goblin, nullptr);
    EXPECT_EQ(goblin->name, "GOBLIN_0003");
    // The goblin's (384, -64, 768) divided by 128 is (3, -0.5, 6). A chosen object puts the eye
    // half a unit back, not the whole unit used for a shown level.
    EXPECT_EQ(camera.target, (TVector3{3, -0.5f, 6}));
    EXPECT_EQ(camera.eye, (TVector3{3, -0.5f, 5.5f}));
    EXPECT_TRUE(goblin->script->object.selected);

    // A pick chooses without moving the camera; the selection box moves to the new object.
    TLevelObject* sword = ChooseLevelObject(level, "SWORD_0001", nullptr);
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(camera.eye, (TVector3{3, -0.5f, 5.5f}));
    EXPECT_TRUE(sword->script->object.selected);
    EXPECT_FALSE(goblin->script->object.selected);

    // A name that is not a level object's (any other case included) only deselects.
    for (const char* name : {"sword_0001", "", "NOTHING_0009"}) {
        // The sword is chosen again each round, so each failing name is seen clearing a live
        // selection. The lower-case name shows that choosing compares names with case.
        ChooseLevelObject(level, "SWORD_0001", nullptr);
        EXPECT_EQ(ChooseLevelObject(level, name, &camera), nullptr) << name;
        EXPECT_FALSE(sword->script->object.selected) << name;
        EXPECT_EQ(camera.eye, (TVector3{3, -0.5f, 5.5f})) << name;
    }
}

TEST_F(LevelView, ATokenNamesAnObjectOfTheScriptsOwnLevel)
{
    load();
    const TScriptObj& sword = *level.levelObjects[0].script;
    // Index 2 is the goblin in blueprint order, not sorted order. The lower-case token still finds
    // it, unlike a choice by name.
    EXPECT_EQ(LevelObjectNamedBy(level, sword, "goblin_0003"), &level.levelObjects[2]);
    EXPECT_EQ(LevelObjectNamedBy(level, sword, "goblin_0004"), nullptr);
    TScriptObj stranger; // the editor's own script object: in no level
    EXPECT_EQ(LevelObjectNamedBy(level, stranger, "GOBLIN_0003"), nullptr);
}

TEST(LevelViewCaption, ShowsTwiceTheFramesOfHalfASecond)
{
    // 31 frames in half a second doubles to 62.
    EXPECT_EQ(FrameRateCaption("DodAri Viewer", 31), "DodAri Viewer [62 fps]");
    EXPECT_EQ(FrameRateCaption("DodAri Viewer", 0), "DodAri Viewer [0 fps]");
}

} // namespace
} // namespace dodari
