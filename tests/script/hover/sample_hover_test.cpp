// The herald of the sample game: every token its script names previews and navigates as the
// script view shows it.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "hover_fixture.h"
#include "sample_game.h"
#include "script/asset_preview.h"
#include "script/localisation_file.h"
#include "script/token_navigation.h"

namespace dodari {
namespace {

// Path of the herald's script in the sample game; every token checked below is looked up in it.
const std::string kHerald = "GRAPH\\obj3d\\interactive\\NPC\\human_base\\human_herald_0004\\human_base.asl";

// Keeps only the last place selected, as a node path or "row N", so each case compares a single
// string. The history calls are ignored.
class CountingTarget : public INavigationTarget {
public:
    void clearForwardHistory() override {}
    void recordBackHistory() override {}
    void selectNodeWithoutRecording(const TreeNode* node) override { path = Catalogue::GetNodePath(node); }
    void selectScriptRow(int row) override { path = "row " + std::to_string(row); }
    std::string path;
};

class SampleHerald : public testing::Test {
protected:
    // The sample game and its catalogue are built once for the whole suite in a temporary folder
    // and shared through the static pointers below.
    static void SetUpTestSuite()
    {
        test::ensureGuiApp();
        dir = new QTemporaryDir;
        sample::SampleGame game;
        sample::buildSampleGame(game);
        game.write(dir->path().toStdString() + "/game");
        catalogue = new Catalogue;
        catalogue->LoadCatalogue(dir->path().toStdString() + "/game", {}, nullptr);
    }
    static void TearDownTestSuite()
    {
        // The catalogue is deleted before the temporary folder that holds its files.
        delete catalogue;
        delete dir;
    }

    SampleHerald()
    {
        // Each test loads a fresh copy of the herald's script with inherited lines hidden from
        // display.
        script.displayMode = DisplayInheritedHidden;
        script.loadScript(catalogue->FindNodeByPath(kHerald), *catalogue, nullptr, true, true);
        // TWEAK tokens resolve against this mesh path: "helmet_head" is found in the TWEAKS folder
        // beside this model.
        script.object.filePath = "GAME\\GRAPH\\obj3d\\interactive\\NPC\\human_base\\human_base.ftl";
        // The variable is given a value so that its token previews as text.
        script.setVariable("$proclamation", "market day");
    }

    // The model line and run of the first token with this text.
    std::pair<int, const TASL_String*> find(const std::string& text) const
    {
        // Scans records in model order and returns the first run whose text matches exactly,
        // quotes and doubled backslashes included. A missing token gives line -1 and a null run.
        for (int line = 0; line < script.lineCount(); ++line)
            if (const TASL_Ligne* rec = script.record(line))
                for (const AslItem& item : rec->items)
                    if (const auto* run = std::get_if<TASL_String>(&item); run && run->text == text)
                        return {line, run};
        return {-1, nullptr};
    }

    static inline QTemporaryDir* dir = nullptr;
    static inline Catalogue* catalogue = nullptr;
    TScriptObj script;
    LocalisationList localisation;
};

struct HeraldCase {
    std::string token;
    PreviewKind preview;
    std::string navigatesTo; // empty: nowhere
};

TEST_F(SampleHerald, EveryTokenPreviewsAndNavigates)
{
    const std::string items = "GRAPH\\obj3d\\interactive\\items\\";
    // "chest_0001" would name a level object, but NoLevelObjects selects nothing, so it navigates
    // nowhere. The unquoted key path has no preview of its own yet still opens the item script.
    const std::vector<HeraldCase> cases = {
        {"[herald_intro]", PreviewKind::Text, "SPEECH\\english\\herald_intro.wav"},
        {"[herald_long]", PreviewKind::Text, ""},
        {"[herald_silent]", PreviewKind::Missing, ""},
        {"[herald_none]", PreviewKind::Missing, ""},
        {"[herald_unknown]", PreviewKind::Missing, ""},
        {"\"provisions\\\\torch\\\\torch\"", PreviewKind::Picture, items + "provisions\\torch\\torch.asl"},
        {"\"misc\\\\key\\\\key\"", PreviewKind::Picture, items + "misc\\key\\key.asl"},
        {"\"lost_ring\"", PreviewKind::Missing, ""},
        {"\"key_iron\"", PreviewKind::Picture, "GRAPH\\interface\\inventory\\key_iron.bmp"},
        {"\"no_picture\"", PreviewKind::Missing, ""},
        {"\"stone\"", PreviewKind::Picture, "GRAPH\\obj3d\\textures\\stone.jpg"},
        {"\"wall24\"", PreviewKind::Picture, "GRAPH\\obj3d\\textures\\wall24.bmp"},
        {"\"no_texture\"", PreviewKind::Missing, ""},
        {"\"helmet_head\"", PreviewKind::Nothing,
         "GAME\\GRAPH\\obj3d\\interactive\\NPC\\human_base\\TWEAKS\\helmet_head.ftl"},
        {"\"human_walk\"", PreviewKind::Nothing, "GRAPH\\obj3d\\anims\\NPC\\human_walk.tea"},
        {"\"door_open\"", PreviewKind::Sound, "SFX\\door_open.wav"},
        {"\"market\"", PreviewKind::Sound, "SFX\\market_crowd.wav"},
        {"\"broken\"", PreviewKind::Missing, ""},
        {"\"silence\"", PreviewKind::Missing, ""},
        {"$proclamation", PreviewKind::Text, ""},
        {"#bells", PreviewKind::Missing, ""},
        {"\"chest_0001\"", PreviewKind::Nothing, ""}, // a level object: no level is loaded
        {"misc\\\\key\\\\key", PreviewKind::Nothing, items + "misc\\key\\key.asl"},
    };
    // Preview and navigation use the same run, with x taken at the run's middle so the hit test
    // lands inside it.
    for (const HeraldCase& c : cases) {
        SCOPED_TRACE(c.token);
        const auto [line, run] = find(c.token);
        ASSERT_NE(run, nullptr);
        const AssetPreview p =
            buildAssetPreview(PreviewSource{*catalogue, script, localisation, "english"}, *run);
        EXPECT_EQ(p.kind, c.preview);
        CountingTarget target;
        NoLevelObjects level;
        const bool went = navigateToToken(NavigationContext{*catalogue, target, level}, script, line,
                                          (run->xStart + run->xEnd) / 2, &script.modelToDisplay);
        // Navigation reports success exactly when a target was selected, so an empty expected path
        // also means the call returned false.
        EXPECT_EQ(went, !c.navigatesTo.empty());
        EXPECT_EQ(target.path, c.navigatesTo);
    }
}

TEST_F(SampleHerald, TextsAndSpeechOfTheHerald)
{
    const AssetPreview intro =
        buildAssetPreview(PreviewSource{*catalogue, script, localisation, "english"}, *find("[herald_intro]").second);
    // string2 contains a star, so it comes back as two lines.
    EXPECT_EQ(intro.lines, (std::vector<std::string>{"string1=\"Hear ye, hear ye!\"", "string2=\"The market opens at dawn",
                                                     "and closes at dusk.\"",
                                                     "string3=\"Long live the queen of Orv Tenvar.\""}));
    // The intro key also gathers its speech files, three in this sample game.
    EXPECT_EQ(intro.sounds.files().size(), 3u);

    const AssetPreview notice =
        buildAssetPreview(PreviewSource{*catalogue, script, localisation, "english"}, *find("[herald_long]").second);
    ASSERT_EQ(notice.lines.size(), 3u);
    // The first line runs past sixty characters and breaks at the next blank, making it 63 long.
    // The third line has no blank after sixty and stays whole.
    EXPECT_EQ(notice.lines[0].size(), 63u); // broken at the first blank past sixty
    EXPECT_EQ(notice.lines[1], "and is broken there.\"");
    EXPECT_GT(notice.lines[2].size(), 70u); // no blank after sixty: not broken

    // The French file is the first fallback of an unknown language.
    LocalisationList french;
    // A fresh list given a language with no file falls back to French, the first language in the
    // fallback order.
    french.ensureLoaded(*catalogue, "Klingon");
    EXPECT_EQ(french.sourcePath(), "LOCALISATION\\Utext_Francais.ini");
    EXPECT_EQ(french.lookUp("[herald_intro]")->at(0), "string1=\"Oyez, oyez !\"");
}

TEST_F(SampleHerald, LabelJumpLandsOnItsDisplayRow)
{
    const auto [line, run] = find("PROCLAIM");
    CountingTarget target;
    NoLevelObjects level;
    ASSERT_TRUE(navigateToToken(NavigationContext{*catalogue, target, level}, script, line,
                                (run->xStart + run->xEnd) / 2, &script.modelToDisplay));
    // The label's model line is converted with modelToDisplayRow to get the expected row. The
    // round trip back through displayRowToModel must return the same line.
    const int labelLine = script.labels.find("PROCLAIM");
    EXPECT_EQ(target.path, "row " + std::to_string(script.modelToDisplayRow(labelLine)));
    EXPECT_EQ(script.displayRowToModel(script.modelToDisplayRow(labelLine)), labelLine);
}

} // namespace
} // namespace dodari
