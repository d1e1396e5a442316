// The script editor's keys, typing, word moves, find, mouse rules and undo on a loaded script.
#include <gtest/gtest.h>

#include <functional>

#include "script/goto_entries.h"
#include "script/script_debugger.h"
#include "script/script_editor.h"
#include "script/script_words.h"
#include "script_test_support.h"

namespace dodari {
namespace {

using test::FakeClipboard;
using test::LoadedScript;
using Lines = std::vector<std::string>;
using K = EditorKey;

// Stands in for the editor's host and records every callback. It counts refreshes and repaints,
// logs pressed and released buttons, debugger keys and edited marks, and owns the fake clipboard.
// askFindText keeps the proposed text in `asked` and returns `answer`; an empty optional plays the
// part of Cancel.
class FakeHost : public IScriptEditorHost {
public:
    void refreshDebuggerButtons() override { ++refreshes; }
    void repaintList() override { ++repaints; }
    void redrawRow(int) override {}
    // A fixed page of five rows keeps page moves predictable. In the three-row script of
    // ShiftKeysSelectAndPlainArrowsClear, PageUp from row 2 can only land on row 0.
    int pageRows() const override { return 5; }
    void processPendingMessages() override {}
    IScriptClipboard& clipboard() override { return clip; }
    std::optional<std::string> askFindText(const std::string& proposed) override
    {
        asked = proposed;
        return answer;
    }
    void buttonPressed(EditorButton b) override { pressed.push_back(b); }
    void buttonReleased(EditorButton b) override { released.push_back(b); }
    bool debuggerKey(DebuggerKey k) override
    {
        keys.push_back(k);
        // With no debugger attached the key is only recorded and reported as handled. With one
        // attached it goes through applyDebuggerKey, so the key really drives the run.
        return debugger ? applyDebuggerKey(*debugger, k) : true;
    }
    // Null unless a test attaches a real ScriptDebugger; EditsWhilePausedKeepTheRunOnItsStatement
    // is the one that does.
    ScriptDebugger* debugger = nullptr;
    void editedStateChanged(bool e) override { editedMarks.push_back(e); }

    int refreshes = 0, repaints = 0;
    FakeClipboard clip;
    std::string asked;
    std::optional<std::string> answer;
    std::vector<EditorButton> pressed, released;
    std::vector<DebuggerKey> keys;
    std::vector<bool> editedMarks;
};

// A loaded script with the editor on it; row and caret placed by the test.
struct Editing {
    LoadedScript s;
    FakeHost host;
    ScriptEditor ed;

    // The view gets one row per displayed line, taken from displayToModel, before the editor is
    // attached to the script and this host. Row 0 is then selected, so every test starts on the
    // first displayed row.
    Editing(const Lines& own, const Lines& cls = {}, int mode = DisplayInheritedShown) : s(cls, own, mode)
    {
        s.view.rows = static_cast<int>(s.script.displayToModel.size());
        ed.attach(&s.script, &host);
        s.view.selected = 0;
    }
    // Sets the selected row and caret column directly rather than through keys, so no selection is
    // started and nothing is recorded for undo.
    void at(int row, int caret)
    {
        s.view.selected = row;
        ed.state().selection.caretColumn = caret;
    }
    // Each byte goes through unsigned char, so bytes above 127 (such as 163 below) reach keyPress
    // as 128 to 255 rather than as negative values.
    void type(const std::string& text)
    {
        for (const char c : text)
            ed.keyPress(static_cast<unsigned char>(c));
    }
    bool key(K k, bool shift = false, bool ctrl = false) { return ed.keyDown(k, shift, ctrl); }
    int caret() const { return ed.state().selection.caretColumn; }
    int row() const { return s.view.selected; }
    Lines texts() const { return s.texts(); }
};

// ---- typing ------------------------------------------------------------------------------------------

TEST(EditorTyping, PadsVirtualSpaceAndRefusesControlsAndInheritedLines)
{
    // Row 0 is the instance's "ab" and row 1 is the inherited "// class", which can't be edited.
    Editing e({"ab"}, {"// class"}); // own lines come first
    // Column 5 lies three columns past the end of "ab". Typing pads with spaces up to the caret:
    // "ab" + "   " + "x" gives "ab   x", and the caret moves to 6.
    e.at(0, 5);
    e.type("x");
    EXPECT_EQ(e.texts()[0], "ab   x");
    EXPECT_EQ(e.caret(), 6);
    EXPECT_FALSE(e.ed.keyPress(9));   // tab
    EXPECT_FALSE(e.ed.keyPress(127)); // DEL
    EXPECT_TRUE(e.ed.keyPress(163));  // the pound sign is text
    EXPECT_EQ(e.texts()[0], std::string("ab   x\xA3"));
    // Typing on the inherited row is ignored; its text stays as loaded.
    e.at(1, 0);
    e.type("z");
    EXPECT_EQ(e.texts()[1], "// class");
}

TEST(EditorTyping, ReplacesTheSelection)
{
    Editing e({"hello world"});
    e.at(0, 0);
    // The selection then covers columns 0 to 6, and the typed "X" replaces it as a whole, leaving
    // "Xworld" and no visible selection.
    e.key(K::Right, true, true); // Ctrl+Shift+Right selects "hello "
    e.type("X");
    EXPECT_EQ(e.texts(), (Lines{"Xworld"}));
    EXPECT_FALSE(e.ed.state().selection.shown);
}

// ---- Backspace, Delete, Enter ---------------------------------------------------------------------

struct EditKeyCase {
    // Used as the generated test name's suffix, so each name must be unique and made only of
    // letters, digits and underscores.
    const char* name;
    Lines cls;
    Lines own;
    int row, caret;
    K key;
    bool ctrl;
    Lines expected;
    int expectRow, expectCaret;
};

// Fused, the class body of ON MAIN comes between the instance's body and its closing brace.
const Lines kClassMain = {"ON MAIN {", "PLAY \"x\"", "}"};
// Fused with kClassMain, the displayed rows are 0 "ON MAIN {", 1 "ACCEPT", 2 the inherited "PLAY
// \"x\"" and 3 the instance's "}". The cases below use these rows.
const Lines kOwnMain = {"ON MAIN {", "ACCEPT", "}"};
const Lines kFusedMain = {"ON MAIN {", "ACCEPT", "PLAY \"x\"", "}"};

class EditKeys : public ::testing::TestWithParam<EditKeyCase> {};

// Each case sets the caret, presses one key with Shift up, and then checks the displayed text and
// where the row and caret ended up.
TEST_P(EditKeys, ChangeTheLinesAndMoveTheCaret)
{
    const EditKeyCase& c = GetParam();
    Editing e(c.own, c.cls);
    e.at(c.row, c.caret);
    e.key(c.key, false, c.ctrl);
    EXPECT_EQ(e.texts(), c.expected);
    EXPECT_EQ(e.row(), c.expectRow);
    EXPECT_EQ(e.caret(), c.expectCaret);
}

// Worked cases. Joining "cd" onto "ab" puts the caret at 2, the old length of "ab". Delete at
// column 4 of "ab" pads two spaces before joining, giving "ab  cd". Ctrl+Backspace at column 6 of
// "abc def" removes "de" and the space before it, leaving "abcf" with the caret at 3. The
// kFusedMain cases check that no key joins a line with the inherited row 2, or splits that row.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditKeys,
    ::testing::Values(
        EditKeyCase{"backspace_removes_char", {}, {"abc"}, 0, 2, K::Backspace, false, {"ac"}, 0, 1},
        EditKeyCase{"backspace_in_virtual_space_moves", {}, {"abc"}, 0, 6, K::Backspace, false, {"abc"}, 0, 5},
        EditKeyCase{"backspace_joins", {}, {"ab", "cd"}, 1, 0, K::Backspace, false, {"abcd"}, 0, 2},
        EditKeyCase{"backspace_first_row_nothing", {}, {"ab", "cd"}, 0, 0, K::Backspace, false, {"ab", "cd"}, 0, 0},
        EditKeyCase{"backspace_after_inherited_nothing", kClassMain, kOwnMain, 3, 0, K::Backspace, false,
                    kFusedMain, 3, 0},
        EditKeyCase{"delete_before_inherited_nothing", kClassMain, kOwnMain, 1, 6, K::Delete, false,
                    kFusedMain, 1, 6},
        EditKeyCase{"delete_removes_char", {}, {"abc"}, 0, 0, K::Delete, false, {"bc"}, 0, 0},
        EditKeyCase{"delete_beyond_end_pads_and_joins", {}, {"ab", "cd"}, 0, 4, K::Delete, false,
                    {"ab  cd"}, 0, 4},
        EditKeyCase{"delete_end_of_last_line_nothing", {}, {"ab"}, 0, 2, K::Delete, false, {"ab"}, 0, 2},
        EditKeyCase{"enter_splits", {}, {"abcd"}, 0, 2, K::Enter, false, {"ab", "cd"}, 1, 0},
        EditKeyCase{"enter_beyond_end", {}, {"ab"}, 0, 5, K::Enter, false, {"ab", ""}, 1, 0},
        EditKeyCase{"enter_on_inherited_nothing", kClassMain, kOwnMain, 2, 1, K::Enter, false, kFusedMain, 2, 1},
        EditKeyCase{"ctrl_backspace_word_and_space", {}, {"abc def"}, 0, 7, K::Backspace, true, {"abc"}, 0, 3},
        EditKeyCase{"ctrl_backspace_trailing_blanks", {}, {"abc  "}, 0, 5, K::Backspace, true, {""}, 0, 0},
        EditKeyCase{"ctrl_backspace_mid_word", {}, {"abc def"}, 0, 6, K::Backspace, true, {"abcf"}, 0, 3},
        EditKeyCase{"ctrl_backspace_at_column_0", {}, {"abc"}, 0, 0, K::Backspace, true, {"abc"}, 0, 0}),
    [](const ::testing::TestParamInfo<EditKeyCase>& info) { return std::string(info.param.name); });

// The program counter and the return stack hold line numbers. Each split or join must shift them
// so they keep naming the same statement, not the same number.
TEST(EditorLines, SplitAndJoinKeepTheExecutionLineOnItsStatement)
{
    Editing e({"ON INIT {", "  PLAY \"a\"", "  ACCEPT", "}"});
    e.s.script.programCounter = 2;
    e.s.script.returnStack.push_back({3, ""});
    e.at(1, 4);
    e.key(K::Enter); // split line 1 in the middle: lines after it move down
    EXPECT_EQ(e.s.script.programCounter, 3);
    EXPECT_EQ(e.s.script.returnStack[0].returnLine, 4);
    e.at(3, 0);
    e.key(K::Enter); // at column 0 the statement moves down with its references
    EXPECT_EQ(e.texts()[4], "  ACCEPT");
    EXPECT_EQ(e.s.script.programCounter, 4);
    e.at(4, 0);
    e.key(K::Backspace); // joined onto the empty line above: still on "ACCEPT"
    EXPECT_EQ(e.texts()[3], "  ACCEPT");
    EXPECT_EQ(e.s.script.programCounter, 3);
}

// A breakpoint lives in the line's record. Enter at column 0 inserts an empty line above, and the
// record of "  ACCEPT" moves with it from index 1 to 2.
TEST(EditorLines, BreakpointMovesWithItsStatementOnEnterAtColumn0)
{
    Editing e({"ON INIT {", "  ACCEPT"});
    e.s.script.record(1)->breakpoint = true;
    e.at(1, 0);
    e.key(K::Enter);
    ASSERT_NE(e.s.script.record(2), nullptr);
    EXPECT_TRUE(e.s.script.record(2)->breakpoint);
}

// ---- caret moves and selection ------------------------------------------------------------------

TEST(EditorCaret, WordRightAndLeftAtBothEnds)
{
    // "(( )" holds no identifier, so word moves skip it. Ctrl+Right from column 0 stops at 4, the
    // start of "def". The next Ctrl+Right passes the end of row 0 and the whole of row 1, stopping
    // at column 0 of "x". Ctrl+Left from 7 or from 5 lands on 4, and from 4 lands on 0.
    Editing e({"abc def", "(( )", "x"});
    e.at(0, 0);
    e.key(K::Right, false, true);
    EXPECT_EQ(e.caret(), 4);
    e.key(K::Right, false, true); // past "def": next line, which has no identifier, then "x"
    EXPECT_EQ(e.row(), 2);
    EXPECT_EQ(e.caret(), 0);
    e.at(2, 1);
    e.key(K::Right, false, true); // end of the last line: nothing changes
    EXPECT_EQ(e.row(), 2);
    EXPECT_EQ(e.caret(), 1);

    e.at(0, 7);
    e.key(K::Left, false, true);
    EXPECT_EQ(e.caret(), 4);
    e.at(0, 5); // inside "def"
    e.key(K::Left, false, true);
    EXPECT_EQ(e.caret(), 4);
    e.key(K::Left, false, true);
    EXPECT_EQ(e.caret(), 0);
    e.key(K::Left, false, true); // column 0 of row 0 stays
    EXPECT_EQ(e.row(), 0);
    EXPECT_EQ(e.caret(), 0);
    e.at(2, 0);
    e.key(K::Left, false, true); // back over a line without identifiers to the end of row 0
    EXPECT_EQ(e.row(), 0);
    EXPECT_EQ(e.caret(), 7);
}

TEST(EditorCaret, ShiftKeysSelectAndPlainArrowsClear)
{
    // Shift+End from column 2 of "abcdef" selects columns 2 to 6. Shift keys move only the end of
    // the selection, and the start stays at (0, 2). After the plain Home puts the caret at 0, a
    // plain Right clears the selection and leaves the caret at 1.
    Editing e({"abcdef", "ghij", "kl"});
    e.at(0, 2);
    e.key(K::End, true);
    const EditorSelection& sel = e.ed.state().selection;
    EXPECT_TRUE(sel.shown);
    EXPECT_EQ(sel.startColumn, 2);
    EXPECT_EQ(sel.endColumn, 6);
    e.key(K::Left, true); // shrinks the moving end
    EXPECT_EQ(sel.endColumn, 5);
    e.key(K::Down, true); // moves the row with the end
    EXPECT_EQ(e.row(), 1);
    EXPECT_EQ(sel.endRow, 1);
    e.key(K::Home); // leaves the selection in place
    EXPECT_TRUE(sel.shown);
    e.key(K::Right);
    EXPECT_FALSE(sel.shown);
    EXPECT_EQ(e.caret(), 1);

    e.at(1, 1);
    e.key(K::Up, true); // starts a selection, then the list moves up
    EXPECT_TRUE(sel.shown);
    EXPECT_EQ(sel.startRow, 1);
    EXPECT_EQ(sel.endRow, 0);
    EXPECT_EQ(e.row(), 0);

    // Ctrl+A selects from the first row to the end of the last one. The caret ends on row 2 at
    // column 2, the length of "kl".
    e.key(K::Down);
    e.key(K::A, false, true);
    EXPECT_EQ(e.row(), 2);
    EXPECT_EQ(sel.endColumn, 2);
    EXPECT_EQ(sel.startRow, 0);
    EXPECT_TRUE(sel.shown);
    e.key(K::PageUp);
    EXPECT_EQ(e.row(), 0);
    // Ctrl+End goes to the end of the last row whatever row PageUp left selected.
    e.key(K::End, false, true);
    EXPECT_EQ(e.row(), 2);
    EXPECT_EQ(e.caret(), 2);
}

// ---- clipboard ---------------------------------------------------------------------------------------

TEST(EditorClipboard, CopyWithBlankLineCutAndPasteLines)
{
    // The selection runs from (0, 1) over the empty row 1 to (2, 2). The copied text is "bc" and
    // "de", each ended by CRLF; the empty middle row adds no line of its own. The Copy button is
    // pressed and released once for the key.
    Editing e({"abc", "", "def", "xy"});
    e.at(0, 1);
    e.key(K::Down, true);
    e.key(K::Down, true);
    e.key(K::Right, true);
    e.key(K::C, false, true);
    EXPECT_EQ(e.host.clip.content, "bc\r\nde\r\n");
    EXPECT_EQ(e.host.pressed, (std::vector<EditorButton>{EditorButton::Copy}));
    EXPECT_EQ(e.host.released, (std::vector<EditorButton>{EditorButton::Copy}));

    e.key(K::Right); // no selection: copy empties the clipboard
    e.key(K::C, false, true);
    EXPECT_EQ(e.host.clip.content, "");

    // Pasting two CRLF-ended lines at column 1 of "xy" splits it. "x" takes "a", "b" becomes a
    // line of its own, and "y" follows. The final CRLF leaves the caret at column 0 of the "y"
    // row, row 5.
    e.host.clip.content = "a\r\nb\r\n";
    e.at(3, 1);
    e.key(K::V, false, true);
    EXPECT_EQ(e.texts(), (Lines{"abc", "", "def", "xa", "b", "y"}));
    EXPECT_EQ(e.row(), 5);
    EXPECT_EQ(e.caret(), 0);
}

// ---- find ------------------------------------------------------------------------------------------

TEST(EditorFind, NextNeverFindsTheSameHitTwiceAndWraps)
{
    // The search starts after the caret on row 1. The first hit is "one" at column 5 of row 2. The
    // selection covers the whole space-delimited word "one_more", columns 5 to 13, and wordLock is
    // set.
    Editing e({"GOTO one", "x", "PLAY one_more", "one"});
    e.host.answer = "one";
    e.at(1, 0);
    e.key(K::F, false, true);
    EXPECT_EQ(e.host.asked, "x"); // the word at the caret is proposed
    EXPECT_EQ(e.row(), 2);
    EXPECT_EQ(e.caret(), 5);
    const EditorSelection& sel = e.ed.state().selection;
    EXPECT_TRUE(sel.shown);
    EXPECT_EQ(sel.startColumn, 5);
    EXPECT_EQ(sel.endColumn, 13); // the space-delimited word
    EXPECT_TRUE(e.ed.state().wordLock);
    // F3 continues from the last hit: row 3 comes next, then a wrap to "one" on row 0, then row 2
    // again.
    e.key(K::F3);
    EXPECT_EQ(e.row(), 3);
    EXPECT_EQ(e.caret(), 0);
    e.key(K::F3); // wraps to the top
    EXPECT_EQ(e.row(), 0);
    EXPECT_EQ(e.caret(), 5);
    e.key(K::F3);
    EXPECT_EQ(e.row(), 2);

    e.host.answer.reset(); // Cancel empties the find text: F3 then does nothing
    e.key(K::F, false, true);
    e.key(K::F3);
    EXPECT_EQ(e.row(), 2);
    EXPECT_TRUE(e.ed.state().findText.empty());
}

TEST(EditorFind, OnlyHitIsNotFoundAgain)
{
    // findText is set directly, so F3 searches without asking. From row 1 the only hit is at (0,
    // 1). A second F3 leaves the row and caret where they were.
    Editing e({"abc", "zz"});
    e.ed.state().findText = "b";
    e.at(1, 0);
    e.key(K::F3);
    EXPECT_EQ(e.row(), 0);
    EXPECT_EQ(e.caret(), 1);
    e.key(K::F3); // the current row is not searched again before the caret
    EXPECT_EQ(e.row(), 0);
    EXPECT_EQ(e.caret(), 1);
}

// ---- debugger keys ---------------------------------------------------------------------------------

TEST(EditorDebuggerKeys, ReachTheDebugger)
{
    // With no debugger attached each key is only logged. F4, F5, F6, F8 and F9 map in that order
    // to RunToCursor, ToggleBreakpoint, SetCursorHere, Step and Run. Ctrl+F2 sends Reset only once
    // programCounter marks a running statement, so the first press adds nothing.
    Editing e({"ON INIT {", "ACCEPT", "}"});
    for (K k : {K::F4, K::F5, K::F6, K::F8, K::F9})
        e.key(k);
    e.key(K::F2, false, true); // nothing runs: no reset
    e.s.script.programCounter = 1;
    e.key(K::F2, false, true);
    EXPECT_EQ(e.host.keys, (std::vector<DebuggerKey>{DebuggerKey::RunToCursor, DebuggerKey::ToggleBreakpoint,
                                                     DebuggerKey::SetCursorHere, DebuggerKey::Step,
                                                     DebuggerKey::Run, DebuggerKey::Reset}));
}

// A debugger view that ignores every call and always reports the script page as active, so the
// debugger can run without a window.
class QuietView : public IDebuggerView {
public:
    void processPendingMessages() override {}
    void repaintList() override {}
    void animationAdded(const std::string&) override {}
    void reportProblem(const std::string&) override {}
    void showToolbar(const DebuggerToolbar&) override {}
    bool scriptPageActive() const override { return true; }
    void activateScriptPage() override {}
    void clearNavigationHistory() override {}
    void pause(int) override {}
    void closeHoverPreview() override {}
    void setCaretBlinking(bool) override {}
    void fillAnimationList(const std::vector<std::string>&) override {}
    void setFrameTimer(bool) override {}
    void restoreCaption() override {}
};

TEST(EditorDebuggerKeys, EditsWhilePausedKeepTheRunOnItsStatement)
{
    // Each escape is closed before the following text. Written as "\xA7a", the 'a' would be read
    // as another hex digit of the same escape.
    Editing e({"ON INIT {", "  SET \xA7" "a 1", "  SET \xA7" "b 2", "  ACCEPT", "}"});
    QuietView view;
    ScriptDebugger debugger(e.s.script, view);
    e.host.debugger = &debugger;
    e.at(2, 0);
    // F5 puts a breakpoint on row 2, "SET ... b 2". F9 then runs the first SET and stops before
    // that row.
    e.key(K::F5);
    ASSERT_TRUE(e.s.script.record(2)->breakpoint);
    e.key(K::F9); // pauses on the breakpoint
    ASSERT_EQ(e.s.script.programCounter, 2);
    EXPECT_EQ(e.s.script.getVariable("\xA7" "a"), "1");
    // Enter at column 2 splits the two leading blanks from the statement. "SET ... b 2" becomes
    // row 3, and both the paused counter and the breakpoint follow it there.
    e.at(2, 2);
    e.key(K::Enter); // the statement moves down, and the run with it
    EXPECT_EQ(e.s.script.programCounter, 3);
    EXPECT_EQ(e.texts()[3], "SET \xA7" "b 2");
    EXPECT_TRUE(e.s.script.record(3)->breakpoint);
    e.s.script.record(3)->breakpoint = false;
    // With the breakpoint cleared, the run resumes from the moved statement and finishes; -1 marks
    // that nothing is running any more.
    e.key(K::F9);
    EXPECT_EQ(e.s.script.getVariable("\xA7" "b"), "2");
    EXPECT_EQ(e.s.script.programCounter, -1);
}

// ---- mouse -----------------------------------------------------------------------------------------

TEST(EditorMouse, GutterTogglesClearsOrIgnores)
{
    // x = 10 falls in the gutter left of the text, which starts at x = 30 in the tests below. A
    // press there toggles a statement's breakpoint. It only ever clears one on a comment line, and
    // does nothing on an empty line, which has no record.
    Editing e({"ACCEPT", "// note", ""});
    e.ed.mouseDown(0, 10, false);
    EXPECT_TRUE(e.s.script.record(0)->breakpoint);
    e.ed.mouseDown(0, 10, false);
    EXPECT_FALSE(e.s.script.record(0)->breakpoint);
    e.s.script.record(1)->breakpoint = true;
    e.ed.mouseDown(1, 10, false); // a comment-only line is cleared, never set
    EXPECT_FALSE(e.s.script.record(1)->breakpoint);
    e.ed.mouseDown(1, 10, false);
    EXPECT_FALSE(e.s.script.record(1)->breakpoint);
    e.ed.mouseDown(2, 10, false); // an empty line has no record: nothing happens
    EXPECT_EQ(e.s.script.record(2), nullptr);
    e.ed.mouseDown(-1, 10, false); // below the last row
    // A row of -1 stands for a press below the last row, and mouseDownRow becomes 3, the number of
    // rows.
    EXPECT_EQ(e.ed.state().mouseDownRow, 3);
}

TEST(EditorMouse, PressDragAndDoubleClick)
{
    Editing e({"SET $a \"hi\"", "x"});
    // The text starts at x = 30, and a press at 30 + n * w + 1 lands in column n. Here 4w + 1
    // gives column 4.
    const int w = e.s.script.listFont().charWidth();
    e.at(0, 0);
    e.ed.mouseDown(0, 30 + 4 * w + 1, false);
    EXPECT_EQ(e.caret(), 4);
    e.ed.mouseDrag(30 + 6 * w);
    EXPECT_TRUE(e.ed.state().selection.shown);
    EXPECT_EQ(e.ed.state().selection.endColumn, 6);
    // The second press of a double-click comes with the flag set. doubleClickResult(false) leaves
    // the dragged selection 4 to 6 in place and locks it, so the drag that follows changes
    // nothing.
    e.ed.mouseDown(0, 30 + 5 * w, true); // second press of a double-click keeps the selection start
    e.ed.doubleClickResult(false);
    EXPECT_EQ(e.ed.state().selection.startColumn, 4);
    EXPECT_EQ(e.ed.state().selection.endColumn, 6);
    EXPECT_TRUE(e.ed.state().wordLock);
    e.ed.mouseDrag(30 + 10 * w); // locked: dragging changes nothing
    EXPECT_EQ(e.ed.state().selection.endColumn, 6);

    // Double-clicking past the end of the line selects nothing.
    e.ed.mouseDown(0, 30 + 40 * w, false); // beyond the end of the line
    e.ed.mouseDown(0, 30 + 40 * w, true);
    e.ed.doubleClickResult(false);
    EXPECT_FALSE(e.ed.state().selection.shown);

    bool asked = false;
    e.ed.mouseDown(0, 30 + 1 * w, false);
    // The callback receives the row and the x offset from the text's left edge, 30 + w minus 30 =
    // w. Returning true means the click was handled, and no selection is made.
    e.ed.doubleClick([&](int row, int offset) {
        asked = row == 0 && offset == w;
        return true;
    });
    EXPECT_TRUE(asked);
    EXPECT_FALSE(e.ed.state().selection.shown);
}

// ---- popup menu ------------------------------------------------------------------------------------

TEST(EditorPopup, EventAndLabelCaptions)
{
    struct Case {
        std::string line;
        bool event;
        std::string eventCaption;
        bool label;
        std::string labelCaption;
    };
    // From the cases: "ON" must be the first word after leading blanks, and the event caption is
    // the word after it. Commented-out lines give neither caption. A label caption is everything
    // after ">>" to the end of the line, trailing comment included. One line can give both an
    // event and a label.
    const std::vector<Case> cases = {
        {"  ON INIT { // start", true, "INIT", false, ""},
        {"ON MAIN", true, "MAIN", false, ""},
        {"// ON LOAD {", false, "", false, ""},
        {"XON LOAD {", false, "", false, ""},
        {">>here // x", false, "", true, "here // x"},
        {">>there", false, "", true, "there"},
        {"// >>gone", false, "", false, ""},
        {"ON HIT { >>both", true, "HIT", true, "both"},
    };
    for (const Case& c : cases) {
        bool found = false;
        EXPECT_EQ(eventCaptionOf(c.line, found), c.eventCaption) << c.line;
        EXPECT_EQ(found, c.event) << c.line;
        EXPECT_EQ(labelCaptionOf(c.line, found), c.labelCaption) << c.line;
        EXPECT_EQ(found, c.label) << c.line;
    }
}

TEST(EditorPopup, SortedAndInheritedSkippedWhenHidden)
{
    // In hidden mode the inherited "ON CLASS {" is left out. Captions sort without regard to case,
    // so "alpha" comes before "Beta". An entry's line is the displayed row of its text; "ON alpha
    // {" is row 2.
    Editing hidden({"ON zeta {", ">>Beta", "ON alpha {", ">>alpha"}, {"ON CLASS {"}, DisplayInheritedHidden);
    GotoEntries g = gotoEntries(hidden.s.script);
    ASSERT_EQ(g.events.size(), 2u);
    EXPECT_EQ(g.events[0].caption, "alpha");
    EXPECT_EQ(g.events[0].line, 2);
    EXPECT_EQ(g.events[1].caption, "zeta");
    ASSERT_EQ(g.labels.size(), 2u);
    EXPECT_EQ(g.labels[0].caption, "alpha");
    EXPECT_EQ(g.labels[1].caption, "Beta");

    // With inherited lines shown, the class's event is listed too, and "CLASS" sorts ahead of
    // "zeta".
    Editing shown({"ON zeta {"}, {"ON CLASS {"}, DisplayInheritedShown);
    g = gotoEntries(shown.s.script);
    ASSERT_EQ(g.events.size(), 2u);
    EXPECT_EQ(g.events[0].caption, "CLASS");
}

TEST(EditorPopup, FindNextWordAtTheMouseDownRow)
{
    Editing e({"GOTO far_away", "(("});
    const int w = e.s.script.listFont().charWidth();
    // popupFindWord reads the identifier at the last press. Column 7 lies inside "far_away", which
    // spans columns 5 to 13; the "((" row has no identifier and gives an empty word.
    e.ed.mouseDown(0, 30 + 7 * w, false);
    EXPECT_EQ(e.ed.popupFindWord(), "far_away");
    e.ed.mouseDown(1, 30 + 1 * w, false);
    EXPECT_EQ(e.ed.popupFindWord(), "");
}

// ---- undo ------------------------------------------------------------------------------------------

TEST(EditorUndo, EveryKindOfEditComesBack)
{
    struct Case {
        const char* name;
        Lines own;
        int row, caret;
        std::function<void(Editing&)> edit;
        // When false, undo is checked only for bringing back a visible selection, not for
        // restoring the row and caret.
        bool caretBack = true; // a selection edit puts back the selection as it was instead
    };
    const std::vector<Case> cases = {
        {"typing", {"abc"}, 0, 1, [](Editing& e) { e.type("xyz"); }},
        {"split", {"abcd"}, 0, 2, [](Editing& e) { e.key(K::Enter); }},
        {"join_backspace", {"ab", "cd"}, 1, 0, [](Editing& e) { e.key(K::Backspace); }},
        {"join_delete", {"ab", "cd"}, 0, 4, [](Editing& e) { e.key(K::Delete); }},
        {"delete_char", {"abc"}, 0, 1, [](Editing& e) { e.key(K::Delete); }},
        {"delete_word", {"abc def"}, 0, 7, [](Editing& e) { e.key(K::Backspace, false, true); }},
        {"delete_selection", {"abc", "def", "ghi"}, 0, 1,
         [](Editing& e) {
             e.key(K::Down, true);
             e.key(K::Down, true);
             e.key(K::Delete);
         },
         false},
        {"cut", {"abc", "def"}, 0, 0,
         [](Editing& e) {
             e.key(K::A, false, true);
             e.key(K::X, false, true);
         },
         false},
        {"paste", {"xy", "z"}, 0, 1,
         [](Editing& e) {
             e.host.clip.content = "a\r\nb\r\n";
             e.key(K::V, false, true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editing e(c.own);
        e.s.script.record(0)->breakpoint = true;
        e.s.script.programCounter = e.s.script.lineCount() - 1;
        const int pc = e.s.script.programCounter;
        e.at(c.row, c.caret);
        c.edit(e);
        const Lines edited = e.texts();
        ASSERT_NE(edited, c.own);
        EXPECT_TRUE(e.ed.edited());
        e.key(K::Z, false, true);
        EXPECT_EQ(e.texts(), c.own);
        if (c.caretBack) {
            EXPECT_EQ(e.row(), c.row);
            EXPECT_EQ(e.caret(), c.caret);
        } else {
            EXPECT_TRUE(e.ed.state().selection.shown);
        }
        ASSERT_NE(e.s.script.record(0), nullptr);
        EXPECT_TRUE(e.s.script.record(0)->breakpoint);
        EXPECT_EQ(e.s.script.programCounter, pc);
        EXPECT_EQ(static_cast<int>(e.s.script.displayToModel.size()), e.s.script.lineCount());
        EXPECT_FALSE(e.ed.edited());
        e.key(K::Y, false, true);
        EXPECT_EQ(e.texts(), edited);
        EXPECT_TRUE(e.ed.edited());
    }
}

TEST(EditorUndo, TypingRunsGroupAndLoadingForgets)
{
    // A run of typed characters is one undo step, and a caret move ends the run. "de" is one step
    // and "X" another, so the depth is 2, and a third Ctrl+Z finds nothing left to undo.
    Editing e({"abc"});
    e.at(0, 3);
    e.type("de");
    e.key(K::Left);
    e.type("X");
    EXPECT_EQ(e.texts(), (Lines{"abcdXe"}));
    EXPECT_EQ(e.ed.undoDepth(), 2u);
    e.key(K::Z, false, true);
    EXPECT_EQ(e.texts(), (Lines{"abcde"}));
    e.key(K::Z, false, true);
    EXPECT_EQ(e.texts(), (Lines{"abc"}));
    e.key(K::Z, false, true); // nothing left
    EXPECT_EQ(e.texts(), (Lines{"abc"}));

    e.type("q");
    // markSaved makes the current text the unedited state, and the next keystroke marks it edited
    // again. scriptLoaded clears the undo history and tells the host the script is unedited.
    e.ed.markSaved();
    EXPECT_FALSE(e.ed.edited());
    e.type("r");
    EXPECT_TRUE(e.ed.edited());
    e.ed.scriptLoaded();
    EXPECT_FALSE(e.ed.canUndo());
    EXPECT_FALSE(e.ed.edited());
    EXPECT_EQ(e.host.editedMarks.back(), false);
}

TEST(EditorUndo, AScriptLoadedBehindTheEditorIsNeverUndoneInto)
{
    Editing e({"abc"});
    e.at(0, 3);
    e.type("d");
    ASSERT_TRUE(e.ed.edited());
    // The script is reloaded directly, not through the editor. The editor must notice it, dropping
    // its edited state and its undo history, so Ctrl+Z cannot bring back the typed "d".
    e.s.script.loadScript("GRAPH\\OBJ\\GOBLIN_0001\\GOBLIN.ASL", e.s.source, nullptr, true, true);
    EXPECT_FALSE(e.ed.edited());
    e.key(K::Z, false, true);
    EXPECT_EQ(e.texts(), (Lines{"abc"}));
    EXPECT_FALSE(e.ed.canUndo());
}

TEST(EditorUndo, JoinedBreakpointComesBack)
{
    // Backspace at column 0 of row 1 joins "ACCEPT" onto the line above, and its record with the
    // breakpoint goes away. Undo must rebuild that record, breakpoint included.
    Editing e({"PLAY \"a\"", "ACCEPT"});
    e.s.script.record(1)->breakpoint = true;
    e.at(1, 0);
    e.key(K::Backspace);
    EXPECT_EQ(e.s.script.lineCount(), 1);
    e.key(K::Z, false, true);
    ASSERT_NE(e.s.script.record(1), nullptr);
    EXPECT_TRUE(e.s.script.record(1)->breakpoint);
}

// ---- word rules ------------------------------------------------------------------------------------

TEST(EditorWords, IdentifierAndSpaceWordAtTheCaret)
{
    // The identifier is found both for a caret inside it (column 6 of "far_away") and for a caret
    // just past its end (column 4, after "GOTO"). A caret past the line's end gives "".
    // spaceWordAt ignores quotes: at column 7 of "PLAY \"a b\" x" it returns columns 5 to 7, the
    // quote and "a".
    EXPECT_EQ(identifierAt("GOTO far_away", 6), "far_away");
    EXPECT_EQ(identifierAt("GOTO far_away", 4), "GOTO");
    EXPECT_EQ(identifierAt("ab", 9), "");
    const ColumnSpan s = spaceWordAt("PLAY \"a b\" x", 7);
    EXPECT_EQ(s.start, 5);
    EXPECT_EQ(s.end, 7);
}

} // namespace
} // namespace dodari
