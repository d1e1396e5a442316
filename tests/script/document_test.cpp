/*
 * Tests the script document model. Own instance lines and inherited class lines are fused into one
 * list. Display modes map display rows to model lines and back. shiftIndices moves stored line
 * numbers after an insert or a delete. Other tests cover cursorAt hit testing, retokenise and
 * edits outside the lines. makeMixed builds one seven-line fused script whose expected row maps
 * are listed for each display mode.
 */
#include <gtest/gtest.h>

#include "script/list_font.h"
#include "script_test_support.h"

namespace dodari {
namespace {

using test::LoadedScript;

// Class lines end up after the instance's own lines: o0 o1 (own), c0 c1 (class), o-blank...
LoadedScript makeMixed(int mode)
{
    // Fused: 0 "ON MAIN {" own, 1 "  x" own, 2 "  c" class, 3 "}" own, 4 "ON HIT {" class,
    // 5 "}" class, 6 "" class.
    return LoadedScript({"ON MAIN {", "  c", "}", "ON HIT {", "}", ""}, {"ON MAIN {", "  x", "}"}, mode);
}

// modeBefore is the mode given to LoadedScript, and modeAfter is the mode the script holds after
// loading. The vectors are the expected displayToModel and modelToDisplay maps.
struct MapCase {
    const char* name;
    int modeBefore;
    int modeAfter;
    std::vector<int> displayToModel;
    std::vector<int> modelToDisplay;
};

class DisplayMap : public ::testing::TestWithParam<MapCase> {};

TEST_P(DisplayMap, MapsRowsAndLines)
{
    const MapCase& c = GetParam();
    LoadedScript s = makeMixed(c.modeBefore);
    ASSERT_EQ(s.script.lineCount(), 7);
    EXPECT_EQ(s.script.displayMode, c.modeAfter);
    EXPECT_EQ(s.script.displayToModel, c.displayToModel);
    EXPECT_EQ(s.script.modelToDisplay, c.modelToDisplay);
    EXPECT_EQ(s.view.rows, static_cast<int>(c.displayToModel.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DisplayMap,
    ::testing::Values(
        MapCase{"shown", DisplayInheritedShown, DisplayInheritedShown, {0, 1, 2, 3, 4, 5, 6},
                {0, 1, 2, 2, 3, 3, 3}},
        MapCase{"hidden", DisplayInheritedHidden, DisplayInheritedHidden, {0, 1, 3},
                {0, 1, 1, 2, 2, 2, 2}},
        MapCase{"unset_behaves_as_hidden", DisplayModeUnset, DisplayModeUnset, {0, 1, 3},
                {0, 1, 1, 2, 2, 2, 2}},
        MapCase{"no_inherited_mode_becomes_hidden_again", DisplayNoInherited, DisplayInheritedHidden,
                {0, 1, 3}, {0, 1, 1, 2, 2, 2, 2}}),
    [](const ::testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

// A script with no inherited lines switches to DisplayNoInherited, and rebuildDisplayMap returns
// false.
TEST(DisplayMapModes, ScriptWithoutInheritedLinesSwitchesToMode3AndBack)
{
    LoadedScript plain({}, {"ON LOAD {", "}"}, DisplayInheritedShown);
    EXPECT_EQ(plain.script.displayMode, DisplayNoInherited);
    EXPECT_FALSE(plain.script.rebuildDisplayMap());

    // The mode survives into the next load on the same object.
    plain.source.add("GRAPH\\OBJ\\GOBLIN.ASL", "ON MAIN {\r\n}\r\n");
    // GRAPH\OBJ\GOBLIN.ASL now serves as the class of this instance path. The reload finds
    // inherited lines and the mode returns to hidden.
    plain.script.loadScript("GRAPH\\OBJ\\GOBLIN_0001\\GOBLIN.ASL", plain.source, nullptr, true, true);
    EXPECT_EQ(plain.script.displayMode, DisplayInheritedHidden);
    EXPECT_TRUE(plain.script.rebuildDisplayMap());
    EXPECT_EQ(plain.view.rows, 2);
}

// An inherited line above the first own line has no row to map to, so it maps to -1. Rows outside
// the map, including -1, map to model line -1.
TEST(DisplayMapModes, LinesBeforeTheFirstOwnLineMapToNoRow)
{
    test::ensureGuiApp();
    TScriptObj s;
    s.lines.push_back({"inherited", std::make_unique<TASL_Ligne>()});
    s.lines[0].record->inherited = true;
    s.lines.push_back({"own", nullptr});
    s.displayMode = DisplayInheritedHidden;
    s.rebuildDisplayMap();
    EXPECT_EQ(s.modelToDisplay, (std::vector<int>{-1, 0}));
    EXPECT_EQ(s.modelToDisplayRow(0), -1);
    EXPECT_EQ(s.displayRowToModel(0), 1);
    EXPECT_EQ(s.displayRowToModel(1), -1);
    EXPECT_EQ(s.displayRowToModel(-1), -1);
}

// ---- Shift indices ---------------------------------------------------------------------------

struct ShiftCase {
    const char* name;
    int at;
    bool inserted;
    int before;
    int after;
};

class ShiftIndices : public ::testing::TestWithParam<ShiftCase> {};

// Every kind of stored line number shifts together: the counter, the run target, the three
// else-stack lines, the return line and the label.
TEST_P(ShiftIndices, MovesEveryStoredLine)
{
    const ShiftCase& c = GetParam();
    TScriptObj s;
    s.programCounter = c.before;
    s.runToTarget = c.before;
    s.elseStack.push_back({c.before, c.before, c.before, true, false});
    s.returnStack.push_back({c.before, "rest"});
    s.labels.add("L", c.before);
    s.shiftIndices(c.at, c.inserted);
    EXPECT_EQ(s.programCounter, c.after);
    EXPECT_EQ(s.runToTarget, c.after);
    EXPECT_EQ(s.elseStack[0].ifLine, c.after);
    EXPECT_EQ(s.elseStack[0].elseLine, c.after);
    EXPECT_EQ(s.elseStack[0].endLine, c.after);
    EXPECT_EQ(s.returnStack[0].returnLine, c.after);
    EXPECT_EQ(s.labels.find("L"), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShiftIndices,
    ::testing::Values(ShiftCase{"insert_before", 3, true, 5, 6},
                      ShiftCase{"insert_at", 5, true, 5, 6},
                      ShiftCase{"insert_after", 6, true, 5, 5},
                      ShiftCase{"delete_before", 3, false, 5, 4},
                      ShiftCase{"delete_at", 5, false, 5, 4},
                      ShiftCase{"delete_after", 6, false, 5, 5},
                      ShiftCase{"not_running_stays", 0, true, -1, -1},
                      ShiftCase{"refused_stays", 0, false, -2, -2},
                      ShiftCase{"line_zero_never_goes_negative", 0, false, 0, 0}),
    [](const ::testing::TestParamInfo<ShiftCase>& info) { return std::string(info.param.name); });

// ---- Cursor at ---------------------------------------------------------------------------------

TEST(CursorAt, TellsTheCursorOfTheTokenUnderX)
{
    // x is in pixels and each column is w wide. In "GOTO far // x", "far" covers columns 5 to 7,
    // so 5w+1 and 7w+1 land on it, while 10w falls inside the comment.
    LoadedScript s({}, {"GOTO far // x", "", "SPEAK [k]"});
    const int w = s.script.listFont().charWidth();
    struct Case {
        int line;
        int x;
        ScriptCursor expected;
    };
    const Case cases[] = {
        {0, 0, ScriptCursor::Default},              // GOTO
        {0, 5 * w + 1, ScriptCursor::HandPoint},    // far
        {0, 7 * w + 1, ScriptCursor::HandPoint},    // far's right edge
        {0, 10 * w, ScriptCursor::Default},         // comment
        {0, 100 * w, ScriptCursor::Default},        // past the end
        {1, 0, ScriptCursor::Default},              // blank line, no record
        {2, 7 * w, ScriptCursor::None},             // text key
        {9, 0, ScriptCursor::Default},              // no such line
        {-1, 0, ScriptCursor::Default},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.script.cursorAt(c.line, c.x), c.expected) << "line " << c.line << " x " << c.x;
}

TEST(Retokenise, KeepsFlagsAndFillsBlankRecordsOnlyWhenAsked)
{
    LoadedScript s({"ON MAIN {", "}"}, {"SET #x 1"});
    s.script.record(0)->breakpoint = true;
    s.script.setLineText(0, "SET #x 2");
    // Retokenising rebuilds the record from the new text but keeps the breakpoint flag.
    s.script.retokenise(0, true);
    ASSERT_NE(s.script.record(0), nullptr);
    EXPECT_TRUE(s.script.record(0)->breakpoint);
    EXPECT_FALSE(s.script.record(0)->inherited);

    s.script.retokenise(1, true); // inherited line
    EXPECT_TRUE(s.script.isInherited(1));

    // A freshly inserted line has no record. retokenise(…, false) then gives it a record with no
    // items.
    s.script.insertLine(1, "new text");
    EXPECT_EQ(s.script.record(1), nullptr);
    s.script.retokenise(1, false);
    ASSERT_NE(s.script.record(1), nullptr);
    EXPECT_TRUE(s.script.record(1)->items.empty());

    s.script.setLineText(0, "   ");
    s.script.retokenise(0, true);
    EXPECT_EQ(s.script.record(0), nullptr); // a blank own line has no record, breakpoint gone
}

TEST(Document, EditsOutsideTheScriptAreErrors)
{
    TScriptObj s;
    EXPECT_THROW(s.setLineText(0, "x"), std::runtime_error);
    EXPECT_THROW(s.deleteLine(0), std::runtime_error);
    EXPECT_THROW(s.insertLine(1, "x"), std::runtime_error);
    EXPECT_NO_THROW(s.insertLine(0, "x"));
    EXPECT_EQ(s.lineText(5), "");
}

} // namespace
} // namespace dodari
