// The real window on a copy of the generated sample game, with a few more files written as loose
// user files: which sheets and page each kind of entry shows, errors, the history, the
// double-click, the popup, the image options, the sound view and drag and drop.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <functional>
#include <memory>

#include "app/app_globals.h"
#include "platform/cp1252.h"
#include "script/script_obj.h"
#include "app/catalogue_tree_model.h"
#include "app/drag_export.h"
#include "app/image_sheet.h"
#include "app/image_view.h"
#include "app/info_sheet.h"
#include "app/main_window.h"
#include "app/navigation.h"
#include "app/script_sheet.h"
#include "app/view3d_sheet.h"
#include "app/sound_view.h"
#include "app/tree_drag_drop.h"
#include "app/tree_icons.h"
#include "app/tree_popup.h"
#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "archive/image_entries.h"
#include "fixtures/bmp_writer.h"
#include "fixtures/wav_writer.h"
#include "platform/path_resolver.h"
#include "platform/temp_dir.h"
#include "window_test_fixture.h"

namespace dodari {
namespace {

// Drives the real main window over a copy of the generated sample game, with extra loose files
// written into it, and checks what a user would see. ViewsWindow replaces the window's error,
// message and confirmation dialogs and the desktop opener with recorders, so tests count what was
// reported or opened instead of showing it. WindowOnSampleGame copies the game, writes the extra
// files, starts the window and requires a start without errors. Each test selects nodes through
// select, selectNode or real mouse events on the tree's viewport, then reads the pages, sheets,
// history, popup menus, picture and sound views. Tests that need an extract folder, a drag runner
// or a trash folder set their own hook or XDG_DATA_HOME first, and restore XDG_DATA_HOME
// afterwards.
const QString kSampleGame = QStringLiteral(DODARI_SAMPLE_GAME_DIR);
// Catalogue paths use backslashes and the archive's own capitalisation, while the loose files in
// SetUp are written with forward slashes and other spellings; the tests rely on both resolving to
// the same node.
const std::string kTextures = "GRAPH\\obj3d\\textures\\";
const std::string kNpc = "GRAPH\\obj3d\\interactive\\NPC\\";
const std::string kDoorScript = "GRAPH\\obj3d\\interactive\\items\\misc\\door\\door.asl";
// Lies one folder deeper than the class script, under an instance folder, so its name ends far to
// the right in the tree.
const std::string kLongScript = kNpc + "goblin_base\\goblin_0002\\goblin_base.asl";

// Subclass of the window used by every test here: each dialog override stores its text so
// assertions can read it after the call returns.
class ViewsWindow : public TfntDodAri {
public:
    // Texts passed to showError, in call order; tests compare sizes and index into it, so any
    // extra error shifts the expected positions.
    QStringList errors;
    QStringList messages;
    // Paths handed to the desktop opener, one per double-click that reached it.
    std::vector<std::string> opened;
    ViewsWindow() {
        // Installed in the constructor so no desktop application is ever started; returning true
        // reports the open as successful to the caller.
        treePopup->openWithDesktop = [this](const std::string& f) {
            opened.push_back(f);
            return true;
        };
    }
    void showError(const QString&, const QString& text) override { errors << text; }
    void showMessage(const QString& text) override { messages << text; }
    QStringList questions;
    // False by default, so a confirmation is declined unless a test sets it first.
    bool answer = false;
    bool askConfirmation(const QString& text) override {
        questions << text;
        return answer;
    }
};

using test::bytes;

// A 24-bit picture, black on its left half and white on its right half.
QImage halfBlack() {
    // 20 by 10 pixels, so each half is 10 columns wide: columns 0 to 9 are black and 10 to 19 are
    // white.
    QImage image(20, 10, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, x < 10 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    // Returned in Format_RGB888, the format tests convert the shown picture to before comparing
    // against it.
    return image;
}

// Every test starts from a fresh copy of the sample game with the files below added, so a test
// that deletes or edits a file leaves the next one unaffected.
class WindowOnSampleGame : public test::WindowTest<ViewsWindow> {
protected:
    void SetUp() override {
        // Wrapped in ASSERT_NO_FATAL_FAILURE because an assertion inside the helper only ends the
        // helper; this stops SetUp as well.
        ASSERT_NO_FATAL_FAILURE(copySampleGame(kSampleGame));
        // The files below go to "graph/obj3d" while the sample game spells it "graph/Obj3D": both
        // spellings stand on disk, as after a user unpacked files twice, and both are looked in.
        // What the sample game does not hold: a name with two dots, a script icon, a long instance
        // script, a model, a complete and an incomplete level, a long sound, a picture with black.
        const QString tex = game_.filePath("graph/obj3d/textures/");
        // Its name has two dots; the sheet table expects it as data (tbDef, tbData), not as a
        // picture, although its bytes are a valid bitmap.
        writeFile(tex + "door.old.bmp", bytes(fixtures::writeBmp(halfBlack())));
        writeFile(tex + "halfblack.bmp", bytes(fixtures::writeBmp(halfBlack())));
        // Starts with the two bitmap letters but has nothing after them that decodes, so selecting
        // it must raise exactly one error naming the file.
        writeFile(tex + "broken.bmp", QByteArray("BM this is no bitmap"));
        // Lies beside the door script; with it the script shows an image sheet too, which the
        // page-keeping and sheet tests depend on.
        writeFile(game_.filePath("graph/obj3d/Interactive/items/misc/door/door[icon].bmp"),
                  bytes(fixtures::writeBmp(halfBlack())));
        // 300 CRLF-terminated lines give room for a top line of 120 and a current line of 130 in
        // the history test.
        QByteArray longScript;
        for (int i = 0; i < 300; ++i)
            longScript += "// line " + QByteArray::number(i) + "\r\n";
        writeFile(game_.filePath("graph/obj3d/Interactive/npc/goblin_base/goblin_0002/goblin_base.asl"), longScript);
        // 64 zero bytes: selecting it must give the Info page only and one error naming
        // goblin_base.ftl.
        writeFile(game_.filePath("graph/obj3d/Interactive/npc/goblin_base/goblin_base.ftl"), QByteArray(64, '\0'));
        // level11 gets .dlf, .llf and a fast.fts under GAME; level12 gets no .fts; each
        // zero-filled file selected must report one error naming its level.
        writeFile(game_.filePath("graph/levels/level11/level11.dlf"), QByteArray(16, '\0'));
        writeFile(game_.filePath("graph/levels/level11/level11.llf"), QByteArray(16, '\0'));
        writeFile(game_.filePath("GAME/GRAPH/Levels/level11/fast.fts"), QByteArray(16, '\0'));
        writeFile(game_.filePath("graph/levels/level12/level12.dlf"), QByteArray(16, '\0'));
        writeFile(game_.filePath("graph/levels/level12/level12.llf"), QByteArray(16, '\0'));
        // A tone long enough that playback can be paused after position 300 in
        // StopThenPlayStartsFromTheBeginning.
        writeFile(game_.filePath("SFX/long_tone.wav"),
                  bytes(fixtures::writeWav(fixtures::makeTone(330.0, 3.0, 22050), 22050, 1)));

        ASSERT_NO_FATAL_FAILURE(startWindow());
        // Checked after writing the extra files so that a load problem they cause shows up here,
        // before any test reads errors.
        ASSERT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
    }

    Catalogue& cat() { return w_->catalogue(); }
    // The shown script's lines, joined by line feeds.
    QString scriptText() const {
        std::string text;
        for (int i = 0; i < w_->scriptObj().lineCount(); ++i)
            text += w_->scriptObj().lineText(i) + "\n";
        // Script lines are held as CP1252 bytes; converting to UTF-8 first keeps non-ASCII
        // characters intact when building the QString.
        return QString::fromStdString(dodari::utf8FromCp1252(text));
    }
    // Goes through the fixture's node lookup and then the model, so an unknown path gives an
    // invalid index rather than a row.
    QModelIndex indexOf(const std::string& path) { return w_->treeModel().indexOf(node(path)); }
    QImage iconOf(const std::string& path) {
        // Icons are rendered to 16-pixel images so they can be compared pixel by pixel with
        // treeIcon's images.
        return w_->treeModel().data(indexOf(path), Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
    }
    // The centre of a node's row in the tree's viewport, scrolled into view.
    QPoint rowCentre(const std::string& path) {
        const QModelIndex index = indexOf(path);
        // Scrolled first so the returned point lies inside the viewport, where synthetic mouse
        // events must land to hit the row.
        w_->tvDir->scrollTo(index);
        return w_->tvDir->visualRect(index).center();
    }
};

TEST_F(WindowOnSampleGame, EachKindOfEntryShowsItsSheetsAndPage) {
    // One row of the table: the node to select, the object names of the sheets expected to be
    // visible, and the page expected to be current.
    struct Case {
        std::string path;
        QStringList sheets;
        const char* page;
    };
    const Case cases[] = {
        {kTextures + "door.bmp", {"tbDef", "tbBitmap"}, "tbBitmap"},
        {kTextures + "wall24.bmp", {"tbDef", "tbBitmap"}, "tbBitmap"},
        {kTextures + "stone.jpg", {"tbDef", "tbBitmap"}, "tbBitmap"},
        {kTextures + "sky32.tga", {"tbDef", "tbBitmap"}, "tbBitmap"},
        {kTextures + "banner_rle24.tga", {"tbDef", "tbBitmap"}, "tbBitmap"},
        {kTextures + "door.old.bmp", {"tbDef", "tbData"}, "tbData"},
        {kTextures + "user_note.txt", {"tbDef", "tbData"}, "tbData"},
        {kDoorScript, {"tbDef", "tbBitmap", "tbScript"}, "tbScript"},
        {kNpc + "human_base\\human_base.asl", {"tbDef", "tbScript", "tb3D"}, "tbScript"},
        {"SFX\\door_open.wav", {"tbDef", "tbWav"}, "tbWav"},
        {kNpc + "goblin_base\\goblin_base.ftl", {"tbDef"}, "tbDef"},
        {"GRAPH\\levels\\level11\\level11.dlf", {"tbDef"}, "tbDef"},
        {"GAME\\GRAPH\\Levels\\level11\\fast.fts", {"tbDef"}, "tbDef"},
        {"GRAPH\\levels\\level12\\level12.llf", {"tbDef"}, "tbDef"},
        {"default.ini", {"tbDef", "tbData"}, "tbData"},
        {"GRAPH\\obj3d", {"tbDef"}, "tbDef"},
    };
    // Each case starts from a folder, whose only page is Info, so the page seen afterwards is
    // chosen by the case and not kept from the previous one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        select("GRAPH"); // a folder first, so that no page is kept from the previous case
        ASSERT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::Info));
        select(c.path);
        EXPECT_EQ(visibleSheets(), c.sheets);
        EXPECT_EQ(w_->nbView->currentWidget()->objectName(), QString::fromLatin1(c.page));
        // The picture is empty exactly when the case lists no tbBitmap sheet, so no picture
        // lingers on the image sheet.
        EXPECT_EQ(w_->imageSheet->img->picture().isNull(), !c.sheets.contains("tbBitmap"));
        EXPECT_TRUE(w_->infoSheet->text().startsWith(QStringLiteral("Path: ") + QString::fromStdString(c.path)))
            << w_->infoSheet->text().toStdString();
        // No case shows the level panel, not even the level files, whose loads fail.
        EXPECT_TRUE(w_->sheet3D->pnlZapLevel->isHidden());
    }
    // The zero-filled model is no FTL, and the zero-filled levels do not load: one error for each
    // selection naming its file, and nothing else went wrong.
    ASSERT_EQ(w_->errors.size(), 4) << w_->errors.join('\n').toStdString();
    EXPECT_TRUE(w_->errors[0].contains(QStringLiteral("goblin_base.ftl"))) << w_->errors[0].toStdString();
    EXPECT_TRUE(w_->errors[1].contains(QStringLiteral("level11"))) << w_->errors[1].toStdString();
    EXPECT_TRUE(w_->errors[2].contains(QStringLiteral("level11"))) << w_->errors[2].toStdString();
    EXPECT_TRUE(w_->errors[3].contains(QStringLiteral("level12"))) << w_->errors[3].toStdString();
    w_->errors.clear();

    // What the views hold: the decoded picture, the script's text, the script's icon.
    select(kTextures + "stone.jpg");
    // The shown picture must equal a fresh decode of the same entry, pixel for pixel.
    EXPECT_EQ(w_->imageSheet->img->picture(), LoadJpegEntry(cat(), node(kTextures + "stone.jpg")));
    select(kDoorScript);
    // displayRowToModel maps the second displayed row to its model line before the text is read.
    EXPECT_EQ(w_->scriptObj().lineText(w_->scriptObj().displayRowToModel(1)), "  SET_MATERIAL WOOD");
    // The door script's icon is the half-black bitmap written in SetUp, shown on the image sheet
    // alongside the script.
    EXPECT_EQ(w_->imageSheet->img->picture().convertToFormat(QImage::Format_RGB888), halfBlack());
}

TEST_F(WindowOnSampleGame, InfoTellsAStoredEntryFromAnImplodedOne) {
    // The first archive entry of each kind in the sample game.
    TreeNode* stored = nullptr;
    TreeNode* imploded = nullptr;
    // Held in a std::function so the lambda can call itself for each node's children; it visits
    // the whole tree depth first.
    std::function<void(const std::vector<std::unique_ptr<TreeNode>>&)> find = [&](const auto& nodes) {
        for (const auto& n : nodes) {
            // Only archive entries with no loose file count, so the Info text describes the
            // archive's bytes and not an override.
            if (n->isEntry() && !n->data->archive.empty() && looseFileFor(cat(), n.get()).empty()) {
                // The low bit of flags sorts an entry into the imploded or the stored slot; each
                // slot keeps the first entry found.
                TreeNode*& slot = (n->data->flags & 1) ? imploded : stored;
                if (!slot)
                    slot = n.get();
            }
            find(n->children);
        }
    };
    find(cat().roots());
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(imploded, nullptr);

    w_->selectNode(stored);
    // %L1 formats with the locale's digit grouping, so the expected text matches the sheet only if
    // both use the same locale.
    const QString storedSize = QStringLiteral("%L1 bytes").arg(stored->data->storedSize);
    EXPECT_TRUE(w_->infoSheet->text().contains(QStringLiteral("Uncompressed size: stored uncompressed, ") + storedSize))
        << w_->infoSheet->text().toStdString();
    // A stored entry must show its stored size as its uncompressed size, never a zero.
    EXPECT_FALSE(w_->infoSheet->text().contains(QStringLiteral(" 0 bytes"))) << w_->infoSheet->text().toStdString();

    w_->selectNode(imploded);
    EXPECT_TRUE(w_->infoSheet->text().contains(
        QStringLiteral("Uncompressed size: %L1 bytes\n").arg(imploded->data->uncompressedSize)))
        << w_->infoSheet->text().toStdString();
}

TEST_F(WindowOnSampleGame, LongNamesWidenTheTreeWithAHorizontalScrollBar) {
    showWindow();
    // The tree panel made narrow; a long name deep in the tree is opened.
    w_->Splitter1->setSizes({120, w_->width() - 120});
    select(kLongScript);
    // Lets the tree lay out the rows opened by the selection before their rectangles and the
    // scroll bar range are read.
    QCoreApplication::processEvents();
    QTreeView* tree = w_->tvDir;
    const QModelIndex index = indexOf(kLongScript);
    const QRect row = tree->visualRect(index);
    const int textWidth = tree->fontMetrics().horizontalAdvance(index.data().toString());
    EXPECT_GE(row.width(), textWidth) << "the name is shown whole";
    // The row reaches past the viewport's right edge, so the row is not clipped to the panel's
    // width.
    EXPECT_GT(row.right(), tree->viewport()->width());
    EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(tree->horizontalScrollBar()->isVisible());
    // Scrolled to its end, the row's right edge is in view.
    tree->horizontalScrollBar()->setValue(tree->horizontalScrollBar()->maximum());
    // At the scroll bar's maximum the row's right edge must fall inside the viewport, so the range
    // covers the whole name.
    EXPECT_LE(tree->visualRect(index).right(), tree->viewport()->width());
}

TEST_F(WindowOnSampleGame, APageStillShownIsKept) {
    select(kTextures + "door.bmp");
    ASSERT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::Image));
    select(kDoorScript); // shows its icon too: the image page stays active
    // Image stays current because the door script still shows an image sheet.
    EXPECT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::Image));
    select(kNpc + "human_base\\human_base.asl"); // no icon: the script page
    EXPECT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::Script));
    select(kDoorScript);
    // Back on the door script the script page is current and still shown, so it stays even though
    // the image sheet returns.
    EXPECT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::Script));
}

TEST_F(WindowOnSampleGame, UnreadableEntriesAreReportedAndLeaveTheViewsEmpty) {
    // A valid picture first, so the check below proves the failed load clears it rather than
    // keeping the previous one.
    select(kTextures + "wall24.bmp");
    select(kTextures + "broken.bmp");
    ASSERT_EQ(w_->errors.size(), 1);
    EXPECT_TRUE(w_->errors[0].startsWith(QString::fromStdString(kTextures + "broken.bmp: "))) << w_->errors[0].toStdString();
    EXPECT_TRUE(w_->imageSheet->img->picture().isNull());
    EXPECT_EQ(visibleSheets(), QStringList{"tbDef"});

    // An archive that went away under the viewer: the sound sheet shows with a closed player.
    ASSERT_TRUE(QFile::remove(game_.filePath("sound.pak")));
    select("SFX\\goblin_hit.wav");
    ASSERT_EQ(w_->errors.size(), 2);
    EXPECT_TRUE(w_->errors[1].startsWith(QStringLiteral("SFX\\goblin_hit.wav: "))) << w_->errors[1].toStdString();
    EXPECT_EQ(visibleSheets(), (QStringList{"tbDef", "tbWav"}));
    EXPECT_FALSE(w_->soundView->mpWav->player().isOpen());
    // A failed sound load leaves no temporary file behind.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(TSoundView::tempFilePath())));
}

TEST_F(WindowOnSampleGame, BackThenForwardReturnsToTheSameNodePageAndLine) {
    showWindow();
    select(kLongScript);
    ASSERT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::Script));
    w_->scriptSheet->setMemoPosition(120, 130);
    ASSERT_EQ(w_->scriptSheet->memoTopIndex(), 120);
    ASSERT_EQ(w_->scriptSheet->memoItemIndex(), 130);
    // With no history yet the navigation panel is hidden.
    EXPECT_TRUE(w_->navigation->pnlNavigate->isHidden());

    // Teleport to the other goblin: the step is remembered, and the history survives the jump.
    w_->treePopup->popoTVPopup();
    QAction* target = nullptr;
    // The teleport menu holds one action per group, each with a submenu of instance names;
    // goblin_0001 is searched in every submenu.
    for (QAction* group : w_->treePopup->mnuTeleport->actions())
        if (group->menu())
            for (QAction* item : group->menu()->actions())
                if (item->text() == QStringLiteral("goblin_0001"))
                    target = item;
    ASSERT_NE(target, nullptr);
    target->trigger();
    const std::string other = kNpc + "goblin_base\\goblin_0001\\goblin_base.asl";
    EXPECT_EQ(w_->selectedNode(), node(other));
    EXPECT_TRUE(w_->navigation->recording());
    // The jump adds one step to the back list; the panel then shows back as enabled and forward as
    // disabled, with the previous script's name as tooltip.
    ASSERT_EQ(w_->navigation->history().back().size(), 1u);
    EXPECT_TRUE(w_->navigation->pnlNavigate->isVisible());
    EXPECT_TRUE(w_->navigation->pnlNavigate->imgPred_On->isVisible());
    EXPECT_FALSE(w_->navigation->pnlNavigate->imgPred_Off->isVisible());
    EXPECT_EQ(w_->navigation->pnlNavigate->imgPred_On->toolTip(), QStringLiteral("goblin_base.asl"));
    EXPECT_TRUE(w_->navigation->pnlNavigate->imgNext_Off->isVisible());
    // The page is changed on the target before going back, so forward must later return to Info,
    // the page it was left on.
    w_->nbView->setCurrentWidget(w_->page(SheetPage::Info));

    // Back, through a click on the button's face.
    QTest::mouseClick(w_->navigation->pnlNavigate->imgPred_On, Qt::LeftButton);
    EXPECT_EQ(w_->selectedNode(), node(kLongScript));
    EXPECT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::Script));
    EXPECT_EQ(w_->scriptSheet->memoTopIndex(), 120);
    EXPECT_EQ(w_->scriptSheet->memoItemIndex(), 130);
    // Going back moves the step from the back list to the forward list: back empty, forward one.
    EXPECT_TRUE(w_->navigation->history().back().empty());
    EXPECT_EQ(w_->navigation->history().forward().size(), 1u);
    EXPECT_TRUE(w_->navigation->pnlNavigate->imgPred_Off->isVisible());
    EXPECT_TRUE(w_->navigation->pnlNavigate->imgNext_On->isVisible());

    // Forward: the other goblin on the page it was left on.
    QTest::mouseClick(w_->navigation->pnlNavigate->imgNext_On, Qt::LeftButton);
    EXPECT_EQ(w_->selectedNode(), node(other));
    EXPECT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::Info));
    EXPECT_EQ(w_->navigation->history().back().size(), 1u);
    EXPECT_TRUE(w_->navigation->history().forward().empty());
    EXPECT_TRUE(w_->navigation->pnlNavigate->imgNext_Off->isVisible());

    // Back again restores the line once more.
    w_->navigation->imgPred_OnClick();
    EXPECT_EQ(w_->selectedNode(), node(kLongScript));
    EXPECT_EQ(w_->scriptSheet->memoTopIndex(), 120);
    EXPECT_EQ(w_->scriptSheet->memoItemIndex(), 130);

    // A click in the tree starts a new history.
    const QPoint p = rowCentre(kTextures + "door.bmp");
    // A user's click on a tree row clears both lists and hides the panel, unlike the teleport,
    // which records a step.
    QTest::mouseClick(w_->tvDir->viewport(), Qt::LeftButton, {}, p);
    EXPECT_EQ(w_->selectedNode(), node(kTextures + "door.bmp"));
    EXPECT_TRUE(w_->navigation->history().back().empty());
    EXPECT_TRUE(w_->navigation->history().forward().empty());
    EXPECT_TRUE(w_->navigation->pnlNavigate->isHidden());
    // Empty lists: the buttons do nothing.
    w_->navigation->imgPred_OnClick();
    w_->navigation->imgNext_OnClick();
    EXPECT_EQ(w_->selectedNode(), node(kTextures + "door.bmp"));
}

TEST_F(WindowOnSampleGame, TeleportToAScriptNoLongerThereDoesNothing) {
    select(kTextures + "door.bmp");
    // The action's data holds a catalogue path no node has; TeleportTo must change neither the
    // selection nor the history.
    QAction item(QStringLiteral("ghost"));
    item.setData(QByteArray("GRAPH\\obj3d\\interactive\\NPC\\ghost\\ghost_0001\\ghost.asl"));
    w_->treePopup->TeleportTo(&item);
    EXPECT_EQ(w_->selectedNode(), node(kTextures + "door.bmp"));
    EXPECT_TRUE(w_->navigation->history().back().empty());
}

TEST_F(WindowOnSampleGame, DoubleClickLeavesALooseCopyAndOpensIt) {
    showWindow();
    const std::string path = kTextures + "door.bmp";
    // Before the double-click the entry exists only in its archive and shows the archive-entry
    // icon.
    EXPECT_EQ(iconOf(path), treeIcon(kIconArchiveEntry).pixmap(16).toImage());
    const QPoint p = rowCentre(path);
    // A single click first selects the row, then the double-click acts on the selection.
    QTest::mouseClick(w_->tvDir->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(w_->tvDir->viewport(), Qt::LeftButton, {}, p);
    ASSERT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();

    // resolveExisting looks the path up on disk in the game folder; a value means a loose copy now
    // exists.
    const auto loose = resolveExisting(cat().gameDir(), path);
    ASSERT_TRUE(loose.has_value());
    // Written into the folders that exist on disk, in their own spelling.
    EXPECT_NE(loose->find("/graph/obj3d/textures/door.bmp"), std::string::npos) << *loose;
    ASSERT_EQ(w_->opened.size(), 1u);
    EXPECT_EQ(w_->opened[0], *loose);
    QFile f(QString::fromStdString(*loose));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    f.close();
    // The copy holds the whole decompressed entry: its size equals the entry's uncompressed size.
    EXPECT_EQ(written.size(), static_cast<qsizetype>(node(path)->data->uncompressedSize));
    // Once the loose copy exists, the node's icon changes to the overridden one.
    EXPECT_EQ(iconOf(path), treeIcon(kIconOverridden).pixmap(16).toImage());

    // The loose copy is opened as it is, not written again.
    writeFile(QString::fromStdString(*loose), QByteArray("edited by the user"));
    w_->treePopup->tvDirDblClick();
    ASSERT_EQ(w_->opened.size(), 2u);
    QFile again(QString::fromStdString(*loose));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("edited by the user"));

    // A folder opens nothing.
    select("GRAPH");
    // opened stays at 2, so a folder's double-click reaches the desktop opener with nothing.
    w_->treePopup->tvDirDblClick();
    EXPECT_EQ(w_->opened.size(), 2u);
}

TEST_F(WindowOnSampleGame, FolderIconsFollowTheTree) {
    showWindow();
    const QModelIndex graph = indexOf("GRAPH");
    const auto icon = [&] { return w_->treeModel().data(graph, Qt::DecorationRole).value<QIcon>().pixmap(16).toImage(); };
    // The folder icon follows the expanded state in both directions: closed, then open, then
    // closed again.
    w_->tvDir->collapse(graph);
    EXPECT_EQ(icon(), treeIcon(kIconDirClosed).pixmap(16).toImage());
    w_->tvDir->expand(graph);
    EXPECT_EQ(icon(), treeIcon(kIconDirOpen).pixmap(16).toImage());
    w_->tvDir->collapse(graph);
    EXPECT_EQ(icon(), treeIcon(kIconDirClosed).pixmap(16).toImage());
    // A file only on disk shows the user-file icon; the goblin class script has a loose copy over
    // an archive entry and shows the overridden icon.
    EXPECT_EQ(iconOf(kTextures + "user_note.txt"), treeIcon(kIconUserFile).pixmap(16).toImage());
    EXPECT_EQ(iconOf(kNpc + "goblin_base\\goblin_base.asl"), treeIcon(kIconOverridden).pixmap(16).toImage());
}

TEST_F(WindowOnSampleGame, DeleteUserFileIsOfferedForLooseFilesOnly) {
    struct Case {
        std::string path;
        bool offered;
    };
    const std::string overridden = kNpc + "goblin_base\\goblin_base.asl";
    const Case cases[] = {
        {kTextures + "door.bmp", false},
        {overridden, true},
        {kTextures + "user_note.txt", true},
        {"GRAPH\\obj3d", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        select(c.path);
        w_->treePopup->popoTVPopup();
        // Offered for the overridden script and the loose-only note, not for the archive-only
        // bitmap or the folder; the other two checks hold for all four cases.
        EXPECT_EQ(w_->treePopup->mnuDeleteUserFile->isVisible(), c.offered);
        EXPECT_TRUE(w_->treePopup->mnuExtractAll->isVisible());
        EXPECT_TRUE(w_->treePopup->mnuTeleport->isEnabled());
    }

    // Deleting sends the loose file to a trash and shows the archive's bytes again.
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    // The previous value is saved because the trash is placed under XDG_DATA_HOME; the variable
    // points at a temporary folder only around each delete.
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    select(overridden);
    // Before the delete the loose copy is shown, which the sample game marks with this text.
    ASSERT_TRUE(scriptText().contains(QStringLiteral("user's edit")));
    w_->treePopup->mnuDeleteUserFileClick();
    qputenv("XDG_DATA_HOME", previous);
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
    // After the delete no loose file is found, and the script sheet shows the archive's class
    // script from its first line.
    EXPECT_FALSE(resolveExisting(cat().gameDir(), overridden).has_value());
    EXPECT_FALSE(scriptText().contains(QStringLiteral("user's edit")));
    EXPECT_TRUE(scriptText().startsWith(QStringLiteral("// Goblin class script")));
    EXPECT_EQ(iconOf(overridden), treeIcon(kIconArchiveEntry).pixmap(16).toImage());
    // Trash/files under the temporary data folder holds the one deleted file.
    EXPECT_EQ(QDir(data.filePath("Trash/files")).entryList(QDir::Files).size(), 1);

    // A user file no archive holds: once deleted, only its Info is left to show.
    const std::string note = kTextures + "user_note.txt";
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    select(note);
    w_->treePopup->mnuDeleteUserFileClick();
    qputenv("XDG_DATA_HOME", previous);
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
    EXPECT_EQ(QDir(data.filePath("Trash/files")).entryList(QDir::Files).size(), 2);
    // A loose-only file leaves its node in the tree with only the Info page, stating the file is
    // gone; no delete is offered again.
    EXPECT_EQ(visibleSheets(), QStringList{"tbDef"});
    EXPECT_TRUE(w_->infoSheet->text().contains(QStringLiteral("no longer on disk"))) << w_->infoSheet->text().toStdString();
    EXPECT_EQ(iconOf(note), treeIcon(kIconUserFile).pixmap(16).toImage());
    w_->treePopup->popoTVPopup();
    EXPECT_FALSE(w_->treePopup->mnuDeleteUserFile->isVisible());
}

TEST_F(WindowOnSampleGame, ExtractAllWritesEveryEntryAndReportsFailuresOnce) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    int asked = 0;
    // Replaces the folder dialog: returns the temporary folder and counts how often it was asked,
    // which must be once.
    w_->treePopup->chooseExtractFolder = [&] {
        ++asked;
        return out.path();
    };
    // An archive gone since the load: its entries fail, the others are written.
    ASSERT_TRUE(QFile::remove(game_.filePath("sound.pak")));
    w_->treePopup->mnuExtractAllClick();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(w_->questions.isEmpty()) << "a folder other than the game's is written without asking";
    // All failures of one extract go into a single error text, one line per failing entry.
    ASSERT_EQ(w_->errors.size(), 1) << "one message for all failures";
    const QStringList lines = w_->errors[0].split('\n');
    std::size_t lost = 0; // the entries of the removed archive
    // Counts the entries whose archive path ends in /sound.pak, which are the ones that must fail
    // now.
    std::function<void(const std::vector<std::unique_ptr<TreeNode>>&)> count = [&](const auto& nodes) {
        for (const auto& n : nodes) {
            if (n->isEntry() && n->data->archive.ends_with("/sound.pak"))
                ++lost;
            count(n->children);
        }
    };
    count(cat().roots());
    ASSERT_GT(lost, 0u);
    // One line per lost entry, so no entry was reported twice and none was skipped.
    EXPECT_EQ(static_cast<std::size_t>(lines.size()), lost) << w_->errors[0].toStdString();
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith(QStringLiteral("Bug with this file : "))) << line.toStdString();
    EXPECT_TRUE(w_->errors[0].contains(QStringLiteral("door_open.wav")));
    // The trailing slash is needed because the path is joined to the folder directly; the copy is
    // looked up there whatever its case.
    const auto stone = resolveExisting(QFile::encodeName(out.path()).toStdString() + "/", kTextures + "stone.jpg");
    ASSERT_TRUE(stone.has_value());
    QFile f(QString::fromStdString(*stone));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A written file holds the entry's bytes exactly as ReadEntryData gives them.
    EXPECT_EQ(f.readAll(), bytes(ReadEntryData(cat(), node(kTextures + "stone.jpg"))));

    // Cancelling the folder dialog writes nothing and says nothing.
    w_->treePopup->chooseExtractFolder = [] { return QString(); };
    w_->errors.clear();
    w_->treePopup->mnuExtractAllClick();
    EXPECT_TRUE(w_->errors.isEmpty());
}

TEST_F(WindowOnSampleGame, ExtractAllIntoTheGameFolderAsksFirst) {
    // The game folder, spelt as the user might pick it.
    w_->treePopup->chooseExtractFolder = [&] { return game_.path() + QStringLiteral("/."); };
    std::size_t entries = 0;
    // Counts every entry in the tree; the question must quote this number with locale grouping.
    std::function<void(const std::vector<std::unique_ptr<TreeNode>>&)> count = [&](const auto& nodes) {
        for (const auto& n : nodes) {
            entries += n->isEntry() ? 1 : 0;
            count(n->children);
        }
    };
    count(cat().roots());
    TreeNode* stone = node(kTextures + "stone.jpg");
    ASSERT_NE(stone, nullptr);
    // The stone picture has no loose copy yet, so after a Yes its copy shows that files were
    // written into the game folder.
    ASSERT_TRUE(looseFileFor(cat(), stone).empty());

    // No: nothing is written.
    w_->answer = false;
    // With the answer No, the question is asked once and nothing is written or reported.
    w_->treePopup->mnuExtractAllClick();
    ASSERT_EQ(w_->questions.size(), 1);
    EXPECT_EQ(w_->questions[0], QStringLiteral("%L1 files will be written into the game folder and will override the "
                                               "archives' entries. Continue?").arg(entries));
    EXPECT_TRUE(looseFileFor(cat(), stone).empty());
    EXPECT_TRUE(w_->errors.isEmpty());

    // Yes: every entry is written there, and overrides its archive from now on.
    w_->answer = true;
    w_->treePopup->mnuExtractAllClick();
    // The question is asked again for the second run; after Yes the stone entry has a loose file.
    EXPECT_EQ(w_->questions.size(), 2);
    EXPECT_FALSE(looseFileFor(cat(), stone).empty());
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
}

TEST_F(WindowOnSampleGame, NegativeInvertsTheShownPictureAndEveryLaterOne) {
    select(kTextures + "wall24.bmp");
    const QImage original = w_->imageSheet->img->picture();
    ASSERT_FALSE(original.isNull());
    // The menu action is checkable; one trigger turns the negative on.
    w_->imageSheet->mnuNegatif->trigger();
    EXPECT_TRUE(w_->imageSheet->mnuNegatif->isChecked());
    QImage expected = original;
    expected.invertPixels();
    EXPECT_EQ(w_->imageSheet->img->picture(), expected);

    select(kTextures + "stone.jpg");
    QImage stone = LoadJpegEntry(cat(), node(kTextures + "stone.jpg"));
    stone.invertPixels();
    // The setting stays on for later selections, so the next picture is inverted as it is shown.
    EXPECT_EQ(w_->imageSheet->img->picture(), stone) << "later pictures are shown inverted too";

    // A second trigger turns it off: the current picture and the earlier one come back as decoded.
    w_->imageSheet->mnuNegatif->trigger();
    EXPECT_FALSE(w_->imageSheet->mnuNegatif->isChecked());
    EXPECT_EQ(w_->imageSheet->img->picture(), LoadJpegEntry(cat(), node(kTextures + "stone.jpg")));
    select(kTextures + "wall24.bmp");
    EXPECT_EQ(w_->imageSheet->img->picture(), original);
}

TEST_F(WindowOnSampleGame, TransparentLetsTheBackgroundShowThroughBlack) {
    showWindow();
    select(kTextures + "halfblack.bmp");
    EXPECT_FALSE(w_->imageSheet->mnuTransparent->isChecked());
    const QPoint origin = w_->imageSheet->img->pictureOrigin();
    // Both points lie on row 5 of the picture: x = 3 falls in the black half (columns 0 to 9) and
    // x = 15 in the white half.
    const QPoint black = origin + QPoint(3, 5);
    const QPoint white = origin + QPoint(15, 5);
    const QColor background = w_->imageSheet->img->palette().color(QPalette::Window);
    // The background must differ from black, or a transparent black pixel could not be told from
    // an opaque one.
    ASSERT_NE(background, QColor(Qt::black));

    QImage shot = w_->imageSheet->img->grab().toImage();
    EXPECT_EQ(shot.pixelColor(black), QColor(Qt::black));
    w_->imageSheet->mnuTransparent->trigger();
    EXPECT_TRUE(w_->imageSheet->mnuTransparent->isChecked());
    EXPECT_TRUE(w_->imageSheet->img->transparent());
    shot = w_->imageSheet->img->grab().toImage();
    // With transparency on, the black pixel takes the widget's background while white is drawn as
    // is.
    EXPECT_EQ(shot.pixelColor(black), background);
    EXPECT_EQ(shot.pixelColor(white), QColor(Qt::white));
    w_->imageSheet->mnuTransparent->trigger();
    EXPECT_FALSE(w_->imageSheet->img->transparent());
    EXPECT_EQ(w_->imageSheet->img->grab().toImage().pixelColor(black), QColor(Qt::black));
}

QStringList soundTempFiles() {
    // QDir name filters ignore case unless QDir::CaseSensitive is passed, so "*.wav" also finds
    // the file named DodAri.Wav.
    return QDir(QString::fromStdString(sessionTempDir())).entryList({QStringLiteral("*.wav")}, QDir::Files);
}

TEST_F(WindowOnSampleGame, TwoSoundsLeaveOneTemporaryFileHoldingTheSecond) {
    select("SFX\\door_open.wav");
    ASSERT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
    // The first sound writes exactly one temporary file and opens it in the player.
    EXPECT_EQ(soundTempFiles(), QStringList{"DodAri.Wav"});
    EXPECT_TRUE(w_->soundView->mpWav->player().isOpen());
    select("SFX\\goblin_hit.wav");
    // The second sound reuses the same file name: still one file, now holding the second sound's
    // bytes, and the player opens that path.
    EXPECT_EQ(soundTempFiles(), QStringList{"DodAri.Wav"});
    QFile f(QString::fromStdString(TSoundView::tempFilePath()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes(ReadEntryData(cat(), node("SFX\\goblin_hit.wav"))));
    EXPECT_EQ(w_->soundView->mpWav->player().fileName(), TSoundView::tempFilePath());
    // Another selection releases the sound and its file.
    select(kTextures + "door.bmp");
    // Selecting a picture closes the player, clears its file name and removes the temporary file.
    EXPECT_TRUE(soundTempFiles().isEmpty());
    EXPECT_FALSE(w_->soundView->mpWav->player().isOpen());
    EXPECT_TRUE(w_->soundView->mpWav->player().fileName().empty());
    // So does closing the window.
    select("SFX\\door_open.wav");
    // Closing the window while a sound is open also removes the file.
    w_->FormClose();
    EXPECT_TRUE(soundTempFiles().isEmpty());
}

TEST_F(WindowOnSampleGame, StopThenPlayStartsFromTheBeginning) {
    showWindow();
    select("SFX\\long_tone.wav");
    MediaPlayer& player = w_->soundView->mpWav->player();
    ASSERT_TRUE(player.isOpen());
    // Selecting a sound opens it without starting playback.
    EXPECT_FALSE(player.isPlaying()) << "playing is left to the Play button";
    QTest::mouseClick(w_->soundView->mpWav->btnPlay, Qt::LeftButton);
    EXPECT_TRUE(player.isPlaying());
    // Polls until the position reaches 300, failing after 5000 ms, since playback advances only
    // while events are processed.
    QTRY_VERIFY_WITH_TIMEOUT(player.position() >= 300, 5000);
    QTest::mouseClick(w_->soundView->mpWav->btnPause, Qt::LeftButton);
    EXPECT_FALSE(player.isPlaying());
    const std::int64_t paused = player.position();
    EXPECT_GE(paused, 300);
    QTest::mouseClick(w_->soundView->mpWav->btnStop, Qt::LeftButton);
    EXPECT_FALSE(player.isPlaying());
    // Stop rewinds to 0 as well as halting playback.
    EXPECT_EQ(player.position(), 0);
    QTest::mouseClick(w_->soundView->mpWav->btnPlay, Qt::LeftButton);
    EXPECT_TRUE(player.isPlaying());
    // The next Play starts from the beginning: the position is below the paused one instead of
    // continuing from it.
    EXPECT_LT(player.position(), paused);
}

TEST_F(WindowOnSampleGame, SoundControlsAreCentredUnderThePicture) {
    showWindow();
    select("SFX\\door_open.wav");
    w_->soundView->resize(400, 300);
    const QLabel* son = w_->soundView->imgSon;
    // The picture is centred in the 400 by 300 sheet on both axes, using integer division.
    EXPECT_EQ(son->x(), (400 - son->width()) / 2);
    EXPECT_EQ(son->y(), (300 - son->height()) / 2);
    // (400 - 85) / 2 = 315 / 2 = 157, and the player sits 6 pixels under the picture.
    EXPECT_EQ(w_->soundView->mpWav->x(), (400 - 85) / 2);
    EXPECT_EQ(w_->soundView->mpWav->y(), son->y() + son->height() + 6);
    w_->soundView->resize(60, 300);
    // (60 - 85) / 2 = -25 / 2, which C++ integer division truncates to -12.
    EXPECT_EQ(w_->soundView->mpWav->x(), (60 - 85) / 2) << "a narrow sheet puts the player partly off the left";
}

// Sends a move with the given buttons held to the tree's viewport.
void moveOverTree(QTreeView* tree, const QPoint& pos, Qt::MouseButtons buttons) {
    // The event carries the buttons given, so a move with no button or with the right button held
    // can be sent as well as a left-button drag.
    QMouseEvent move(QEvent::MouseMove, pos, tree->viewport()->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &move);
}

TEST_F(WindowOnSampleGame, DragStartsBeyondNinePixelsAndLeavesNoFile) {
    showWindow();
    const std::string path = kTextures + "wall24.bmp";
    const std::string temp = sessionTempDir() + "/wall24.bmp";
    int drags = 0;
    bool droppedFileExisted = false;
    bool flagDuringDrag = false;
    bool receiverAsks = false;
    QByteArray received;
    // Replaces the real drag: records the call and the dragging flag, acts as a drop target when
    // asked, deletes the mime data and returns the target's answer.
    w_->treeDragDrop->runDrag = [&](EntryMimeData* data) {
        ++drags;
        flagDuringDrag = w_->treeDragDrop->dragging();
        Qt::DropAction answer = Qt::IgnoreAction;
        // When a receiver is simulated, it opens the single URL the drag offers, reads it and
        // answers with a move.
        if (receiverAsks) {
            const QList<QUrl> urls = data->urls();
            if (urls.size() == 1) {
                QFile f(urls[0].toLocalFile());
                droppedFileExisted = f.open(QIODevice::ReadOnly);
                received = f.readAll();
                answer = Qt::MoveAction;
            }
        }
        delete data;
        return answer;
    };

    const QPoint p = rowCentre(path);
    // A press alone selects the row and starts no drag.
    QTest::mousePress(w_->tvDir->viewport(), Qt::LeftButton, {}, p);
    ASSERT_EQ(w_->selectedNode(), node(path));
    struct Case {
        QPoint offset;
        Qt::MouseButtons buttons;
        int drags;
    };
    // Offsets are measured from the press point: 9 on either axis or on both, (9, 9), starts
    // nothing, so each axis is checked alone and not their sum; without the left button 30 starts
    // nothing; 10 to the right starts the first drag.
    const Case cases[] = {
        {{9, 0}, Qt::LeftButton, 0},  {{0, -9}, Qt::LeftButton, 0}, {{9, 9}, Qt::LeftButton, 0},
        {{30, 0}, Qt::NoButton, 0},   {{30, 0}, Qt::RightButton, 0}, {{10, 0}, Qt::LeftButton, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x() << "," << c.offset.y());
        moveOverTree(w_->tvDir, p + c.offset, c.buttons);
        EXPECT_EQ(drags, c.drags);
    }
    // After a drag answered with IgnoreAction the flag is reset and no temporary copy of the entry
    // is left.
    QTest::mouseRelease(w_->tvDir->viewport(), Qt::LeftButton, {}, p + QPoint(10, 0));
    EXPECT_TRUE(flagDuringDrag);
    EXPECT_FALSE(w_->treeDragDrop->dragging());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(temp))) << "a cancelled drag leaves no file";

    // Upwards by 10 also starts one; this time the target takes the file, and no copy remains.
    receiverAsks = true;
    QTest::mousePress(w_->tvDir->viewport(), Qt::LeftButton, {}, p);
    // Ten pixels upwards starts the second drag; the receiver reads the file while the drag runs,
    // and no copy remains once the drag returns.
    moveOverTree(w_->tvDir, p + QPoint(0, -10), Qt::LeftButton);
    EXPECT_EQ(drags, 2);
    EXPECT_TRUE(droppedFileExisted);
    EXPECT_EQ(received, bytes(ReadEntryData(cat(), node(path))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(temp)));
    QTest::mouseRelease(w_->tvDir->viewport(), Qt::LeftButton, {}, p);
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();

    // A folder is not dragged.
    const QPoint folder = rowCentre("GRAPH");
    QTest::mousePress(w_->tvDir->viewport(), Qt::LeftButton, {}, folder);
    ASSERT_EQ(w_->selectedNode(), node("GRAPH"));
    // A press on a folder selects it, but moving 40 pixels starts no drag, so drags stays at 2.
    moveOverTree(w_->tvDir, folder + QPoint(40, 0), Qt::LeftButton);
    QTest::mouseRelease(w_->tvDir->viewport(), Qt::LeftButton, {}, folder);
    EXPECT_EQ(drags, 2);
}

TEST_F(WindowOnSampleGame, FilesDroppedOnTheTreeAreRecognisedButNotImported) {
    showWindow();
    // A file from the game folder offered as a local file URL, as a file manager would.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(game_.filePath("cfg.ini"))});
    // Each case finds its point just before it is used: showing an entry opens its folders, and
    // empty space exists only below the root folders once everything is closed again.
    struct Case {
        std::function<QPoint()> at;
        bool accepted;
    };
    const Case cases[] = {
        {[&] { return rowCentre(kTextures + "door.bmp"); }, true},
        {[&] { w_->tvDir->collapseAll(); return rowCentre("GRAPH"); }, true},
        {[&] {
             w_->tvDir->collapseAll();
             // Three pixels above the viewport's bottom, in the space below the closed root
             // folders; the check confirms no row is there.
             const QPoint empty(5, w_->tvDir->viewport()->height() - 3);
             EXPECT_FALSE(w_->tvDir->indexAt(empty).isValid());
             return empty;
         }, false},
    };
    for (const Case& c : cases) {
        const QPoint at = c.at();
        SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
        w_->messages.clear();
        // importDropEffect gives Copy over any row, entry or folder, and Ignore over empty space.
        EXPECT_EQ(w_->treeDragDrop->importDropEffect(at), c.accepted ? Qt::CopyAction : Qt::IgnoreAction);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w_->tvDir->viewport(), &enter);
        // Entering is accepted anywhere so the drag keeps moving events; move and drop then follow
        // the point's effect.
        EXPECT_TRUE(enter.isAccepted()) << "files are welcome anywhere over the tree";
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w_->tvDir->viewport(), &move);
        EXPECT_EQ(move.isAccepted(), c.accepted);
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w_->tvDir->viewport(), &drop);
        EXPECT_EQ(drop.isAccepted(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
            EXPECT_EQ(w_->messages, QStringList{"Not implemented yet"});
        } else {
            EXPECT_TRUE(w_->messages.isEmpty());
        }
    }
    // Nothing was imported: the tree is as it was.
    EXPECT_FALSE(cat().TreeHasPath("GRAPH\\cfg.ini"));
}

} // namespace
} // namespace dodari
