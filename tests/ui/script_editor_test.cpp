// The script list as an editor, driven with real key and mouse events: typing in Windows-1252,
// the editing keys, the gutter, mouse selection, double-click, the caret blink, the popup items,
// find, undo and the unsaved-changes prompt.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "app/editor_button_look.h"
#include "app/memo_widget.h"
#include "app/script_popup_items.h"
#include "app/script_tool_panel.h"
#include "app/unsaved_changes_guard.h"
#include "qt_test_environment.h"
#include "script/list_font.h"
#include "script/script_obj.h"
#include "script_test_support.h"

namespace dodari {
namespace {

using Lines = std::vector<std::string>;
const std::string kPath = "GRAPH\\OBJ\\GOBLIN_0001\\GOBLIN.ASL";

// Each test calls load once to get a fresh list box on its own lines, then drives it only through
// real key and mouse events or the widget's own calls.
class ScriptEditorWidget : public ::testing::Test {
protected:
    // The order matters: the box gets its script and clipboard before loading, the display mode is
    // set before loadScript reads the lines, and scriptLoaded follows the load. The window is
    // shown and exposed so mouse events reach the viewport, and focused so key clicks reach the
    // box.
    void load(const Lines& own, const Lines& cls = {})
    {
        if (!cls.empty())
            source.add("GRAPH\\OBJ\\GOBLIN.ASL", test::joinCrLf(cls));
        source.add(kPath, test::joinCrLf(own));
        memo = std::make_unique<TScriptListBox>();
        memo->setScript(&script);
        memo->setClipboard(&clip);
        script.displayMode = DisplayInheritedShown;
        script.loadScript(kPath, source, nullptr, true, true);
        memo->scriptLoaded();
        memo->setItemIndex(0);
        memo->resize(500, 300);
        memo->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(memo.get()));
        memo->setFocus();
    }
    QWidget* vp() { return memo->viewport(); }
    int cw() const { return script.listFont().charWidth(); }
    // Text starts 30 pixels in, past the gutter; the extra pixel lands inside the character cell
    // rather than on its left edge, and y is the middle of the row. With 8-pixel characters,
    // column 4 gives x 63; with 16-pixel rows, row 2 gives y 40.
    QPoint at(int row, int column) const
    {
        return QPoint(30 + column * cw() + 1, row * ListFont::kRowHeight + ListFont::kRowHeight / 2);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(memo.get(), k, m); }
    void place(int row, int column) { QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, at(row, column)); }
    Lines texts() const
    {
        Lines out;
        for (const ScriptLine& l : script.lines)
            out.push_back(l.text);
        return out;
    }
    int caret() const { return memo->editor().selection.caretColumn; }
    // A typed character as the keyboard layer delivers it (QTest only types ASCII).
    void typeChar(const QString& text)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QCoreApplication::sendEvent(memo.get(), &press);
    }

    test::MapSource source;
    TScriptObj script;
    test::FakeClipboard clip;
    // Declared last so it is destroyed first, before the script and clipboard it holds pointers
    // to.
    std::unique_ptr<TScriptListBox> memo;
};

// Clicking at column 4 of the two-character "ab" and typing pads the gap with two spaces. The
// caret ends at 7: five characters, plus the two accepted ones; the refused character neither
// changes the text nor moves the caret.
TEST_F(ScriptEditorWidget, TypingPadsAndTakesOnlyWindows1252)
{
    load({"ab", "ON INIT {"});
    place(0, 4);
    QTest::keyClicks(memo.get(), "x");
    EXPECT_EQ(texts()[0], "ab  x");
    typeChar(QString::fromUtf8("\xC3\xA9")); // e acute
    typeChar(QString::fromUtf8("\xE2\x82\xAC")); // the euro sign
    EXPECT_EQ(texts()[0], "ab  x\xE9\x80");
    typeChar(QString::fromUtf8("\xC4\x89")); // c circumflex: not in the code page
    EXPECT_EQ(texts()[0], "ab  x\xE9\x80");
    EXPECT_EQ(caret(), 7);
}

// Backspace at column 0 of row 1 joins "ghi" onto "abc def" and leaves the caret at 7, the old
// length of row 0. Ctrl+Backspace from column 10 takes "defghi" and the space before it, leaving
// "abc" with the caret at 3.
TEST_F(ScriptEditorWidget, JoinsAndWordKeysAtTheEnds)
{
    load({"abc def", "ghi"});
    place(0, 0);
    key(Qt::Key_Backspace); // first row: nothing to join onto
    EXPECT_EQ(texts(), (Lines{"abc def", "ghi"}));
    key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(caret(), 0);
    EXPECT_EQ(memo->itemIndex(), 0);
    place(1, 3);
    key(Qt::Key_Right, Qt::ControlModifier); // end of the last line: stays
    EXPECT_EQ(caret(), 3);
    EXPECT_EQ(memo->itemIndex(), 1);
    place(1, 0);
    key(Qt::Key_Backspace);
    EXPECT_EQ(texts(), (Lines{"abc defghi"}));
    EXPECT_EQ(caret(), 7);
    key(Qt::Key_End);
    EXPECT_EQ(caret(), 10);
    key(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(texts(), (Lines{"abc"}));
    EXPECT_EQ(caret(), 3);
}

// The pasted text splits "xy" at column 1: "x" takes the first pasted line, the final CRLF leaves
// "y" on its own row, and the caret goes to column 0 of that row (row 5).
TEST_F(ScriptEditorWidget, CopyAndPasteThroughKeys)
{
    load({"abc", "", "def", "xy"});
    place(0, 1);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clip.content, "bc\r\nde\r\n");
    clip.content = "a\r\nb\r\n";
    place(3, 1);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(texts(), (Lines{"abc", "", "def", "xa", "b", "y"}));
    EXPECT_EQ(memo->itemIndex(), 5);
    EXPECT_EQ(caret(), 0);
}

// x 10 lies in the gutter, left of the text at 30. A comment-only row loses a breakpoint it had
// and never gets one; an empty row has no record. A press at row 10, below the four rows, records
// row 4, one past the last, and changes neither the current row nor any breakpoint.
TEST_F(ScriptEditorWidget, GutterPressesAndPressBelowTheLastRow)
{
    load({"ACCEPT", "// note", "", "END"});
    QSignalSpy refresh(memo.get(), &TScriptListBox::debuggerButtonsNeeded);
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(10, at(0, 0).y()));
    EXPECT_TRUE(script.record(0)->breakpoint);
    EXPECT_GT(refresh.count(), 0);
    script.record(1)->breakpoint = true;
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(10, at(1, 0).y()));
    EXPECT_FALSE(script.record(1)->breakpoint); // comment only: cleared
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(10, at(1, 0).y()));
    EXPECT_FALSE(script.record(1)->breakpoint); // and never set
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(10, at(2, 0).y()));
    EXPECT_EQ(script.record(2), nullptr); // empty line: nothing
    const int current = memo->itemIndex();
    QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, QPoint(10, at(10, 0).y()));
    EXPECT_EQ(memo->editor().mouseDownRow, 4);
    EXPECT_EQ(memo->itemIndex(), current);
    EXPECT_FALSE(script.record(3)->breakpoint);
}

TEST_F(ScriptEditorWidget, DragSelectsAndDoubleClickSelectsTheWord)
{
    load({"SET $a \"hi\"", "next"});
    QTest::mousePress(vp(), Qt::LeftButton, Qt::NoModifier, at(0, 1));
    // Built by hand so that the move carries the held left button in its buttons.
    QMouseEvent move(QEvent::MouseMove, QPointF(at(1, 2)), vp()->mapToGlobal(QPointF(at(1, 2))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(vp(), &move);
    QTest::mouseRelease(vp(), Qt::LeftButton, Qt::NoModifier, at(1, 2));
    const EditorSelection& sel = memo->editor().selection;
    EXPECT_TRUE(sel.shown);
    EXPECT_EQ(sel.startRow, 0);
    EXPECT_EQ(sel.endRow, 1);
    EXPECT_EQ(sel.endColumn, 2);
    EXPECT_EQ(memo->itemIndex(), 1);

    // On SET $a "hi", column 5 is in "$a", so the word selection runs from column 4 to 6, the "$"
    // counting as part of the word.
    QTest::mouseDClick(vp(), Qt::LeftButton, Qt::NoModifier, at(0, 5));
    EXPECT_TRUE(sel.shown);
    EXPECT_EQ(sel.startColumn, 4);
    EXPECT_EQ(sel.endColumn, 6);
    EXPECT_TRUE(memo->editor().wordLock);

    QTest::mouseDClick(vp(), Qt::LeftButton, Qt::NoModifier, at(1, 20)); // beyond the end of the line
    EXPECT_FALSE(sel.shown);
}

TEST_F(ScriptEditorWidget, CaretBlinksOnlyWhileActive)
{
    load({"abc"});
    EXPECT_FALSE(memo->active());
    memo->setActive(true);
    EXPECT_TRUE(memo->active());
    const bool phase = memo->editor().caretPhase;
    // The phase has to flip within two seconds while active; after deactivating, 900 ms without a
    // flip shows the blink timer stopped.
    QTRY_VERIFY_WITH_TIMEOUT(memo->editor().caretPhase != phase, 2000);
    memo->setActive(false);
    EXPECT_FALSE(memo->active());
    const bool stopped = memo->editor().caretPhase;
    QTest::qWait(900);
    EXPECT_EQ(memo->editor().caretPhase, stopped);
}

TEST_F(ScriptEditorWidget, PopupItemsListEventsLabelsAndTheFindWord)
{
    // The events are listed sorted, "Alpha" before "zeta", and not in file order; the label is
    // listed without its ">>".
    load({"ON zeta {", "  GOTO far_away", "}", ">>far_away", "ON Alpha {", "}"});
    QMenu pop;
    TScriptPopupItems items(&pop, memo.get());
    // Column 9 of "  GOTO far_away" lies inside "far_away", so that word is offered to Find Next.
    QTest::mouseClick(vp(), Qt::RightButton, Qt::NoModifier, at(1, 9));
    items.popScriptPopup();
    const QList<QAction*> events = items.mnuScriptEvent->actions();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0]->text(), QStringLiteral("Alpha"));
    EXPECT_EQ(events[1]->text(), QStringLiteral("zeta"));
    ASSERT_EQ(items.mnuScriptLabel->actions().size(), 1);
    EXPECT_EQ(items.mnuScriptLabel->actions()[0]->text(), QStringLiteral("far_away"));
    EXPECT_TRUE(items.mnuFindNext->isVisible());
    EXPECT_EQ(items.mnuFindNext->text(), QStringLiteral("Find Next far_away (F3)"));

    events[0]->trigger();
    EXPECT_EQ(memo->itemIndex(), 4);
    QTest::mouseClick(vp(), Qt::RightButton, Qt::NoModifier, at(1, 9));
    items.mnuFindNext->trigger();
    // The search starts after the pressed row 1 and finds ">>far_away" on row 3, with the caret at
    // the match's start, column 2.
    EXPECT_EQ(memo->itemIndex(), 3); // the label line, after the word on the pressed row
    EXPECT_EQ(caret(), 2);

    QTest::mouseClick(vp(), Qt::RightButton, Qt::NoModifier, at(2, 0)); // "}" holds no word
    items.popScriptPopup();
    EXPECT_FALSE(items.mnuFindNext->isVisible());
}

TEST_F(ScriptEditorWidget, FindShowsThePressedLookAndWraps)
{
    load({"one", "two one", "three"});
    TScriptToolPanel panel;
    QObject::connect(memo.get(), &TScriptListBox::editorButtonPressed,
                     [&](EditorButton b) { showEditorButtonPressed(panel, b); });
    QObject::connect(memo.get(), &TScriptListBox::editorButtonReleased,
                     [&](EditorButton b) { releaseEditorButton(panel, b); });
    std::string proposed;
    // The asker is offered "three", the word at the caret, and must see the Find button drawn
    // pressed while it runs; it answers "one".
    memo->setFindTextAsker([&](const std::string& p) {
        proposed = p;
        EXPECT_EQ(TScriptToolPanel::pictureOf(panel.imgFind), QStringLiteral("imgFind2"));
        return std::optional<std::string>("one");
    });
    place(2, 1);
    key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(proposed, "three");
    // The search starts after row 2, finds nothing below, and wraps round to row 0.
    EXPECT_EQ(memo->itemIndex(), 0); // wrapped to the top
    EXPECT_EQ(TScriptToolPanel::pictureOf(panel.imgNext), QStringLiteral("imgNext2"));
    QTRY_COMPARE_WITH_TIMEOUT(TScriptToolPanel::pictureOf(panel.imgNext), QStringLiteral("imgNext1"), 2000);
    key(Qt::Key_F3);
    EXPECT_EQ(memo->itemIndex(), 1);
    // "one" starts at column 4 of "two one"; the next F3 finds nothing below row 1 and wraps to
    // row 0.
    EXPECT_EQ(caret(), 4);
    key(Qt::Key_F3);
    EXPECT_EQ(memo->itemIndex(), 0);
}

TEST_F(ScriptEditorWidget, UndoRedoAndTheEditedSignal)
{
    load({"ab", "cd"});
    QSignalSpy edited(memo.get(), &TScriptListBox::editedChanged);
    place(0, 2);
    QTest::keyClicks(memo.get(), "xy");
    key(Qt::Key_Return);
    key(Qt::Key_Delete); // joins "cd" back onto the new empty line
    EXPECT_EQ(texts(), (Lines{"abxy", "cd"}));
    ASSERT_GE(edited.count(), 1);
    EXPECT_TRUE(edited.first().at(0).toBool());
    EXPECT_TRUE(memo->edited());
    // Each undo takes back one step: the join, then the Return, then both typed characters
    // together. Back at the loaded text the box counts as unedited, and editedChanged last sends
    // false.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(texts(), (Lines{"abxy", "", "cd"}));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(texts(), (Lines{"abxy", "cd"}));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(texts(), (Lines{"ab", "cd"}));
    EXPECT_FALSE(memo->edited());
    EXPECT_FALSE(edited.last().at(0).toBool());
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(texts(), (Lines{"abxy", "cd"}));
    memo->markSaved();
    EXPECT_FALSE(memo->edited());
    memo->scriptLoaded();
    // scriptLoaded clears the undo steps, so this undo changes nothing.
    key(Qt::Key_Z, Qt::ControlModifier); // loading forgot the steps
    EXPECT_EQ(texts(), (Lines{"abxy", "cd"}));
}

// confirm returns whether the caller may go on: it asks nothing when unedited, stops on Cancel,
// goes on without saving on Discard, and on Save gives the save's own result.
TEST(UnsavedChangesGuard, AsksOnlyWhenEditedAndFollowsTheChoice)
{
    UnsavedChangesGuard guard(nullptr);
    QString asked;
    UnsavedChoice choice = UnsavedChoice::Cancel;
    guard.setAsk([&](const QString& q) {
        asked = q;
        return choice;
    });
    int saves = 0;
    bool saveWorks = true;
    auto save = [&] {
        ++saves;
        return saveWorks;
    };
    EXPECT_TRUE(guard.confirm(false, "goblin", save));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(guard.confirm(true, "goblin", save));
    EXPECT_EQ(asked, QStringLiteral("Save changes to goblin?"));
    choice = UnsavedChoice::Discard;
    EXPECT_TRUE(guard.confirm(true, "goblin", save));
    EXPECT_EQ(saves, 0);
    choice = UnsavedChoice::Save;
    EXPECT_TRUE(guard.confirm(true, "goblin", save));
    saveWorks = false; // a failed or cancelled save keeps the user where they are
    EXPECT_FALSE(guard.confirm(true, "goblin", save));
    EXPECT_EQ(saves, 2);
}

} // namespace
} // namespace dodari
