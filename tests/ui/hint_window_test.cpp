/*
 * Tests the hover preview window, TfntHint, and then the Script sheet's ScriptHoverController,
 * which opens such previews as the mouse crosses script tokens. The first fixture drives TfntHint
 * directly with a real MediaPlayer: only one hint exists at a time, its size follows its lines,
 * and startSpeech plays a queue of temporary WAV parts, bolding the STRING lines of the part
 * playing and deleting each part's file once it is done. The second fixture builds a small game
 * folder with a script, a localisation file, speech, a sound and a texture. It then feeds mouse
 * positions to the controller through a fake surface and a recording navigation, checking the
 * preview shown, the cursor shape and the temporary files left behind. Each teardown closes the
 * current hint before the player, so no window or temporary file outlasts its test.
 */
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/hint_window.h"
#include "app/script_hover_controller.h"
#include "hover_fixture.h"
#include "platform/media_player.h"
#include "platform/temp_dir.h"
#include "script/localisation_file.h"
#include "script/token_navigation.h"

namespace dodari {
namespace {

namespace fs = std::filesystem;

// A temporary WAV in the viewer's own temporary folder, as the preview writes them.
std::string tempWav(const std::string& name, double seconds)
{
    // The file goes into the session's temporary folder, the same folder the hint deletes its
    // parts from, so the tests can check that it disappears.
    const std::string path = sessionTempFilePath(name);
    const std::string bytes = test::toneWav(seconds);
    // The unnamed stream is closed at the end of this statement, so the whole file is on disk
    // before startSpeech opens it.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// One flag per line, in display order, read through lineBold; the result is empty when the hint
// has no lines.
std::vector<bool> boldLines(const TfntHint& hint)
{
    std::vector<bool> out;
    for (int i = 0; i < static_cast<int>(hint.lines().size()); ++i)
        out.push_back(hint.lineBold(i));
    return out;
}

class HintWindow : public testing::Test {
protected:
    void TearDown() override
    {
        // Closing the hint first stops any speech it still drives and removes its part files; the
        // player is closed after that.
        TfntHint::closeCurrent();
        player.close();
    }
    MediaPlayer player;
};

TEST_F(HintWindow, OneAtATimeBorderlessOnTopAndClickThrough)
{
    TfntHint* first = TfntHint::create(&player);
    QPointer<TfntHint> watch(first);
    // Creating a second hint destroys the first, which the QPointer shows by turning null.
    TfntHint* second = TfntHint::create(&player);
    EXPECT_TRUE(watch.isNull()) << "the first hint survived the second";
    EXPECT_EQ(TfntHint::current(), second);

    const Qt::WindowFlags flags = second->windowFlags();
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    // Transparent for input means clicks go to the window underneath, so the hint never takes a
    // click meant for the list.
    EXPECT_TRUE(flags & Qt::WindowTransparentForInput);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(second->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(second->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(second->cursor().shape(), Qt::BlankCursor);
    EXPECT_EQ(second->hintFont().pixelSize(), TfntHint::kFontPixelSize);
    EXPECT_TRUE(QFontInfo(second->hintFont()).fixedPitch());

    QWidget main;
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    second->setLines({"text"});
    second->showCentredOn(QPoint(400, 300));
    // The short wait lets the window system handle the show before the test checks which window is
    // active.
    QTest::qWait(50);
    EXPECT_NE(QApplication::activeWindow(), second) << "the hint took the focus";

    TfntHint::closeCurrent();
    EXPECT_EQ(TfntHint::current(), nullptr);

    // Closed like any window, it frees itself too.
    QPointer<TfntHint> third = TfntHint::create(&player);
    third->showCentredOn(QPoint(100, 100));
    third->close();
    QTRY_VERIFY(third.isNull());
    EXPECT_EQ(TfntHint::current(), nullptr);
}

TEST_F(HintWindow, LinesAreFramedAndSizedByTheLetterM)
{
    TfntHint* hint = TfntHint::create(&player);
    hint->setLines({"ab", "longest", ""});
    const QFontMetrics m(hint->hintFont());
    // The width is the longest line, "longest" at 7 characters, times the advance of M, plus 4 for
    // the frame; the height counts all 3 lines, the empty one included. With an 8-pixel M and
    // 15-pixel lines, that gives 60 by 49.
    EXPECT_EQ(hint->size(), QSize(7 * m.horizontalAdvance(QLatin1Char('M')) + 4, 3 * m.height() + 4));
    const QImage& pic = hint->picture();
    EXPECT_EQ(pic.size(), hint->size());
    // Both corners belong to the black frame; the mask drops the alpha byte.
    EXPECT_EQ(pic.pixel(0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(pic.pixel(pic.width() - 1, pic.height() - 1) & 0xFFFFFF, 0u);
    // Just inside the frame, the fill is the tooltip background colour.
    EXPECT_EQ(QColor(pic.pixel(1, pic.height() - 2)), QToolTip::palette().color(QPalette::ToolTipBase));

    hint->showCentredOn(QPoint(500, 400));
    // showCentredOn places the hint's centre on the point, using integer halves of its size.
    EXPECT_EQ(hint->pos(), QPoint(500 - hint->width() / 2, 400 - hint->height() / 2));
}

// Which STRING lines are bold while a part plays.
TEST_F(HintWindow, StringLinesFollowThePartPlaying)
{
    struct Case {
        int part;
        std::vector<bool> bold;
    };
    const std::vector<std::string> lines = {"string2=\"b\"", "after two", "STRING=\"plain\"", "after plain",
                                            "Strings1", "string1=\"a\""};
    // The cases run in order and share one hint. Part 1 starts the speech, and its 0.05-second
    // file ends quickly, which brings on part 2. The 3-second second file keeps part 2 current
    // while it is checked. A line without a key, such as "after two", takes the style of the keyed
    // line above it.
    const std::vector<Case> cases = {
        {0, {false, false, false, false, false, false}}, // no speech: the style never changes
        {1, {false, false, true, true, true, true}},     // "STRING=" and "Strings1": bold for part 1
        {2, {true, true, false, false, false, false}},
    };
    TfntHint* hint = TfntHint::create(&player);
    hint->setLines(lines);
    const std::vector<std::string> files = {tempWav("DodAri1.Wav", 0.05), tempWav("DodAri2.Wav", 3.0)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        if (c.part == 1) {
            ASSERT_TRUE(hint->startSpeech(files));
        }
        if (c.part == 2) {
            // Part 2 begins only after part 1's file has finished, so the check waits up to 5
            // seconds.
            QTRY_COMPARE_WITH_TIMEOUT(hint->currentPart(), 2, 5000);
        }
        EXPECT_EQ(hint->currentPart(), c.part);
        EXPECT_EQ(boldLines(*hint), c.bold);
    }
}

TEST_F(HintWindow, ThreeQueuedPartsHighlightTheirLinesInTurnThenNone)
{
    const std::vector<std::string> files = {tempWav("DodAri1.Wav", 0.15), tempWav("DodAri2.Wav", 0.15),
                                            tempWav("DodAri3.Wav", 0.15)};
    TfntHint* hint = TfntHint::create(&player);
    hint->setLines({"string1=\"one\"", "string2=\"two\"", "string3=\"three\""});
    hint->showCentredOn(QPoint(300, 300));
    ASSERT_TRUE(hint->startSpeech(files));
    EXPECT_TRUE(hint->timerSon->isActive());
    // timerSon polls the player every 50 ms to follow the parts.
    EXPECT_EQ(hint->timerSon->interval(), 50);

    std::vector<std::vector<bool>> seen;
    std::vector<int> parts;
    QElapsedTimer clock;
    clock.start();
    // Samples the current part every 5 ms, for up to 10 seconds, and records each new part with
    // its bold flags. The loop stops as soon as the timer stops, which happens after the last
    // part.
    while (clock.elapsed() < 10000) {
        if (parts.empty() || parts.back() != hint->currentPart()) {
            parts.push_back(hint->currentPart());
            seen.push_back(boldLines(*hint));
            // The part that has ended is deleted as soon as the next one starts.
            for (int done = 0; done + 1 < hint->currentPart() && done < 3; ++done)
                EXPECT_FALSE(fs::exists(files[static_cast<std::size_t>(done)])) << done;
        }
        if (!hint->timerSon->isActive())
            break;
        QTest::qWait(5);
    }
    // Part 4 lies past the last of the three files, so no line is bold any more.
    EXPECT_EQ(parts, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(seen, (std::vector<std::vector<bool>>{
                        {true, false, false}, {false, true, false}, {false, false, true}, {false, false, false}}));
    EXPECT_FALSE(hint->timerSon->isActive());
    EXPECT_TRUE(player.fileName().empty());
    for (const std::string& file : files)
        EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_EQ(TfntHint::current(), hint) << "the hint stays open after the speech";
}

TEST_F(HintWindow, ClosingMidSpeechStopsTheSoundAndLeavesNoFile)
{
    const std::vector<std::string> files = {tempWav("DodAri1.Wav", 3.0), tempWav("DodAri2.Wav", 3.0),
                                            tempWav("DodAri3.Wav", 3.0)};
    TfntHint* hint = TfntHint::create(&player);
    hint->setLines({"string1", "string2", "string3"});
    ASSERT_TRUE(hint->startSpeech(files));
    // Waits until playback has really advanced, so the checks that follow see the first part
    // playing.
    QTRY_VERIFY_WITH_TIMEOUT(player.position() > 0, 3000);
    EXPECT_TRUE(player.isPlaying());
    // The first file is open in the player; the other two wait in the queue.
    EXPECT_EQ(hint->soundQueue().size(), 2u);

    TfntHint::closeCurrent();
    // Closing removes every part, including those that never played.
    EXPECT_FALSE(player.isOpen());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(player.fileName().empty());
    for (const std::string& file : files)
        EXPECT_FALSE(fs::exists(file)) << file;
}

TEST_F(HintWindow, APlayerTakenOverByAnotherViewIsLeftAlone)
{
    const std::vector<std::string> files = {tempWav("DodAri1.Wav", 3.0), tempWav("DodAri2.Wav", 3.0)};
    TfntHint* hint = TfntHint::create(&player);
    hint->setLines({"string1", "string2"});
    ASSERT_TRUE(hint->startSpeech(files));
    const std::string other = tempWav("other.wav", 3.0);
    // Another view reuses the shared player for its own file; the hint notices and stops its timer
    // within a second.
    player.open(other);
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(!hint->timerSon->isActive(), 1000);
    EXPECT_FALSE(fs::exists(files[0])) << "the hint's own part stays behind";
    TfntHint::closeCurrent();
    // Closing the hint leaves the other view's file open and playing.
    EXPECT_EQ(player.fileName(), other);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_TRUE(fs::exists(other));
    // The hint's own queued part is removed even though it never played.
    EXPECT_FALSE(fs::exists(files[1]));
    player.close();
    std::filesystem::remove(other);
}

TEST_F(HintWindow, ASpeechThatCannotBeOpenedLeavesNoFile)
{
    const std::string bad = sessionTempFilePath("DodAri1.Wav");
    // A text file under a WAV name, so the first part cannot be opened.
    std::ofstream(bad) << "not a sound";
    const std::string good = tempWav("DodAri2.Wav", 0.1);
    TfntHint* hint = TfntHint::create(&player);
    hint->setLines({"x"});
    // When the first part fails, startSpeech returns false, stays at part 0 and deletes both
    // files, the good one included.
    EXPECT_FALSE(hint->startSpeech({bad, good}));
    EXPECT_EQ(hint->currentPart(), 0);
    EXPECT_FALSE(fs::exists(bad));
    EXPECT_FALSE(fs::exists(good));
    EXPECT_TRUE(player.fileName().empty());
}

// ---- the Script sheet's controller -----------------------------------------------------------------

class FakeSurface : public IScriptHoverSurface {
public:
    // Hands the controller the script to hover over, and records each cursor shape it sets, so
    // tests read the latest one from the back.
    const TScriptObj* hoverScript() const override { return script; }
    void setListCursor(const QCursor& c) override { cursors.push_back(c.shape()); }
    const TScriptObj* script = nullptr;
    std::vector<Qt::CursorShape> cursors;
};

using FakeNavigation = test::RecordingNavigation;

const std::string kScript = "GRAPH\\obj3d\\interactive\\Items\\misc\\bell\\bell.asl";

class HoverController : public testing::Test {
protected:
    HoverController()
    {
        // Script rows counted from 0: row 1 SETNAME [bell], row 2 PLAY "ring", row 3 TWEAK SKIN
        // "wall" "nothing", row 4 SET $x, row 5 GOTO DONE, row 7 the >>DONE label, row 9 INVENTORY
        // ADD "wall".
        game.write(kScript, test::joinCrLf({"ON INIT {", "  SETNAME [bell]", "  PLAY \"ring\"", "  TWEAK SKIN \"wall\" "
                                            "\"nothing\"", "  SET $x \"1\"", "  GOTO DONE", "}", ">>DONE", "  ACCEPT",
                                            "  INVENTORY ADD \"wall\""}));
        // A UTF-16 English localisation file whose [bell] section has two strings, matching the
        // two speech files below.
        game.write("LOCALISATION\\Utext_english.ini",
                   test::utf16File({u"[bell]", u"string1=\"Ding\"", u"string2=\"Dong\"", u""}));
        game.write("SPEECH\\english\\bell.wav", test::toneWav(2.0));
        game.write("SPEECH\\english\\bell2.wav", test::toneWav(2.0));
        game.write("SFX\\ring.wav", test::toneWav(2.0));
        game.write("GRAPH\\obj3d\\textures\\wall.bmp", test::bmp(test::cornerPicture()));
        game.load();
        game.loadScript(script, kScript);
        script.displayMode = DisplayInheritedShown;
        script.rebuildDisplayMap();
        surface.script = &script;
        // A 20 by 10 blue picture, so the framed sound hint measures 24 by 14 and shows blue just
        // inside its 2-pixel frame.
        speaker = QImage(20, 10, QImage::Format_RGB32);
        speaker.fill(Qt::blue);
        controller = std::make_unique<ScriptHoverController>(ScriptHoverController::Parts{
            game.catalogue, surface, navigation, level, &player, speaker, "english", &localisation});
    }
    ~HoverController() override
    {
        // The controller is destroyed before the player it was given is closed.
        controller.reset();
        player.close();
    }

    // Returns the middle x of the string run on the given row, so a mouse move lands inside that
    // token; a run from 40 to 88 gives 64. When the token is missing, it adds a failure and
    // returns -1.
    int xOf(int line, const std::string& text) const
    {
        for (const AslItem& item : script.record(line)->items)
            if (const auto* run = std::get_if<TASL_String>(&item); run && run->text == text)
                return (run->xStart + run->xEnd) / 2;
        ADD_FAILURE() << text;
        return -1;
    }

    test::GameDir game;
    TScriptObj script;
    FakeSurface surface;
    FakeNavigation navigation;
    NoLevelObjects level;
    MediaPlayer player;
    QImage speaker;
    LocalisationList localisation;
    std::unique_ptr<ScriptHoverController> controller;
};

TEST_F(HoverController, SameTokenTwiceKeepsTheWindowAndTheSound)
{
    controller->onMouseMove(1, xOf(1, "[bell]"), QPoint(300, 200));
    QPointer<TfntHint> hint = TfntHint::current();
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->keyText(), "[bell]");
    EXPECT_EQ(hint->lines(), (std::vector<std::string>{"string1=\"Ding\"", "string2=\"Dong\""}));
    EXPECT_EQ(hint->currentPart(), 1);
    // Two speech parts: the first is playing and the second is queued.
    EXPECT_EQ(hint->soundQueue().size(), 1u);
    const std::string playing = player.fileName();
    EXPECT_EQ(playing, sessionTempFilePath("DodAri1.Wav"));
    EXPECT_EQ(surface.cursors.back(), Qt::BlankCursor);
    // Waiting for 100 ms of playback lets the next check tell a restart from continued play.
    QTRY_VERIFY_WITH_TIMEOUT(player.position() >= 100, 3000);
    const std::int64_t before = player.position();

    // A move within the same token only moves the hint: the window, the file and the position
    // carry on.
    controller->onMouseMove(1, xOf(1, "[bell]") + 1, QPoint(320, 210));
    EXPECT_EQ(TfntHint::current(), hint.data());
    EXPECT_EQ(hint->pos(), QPoint(320 - hint->width() / 2, 210 - hint->height() / 2));
    EXPECT_EQ(player.fileName(), playing);
    EXPECT_GE(player.position(), before) << "the sound started again";
    EXPECT_TRUE(player.isPlaying());

    // Off every token: the preview goes with its files.
    controller->onMouseMove(1, 100000, QPoint(0, 0));
    EXPECT_TRUE(hint.isNull());
    EXPECT_EQ(surface.cursors.back(), Qt::ArrowCursor);
    EXPECT_FALSE(fs::exists(sessionTempFilePath("DodAri1.Wav")));
    EXPECT_FALSE(fs::exists(sessionTempFilePath("DodAri2.Wav")));
    EXPECT_FALSE(player.isOpen());
}

TEST_F(HoverController, AChangedCatalogueIsReadAnewInItsLanguage)
{
    controller->onMouseMove(1, xOf(1, "[bell]"), QPoint(300, 200));
    ASSERT_TRUE(TfntHint::current());
    EXPECT_EQ(TfntHint::current()->lines(), (std::vector<std::string>{"string1=\"Ding\"", "string2=\"Dong\""}));
    // Another installation, in another language: its texts, not the first one's.
    game.write("LOCALISATION\\Utext_german.ini", test::utf16File({u"[bell]", u"string1=\"Bim\"", u""}));
    // Reloading the game folder picks up the new German file before the controller is told of the
    // change.
    game.load();
    controller->catalogueChanged("german");
    EXPECT_FALSE(TfntHint::current()) << "the preview of the old catalogue stays open";
    controller->onMouseMove(1, xOf(1, "[bell]"), QPoint(300, 200));
    ASSERT_TRUE(TfntHint::current());
    EXPECT_EQ(TfntHint::current()->lines(), (std::vector<std::string>{"string1=\"Bim\""}));
    // The localisation list is now read from the file of the language passed to catalogueChanged.
    EXPECT_EQ(localisation.sourcePath(), "LOCALISATION\\Utext_german.ini");
}

TEST_F(HoverController, AnotherTokenReplacesThePreview)
{
    controller->onMouseMove(1, xOf(1, "[bell]"), QPoint(300, 200));
    QPointer<TfntHint> text = TfntHint::current();
    // Moving to a sound token destroys the text hint and opens a picture-only hint.
    controller->onMouseMove(2, xOf(2, "\"ring\""), QPoint(300, 200));
    EXPECT_TRUE(text.isNull());
    TfntHint* sound = TfntHint::current();
    ASSERT_TRUE(sound);
    // The loudspeaker, framed.
    EXPECT_EQ(sound->size(), speaker.size() + QSize(4, 4));
    EXPECT_EQ(sound->picture().pixel(2, 2), qRgb(0, 0, 255));
    // A single sound is copied to DodAri.Wav, with no part number, while the speech part files are
    // removed.
    EXPECT_EQ(player.fileName(), sessionTempFilePath("DodAri.Wav"));
    EXPECT_TRUE(player.isPlaying());
    EXPECT_FALSE(fs::exists(sessionTempFilePath("DodAri1.Wav")));

    controller->onMouseMove(3, xOf(3, "\"wall\""), QPoint(300, 200));
    TfntHint* picture = TfntHint::current();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(10, 10));
    // The texture preview has replaced the sound, and its temporary file is gone.
    EXPECT_FALSE(fs::exists(sessionTempFilePath("DodAri.Wav")));

    // A variable shows its value once the script has set it.
    controller->onMouseMove(4, xOf(4, "$x"), QPoint(300, 200));
    EXPECT_EQ(TfntHint::current(), nullptr);
    EXPECT_EQ(surface.cursors.back(), Qt::WhatsThisCursor);
    script.setVariable("$x", "1");
    // A move within the same token is not looked up again, so the value set just now does not show
    // yet.
    controller->onMouseMove(4, xOf(4, "$x") + 1, QPoint(300, 200));
    EXPECT_EQ(surface.cursors.back(), Qt::WhatsThisCursor) << "a missing token is looked at once while the mouse stays";
    // close() forgets the last token, so the next move looks $x up anew and shows its value.
    controller->close();
    controller->onMouseMove(4, xOf(4, "$x"), QPoint(300, 200));
    ASSERT_TRUE(TfntHint::current());
    EXPECT_EQ(TfntHint::current()->lines(), (std::vector<std::string>{"1"}));
}

TEST_F(HoverController, MissingAssetShowsTheHelpCursorAndNoWindow)
{
    controller->onMouseMove(1, xOf(1, "[bell]"), QPoint(300, 200));
    controller->onMouseMove(3, xOf(3, "\"nothing\""), QPoint(300, 200));
    EXPECT_EQ(TfntHint::current(), nullptr);
    EXPECT_EQ(surface.cursors.back(), Qt::WhatsThisCursor);
    // A second move within the missing token keeps the help cursor without a new lookup.
    controller->onMouseMove(3, xOf(3, "\"nothing\"") + 1, QPoint(300, 200));
    EXPECT_EQ(surface.cursors.back(), Qt::WhatsThisCursor);
    // A link keeps its hand; a plain word the arrow.
    controller->onMouseMove(5, xOf(5, "DONE"), QPoint(300, 200));
    EXPECT_EQ(surface.cursors.back(), Qt::PointingHandCursor);
    controller->onMouseMove(0, xOf(0, "ON"), QPoint(300, 200));
    EXPECT_EQ(surface.cursors.back(), Qt::ArrowCursor);
    EXPECT_EQ(TfntHint::current(), nullptr);
    // A row of -1, no row at all, gives the arrow.
    controller->onMouseMove(-1, 10, QPoint(300, 200));
    EXPECT_EQ(surface.cursors.back(), Qt::ArrowCursor);
}

TEST_F(HoverController, TheSameTextOfAnotherKindIsLookedAtAgain)
{
    // The same text, "wall", on row 9 is an inventory item and on row 3 a texture; the lookup is
    // redone because the kind differs, even though the text does not.
    controller->onMouseMove(9, xOf(9, "\"wall\""), QPoint(300, 200)); // an item without icon
    EXPECT_EQ(TfntHint::current(), nullptr);
    EXPECT_EQ(surface.cursors.back(), Qt::WhatsThisCursor);
    controller->onMouseMove(3, xOf(3, "\"wall\""), QPoint(300, 200)); // the texture of that name
    ASSERT_NE(TfntHint::current(), nullptr);
    EXPECT_EQ(surface.cursors.back(), Qt::BlankCursor);
}

TEST_F(HoverController, DoubleClickClosesThePreviewAndNavigates)
{
    controller->onMouseMove(1, xOf(1, "[bell]"), QPoint(300, 200));
    ASSERT_TRUE(TfntHint::current());
    EXPECT_TRUE(controller->onDoubleClick(1, xOf(1, "[bell]")));
    EXPECT_EQ(TfntHint::current(), nullptr);
    // Navigation is done in three steps: forward history is dropped, the current place is recorded
    // for Back, and then the speech file is selected.
    EXPECT_EQ(navigation.calls,
              (std::vector<std::string>{"clear-forward", "record-back", "select SPEECH\\english\\bell.wav"}));
    navigation.calls.clear();
    EXPECT_TRUE(controller->onDoubleClick(5, xOf(5, "DONE")));
    // A GOTO target jumps to the row of its label, row 7.
    EXPECT_EQ(navigation.calls, (std::vector<std::string>{"clear-forward", "record-back", "row 7"}));
    EXPECT_FALSE(controller->onDoubleClick(0, xOf(0, "ON")));
    // A plain word, or a row past the script's end, is not handled, so the double click reports
    // false.
    EXPECT_FALSE(controller->onDoubleClick(50, 10));
}

TEST_F(HoverController, DestroyingTheControllerClosesThePreview)
{
    controller->onMouseMove(2, xOf(2, "\"ring\""), QPoint(300, 200));
    ASSERT_TRUE(TfntHint::current());
    // Destroying the controller closes its hint and removes the sound's temporary file.
    controller.reset();
    EXPECT_EQ(TfntHint::current(), nullptr);
    EXPECT_FALSE(fs::exists(sessionTempFilePath("DodAri.Wav")));
}

} // namespace
} // namespace dodari
