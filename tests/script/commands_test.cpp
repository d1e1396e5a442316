/*
 * Tests script commands that change an object's mesh, scale, transparency, textures, animations
 * and attachments. Each test writes models and script text into a GameDir catalogue, loads the
 * catalogue, loads the instance script into a TScriptObj and runs it with run(-1, false), then
 * checks the object's fields. The two models written in SetUp have different vertex counts, so a
 * count shows which file was read. The attach tests give each object a FakeLevel that finds
 * objects by name, plus a shared class cache and mesh cache.
 */
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "script/script_host.h"

namespace dodari {
namespace {

using test::GameDir;
using test::makeModel;

const char* const kClass = "graph\\obj3d\\interactive\\npc\\goblin\\goblin.asl";
// The instance script sits in a goblin_0001 folder below the class folder. Every test writes its
// own script text to this path.
const char* const kInstance = "graph\\obj3d\\interactive\\npc\\goblin\\goblin_0001\\goblin.asl";

// Commands that dress the object, run against a catalogue of loose files.
class ObjectCommands : public ::testing::Test {
protected:
    // goblin.ftl, with 3 vertices, is the model the goblin falls back to. troll.ftl has 5
    // vertices, so a count of 5 proves USE_MESH loaded the troll model. The class script only
    // holds an empty ON LOAD.
    void SetUp() override
    {
        game.writeModel("game\\graph\\obj3d\\interactive\\npc\\goblin\\goblin.ftl", makeModel(3));
        game.writeModel("game\\graph\\obj3d\\interactive\\npc\\troll\\troll.ftl", makeModel(5));
        game.write(kClass, "ON LOAD {\r\n}\r\n");
    }
    // The order is required. The file must be written before load() so that the catalogue contains
    // it, and the catalogue must be loaded before loadScript can find the path.
    void runScript(TScriptObj& s, const std::string& text)
    {
        game.write(kInstance, text);
        game.load();
        game.loadScript(s, kInstance);
        s.run(-1, false);
    }
    GameDir game;
};

TEST_F(ObjectCommands, UseMeshLoadsTheNamedModel)
{
    TScriptObj s;
    // The lower-case ".teo" name is stored upper-cased. The 5 vertices show that it was resolved
    // to troll.ftl.
    runScript(s, "ON INIT {\r\n USE_MESH \"troll\\\\troll.teo\"\r\n}\r\n");
    EXPECT_EQ(s.object.meshName, "TROLL\\TROLL.TEO");
    EXPECT_EQ(s.object.mesh.vertices.size(), 5u);
}

TEST_F(ObjectCommands, WithoutUseMeshTheDefaultMeshIsLoadedAtTheEnd)
{
    TScriptObj s;
    // No mesh command is run, yet the 3 vertices show that goblin.ftl was loaded once the run
    // ended.
    runScript(s, "ON INIT {\r\n SET #A 1\r\n}\r\n");
    EXPECT_EQ(s.object.mesh.vertices.size(), 3u);
}

TEST_F(ObjectCommands, ScaleAndTransparency)
{
    TScriptObj s;
    // SETSCALE takes a percentage, either literal or from a variable. 50 becomes 0.5, and
    // SETTRANSPARENCY 25 becomes 0.25.
    runScript(s, "ON INIT {\r\n SET #S 50\r\n SETSCALE 200\r\n SETSCALE #S\r\n SETTRANSPARENCY 25\r\n}\r\n");
    EXPECT_FLOAT_EQ(s.object.animationScale, 0.5f);
    EXPECT_FLOAT_EQ(s.object.transparency, 0.25f);
    // The second scale replaced the first: half the size, not a hundred percent.
    EXPECT_NEAR(s.object.workingVertices[2].position.x, 1.0f, 1e-5f);
}

TEST_F(ObjectCommands, TweakSkinBuildsTheNewNameFromVariables)
{
    TScriptObj s;
    // USEMESH also works without an underscore and without quotes. The text "skin_~$COL~" expands
    // $COL, so the new texture name becomes SKIN_RED.
    runScript(s, "ON INIT {\r\n USEMESH troll\\troll\r\n SET $COL RED\r\n TWEAK SKIN skin \"skin_~$COL~\"\r\n}\r\n");
    // The texture field is a byte buffer, read here as a NUL-terminated C string.
    const auto& field = s.object.mesh.textures.at(0).field;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(field.data())),
              "GRAPH\\obj3d\\textures\\SKIN_RED.bmp");
}

TEST_F(ObjectCommands, TweakPartReplacesFromTheTweaksFolder)
{
    // Host: 3 vertices all in HEAD; donor: 4 vertices all in HEAD.
    TFtlModel host = makeModel(3);
    TFtlModel donor = makeModel(4);
    // Both models get a selection named HEAD that lists every vertex index, so TWEAK HEAD swaps
    // the whole mesh.
    for (TFtlModel* m : {&host, &donor}) {
        TFtlSelection head;
        const std::string name = "HEAD";
        std::copy(name.begin(), name.end(), head.name.begin());
        for (int i = 0; i < static_cast<int>(m->vertices.size()); ++i)
            head.indices.push_back(i);
        m->selections.push_back(head);
    }
    game.writeModel("game\\graph\\obj3d\\interactive\\npc\\goblin\\goblin.ftl", host);
    // The donor sits in a tweaks folder beside the class model. "TWEAK HEAD bighead" finds it
    // there, and the 4 vertices show the donor's part replaced the host's.
    game.writeModel("game\\graph\\obj3d\\interactive\\npc\\goblin\\tweaks\\bighead.ftl", donor);
    TScriptObj s;
    runScript(s, "ON INIT {\r\n SETSCALE 100\r\n TWEAK HEAD bighead\r\n}\r\n");
    EXPECT_EQ(s.object.mesh.vertices.size(), 4u);
}

// The Host records every animation name the script reports. The first run loads the animation into
// the table but tells no one. After SetSelected(true), a second run reports "WAIT" exactly once.
TEST_F(ObjectCommands, LoadAnimOnASelectedObjectTellsTheWindow)
{
    struct Host : IScriptHost {
        void processPendingMessages() override {}
        void repaintList() override {}
        void animationAdded(const std::string& n) override { names.push_back(n); }
        void reportProblem(const std::string&) override {}
        std::vector<std::string> names;
    } host;
    TScriptObj s;
    s.host = &host;
    game.write(kInstance, "ON INIT {\r\n LOAD_ANIM WAIT \"goblin_wait.tea\"\r\n}\r\n");
    game.load();
    game.loadScript(s, kInstance);
    s.run(-1, false);
    EXPECT_EQ(s.object.animationTable.Count(), 1);
    EXPECT_TRUE(host.names.empty()); // not selected
    s.object.SetSelected(true);
    s.run(-1, false);
    EXPECT_EQ(host.names, (std::vector<std::string>{"WAIT"}));
}

// A level of two objects: the sword hangs on the goblin's hand.
class FakeLevel : public IScriptLevel {
public:
    // Names are compared after upper-casing ASCII, so "SWORD_0002" would also match. It returns
    // nullptr when no object has the name.
    TScriptObj* findObjectByName(const std::string& name) override
    {
        for (TScriptObj* o : objects)
            if (upperAscii(o->instanceName) == upperAscii(name))
                return o;
        return nullptr;
    }
    std::vector<TScriptObj*> objects;
};

// The goblin's ATTACH names sword_0002. hasRun and #RAN show the sword's script ran during the
// goblin's run, before the sword was hung on the goblin's HAND point.
TEST_F(ObjectCommands, AttachRunsTheOtherObjectFirstAndHangsItOnTheNamedPoint)
{
    game.write("graph\\obj3d\\interactive\\items\\sword\\sword.asl", "ON INIT {\r\n SET #RAN 1\r\n}\r\n");
    game.writeModel("game\\graph\\obj3d\\interactive\\items\\sword\\sword.ftl", makeModel(2));
    game.write(kInstance, "ON INIT {\r\n ATTACH sword_0002 HAND SELF HAND\r\n}\r\n");
    game.load();

    FakeLevel level;
    TScriptObj goblin, sword;
    ClassScriptCache classes;
    auto meshes = std::make_shared<MeshCache>();
    for (auto [obj, path, name] : {std::tuple{&goblin, kInstance, "goblin_0001"},
                                   std::tuple{&sword, "graph\\obj3d\\interactive\\items\\sword\\sword.asl",
                                              "sword_0002"}}) {
        // Both objects share one class cache and one mesh cache. The level and name must be set
        // before runLevelObject, because ATTACH looks the other object up by name.
        obj->loadScript(game.catalogue.FindNodeByPath(path), game.catalogue, &classes, false, false);
        obj->level = &level;
        obj->instanceName = name;
        obj->meshCache = meshes;
        level.objects.push_back(obj);
    }
    goblin.runLevelObject();
    EXPECT_TRUE(sword.hasRun);
    EXPECT_EQ(sword.getVariable("#RAN"), "1");
    ASSERT_EQ(goblin.object.attachments.size(), 1u);
    EXPECT_EQ(goblin.object.attachments[0]->attachedObject, &sword.object);
    EXPECT_TRUE(sword.object.attached);
    EXPECT_EQ(sword.object.host, &goblin);
    EXPECT_EQ(goblin.object.renderMode, RenderBatches);
    // After the attach run, the goblin no longer holds the shared mesh cache.
    EXPECT_FALSE(goblin.meshCache);
}

// The goblin attaches itself. The run still reaches SET #DONE, and no attachment is made.
TEST_F(ObjectCommands, ObjectsAttachingEachOtherDoNotRunForever)
{
    game.write(kInstance, "ON INIT {\r\n ATTACH goblin_0001 HAND SELF HAND\r\n SET #DONE 1\r\n}\r\n");
    game.load();
    FakeLevel level;
    TScriptObj goblin;
    // A null class cache is accepted here.
    goblin.loadScript(game.catalogue.FindNodeByPath(kInstance), game.catalogue, nullptr, false, false);
    goblin.level = &level;
    goblin.instanceName = "goblin_0001";
    level.objects.push_back(&goblin);
    goblin.runLevelObject();
    EXPECT_EQ(goblin.getVariable("#DONE"), "1");
    EXPECT_TRUE(goblin.object.attachments.empty()); // an object never hangs on itself
}

} // namespace
} // namespace dodari
