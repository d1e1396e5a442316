/*
 * Tests the editor operations copy, delete, cut and paste, run against a LoadedScript and a
 * FakeClipboard. Selections are given as display columns and rows, and either end may come first.
 * Copy ends every line the selection crosses with CRLF. Delete and paste leave inherited class
 * lines in place and never take text from them. Delete and paste shift stored line numbers such as
 * programCounter, returnStack and elseStack. The last test round-trips bytes above 0x7F through
 * the system clipboard.
 */
#include <gtest/gtest.h>

#include "script/script_editing.h"
#include "script_test_support.h"

namespace dodari {
namespace {

using test::FakeClipboard;
using test::LoadedScript;
using Lines = std::vector<std::string>;

// The field order is shown, start column, start row, end column, end row, caret column. The
// selection is always marked as shown.
EditorSelection selection(int startCol, int startRow, int endCol, int endRow, int caret = 0)
{
    return EditorSelection{true, startCol, startRow, endCol, endRow, caret};
}

// ---- Copy ------------------------------------------------------------------------------------

struct CopyCase {
    const char* name;
    Lines lines;
    EditorSelection sel;
    std::string expected;
};

class Copy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(Copy, PutsTheSelectedTextOnTheClipboard)
{
    LoadedScript s({}, GetParam().lines);
    FakeClipboard clip;
    copySelection(s.script, GetParam().sel, clip);
    EXPECT_EQ(clip.content, GetParam().expected);
}

// Cases: "bc\r\nde\r\n" takes column 1 onward of "abc" and the first two columns of "def". An
// empty line adds nothing, but two empty lines add one "\r\n". A selection ending at column 0 adds
// no text from its last row. Columns past the end are clamped.
INSTANTIATE_TEST_SUITE_P(
    Cases, Copy,
    ::testing::Values(
        CopyCase{"inside_one_row_has_no_line_end", {"abcdef"}, selection(1, 0, 4, 0), "bcd"},
        CopyCase{"reversed_inside_one_row", {"abcdef"}, selection(4, 0, 1, 0), "bcd"},
        CopyCase{"two_rows_end_with_crlf", {"abc", "def"}, selection(1, 0, 2, 1), "bc\r\nde\r\n"},
        CopyCase{"reversed_rows", {"abc", "def"}, selection(2, 1, 1, 0), "bc\r\nde\r\n"},
        CopyCase{"whole_rows_between", {"abc", "mid", "def"}, selection(3, 0, 1, 2),
                 "\r\nmid\r\nd\r\n"},
        CopyCase{"empty_line_is_dropped", {"abc", "", "def"}, selection(1, 0, 2, 2),
                 "bc\r\nde\r\n"},
        CopyCase{"two_empty_lines_fold_once", {"abc", "", "", "def"}, selection(1, 0, 2, 3),
                 "bc\r\n\r\nde\r\n"},
        CopyCase{"ending_at_column_0_takes_one_line_end", {"abc", "def"}, selection(0, 0, 0, 1),
                 "abc\r\n"},
        CopyCase{"columns_past_the_end", {"ab"}, selection(1, 0, 9, 0), "b"},
        CopyCase{"no_selection_empties_the_clipboard", {"abc"}, EditorSelection{false, 0, 0, 2, 0, 0},
                 ""}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

// ---- Delete selection ---------------------------------------------------------------------------

TEST(DeleteSelection, InsideOneRow)
{
    LoadedScript s({}, {"abcdef", "next"});
    s.view.selected = 1;
    EditorSelection sel = selection(4, 0, 1, 0, 4);
    deleteSelection(s.script, sel);
    EXPECT_EQ(s.texts(), (Lines{"aef", "next"}));
    EXPECT_FALSE(sel.shown);
    EXPECT_EQ(sel.caretColumn, 1);
    EXPECT_EQ(s.view.selected, 0);
}

// The head "a" of "abc" joins the tail "i" of "ghi". Two lines disappear, so the counter and the
// return line both go from 3 to 1.
TEST(DeleteSelection, OverSeveralRowsJoinsHeadAndTailAndShiftsLines)
{
    LoadedScript s({}, {"abc", "def", "ghi", "GOTO x"});
    s.script.programCounter = 3;
    s.script.returnStack.push_back({3, ""});
    EditorSelection sel = selection(1, 0, 2, 2);
    deleteSelection(s.script, sel);
    EXPECT_EQ(s.texts(), (Lines{"ai", "GOTO x"}));
    EXPECT_EQ(s.script.programCounter, 1);
    EXPECT_EQ(s.script.returnStack[0].returnLine, 1);
    EXPECT_EQ(s.view.rows, 2);
    EXPECT_EQ(s.script.displayToModel.size(), 2u);
    EXPECT_EQ(sel.caretColumn, 1);
    EXPECT_EQ(s.view.selected, 0);
}

// Fused: 0 "ON MAIN {" own, 1 "  x" own, 2 "  c" class, 3 "} // end" own.
LoadedScript makeMixed()
{
    return LoadedScript({"ON MAIN {", "  c", "}"}, {"ON MAIN {", "  x", "} // end"});
}

// Own text " " from "  x" joins "// end" from the last row. The inherited "  c" is kept and ends
// up after the joined line.
TEST(DeleteSelection, InheritedRowsSurvive)
{
    LoadedScript s = makeMixed();
    ASSERT_EQ(s.texts(), (Lines{"ON MAIN {", "  x", "  c", "} // end"}));
    EditorSelection sel = selection(1, 1, 2, 3);
    deleteSelection(s.script, sel);
    EXPECT_EQ(s.texts(), (Lines{"ON MAIN {", " // end", "  c"}));
    EXPECT_EQ(s.inherited(), (std::vector<bool>{false, false, true}));
}

// A selection that starts on the inherited row leaves that row alone. Only the last row loses its
// first two columns.
TEST(DeleteSelection, StartingOnAnInheritedRowKeepsTheLastRowsTail)
{
    LoadedScript s = makeMixed();
    EditorSelection sel = selection(1, 2, 2, 3);
    deleteSelection(s.script, sel);
    EXPECT_EQ(s.texts(), (Lines{"ON MAIN {", "  x", "  c", "// end"}));
    ASSERT_NE(s.script.record(3), nullptr); // re-coloured for its new text
}

// The selection ends on inherited row 2. Row 0 keeps "O" and row 1 is deleted, while the inherited
// row and the untouched own line below stay.
TEST(DeleteSelection, EndingOnAnInheritedRowDoesNotDuplicateIt)
{
    LoadedScript s = makeMixed();
    EditorSelection sel = selection(1, 0, 1, 2);
    deleteSelection(s.script, sel);
    EXPECT_EQ(s.texts(), (Lines{"O", "  c", "} // end"}));
}

TEST(DeleteSelection, WithInheritedLinesHiddenUsesDisplayRows)
{
    LoadedScript s({"ON MAIN {", "  c", "}"}, {"ON MAIN {", "  x", "} // end"}, DisplayInheritedHidden);
    ASSERT_EQ(s.script.displayToModel, (std::vector<int>{0, 1, 3}));
    EditorSelection sel = selection(2, 1, 0, 2);
    deleteSelection(s.script, sel);
    EXPECT_EQ(s.texts(), (Lines{"ON MAIN {", "  } // end", "  c"}));
    EXPECT_EQ(s.view.rows, 2);
}

// Cut first copies the text, then deletes it. With nothing selected, it empties the clipboard and
// leaves the text unchanged.
TEST(Cut, CopiesThenDeletes)
{
    LoadedScript s({}, {"abc", "def"});
    FakeClipboard clip;
    EditorSelection sel = selection(1, 0, 1, 1);
    cutSelection(s.script, sel, clip);
    EXPECT_EQ(clip.content, "bc\r\nd\r\n");
    EXPECT_EQ(s.texts(), (Lines{"aef"}));

    EditorSelection none{false, 0, 0, 0, 0, 2};
    cutSelection(s.script, none, clip);
    EXPECT_EQ(clip.content, "");
    EXPECT_EQ(s.texts(), (Lines{"aef"}));
}

// ---- Paste --------------------------------------------------------------------------------------

struct PasteCase {
    // row is the selected display row before the paste. caretAfter and rowAfter are where the
    // caret and the selection end up.
    const char* name;
    Lines lines;
    int row;
    int caret;
    std::string clipboard;
    Lines expected;
    int caretAfter;
    int rowAfter;
};

class Paste : public ::testing::TestWithParam<PasteCase> {};

TEST_P(Paste, InsertsAtTheCaret)
{
    const PasteCase& c = GetParam();
    LoadedScript s({}, c.lines);
    s.view.selected = c.row;
    FakeClipboard clip;
    clip.content = c.clipboard;
    EditorSelection sel{false, 0, 0, 0, 0, c.caret};
    pasteClipboard(s.script, sel, clip);
    EXPECT_EQ(s.texts(), c.expected);
    EXPECT_EQ(sel.caretColumn, c.caretAfter);
    EXPECT_EQ(s.view.selected, c.rowAfter);
    EXPECT_EQ(s.view.rows, static_cast<int>(c.expected.size()));
    // A line has a record exactly when its trimmed text is not empty.
    for (int i = 0; i < s.script.lineCount(); ++i)
        EXPECT_EQ(s.script.record(i) != nullptr, !trimView(s.script.lineText(i)).empty()) << i;
}

// Text pasted past a line's end is padded with spaces up to the caret. The caret lands after the
// last pasted text on its row. A bare LF splits lines like CRLF, and a tab becomes one space. An
// empty clipboard, or no selected row, changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Paste,
    ::testing::Values(
        PasteCase{"one_line", {"xy"}, 0, 1, "ab", {"xaby"}, 3, 0},
        PasteCase{"pads_to_the_caret", {"x", "z"}, 0, 3, "q", {"x  q", "z"}, 4, 0},
        PasteCase{"several_lines_ending_with_crlf", {"xy"}, 0, 1, "a\r\nb\r\n", {"xa", "b", "y"}, 0, 2},
        PasteCase{"several_lines", {"top", "xy", "end"}, 1, 1, "a\r\nbc", {"top", "xa", "bcy", "end"}, 2, 2},
        PasteCase{"bare_line_feeds_and_tabs", {"xy"}, 0, 1, "a\n\tb", {"xa", " by"}, 2, 1},
        PasteCase{"empty_clipboard", {"xy"}, 0, 1, "", {"xy"}, 1, 0},
        PasteCase{"no_selected_row", {"xy"}, -1, 1, "ab", {"xy"}, 1, -1}),
    [](const ::testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

// Pasting onto an inherited row leaves every line as it was.
TEST(PasteInto, InheritedRowIsRefused)
{
    LoadedScript s = makeMixed();
    s.view.selected = 2;
    FakeClipboard clip;
    clip.content = "zz";
    EditorSelection sel{false, 0, 0, 0, 0, 1};
    pasteClipboard(s.script, sel, clip);
    EXPECT_EQ(s.texts(), (Lines{"ON MAIN {", "  x", "  c", "} // end"}));
}

// "bcd" is replaced by "1", then a new line "2ef" is added. The extra line moves the counter and
// the else line from 1 to 2.
TEST(PasteInto, ReplacesTheSelectionAndShiftsLines)
{
    LoadedScript s({}, {"abcdef", "GOTO x"});
    s.script.programCounter = 1;
    s.script.elseStack.push_back({1, 1, 1, false, false});
    s.view.selected = 0;
    FakeClipboard clip;
    clip.content = "1\r\n2";
    EditorSelection sel = selection(1, 0, 4, 0, 4);
    pasteClipboard(s.script, sel, clip);
    EXPECT_EQ(s.texts(), (Lines{"a1", "2ef", "GOTO x"}));
    EXPECT_EQ(s.script.programCounter, 2);
    EXPECT_EQ(s.script.elseStack[0].elseLine, 2);
    EXPECT_FALSE(sel.shown);
    EXPECT_EQ(sel.caretColumn, 1);
}

// The own part of the selection is deleted, but the clipboard text is not inserted.
TEST(PasteInto, SelectionStartingOnAnInheritedRowIsDeletedButTakesNoText)
{
    LoadedScript s = makeMixed();
    s.view.selected = 3;
    FakeClipboard clip;
    clip.content = "zz";
    EditorSelection sel = selection(0, 2, 2, 3, 2);
    pasteClipboard(s.script, sel, clip);
    EXPECT_EQ(s.texts(), (Lines{"ON MAIN {", "  x", "  c", "// end"}));
}

// Display row 1 is "  x". The pasted line goes right after it, ahead of the hidden "  c", and
// becomes selected row 2.
TEST(PasteInto, HiddenInheritedLinesKeepTheirPlace)
{
    LoadedScript s({"ON MAIN {", "  c", "}"}, {"ON MAIN {", "  x", "}"}, DisplayInheritedHidden);
    s.view.selected = 1; // "  x"
    FakeClipboard clip;
    clip.content = "\r\n  y";
    EditorSelection sel{false, 0, 0, 0, 0, 3};
    pasteClipboard(s.script, sel, clip);
    EXPECT_EQ(s.texts(), (Lines{"ON MAIN {", "  x", "  y", "  c", "}"}));
    EXPECT_EQ(s.view.rows, 4);
    EXPECT_EQ(s.view.selected, 2);
}

} // namespace
} // namespace dodari

namespace dodari {
namespace {

// The GUI application must exist before the system clipboard is created. Bytes above 0x7F and the
// CRLF come back unchanged.
TEST(SystemClipboard, KeepsWindows1252Text)
{
    test::ensureGuiApp();
    const auto clip = makeSystemClipboard();
    clip->setText("SET \xA3name \xA7x\r\n\x80");
    EXPECT_EQ(clip->text(), "SET \xA3name \xA7x\r\n\x80");
}

} // namespace
} // namespace dodari
