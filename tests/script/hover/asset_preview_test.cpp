/*
 * Checks how script tokens become asset names and catalogue paths, and how an ambiance file's
 * payload names its sound. It also builds hover previews from a small loose game directory written
 * in code. The HoverPreview fixture writes a UTF-16 localisation file, speech and sound files,
 * ambiances, and pictures, loads them as a catalogue, and sets one script variable; each preview
 * is then built from the catalogue, that script, a localisation list and the language "english".
 * The sounds a preview plays are copied into numbered files in the session temporary folder, and
 * the preview deletes them when it is destroyed unless they are released. Picture previews have
 * black keyed out, by corner flood fill for inventory pictures and everywhere for the rest.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "hover_fixture.h"
#include "archive/pak_table_writer.h"
#include "platform/temp_dir.h"
#include "script/asset_paths.h"
#include "script/asset_preview.h"
#include "script/localisation_file.h"

namespace dodari {
namespace {

namespace fs = std::filesystem;

struct NameCase {
    std::string token;
    std::string asset, key, sound;
};

// Quotes are stripped for asset and sound names. The asset name also turns each doubled backslash
// into one, while the sound name keeps them and drops a single leading backslash ("\rain" becomes
// "rain"). The text key strips square brackets only and leaves quoted tokens as written. An
// unclosed quote is still stripped from the front for names but kept in the key.
TEST(AssetNames, TokensBecomeNames)
{
    const std::vector<NameCase> cases = {
        {"\"provisions\\\\torch\\\\torch\"", "provisions\\torch\\torch", "\"provisions\\\\torch\\\\torch\"",
         "provisions\\\\torch\\\\torch"},
        {"\"\\rain\"", "\\rain", "\"\\rain\"", "rain"},
        {"[goblin]", "[goblin]", "goblin", "[goblin]"},
        {"footstep", "footstep", "footstep", "footstep"},
        {"\"unclosed", "unclosed", "\"unclosed", "unclosed"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(assetName(c.token), c.asset);
        EXPECT_EQ(textKey(c.token), c.key);
        EXPECT_EQ(soundName(c.token), c.sound);
    }
}

TEST(AssetNames, PathsOfEachKind)
{
    // The item name is followed by "[Icon].bmp". The next lines show that a leading backslash in
    // the name is not doubled.
    EXPECT_EQ(itemIconPath("torch"), "GRAPH\\obj3d\\interactive\\Items\\torch[Icon].bmp");
    // A name beginning with '\' does not double the separator.
    EXPECT_EQ(itemScriptPath("\\misc\\door"), "GRAPH\\obj3d\\interactive\\Items\\misc\\door.asl");
    EXPECT_EQ(inventoryPicturePath("\\key"), "GRAPH\\interface\\inventory\\key.bmp");
    // A texture is looked for as ".bmp" first, then ".jpg".
    EXPECT_EQ(texturePaths("stone"), (std::vector<std::string>{"GRAPH\\obj3d\\textures\\stone.bmp",
                                                               "GRAPH\\obj3d\\textures\\stone.jpg"}));
    // Part 1 of a speech has no number; part 3 ends in "3" before ".wav".
    EXPECT_EQ(speechPath("intro", 1), "SPEECH\\english\\intro.wav");
    EXPECT_EQ(speechPath("intro", 3), "SPEECH\\english\\intro3.wav");
}

TEST(AmbianceEntry, PathAtOffsetTwelveUpToTheFirstZero)
{
    struct Case {
        std::string bytes;
        std::optional<std::string> target;
    };
    const std::vector<Case> cases = {
        {test::ambiance("SFX\\rain.wav"), "SFX\\rain.wav"},
        {std::string(12, 'x') + "SFX\\a.wav", "SFX\\a.wav"}, // no zero: up to the end
        {std::string(12, 'x'), std::nullopt},                // nothing after the header
        {std::string(5, 'x'), std::nullopt},                 // shorter than the header
        {std::string(12, 'x') + std::string(1, '\0') + "SFX\\a.wav", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ambianceTarget(c.bytes), c.target) << c.bytes.size();
}

class HoverPreview : public testing::Test {
protected:
    // "[intro]" has three strings and speech parts intro, intro2 and intro3. "[mute]" has text and
    // no speech, "[speechonly]" has speech and no text, and "[empty]" has neither. The torch icon
    // is written with lower-case "[icon]" while itemIconPath builds "[Icon]", so the item preview
    // below only succeeds if the path lookup matches despite that difference in case.
    HoverPreview()
    {
        game.write("LOCALISATION\\Utext_english.ini",
                   test::utf16File({u"[intro]", u"string1=\"Welcome\"", u"string2=\"to the town\"",
                                    u"string3=\"of Orv\"", u"", u"[mute]", u"string=\"Silence*please\"", u"",
                                    u"[speechonly]", u"", u"[empty]"}));
        for (const char* name : {"intro", "intro2", "intro3", "speechonly"})
            game.write(std::string("SPEECH\\english\\") + name + ".wav", test::toneWav());
        // intro4.wav is never written, so the search for speech parts stops after part 3 and never
        // picks up part 5.
        game.write("SPEECH\\english\\intro5.wav", test::toneWav()); // after a gap: never reached
        game.write("SFX\\door.wav", test::toneWav());
        game.write("SPEECH\\english\\hello.wav", test::toneWav());
        game.write("SFX\\rain_loop.wav", test::toneWav());
        game.write("SFX\\AMBIANCE\\rain.amb", test::ambiance("SFX\\rain_loop.wav"));
        game.write("SFX\\AMBIANCE\\short.amb", std::string(12, 'x'));
        game.write("SFX\\AMBIANCE\\tiny.amb", "abc");
        game.write("SFX\\AMBIANCE\\nowhere.amb", test::ambiance("SFX\\gone.wav"));
        game.write("GRAPH\\obj3d\\interactive\\Items\\provisions\\torch\\torch[icon].bmp",
                   test::bmp(test::cornerPicture()));
        game.write("GRAPH\\interface\\inventory\\key.bmp", test::bmp(test::cornerPicture()));
        game.write("GRAPH\\obj3d\\textures\\wall.bmp", test::bmp(test::cornerPicture()));
        game.write("GRAPH\\obj3d\\textures\\stone.jpg",
                   test::asText(fixtures::writeJpeg(QImage(8, 4, QImage::Format_RGB888), 90)));
        game.write("GRAPH\\obj3d\\textures\\broken.bmp", "BM not a picture");
        game.load();
        script.setVariable("$title", "smith");
    }

    AssetPreview preview(const std::string& text, std::uint8_t kind)
    {
        return buildAssetPreview(PreviewSource{game.catalogue, script, localisation, "english"},
                                 test::run(text, kind));
    }

    static bool exists(const std::string& file) { return fs::exists(file); }

    test::GameDir game;
    TScriptObj script;
    LocalisationList localisation;
};

// Keys match regardless of case, so "[INTRO]" finds "[intro]". The three parts are copied to
// DodAri1.Wav to DodAri3.Wav, so the preview holds the files it owns.
TEST_F(HoverPreview, TextKeyQueuesEverySpokenPartInOrder)
{
    std::vector<std::string> files;
    {
        AssetPreview p = preview("[INTRO]", TokenTextKey);
        ASSERT_EQ(p.kind, PreviewKind::Text);
        EXPECT_EQ(p.lines, (std::vector<std::string>{"string1=\"Welcome\"", "string2=\"to the town\"",
                                                     "string3=\"of Orv\""}));
        files = p.sounds.files();
        ASSERT_EQ(files.size(), 3u);
        for (int n = 1; n <= 3; ++n) {
            const std::string& file = files[static_cast<std::size_t>(n - 1)];
            EXPECT_EQ(file, sessionTempFilePath("DodAri" + std::to_string(n) + ".Wav"));
            EXPECT_TRUE(exists(file));
            // Never beside the program: in the private temporary folder.
            EXPECT_EQ(fs::path(file).parent_path(), fs::path(sessionTempDir()));
        }
    }
    // Nobody took the files over: they went with the preview.
    for (const std::string& file : files)
        EXPECT_FALSE(exists(file)) << file;
}

TEST_F(HoverPreview, TextKeysWithoutSpeechOrText)
{
    AssetPreview mute = preview("[mute]", TokenTextKey);
    EXPECT_EQ(mute.kind, PreviewKind::Text);
    // A '*' in the text splits it into separate preview lines.
    EXPECT_EQ(mute.lines, (std::vector<std::string>{"string=\"Silence", "please\""}));
    EXPECT_TRUE(mute.sounds.empty());

    // No text but a spoken line: the key stands in for the text.
    AssetPreview spoken = preview("[speechonly]", TokenTextKey);
    EXPECT_EQ(spoken.kind, PreviewKind::Text);
    EXPECT_EQ(spoken.lines, (std::vector<std::string>{"[speechonly]"}));
    EXPECT_EQ(spoken.sounds.files().size(), 1u);

    EXPECT_EQ(preview("[empty]", TokenTextKey).kind, PreviewKind::Missing);
    EXPECT_EQ(preview("[nobody]", TokenTextKey).kind, PreviewKind::Missing);
}

TEST_F(HoverPreview, SoundsResolveInOrderAndThroughAmbiances)
{
    struct Case {
        std::string token;
        PreviewKind kind;
    };
    const std::vector<Case> cases = {
        {"\"door\"", PreviewKind::Sound},      // SFX
        {"hello", PreviewKind::Sound},         // SPEECH\english
        {"\"\\rain\"", PreviewKind::Sound},    // the ambiance's sound
        {"\"short\"", PreviewKind::Missing},   // nothing after the header
        {"\"tiny\"", PreviewKind::Missing},    // shorter than the header: never read past its end
        {"\"nowhere\"", PreviewKind::Missing}, // names a sound that is not there
        {"\"silence\"", PreviewKind::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        AssetPreview p = preview(c.token, TokenSound);
        EXPECT_EQ(p.kind, c.kind);
        if (c.kind == PreviewKind::Sound) {
            ASSERT_EQ(p.sounds.files().size(), 1u);
            EXPECT_EQ(p.sounds.files()[0], sessionTempFilePath("DodAri.Wav"));
            EXPECT_TRUE(exists(p.sounds.files()[0]));
        } else {
            EXPECT_TRUE(p.sounds.empty());
        }
    }
    EXPECT_EQ(resolveSoundPath(game.catalogue, "rain"), "SFX\\rain_loop.wav");
}

TEST_F(HoverPreview, InventoryPicturesLoseOnlyTheBlackTouchingACorner)
{
    // Only black pixels joined to a corner become transparent.
    AssetPreview p = preview("\"key\"", TokenInventoryPicture);
    ASSERT_EQ(p.kind, PreviewKind::Picture);
    const QImage& pic = p.picture;
    ASSERT_EQ(pic.size(), QSize(6, 6));
    EXPECT_EQ(qAlpha(pic.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(pic.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(pic.pixel(5, 5)), 0);
    // Black that no corner reaches stays, as does every other colour.
    EXPECT_EQ(pic.pixel(3, 3), qRgb(0, 0, 0));
    EXPECT_EQ(pic.pixel(2, 2), qRgb(100, 100, 100));
}

TEST_F(HoverPreview, OtherPicturesLoseEveryBlackPixel)
{
    // Texture and inventory-item pictures lose every black pixel, the isolated one at (3, 3)
    // included.
    for (const auto& [token, kind] : {std::pair{std::string("\"wall\""), TokenTexture},
                                      std::pair{std::string("\"provisions\\\\torch\\\\torch\""), TokenInventoryItem}}) {
        SCOPED_TRACE(token);
        AssetPreview p = preview(token, kind);
        ASSERT_EQ(p.kind, PreviewKind::Picture);
        EXPECT_EQ(qAlpha(p.picture.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(p.picture.pixel(3, 3)), 0);
        EXPECT_EQ(p.picture.pixel(2, 2), qRgb(100, 100, 100));
    }
    // No ".bmp": the ".jpg" of the same name, decoded as JPEG.
    AssetPreview jpg = preview("\"stone\"", TokenTexture);
    ASSERT_EQ(jpg.kind, PreviewKind::Picture);
    EXPECT_EQ(jpg.picture.size(), QSize(8, 4));
}

TEST_F(HoverPreview, MissingAssetsAndOtherKinds)
{
    EXPECT_EQ(preview("\"nothing\"", TokenTexture).kind, PreviewKind::Missing);
    EXPECT_EQ(preview("\"nothing\"", TokenInventoryItem).kind, PreviewKind::Missing);
    EXPECT_EQ(preview("\"nothing\"", TokenInventoryPicture).kind, PreviewKind::Missing);
    // Labels, meshes, animations and other tokens get no preview at all, which is not the same as
    // a missing asset.
    for (const std::uint8_t kind : {TokenOther, TokenLabel, TokenMesh, TokenAnimation})
        EXPECT_EQ(preview("\"wall\"", kind).kind, PreviewKind::Nothing);
    // A picture that exists but cannot be decoded is an error, not a missing asset.
    EXPECT_ANY_THROW(preview("\"broken\"", TokenTexture));
}

TEST_F(HoverPreview, VariablesShowTheirValue)
{
    // Variable names match regardless of case: "$title" was set in lower case in the fixture.
    AssetPreview set = preview("$TITLE", TokenVariable);
    EXPECT_EQ(set.kind, PreviewKind::Text);
    EXPECT_EQ(set.lines, (std::vector<std::string>{"smith"}));
    EXPECT_TRUE(set.sounds.empty());
    EXPECT_EQ(preview("#unset", TokenVariable).kind, PreviewKind::Missing);
}

TEST(HoverPreviewFailure, SpeechWrittenBeforeAReadErrorIsDeleted)
{
    test::GameDir game;
    game.write("LOCALISATION\\Utext_english.ini", test::utf16File({u"[intro]", u"string1=\"Welcome\""}));
    game.write("SPEECH\\english\\intro.wav", test::toneWav());
    // The second part lives in an archive that goes away after the catalogue was read.
    const std::string pak = game.root + "/speech.pak";
    const std::string wav = test::toneWav();
    writePakArchive(pak, {PakInputEntry{"SPEECH\\english\\intro2.wav",
                                        [&wav] { return std::vector<std::uint8_t>(wav.begin(), wav.end()); },
                                        PakEntryOptions{}}});
    game.load();
    ASSERT_NE(game.catalogue.FindNodeByPath("SPEECH\\english\\intro2.wav"), nullptr);
    std::filesystem::remove(pak);

    TScriptObj script;
    LocalisationList localisation;
    EXPECT_ANY_THROW(buildAssetPreview(PreviewSource{game.catalogue, script, localisation, "english"},
                                       test::run("[intro]", TokenTextKey)));
    EXPECT_FALSE(fs::exists(sessionTempFilePath("DodAri1.Wav")));
    EXPECT_FALSE(fs::exists(sessionTempFilePath("DodAri2.Wav")));
}

TEST(PreviewPicture, FrameAndBackgroundAroundThePicture)
{
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 0, 0, 0));
    picture.setPixel(0, 0, qRgb(255, 0, 0));
    // The 3 x 2 picture grows by two pixels on each side, making it 7 x 6: an outer ring of black
    // frame, then a ring of background. Its pixel (0, 0) lands at (2, 2).
    const QImage framed = framePreviewPicture(picture, QColor(255, 255, 220));
    ASSERT_EQ(framed.size(), QSize(7, 6));
    EXPECT_EQ(framed.pixel(0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(framed.pixel(6, 5) & 0xFFFFFF, 0u);
    EXPECT_EQ(framed.pixel(1, 1), qRgb(255, 255, 220));
    EXPECT_EQ(framed.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(framed.pixel(3, 2), qRgb(255, 255, 220)); // transparent: the background shows
}

TEST(PreviewPicture, FloodFillCoversLargeAreasWithoutRecursion)
{
    // 1500 x 1500 connected black pixels, 2,250,000 in all. A fill that recursed once per pixel
    // would go millions of calls deep; this one must still reach the centre.
    QImage big(1500, 1500, QImage::Format_RGB32);
    big.fill(Qt::black);
    const QImage keyed = keyInventoryPicture(big);
    EXPECT_EQ(qAlpha(keyed.pixel(750, 750)), 0);
}

TEST(OwnedTempFiles, MovedFilesAreDeletedOnceByTheirLastOwner)
{
    const std::string file = sessionTempFilePath("owned-test.tmp");
    std::ofstream(file) << "x";
    OwnedTempFiles outer;
    {
        OwnedTempFiles inner;
        inner.add(file);
        // Moving the list hands the file to outer, and the moved-from inner must not delete it
        // when it goes out of scope.
        outer = std::move(inner);
    }
    EXPECT_TRUE(fs::exists(file));
    // release hands the names back and ends ownership, so the removeAll that follows leaves the
    // file alone until removeTempFile deletes it.
    const std::vector<std::string> released = outer.release();
    EXPECT_EQ(released, std::vector<std::string>{file});
    outer.removeAll();
    EXPECT_TRUE(fs::exists(file));
    removeTempFile(file);
    EXPECT_FALSE(fs::exists(file));
}

} // namespace
} // namespace dodari
