/*
 * Checks navigateToToken on a small lever script in which each line holds one kind of token, with
 * the files those tokens name written beside it. A recording target shows the order of history and
 * selection calls. A fake level selector records the names offered as level objects and answers
 * with a flag. A successful jump to a catalogue entry clears forward history, records a back step
 * and then selects the node; a failed one makes no calls. Labels go to a script row, optionally
 * through a model-to-display map.
 */
#include <gtest/gtest.h>

#include "hover_fixture.h"
#include "script/asset_preview.h"
#include "script/token_navigation.h"

namespace dodari {
namespace {

using FakeTarget = test::RecordingNavigation;

// Answers every level-object request with loaded and keeps each name it was given, in order.
class FakeLevel : public ILevelObjectSelector {
public:
    bool selectLevelObject(const TScriptObj&, const std::string& name) override
    {
        asked.push_back(name);
        return loaded;
    }
    bool loaded = false;
    std::vector<std::string> asked;
};

using Calls = std::vector<std::string>;

// The calls a successful jump to a catalogue entry makes, in order.
Calls selected(const std::string& path)
{
    return {"clear-forward", "record-back", "select " + path};
}

// Pixel x in the middle of the first run of a model line holding exactly `text`.
int xOf(const TScriptObj& script, int line, const std::string& text)
{
    if (const TASL_Ligne* rec = script.record(line))
        for (const AslItem& item : rec->items)
            if (const auto* run = std::get_if<TASL_String>(&item); run && run->text == text)
                return (run->xStart + run->xEnd) / 2;
    // A missing token fails the test but still returns -1, so the test carries on with a position
    // outside the line.
    ADD_FAILURE() << "no token " << text << " on line " << line;
    return -1;
}

const std::string kLever = "GRAPH\\obj3d\\interactive\\Items\\misc\\lever\\lever.asl";
const std::string kMeshFolder = "GAME\\GRAPH\\obj3d\\interactive\\NPC\\goblin_base\\";

class TokenNavigation : public testing::Test {
protected:
    TokenNavigation()
    {
        // The trailing numbers are the model line indices used by the cases below.
        game.write(kLever, test::joinCrLf({
                               "ON INIT {",                                     // 0
                               "  SETNAME [intro]",                             // 1
                               "  INVENTORY ADD \"provisions\\\\torch\\\\torch\"", // 2
                               "  INVENTORY ADD \"keyonly\"",                   // 3
                               "  INVENTORY SKIN \"misc\\\\key\"",              // 4
                               "  TWEAK SKIN \"wall\" \"stone\"",               // 5
                               "  PLAY \"rain\"",                               // 6
                               "  USEMESH \"goblin_chief\"",                    // 7
                               "  TWEAK HEAD \"helmet\"",                       // 8
                               "  LOADANIM WALK \"human_walk\"",                // 9
                               "  SET $title \"smith\"",                        // 10
                               "  GOTO DONE",                                   // 11
                               "  GOSUB lantern",                               // 12
                               "  SPAWN \"goblin_0001\"",                       // 13
                               "  INVENTORY ADD \"ghost\"",                     // 14
                               "}",                                             // 15
                               ">>DONE",                                        // 16
                               "  ACCEPT",                                      // 17
                           }));
        game.write("SPEECH\\english\\intro.wav", test::toneWav());
        // The torch has both a script and an icon, so a case can show which one wins; keyonly has
        // only an icon.
        game.write("GRAPH\\obj3d\\interactive\\Items\\provisions\\torch\\torch.asl", "ON INIT {\r\n}\r\n");
        game.write("GRAPH\\obj3d\\interactive\\Items\\provisions\\torch\\torch[icon].bmp",
                   test::bmp(test::cornerPicture()));
        game.write("GRAPH\\obj3d\\interactive\\Items\\keyonly[icon].bmp", test::bmp(test::cornerPicture()));
        game.write("GRAPH\\obj3d\\interactive\\Items\\lantern.asl", "ON INIT {\r\n}\r\n");
        game.write("GRAPH\\interface\\inventory\\key.bmp", test::bmp(test::cornerPicture()));
        game.write("GRAPH\\obj3d\\textures\\wall.bmp", test::bmp(test::cornerPicture()));
        // stone exists only as a JPEG and wall only as a BMP.
        game.write("GRAPH\\obj3d\\textures\\stone.jpg",
                   test::asText(fixtures::writeJpeg(QImage(4, 4, QImage::Format_RGB888), 90)));
        game.write("SFX\\rain_loop.wav", test::toneWav());
        // The ambiance names the sound by path after its twelve-byte header, and the "rain" token
        // reaches the wave file through it.
        game.write("SFX\\AMBIANCE\\rain.amb", test::ambiance("SFX\\rain_loop.wav"));
        game.write(kMeshFolder + "TWEAKS\\helmet.ftl", "model");
        game.write("GAME\\GRAPH\\obj3d\\interactive\\NPC\\goblin_chief.ftl", "model");
        game.write("GRAPH\\obj3d\\anims\\NPC\\human_walk.tea", "animation");
        game.load();
        game.loadScript(script, kLever);
        // Tweaks resolve in TWEAKS under this mesh's folder, and USEMESH looks one folder above
        // it, where goblin_chief.ftl was written.
        script.object.filePath = kMeshFolder + "goblin_base.ftl";
    }

    // Targets the middle of the first run with exactly this text and passes no display map, so
    // labels select their model line.
    bool navigate(int line, const std::string& token)
    {
        return navigateToToken(NavigationContext{game.catalogue, target, level}, script, line,
                               xOf(script, line, token), nullptr);
    }

    test::GameDir game;
    TScriptObj script;
    FakeTarget target;
    FakeLevel level;
};

struct NavCase {
    const char* name;
    int line;
    std::string token;
    std::string path; // the entry selected
};

class TokenNavigationKinds : public TokenNavigation, public testing::WithParamInterface<NavCase> {};

TEST_P(TokenNavigationKinds, SelectsTheEntryAndRecordsTheStepOnce)
{
    const NavCase& c = GetParam();
    EXPECT_TRUE(navigate(c.line, c.token));
    EXPECT_EQ(target.calls, selected(c.path));
    // No case here falls back to the level selector.
    EXPECT_TRUE(level.asked.empty());
}

// The torch's script is chosen over its icon, and keyonly, with no script, gets its icon.
// "misc\\key" finds key.bmp in the inventory folder, and stone falls back to .jpg because no
// stone.bmp exists. lantern is not a label in this script, so GOSUB opens the item script of that
// name.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TokenNavigationKinds,
    testing::Values(
        NavCase{"TextKeySpeech", 1, "[intro]", "SPEECH\\english\\intro.wav"},
        NavCase{"ItemScriptFirst", 2, "\"provisions\\\\torch\\\\torch\"",
                "GRAPH\\obj3d\\interactive\\Items\\provisions\\torch\\torch.asl"},
        NavCase{"ItemIconWithoutScript", 3, "\"keyonly\"", "GRAPH\\obj3d\\interactive\\Items\\keyonly[icon].bmp"},
        NavCase{"InventoryPictureByFileName", 4, "\"misc\\\\key\"", "GRAPH\\interface\\inventory\\key.bmp"},
        NavCase{"TextureBmp", 5, "\"wall\"", "GRAPH\\obj3d\\textures\\wall.bmp"},
        NavCase{"TextureJpgWhenNoBmp", 5, "\"stone\"", "GRAPH\\obj3d\\textures\\stone.jpg"},
        NavCase{"SoundThroughAmbiance", 6, "\"rain\"", "SFX\\rain_loop.wav"},
        NavCase{"MeshOneFolderUp", 7, "\"goblin_chief\"", "GAME\\GRAPH\\obj3d\\interactive\\NPC\\goblin_chief.ftl"},
        NavCase{"TweakMesh", 8, "\"helmet\"", kMeshFolder + "TWEAKS\\helmet.ftl"},
        NavCase{"Animation", 9, "\"human_walk\"", "GRAPH\\obj3d\\anims\\NPC\\human_walk.tea"},
        NavCase{"UnknownLabelOpensItemScript", 12, "lantern", "GRAPH\\obj3d\\interactive\\Items\\lantern.asl"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TokenNavigation, LabelSelectsItsRowAndRecordsTheStep)
{
    // DONE is the model line of >>DONE; with no display map that line is also the row selected.
    const int labelLine = script.labels.find("DONE");
    ASSERT_EQ(labelLine, 16);
    EXPECT_TRUE(navigate(11, "DONE"));
    EXPECT_EQ(target.calls, (Calls{"clear-forward", "record-back", "row 16"}));
}

TEST_F(TokenNavigation, LabelRowGoesThroughTheDisplayMap)
{
    std::vector<int> shifted(static_cast<std::size_t>(script.lineCount()));
    for (std::size_t i = 0; i < shifted.size(); ++i)
        shifted[i] = static_cast<int>(i) - 3;
    EXPECT_TRUE(navigateToToken(NavigationContext{game.catalogue, target, level}, script, 11, xOf(script, 11, "DONE"),
                                &shifted));
    EXPECT_EQ(target.calls.back(), "row 13");
}

TEST_F(TokenNavigation, QuotedOtherTokenNamesALevelObject)
{
    // The name goes to the level selector unchanged. When the selector reports nothing loaded, the
    // jump fails and the history is left alone.
    EXPECT_FALSE(navigate(13, "\"goblin_0001\""));
    EXPECT_EQ(level.asked, (Calls{"goblin_0001"}));
    EXPECT_TRUE(target.calls.empty());
    level.loaded = true;
    EXPECT_TRUE(navigate(13, "\"goblin_0001\""));
    // An unquoted word is never tried.
    EXPECT_FALSE(navigate(13, "SPAWN"));
    EXPECT_EQ(level.asked.size(), 2u);
}

TEST_F(TokenNavigation, PictureNamingNothingFallsBackToALevelObject)
{
    EXPECT_FALSE(navigate(14, "\"ghost\""));
    // An INVENTORY ADD name that matches no file is offered to the level in upper case.
    EXPECT_EQ(level.asked, (Calls{"GHOST"}));
    EXPECT_TRUE(target.calls.empty());
    // NoLevelObjects selects nothing, so the same token fails there too.
    NoLevelObjects none;
    EXPECT_FALSE(navigateToToken(NavigationContext{game.catalogue, target, none}, script, 14,
                                 xOf(script, 14, "\"ghost\""), nullptr));
}

TEST_F(TokenNavigation, NothingToFollow)
{
    EXPECT_FALSE(navigate(10, "$title"));        // a variable
    EXPECT_FALSE(navigate(0, "ON"));             // a plain word
    EXPECT_FALSE(navigate(12, "GOSUB"));
    EXPECT_FALSE(navigateToToken(NavigationContext{game.catalogue, target, level}, script, 11, 100000, nullptr));
    EXPECT_FALSE(navigateToToken(NavigationContext{game.catalogue, target, level}, script, 99, 10, nullptr));
    EXPECT_TRUE(target.calls.empty());
    EXPECT_TRUE(level.asked.empty());
}

TEST_F(TokenNavigation, MissingTargetsDoNotTouchTheHistory)
{
    // After the files are removed the catalogue is reloaded and the script loaded again against
    // it, so these tokens now name entries that no longer exist.
    game.remove("SPEECH\\english\\intro.wav");
    game.remove("SFX\\rain_loop.wav");
    game.remove("GRAPH\\obj3d\\anims\\NPC\\human_walk.tea");
    game.load();
    game.loadScript(script, kLever);
    EXPECT_FALSE(navigate(1, "[intro]"));
    EXPECT_FALSE(navigate(6, "\"rain\""));
    EXPECT_FALSE(navigate(9, "\"human_walk\""));
    // Each failed jump leaves the history untouched: no call reaches the target.
    EXPECT_TRUE(target.calls.empty());
}

} // namespace
} // namespace dodari
