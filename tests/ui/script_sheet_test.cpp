// The Script sheet of the real window on a small game written by the test: the script list's rows
// and colours, the inherited-lines switch, the clipboard buttons, the caret blink, the history's
// script positions, Save to file and Compress to Pak.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QScrollBar>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <memory>

#include "app/catalogue_tree_model.h"
#include "app/main_window.h"
#include "app/navigation.h"
#include "app/script_sheet.h"
#include "app/memo_widget.h"
#include "app/script_tool_panel.h"
#include "app/wait_splash.h"
#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "archive/pak_entry_writer.h"
#include "archive/pak_table_writer.h"
#include "qt_test_environment.h"
#include "script/row_painter.h"
#include "script/script_obj.h"
#include "window_test_fixture.h"

namespace dodari {
namespace {

const std::string kGoblinDir = "GRAPH\\obj3d\\interactive\\NPC\\goblin_base\\";
// The class script sits in the goblin_base folder; the guard uses the same file name one folder
// below, and kHuman has no class beside it.
const std::string kClass = kGoblinDir + "goblin_base.asl";
const std::string kGuard = kGoblinDir + "goblin_0001\\goblin_base.asl";
const std::string kHuman = "GRAPH\\obj3d\\interactive\\NPC\\human_base\\human_base.asl";
const std::string kBroken = "GRAPH\\obj3d\\interactive\\NPC\\broken\\broken.asl";

const std::vector<std::string> kClassLines = {"// Goblin class script", "ON INIT {", "  SETNAME [goblin]",
                                              "  ACCEPT", "}", "ON MAIN {", "  ACCEPT", "}"};
const std::vector<std::string> kGuardLines = {"ON INIT {", "  SETNAME [goblin_guard]", "  ACCEPT", "}"};

using test::crlf;

// Copies the bytes into a QByteArray so they can be compared with a file read back.
QByteArray bytesOf(const std::vector<std::uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

// Records every error and message in errors in place of showing a dialog, so tests can check them
// after the fact.
class ScriptWindow : public TfntDodAri {
public:
    QStringList errors;
    int shownUnderASplash = 0; // messages that a progress splash still stood over
    void showError(const QString&, const QString& text) override {
        errors << text;
        // Counts each error that arrives while a progress splash is still visible among the
        // top-level widgets.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<TfntWait*>(widget) && widget->isVisible())
                ++shownUnderASplash;
    }
    void showMessage(const QString& text) override { errors << text; }
};

// Pixels of a colour (within a small tolerance) in a picture.
int countPixels(const QImage& image, QColor colour, int tolerance = 8) {
    // Converted first so that every picture format is read in the same way by pixel().
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            if (std::abs(qRed(p) - colour.red()) <= tolerance && std::abs(qGreen(p) - colour.green()) <= tolerance &&
                std::abs(qBlue(p) - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

class ScriptSheet : public test::WindowTest<ScriptWindow> {
protected:
    // The game is written into the temporary folder before the window starts: one archive holding
    // the class, the guard, the human and a 200-line script, and a second holding one spoiled
    // entry. The window has to report no errors on start before any test runs.
    void SetUp() override {
        ASSERT_TRUE(game_.isValid());
        std::vector<PakInputEntry> entries;
        entries.push_back(test::archiveEntry(kClass, crlf(kClassLines)));
        entries.push_back(test::archiveEntry(kGuard, crlf(kGuardLines)));
        entries.push_back(test::archiveEntry(kHuman, crlf({"ON INIT {", "  SETNAME [human]", "  ACCEPT", "}"})));
        std::vector<std::string> longScript;
        for (int i = 0; i < 200; ++i)
            longScript.push_back("// line " + std::to_string(i));
        entries.push_back(test::archiveEntry("GRAPH\\long\\long.asl", crlf(longScript)));
        writePakArchive(path("data.pak"), entries);

        // An imploded script whose stored bytes are then spoilt (long enough to be kept imploded).
        writePakArchive(path("broken.pak"), {test::archiveEntry(kBroken, crlf(longScript))});
        QFile broken(QString::fromStdString(path("broken.pak")));
        ASSERT_TRUE(broken.open(QIODevice::ReadWrite));
        broken.seek(4 + 2); // past the header, so that it still reads as imploded
        broken.write(QByteArray(8, '\xff'));
        broken.close();

        ASSERT_NO_FATAL_FAILURE(startWindow());
        ASSERT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
        w_->resize(TfntDodAri::kWidth, TfntDodAri::kHeight);
        ASSERT_NO_FATAL_FAILURE(showWindow());
    }

    std::string path(const char* name) const { return QFile::encodeName(game_.filePath(name)).toStdString(); }
    Catalogue& cat() { return w_->catalogue(); }
    TScriptListBox& memo() { return *w_->scriptSheet->Memo; }
    TScriptToolPanel& tools() { return *w_->scriptSheet->pnlScriptTools; }
    // Pending events are handled first so the grab shows the latest paint.
    QImage memoPicture() {
        QCoreApplication::processEvents();
        return memo().viewport()->grab().toImage();
    }
    // The button must be enabled: a click on a disabled one would pass unnoticed and the test
    // would fail later, for an unclear reason.
    void click(ImageButton* button) {
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Maps each display row to its line, so with inherited lines hidden only the script's own
    // lines come back.
    std::vector<std::string> rowsShown() {
        std::vector<std::string> rows;
        for (int r = 0; r < memo().rowCount(); ++r)
            rows.push_back(w_->scriptObj().lineText(w_->scriptObj().displayRowToModel(r)));
        return rows;
    }
};

TEST_F(ScriptSheet, AScriptShowsItsOwnColouredRowsWithInheritedLinesHidden) {
    select(kGuard);
    EXPECT_EQ(w_->nbView->currentWidget(), w_->page(SheetPage::Script));
    EXPECT_EQ(rowsShown(), kGuardLines);
    EXPECT_EQ(memo().itemIndex(), 0);
    EXPECT_EQ(memo().topIndex(), 0);
    EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgHeritage), QStringLiteral("imgHeritage1"));

    const QImage picture = memoPicture();
    // Tolerance 24 allows for the colours that antialiased text edges blend with navy.
    EXPECT_GT(countPixels(picture, QColor(0, 0, 128), 24), 0) << "the ON INIT header is drawn in navy";
    // Tolerance 0: only the exact inherited tint counts.
    EXPECT_EQ(countPixels(picture, row_colours::InheritedBackground, 0), 0) << "no inherited row shows";
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
}

TEST_F(ScriptSheet, TheHeritageButtonShowsAndHidesTheInheritedLinesOnTheirTint) {
    select(kGuard);
    const int ownRows = memo().rowCount();
    memo().setItemIndex(1); // "  SETNAME [goblin_guard]"
    const int line = w_->scriptObj().displayRowToModel(1);

    click(tools().imgHeritage);
    EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgHeritage), QStringLiteral("imgHeritage2"));
    EXPECT_EQ(memo().rowCount(), w_->scriptObj().lineCount());
    EXPECT_GT(memo().rowCount(), ownRows);
    // The current line is compared through displayRowToModel, because its display row moves once
    // inherited rows appear above it.
    EXPECT_EQ(w_->scriptObj().displayRowToModel(memo().itemIndex()), line) << "the same line stays current";
    const QImage shown = memoPicture();
    // More than 800 pixels of the exact tint must be drawn once the inherited rows show.
    EXPECT_GT(countPixels(shown, row_colours::InheritedBackground, 0), 16 * 50);
    // The inherited text is the only text drawn there, in black italics.
    EXPECT_GT(countPixels(shown, QColor(0, 0, 0), 40), 0);

    click(tools().imgHeritage);
    EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgHeritage), QStringLiteral("imgHeritage1"));
    EXPECT_EQ(memo().rowCount(), ownRows);
    EXPECT_EQ(w_->scriptObj().displayRowToModel(memo().itemIndex()), line);
    EXPECT_EQ(countPixels(memoPicture(), row_colours::InheritedBackground, 0), 0);
}

TEST_F(ScriptSheet, AScriptWithoutClassShowsTheNoInheritancePicture) {
    select(kGuard);
    click(tools().imgHeritage);
    ASSERT_EQ(TScriptToolPanel::pictureOf(tools().imgHeritage), QStringLiteral("imgHeritage2"));
    select(kHuman);
    // A script without a class gets the third picture and a disabled button, and calling the click
    // handler directly leaves the mode at DisplayNoInherited.
    EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgHeritage), QStringLiteral("imgHeritage3"));
    EXPECT_FALSE(tools().imgHeritage->isEnabled());
    w_->scriptSheet->imgHeritageClick(); // does nothing
    EXPECT_EQ(w_->scriptObj().displayMode, DisplayNoInherited);
    EXPECT_EQ(memo().rowCount(), 4);
    // Back to a script with a class: its inherited lines start hidden again.
    select(kGuard);
    EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgHeritage), QStringLiteral("imgHeritage1"));
    EXPECT_EQ(rowsShown(), kGuardLines);
}

TEST_F(ScriptSheet, AScriptThatCannotBeReadIsReportedByNameAndShowsNoScript) {
    // The spoiled entry gives exactly one error, which names the entry's path; the Script tab is
    // hidden and the list is emptied.
    select(kBroken);
    ASSERT_EQ(w_->errors.size(), 1);
    EXPECT_TRUE(w_->errors[0].contains(QString::fromStdString(kBroken))) << w_->errors[0].toStdString();
    EXPECT_FALSE(w_->nbView->isTabVisible(w_->nbView->indexOf(w_->page(SheetPage::Script))));
    EXPECT_EQ(memo().rowCount(), 0);
    // The next script shows normally.
    select(kHuman);
    EXPECT_EQ(memo().rowCount(), 4);
}

TEST_F(ScriptSheet, AClickMakesARowCurrentAndTheCaretBlinksOnlyOnTheScriptPage) {
    select("GRAPH\\long\\long.asl");
    EXPECT_TRUE(memo().active());
    // With 16-pixel rows, y 56 falls on row 3 and y 5 on row 0; x 60 lies in the text, past the
    // gutter.
    QTest::mouseClick(memo().viewport(), Qt::LeftButton, {}, QPoint(60, 3 * 16 + 8));
    EXPECT_EQ(memo().itemIndex(), 3);
    QTest::mouseClick(memo().viewport(), Qt::LeftButton, {}, QPoint(60, 5));
    EXPECT_EQ(memo().itemIndex(), 0);

    // The caret changes phase while the page shows, and stands still on another page.
    const bool phase = memo().editor().caretPhase;
    // The timeout allows three blink intervals for the flip; on the Info page two intervals pass
    // without one.
    QTRY_VERIFY_WITH_TIMEOUT(memo().editor().caretPhase != phase, 3 * TScriptListBox::kBlinkInterval);
    w_->nbView->setCurrentWidget(w_->page(SheetPage::Info));
    EXPECT_FALSE(memo().active());
    const bool stopped = memo().editor().caretPhase;
    QTest::qWait(2 * TScriptListBox::kBlinkInterval);
    EXPECT_EQ(memo().editor().caretPhase, stopped);
    w_->nbView->setCurrentWidget(w_->page(SheetPage::Script));
    EXPECT_TRUE(memo().active());
}

TEST_F(ScriptSheet, TheHistoryReturnsToTheScriptRowAndScrollPosition) {
    select("GRAPH\\long\\long.asl");
    // The top row comes first, then the current row.
    w_->scriptSheet->setMemoPosition(100, 110);
    ASSERT_EQ(memo().topIndex(), 100);
    ASSERT_EQ(memo().itemIndex(), 110);
    // pushBack records the current position; going back after moving to (0, 2) restores top 100
    // and row 110, and puts the position left, with row 2, onto the forward list.
    w_->navigation->pushBack();
    w_->scriptSheet->setMemoPosition(0, 2);
    w_->navigation->imgPred_OnClick();
    EXPECT_EQ(memo().topIndex(), 100);
    EXPECT_EQ(memo().itemIndex(), 110);
    ASSERT_EQ(w_->navigation->history().forward().size(), 1u);
    EXPECT_EQ(w_->navigation->history().forward().front().kind, 1);
    EXPECT_EQ(w_->navigation->history().forward().front().itemIndex, 2);
}

TEST_F(ScriptSheet, CopyCutAndPasteGoThroughTheClipboard) {
    select(kHuman);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("something"));
    // With nothing selected, Copy empties the clipboard rather than leaving its old text.
    click(tools().imgCopy); // no selection: the clipboard is emptied
    EXPECT_TRUE(clipboard->text().isEmpty());

    clipboard->setText(QStringLiteral("  PLAY \"hi\"\r\n"));
    memo().setItemIndex(2); // "  ACCEPT", caret at column 0
    memo().editor().selection.caretColumn = 0;
    // The clipboard text ends in CRLF, so pasting at column 0 of "  ACCEPT" adds a whole line
    // above it.
    click(tools().imgPaste);
    EXPECT_EQ(rowsShown(), (std::vector<std::string>{"ON INIT {", "  SETNAME [human]", "  PLAY \"hi\"", "  ACCEPT", "}"}));
    // The button shows its pressed picture right after the paste and returns to the first picture
    // on its own, which QTRY_COMPARE waits for.
    EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgPaste), QStringLiteral("imgPaste2"));
    QTRY_COMPARE(TScriptToolPanel::pictureOf(tools().imgPaste), QStringLiteral("imgPaste1"));

    // A selection over the pasted line is cut out again.
    EditorSelection& sel = memo().editor().selection;
    sel = EditorSelection{true, 0, 2, 0, 3, 0};
    memo().setItemIndex(3);
    click(tools().imgCut);
    // The cut line is put on the clipboard with its CRLF, and its row is removed.
    EXPECT_EQ(clipboard->text(), QStringLiteral("  PLAY \"hi\"\r\n"));
    EXPECT_EQ(rowsShown(), (std::vector<std::string>{"ON INIT {", "  SETNAME [human]", "  ACCEPT", "}"}));
}

TEST_F(ScriptSheet, TheDebuggerButtonsStepRunAndStopAtABreakpoint) {
    select(kHuman); // "ON INIT {", "  SETNAME [human]", "  ACCEPT", "}"
    TScriptObj& script = w_->scriptObj();
    EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgF9), QStringLiteral("imgF91"));
    EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgPause), QStringLiteral("imgPause3"));

    // The first step places the current line on the event header, the next one moves on.
    click(tools().imgStep);
    // programCounter is -1 after a reset; the first step sets it to 0, the event header.
    EXPECT_EQ(script.programCounter, 0);
    click(tools().imgStep);
    EXPECT_GT(script.programCounter, 0);
    click(tools().imgF2); // reset
    EXPECT_EQ(script.programCounter, -1);

    // A breakpoint on the SETNAME line: the button shows it, and a run pauses there.
    QTest::mouseClick(memo().viewport(), Qt::LeftButton, {}, QPoint(60, 16 + 8));
    ASSERT_EQ(memo().itemIndex(), 1);
    EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgF5), QStringLiteral("imgF51"));
    // F5 toggles a breakpoint on the current row, and its picture follows: imgF52 while the row
    // has one.
    click(tools().imgF5);
    EXPECT_TRUE(script.record(1)->breakpoint);
    EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgF5), QStringLiteral("imgF52"));
    click(tools().imgF9);
    // The run stops at the breakpoint's line, makes it current, and puts the run button back to
    // its first picture.
    EXPECT_EQ(script.programCounter, 1);
    EXPECT_EQ(memo().itemIndex(), 1);
    EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgF9), QStringLiteral("imgF91"));
    // Without the breakpoint the run goes on to the end.
    click(tools().imgF5);
    EXPECT_FALSE(script.record(1)->breakpoint);
    click(tools().imgF9);
    // Without a breakpoint the run goes through, and programCounter ends at -1.
    EXPECT_EQ(script.programCounter, -1);
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
}

TEST_F(ScriptSheet, SaveToFileWritesTheOwnLinesWithCrLf) {
    select(kGuard);
    click(tools().imgHeritage); // shown or not, only the script's own lines are written
    QString askedFolder, askedName;
    const QString target = game_.filePath("saved/guard.asl");
    ASSERT_TRUE(QDir().mkpath(game_.filePath("saved")));
    // The chooser is shown the script's own file name and its folder under the game directory;
    // while it is asked, Save shows its pressed picture.
    w_->scriptSheet->chooseScriptFile = [&](const QString& folder, const QString& proposed) {
        askedFolder = folder;
        askedName = proposed;
        EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgSave), QStringLiteral("imgSave2"));
        return target;
    };
    click(tools().imgSave);
    EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgSave), QStringLiteral("imgSave1"));
    EXPECT_EQ(askedName, QStringLiteral("goblin_base.asl"));
    // The script's own folder under the game directory, made for the dialog.
    EXPECT_EQ(QDir(askedFolder).canonicalPath(),
              QDir(game_.filePath("GRAPH/obj3d/interactive/NPC/goblin_base/goblin_0001")).canonicalPath());
    EXPECT_TRUE(QDir(askedFolder).exists());
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Only the guard's own lines are written, each ending in CRLF, even with inherited lines
    // shown.
    EXPECT_EQ(saved.readAll(), bytesOf(crlf(kGuardLines)));
    saved.close();

    // Cancelling writes nothing; a file that cannot be written is reported by name.
    ASSERT_TRUE(QFile::remove(target));
    // An empty answer counts as cancelling: nothing is written and no error is reported.
    w_->scriptSheet->chooseScriptFile = [](const QString&, const QString&) { return QString(); };
    click(tools().imgSave);
    EXPECT_FALSE(QFile::exists(target));
    const QString unwritable = game_.filePath("no/such/folder/x.asl");
    w_->scriptSheet->chooseScriptFile = [&](const QString&, const QString&) { return unwritable; };
    click(tools().imgSave);
    // A path that cannot be opened gives exactly one error, and it names that path.
    ASSERT_EQ(w_->errors.size(), 1);
    EXPECT_TRUE(w_->errors[0].contains(unwritable)) << w_->errors[0].toStdString();
}

TEST_F(ScriptSheet, CompressToPakStoresTheScriptInItsArchiveAndKeepsTheView) {
    select(kGuard);
    TreeNode* node = w_->selectedNode();
    // An edit first: what goes into the archive is the text being edited.
    QGuiApplication::clipboard()->setText(QStringLiteral("  // edited\r\n"));
    memo().setItemIndex(1);
    memo().editor().selection.caretColumn = 0;
    click(tools().imgPaste);
    const std::vector<std::string> edited = {"ON INIT {", "  // edited", "  SETNAME [goblin_guard]", "  ACCEPT", "}"};
    ASSERT_EQ(rowsShown(), edited);
    memo().setItemIndex(2);

    QString askedFolder, askedName;
    w_->scriptSheet->choosePakFile = [&](const QString& folder, const QString& proposed) {
        askedFolder = folder;
        askedName = proposed;
        return QDir(folder).filePath(proposed);
    };
    // The proposal is the archive that already holds the entry, in the game folder; the old
    // archive is kept under pakBackupName.
    click(tools().imgPak);
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
    EXPECT_EQ(askedName, QStringLiteral("data.pak"));
    EXPECT_EQ(QDir(askedFolder).canonicalPath(), QDir(game_.path()).canonicalPath());
    EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgPak), QStringLiteral("imgPak1"));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(pakBackupName(path("data.pak")))));

    // The tree shows the script once, still selected; reading it back gives the edited lines.
    const TreeNode* folder = cat().FindTreeNode(kGoblinDir + "goblin_0001");
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->children.size(), 1u);
    // The tree keeps the same node object, not a new one, and the folder holds it only once.
    EXPECT_EQ(folder->children[0].get(), node);
    EXPECT_EQ(w_->selectedNode(), node);
    // The archive now holds the edited text, while the view keeps its lines and its current row 2.
    EXPECT_EQ(ReadEntryData(cat(), node), crlf(edited));
    EXPECT_EQ(rowsShown(), edited);
    EXPECT_EQ(memo().itemIndex(), 2);

    // Selecting it again reads the archive's new entry.
    select(kHuman);
    select(kGuard);
    EXPECT_EQ(rowsShown(), edited);

    // Into a new archive: created, and the tree's entry now reads from it.
    w_->scriptSheet->choosePakFile = [&](const QString& folder, const QString&) { return QDir(folder).filePath("patch.pak"); };
    // A new archive name makes a new file, and the node's data then points at it.
    click(tools().imgPak);
    EXPECT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
    ASSERT_TRUE(QFile::exists(game_.filePath("patch.pak")));
    ASSERT_EQ(folder->children.size(), 1u);
    EXPECT_TRUE(QString::fromStdString(node->data->archive).endsWith(QStringLiteral("patch.pak")));
    EXPECT_EQ(ReadEntryData(cat(), node), crlf(edited));
}

TEST_F(ScriptSheet, CompressToPakKeepsTheTreesOpenFoldersSelectionAndScrollPosition) {
    select(kGuard);
    TreeNode* node = w_->selectedNode();
    QTreeView* tree = w_->tvDir;
    tree->expandAll();
    // A folder off the script's path closed again: a kept state differs from an opened path.
    tree->collapse(w_->treeModel().indexOf(cat().FindTreeNode("GRAPH\\long")));
    // Five rows high, so the tree has to scroll to show the node at the top; the ASSERT on scroll
    // checks this.
    tree->setFixedHeight(5 * tree->sizeHintForRow(0));
    QCoreApplication::processEvents();
    tree->scrollTo(w_->treeModel().indexOf(node), QAbstractItemView::PositionAtTop);
    const int scroll = tree->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);

    // Walks every folder node, skipping entries, and records its path and whether the view has it
    // open; it also checks that the model's own expanded state, which drives the folder icon,
    // agrees with the view.
    auto openFolders = [&] {
        std::vector<std::pair<std::string, bool>> state;
        std::function<void(const TreeNode&)> walk = [&](const TreeNode& n) {
            if (n.isEntry())
                return;
            const bool open = tree->isExpanded(w_->treeModel().indexOf(&n));
            EXPECT_EQ(w_->treeModel().isExpanded(&n), open) << n.text << ": the folder's icon follows";
            state.emplace_back(Catalogue::GetNodePath(&n), open);
            for (const auto& child : n.children)
                walk(*child);
        };
        for (const auto& root : cat().roots())
            walk(*root);
        return state;
    };
    const auto before = openFolders();
    // At least one folder must be closed, otherwise a tree that merely reopens everything would
    // pass.
    ASSERT_TRUE(std::count_if(before.begin(), before.end(), [](const auto& f) { return !f.second; }) > 0);

    w_->scriptSheet->choosePakFile = [&](const QString& folder, const QString& proposed) { return QDir(folder).filePath(proposed); };
    click(tools().imgPak);
    ASSERT_TRUE(w_->errors.isEmpty()) << w_->errors.join('\n').toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(openFolders(), before);
    EXPECT_EQ(w_->selectedNode(), node);
    // The tree is compared only after pending events are handled, so that any deferred rebuild has
    // happened.
    EXPECT_EQ(tree->verticalScrollBar()->value(), scroll);
}

TEST_F(ScriptSheet, CompressToPakIntoADamagedArchiveIsReportedByName) {
    select(kHuman);
    QFile bad(game_.filePath("bad.pak"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Twelve bytes that are not an archive this program wrote.
    bad.write(QByteArray("\xff\xff\xff\x7f garbage", 12));
    bad.close();
    w_->scriptSheet->choosePakFile = [&](const QString& folder, const QString&) { return QDir(folder).filePath("bad.pak"); };
    click(tools().imgPak);
    ASSERT_EQ(w_->errors.size(), 1);
    // Zero means the message came only after the progress splash was gone.
    EXPECT_EQ(w_->shownUnderASplash, 0) << "the splash closes before the message shows";
    EXPECT_TRUE(w_->errors[0].contains(QStringLiteral("bad.pak"))) << w_->errors[0].toStdString();
    EXPECT_EQ(TScriptToolPanel::pictureOf(tools().imgPak), QStringLiteral("imgPak1"));
    // The failed compress leaves the pak button's picture and the four shown rows as they were.
    EXPECT_EQ(memo().rowCount(), 4);
}

} // namespace
} // namespace dodari
