// Every sheet built alone, with no main window around it: the Script sheet and the 3D sheet in a
// stand-in frame (what they show, and what they ask of the frame and of each other), the Info,
// Data and Sound sheets on a page of their own (the Image sheet has its own test file).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <sstream>
#include <string>

#include "app/data_sheet.h"
#include "app/data_view.h"
#include "app/info_sheet.h"
#include "app/memo_widget.h"
#include "app/sound_view.h"
#include "app/script_sheet.h"
#include "app/view3d_controls.h"
#include "app/view3d_sheet.h"
#include "archive/entry_reader.h"
#include "fixtures/wav_writer.h"
#include "platform/sound_library.h"
#include "platform/sound_startup.h"
#include "platform/temp_dir.h"
#include "qt_test_environment.h"
#include "render3d/ftl_writer.h"
#include "render3d/t3d_object.h"
#include "render3d/tea_writer.h"
#include "stand_in_frame.h"
#include "window_test_fixture.h"

namespace dodari {
namespace {

using testing::StandInFrame;
using testing::StandInObjectView;
using testing::StandInScriptHolder;

// The model and script share this folder prefix, so kModel and kScript sit side by side in the
// catalogue as tri.ftl and tri.asl.
const std::string kFolder = "GRAPH\\obj3d\\interactive\\test\\tri\\";
const std::string kModel = kFolder + "tri.ftl";
const std::string kScript = kFolder + "tri.asl";
// These entries are written damaged or removed in SetUp: kBrokenModel gets half of a valid model,
// kBrokenSound only a few bytes, and kBrokenScript and kGone are deleted from disk after the
// catalogue is read.
const std::string kBrokenModel = "GRAPH\\obj3d\\interactive\\test\\broken.ftl";
const std::string kBrokenScript = "GRAPH\\scripts\\broken.asl";
const std::string kTurn = "GRAPH\\obj3d\\anims\\turn.tea";
const std::string kNotes = "GRAPH\\notes\\readme.txt";
const std::string kGone = "GRAPH\\notes\\gone.txt";
const std::string kSound = "SFX\\tone.wav";
const std::string kBrokenSound = "SFX\\broken.wav";

// One triangle in one group: enough for a mesh, an aim and an animation.
QByteArray triangleModel() {
    // Three vertices at (-64,-64,0), (64,-64,0) and (0,64,0), each with normal (0,0,-1), one face
    // over vertex ids 0,1,2 and one group "all" over the same three;
    // ShowsAModelInTheHoldersScriptObject expects exactly these 3 vertices.
    TFtlModel m = NewFtlModel();
    for (const TVector3 p : {TVector3{-64, -64, 0}, TVector3{64, -64, 0}, TVector3{0, 64, 0}}) {
        TFtlVertex v;
        v.position = p;
        v.normal = {0.0f, 0.0f, -1.0f};
        m.vertices.push_back(v);
    }
    TFtlFace f;
    f.vid = {0, 1, 2};
    m.faces.push_back(f);
    TFtlGroup g;
    g.SetName("all");
    g.indices = {0, 1, 2};
    m.groups.push_back(g);
    // test::bytes turns what WriteFtl returns into the QByteArray that write() stores.
    return test::bytes(WriteFtl(m));
}

// Four frames for one group with keys only at frames 0 and 3, each holding a default
// TTeaGroupTransform; it is the only .tea entry written, so the animation test expects kTurn alone
// to be offered.
QByteArray turnAnimation() {
    TTeaFile f;
    f.header.frameCount = 4;
    f.header.groupCount = 1;
    for (int frame : {0, 3}) {
        TTeaKeyRecord key;
        key.header.frame = frame;
        key.groups.push_back(TTeaGroupTransform{});
        f.keys.push_back(key);
    }
    return test::bytes(WriteTea(f));
}

// Each test gets a fresh temporary game folder, a StandInFrame whose catalogue is read from it,
// and a page widget inside the frame's window for the sheet under test.
class SheetAlone : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game_.isValid());
        write(kModel, triangleModel());
        write("GAME\\" + kModel, triangleModel()); // the mesh a script of the folder dresses
        write(kScript, "// the triangle\r\nON INIT\r\n{\r\n  SETNAME [tri]\r\n  ACCEPT\r\n}\r\n");
        // Halving the bytes keeps the entry in the catalogue while its content no longer parses,
        // so show3DObject fails and reports one error.
        QByteArray broken = triangleModel();
        broken.truncate(broken.size() / 2);
        write(kBrokenModel, broken);
        write(kBrokenScript, "ON INIT\r\n{\r\n}\r\n");
        write(kTurn, turnAnimation());
        write(kNotes, "first line\r\nsecond line\r\n");
        write(kGone, "soon gone");
        // A tone is written as a complete WAV file, so the sound library can open it, unlike
        // kBrokenSound.
        const std::vector<std::uint8_t> tone = fixtures::writeWav(fixtures::makeTone(440.0, 0.1, 22050), 22050, 1);
        write(kSound, test::bytes(tone));
        write(kBrokenSound, "RIFF\x10\0\0\0WAVEfmt ");
        // The frame reads the catalogue here, so every file must be written before this line; an
        // empty failures list keeps the later per-test error checks meaningful.
        frame_ = std::make_unique<StandInFrame>(game_.path());
        ASSERT_TRUE(frame_->failures.empty());
        // User files that went from the disk after the catalogue was read cannot be opened.
        for (const std::string& gone : {kBrokenScript, kGone})
            ASSERT_TRUE(QFile::remove(game_.filePath(QString::fromStdString(gone).replace('\\', '/'))));
        // The page is the only widget in the layout on the frame's window, so a sheet built on it
        // lives inside that window and is destroyed with it.
        page_ = new QWidget(&frame_->window);
        auto* layout = new QVBoxLayout(&frame_->window);
        layout->addWidget(page_);
    }
    // Resetting the frame destroys its window along with page_ and whatever sheet widgets are
    // still parented there; the sheets themselves are locals that end with each test body.
    void TearDown() override { frame_.reset(); }

    // Paths are catalogue paths with backslashes. A failed write is recorded as a fatal failure,
    // but ASSERT only returns from this helper, so SetUp carries on.
    void write(const std::string& cataloguePath, const QByteArray& content) {
        ASSERT_TRUE(test::writeGameFile(game_, cataloguePath, content));
    }
    // A missing path fails the test but still returns null, and that null is what the sheet under
    // test then receives.
    TreeNode* node(const std::string& path) {
        TreeNode* n = frame_->node(path);
        EXPECT_NE(n, nullptr) << path;
        return n;
    }

    QTemporaryDir game_;
    std::unique_ptr<StandInFrame> frame_;
    QWidget* page_ = nullptr;
};

// ---- the Script sheet ---------------------------------------------------------------------------

using ScriptSheetAlone = SheetAlone;

// The six rows match the six CRLF-ended lines of kScript. The removed script fails with exactly
// one frame error, and that error names its path once.
TEST_F(ScriptSheetAlone, ShowsAScriptAndTellsAFailureThroughTheFrameOnly) {
    TScriptSheet sheet(*frame_, page_);
    ASSERT_TRUE(sheet.showScript(node(kScript)));
    EXPECT_EQ(sheet.Memo->rowCount(), 6);
    EXPECT_EQ(sheet.scriptObj().scriptPath, kScript);
    EXPECT_TRUE(frame_->errors.isEmpty()) << frame_->errors.join('\n').toStdString();

    ASSERT_FALSE(sheet.showScript(node(kBrokenScript)));
    ASSERT_EQ(frame_->errors.size(), 1);
    EXPECT_EQ(frame_->errors[0].count(QString::fromStdString(kBrokenScript)), 1) << frame_->errors[0].toStdString();
}

TEST_F(ScriptSheetAlone, ARunAsksTheObjectViewToShowWhatItMade) {
    TScriptSheet sheet(*frame_, page_);
    ASSERT_TRUE(sheet.showScript(node(kScript)));
    frame_->visible[SheetPage::Script] = true;
    frame_->current = SheetPage::Script;

    // With objectView unset, a run has nowhere to show its result; the test still expects
    // programCounter to be -1 afterwards.
    sheet.imgF9Click(); // nothing to show it on: the run still runs
    EXPECT_EQ(sheet.scriptObj().programCounter, -1);

    StandInObjectView view;
    sheet.objectView = &view;
    // With the view set, imgF2Click and imgStepClick each reach afterScriptRun on it once, which
    // gives the expected count of 2.
    sheet.imgF2Click();
    sheet.imgStepClick();
    EXPECT_EQ(view.calls.count(QStringLiteral("afterScriptRun")), 2) << view.calls.join(',').toStdString();
    EXPECT_TRUE(frame_->errors.isEmpty()) << frame_->errors.join('\n').toStdString();
}

// Run and Step are enabled only when the 3D page is current and the Script page is visible; the
// table holds one case where both are true and three where one of them fails.
TEST_F(ScriptSheetAlone, The3DPageKeysFollowTheFramesPages) {
    TScriptSheet sheet(*frame_, page_);
    ASSERT_TRUE(sheet.showScript(node(kScript)));
    const struct {
        SheetPage current;
        bool scriptShown;
        bool keysOn;
    } cases[] = {
        {SheetPage::View3D, true, true},
        {SheetPage::View3D, false, false},
        {SheetPage::Script, true, false},
        {SheetPage::Info, true, false},
    };
    for (const auto& c : cases) {
        frame_->current = c.current;
        frame_->visible[SheetPage::Script] = c.scriptShown;
        // update3DPageKeys reads the frame's current and visible fields at call time, so it is
        // called again after each change.
        sheet.update3DPageKeys();
        EXPECT_EQ(sheet.actRun3D->isEnabled(), c.keysOn) << static_cast<int>(c.current) << c.scriptShown;
        EXPECT_EQ(sheet.actStep3D->isEnabled(), c.keysOn) << static_cast<int>(c.current) << c.scriptShown;
    }
    // The keys are the window's: they sit on the frame's widget, not on the page.
    EXPECT_TRUE(frame_->window.actions().contains(sheet.actRun3D));
}

// setItemIndex(1) puts the caret on the second line before typing. The star in the frame's caption
// appears with the edit and goes when Ctrl+Z restores the text.
TEST_F(ScriptSheetAlone, AnEditMarksTheTabThroughTheFrame) {
    TScriptSheet sheet(*frame_, page_);
    ASSERT_TRUE(sheet.showScript(node(kScript)));
    frame_->visible[SheetPage::Script] = true;
    sheet.Memo->setItemIndex(1);
    QTest::keyClick(sheet.Memo, Qt::Key_X);
    EXPECT_EQ(frame_->captions[SheetPage::Script], QStringLiteral("Script *"));
    QTest::keyClick(sheet.Memo, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(frame_->captions[SheetPage::Script], QStringLiteral("Script"));
}

// ---- the 3D sheet -------------------------------------------------------------------------------

class View3DSheetAlone : public SheetAlone {
protected:
    // The holder is built over the frame's catalogue, so the base SetUp must run first; TearDown
    // drops the holder before the frame.
    void SetUp() override {
        SheetAlone::SetUp();
        holder_ = std::make_unique<StandInScriptHolder>(frame_->cat);
    }
    void TearDown() override {
        holder_.reset();
        SheetAlone::TearDown();
    }
    std::unique_ptr<StandInScriptHolder> holder_;
};

// Without a lent script, the sheet shows the holder's own object. After borrowScript, shownObject
// returns the lent object's address instead.
TEST_F(View3DSheetAlone, ShowsAModelInTheHoldersScriptObject) {
    T3DSheet sheet(*frame_, *holder_, page_, nullptr);
    ASSERT_TRUE(sheet.show3DObject(node(kModel)));
    EXPECT_TRUE(holder_->own.object.loaded);
    EXPECT_EQ(&sheet.shownObject(), &holder_->own.object);
    EXPECT_EQ(sheet.shownObject().mesh.vertices.size(), 3u);
    EXPECT_TRUE(frame_->errors.isEmpty()) << frame_->errors.join('\n').toStdString();

    // A lent script object is the one shown.
    TScriptObj lent;
    holder_->borrowScript(lent);
    EXPECT_EQ(&sheet.shownObject(), &lent.object);
}

// The half-written model fails to load and yields exactly one error, which names its path once.
TEST_F(View3DSheetAlone, ADamagedModelIsToldOnceNamingTheEntry) {
    T3DSheet sheet(*frame_, *holder_, page_, nullptr);
    EXPECT_FALSE(sheet.show3DObject(node(kBrokenModel)));
    ASSERT_EQ(frame_->errors.size(), 1);
    EXPECT_EQ(frame_->errors[0].count(QString::fromStdString(kBrokenModel)), 1) << frame_->errors[0].toStdString();
}

// loadScript runs directly on the holder's own object. Hiding the 3D page afterwards means
// afterScriptRun must show it again and ask the frame to call update3DPageKeys.
TEST_F(View3DSheetAlone, AScriptThatGotItsMeshOnlyNowShowsThePage) {
    T3DSheet sheet(*frame_, *holder_, page_, nullptr);
    TScriptObj& script = holder_->own;
    script.loadScript(node(kScript), frame_->cat, nullptr, true, true);
    ASSERT_TRUE(sheet.loadScriptObject());
    frame_->visible[SheetPage::View3D] = false;

    sheet.afterScriptRun();
    EXPECT_TRUE(frame_->visible[SheetPage::View3D]);
    EXPECT_TRUE(frame_->calls.contains(QStringLiteral("update3DPageKeys"))) << frame_->calls.join(',').toStdString();
}

TEST_F(View3DSheetAlone, AnAddedAnimationComesFromTheFramesCatalogue) {
    T3DSheet sheet(*frame_, *holder_, page_, nullptr);
    ASSERT_TRUE(sheet.show3DObject(node(kModel)));
    sheet.fillAnimationBox();
    QComboBox* box = sheet.pnlZap->cbAnimation;
    // With no animation loaded yet, the box holds only its add item at index 0.
    ASSERT_EQ(box->count(), 1); // "Add animation…" alone

    std::vector<std::string> offered;
    sheet.chooseAnimationEntry = [&](const std::vector<std::string>& paths) {
        offered = paths;
        return kTurn;
    };
    // Choosing index 0 passes the catalogue's animation paths (here just kTurn) to
    // chooseAnimationEntry; the returned path then adds a second box item and one animationTable
    // entry.
    sheet.cbAnimationChange(0);
    EXPECT_EQ(offered, std::vector<std::string>{kTurn});
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(holder_->own.object.animationTable.Count(), 1);
    EXPECT_TRUE(frame_->errors.isEmpty()) << frame_->errors.join('\n').toStdString();
}

// One tick of the frame timer must leave a note of the exact form " [N fps]", including its
// leading space.
TEST_F(View3DSheetAlone, TheFrameRateGoesInTheCaptionNote) {
    T3DSheet sheet(*frame_, *holder_, page_, nullptr);
    sheet.setFrameTimer(true);
    sheet.FPSTimerTimer();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ \\[\\d+ fps\\]$")).match(frame_->captionNote).hasMatch())
        << frame_->captionNote.toStdString();
}

// ---- the Info, Data and Sound sheets -----------------------------------------------------------

using OtherSheetAlone = SheetAlone;

TEST_F(OtherSheetAlone, InfoSaysWhereAnEntryComesFromAndNothingForNoNode) {
    TInfoSheet sheet(page_);
    sheet.showNode(frame_->cat, node(kModel));
    EXPECT_TRUE(sheet.text().contains(QStringLiteral("Path: ") + QString::fromStdString(kModel)))
        << sheet.text().toStdString();
    // A null node clears the text rather than failing.
    sheet.showNode(frame_->cat, nullptr);
    EXPECT_TRUE(sheet.text().isEmpty()) << sheet.text().toStdString();
}

TEST_F(OtherSheetAlone, DataShowsAnEntryAsTextAndAFailureLeavesItEmpty) {
    TDataSheet sheet(page_);
    sheet.showEntry(frame_->cat, node(kNotes));
    EXPECT_EQ(sheet.view->mode(), TDataView::Mode::Text);
    EXPECT_TRUE(sheet.lblData->text().contains(QStringLiteral("bytes"))) << sheet.lblData->text().toStdString();

    // An unreadable entry throws to the caller, and after the throw the byte-count label is empty.
    EXPECT_THROW(sheet.showEntry(frame_->cat, node(kGone)), std::exception);
    EXPECT_TRUE(sheet.lblData->text().isEmpty()) << sheet.lblData->text().toStdString();
}

// Lists the .wav files in the session temp dir, where the sound sheet's temporary copy is expected
// to be the only one.
QStringList soundTempFiles() {
    return QDir(QString::fromStdString(sessionTempDir())).entryList({QStringLiteral("*.wav")}, QDir::Files);
}

TEST_F(OtherSheetAlone, SoundHoldsOneTemporaryFileUntilReleased) {
    std::ostringstream startup;
    // The sound library must start before any TSoundView exists. CloseSound closes it when the
    // test ends, even after a failed assertion, and only after the inner block has destroyed the
    // sheet.
    ASSERT_TRUE(startSoundLibrary(startup, FSOUND_GetVersion())) << startup.str();
    struct CloseSound {
        ~CloseSound() { FSOUND_Close(); }
    } closeSound;
    {
        TSoundView sheet(page_);
        sheet.showSound(frame_->cat, node(kSound));
        EXPECT_TRUE(sheet.holdsSound());
        EXPECT_EQ(soundTempFiles(), QStringList{QString::fromLatin1(TSoundView::kTempFileName)});
        QFile held(QString::fromStdString(TSoundView::tempFilePath()));
        ASSERT_TRUE(held.open(QIODevice::ReadOnly));
        // The held temporary file must contain exactly the entry's bytes as ReadEntryData returns
        // them.
        EXPECT_EQ(held.readAll(), test::bytes(ReadEntryData(frame_->cat, node(kSound))));

        EXPECT_TRUE(sheet.btnSaveWav->isEnabled());
        // A sound the player cannot open: the error goes to the caller, the player stays closed.
        EXPECT_THROW(sheet.showSound(frame_->cat, node(kBrokenSound)), std::exception);
        // A failed open leaves the player closed rather than still holding the earlier tone.
        EXPECT_FALSE(sheet.mpWav->player().isOpen());
        // One whose bytes cannot be read at all offers nothing to save.
        EXPECT_THROW(sheet.showSound(frame_->cat, node(kGone)), std::exception);
        EXPECT_FALSE(sheet.btnSaveWav->isEnabled());

        sheet.showSound(frame_->cat, node(kSound));
        sheet.release();
        EXPECT_FALSE(sheet.holdsSound());
        EXPECT_TRUE(soundTempFiles().isEmpty());
        // The sound shown again after release is still held when the block ends, so the empty
        // folder afterwards shows that destroying the sheet releases its file.
        sheet.showSound(frame_->cat, node(kSound));
    }
    // Going with its page releases it too.
    EXPECT_TRUE(soundTempFiles().isEmpty());
}

} // namespace
} // namespace dodari
