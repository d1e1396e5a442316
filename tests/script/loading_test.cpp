/*
 * Tests how a script is loaded. Its own lines are fused into the lines of its class script, every
 * fused line keeps its text and a flag for class origin, and events and labels are searched in the
 * result. The cases show the fusion rules. In an ordinary event the instance header and body come
 * first, then the class body, then the instance closing brace. In INIT and INITEND the class body
 * comes before the instance body. Events found only in the instance come first, and class events
 * or lines with no instance counterpart follow, marked inherited. Other tests cover class paths,
 * tabs and line ends, the class cache, variable reset and saving only the own lines.
 */
#include <gtest/gtest.h>

#include "script/class_path.h"
#include "script/script_error.h"
#include "script/script_fusion.h"
#include "script_test_support.h"

namespace dodari {
namespace {

using test::LoadedScript;
using Lines = std::vector<std::string>;

// Shared class script; the trailing numbers are the line indexes.
const Lines kClass = {
    "// goblin class",       // 0
    "ON LOAD {",             // 1
    "  USEMESH \"goblin\"",  // 2
    "  IF (#a == 1) {",      // 3
    "    SET #a 2",          // 4
    "  }",                   // 5
    "  ACCEPT",              // 6
    "}",                     // 7
    "ON INIT {",             // 8
    "  SETGROUP ENEMY",      // 9
    "}",                     // 10
    "ON INITEND {",          // 11
    "  SET #ready 1",        // 12
    "}",                     // 13
    ">>shared",              // 14
    "  RETURN",              // 15
};

// A fused line: its text and whether it came from the class script.
struct Fused {
    std::string text;
    bool inherited;
    // The defaulted equality compares both fields, which EXPECT_EQ on vectors of Fused needs.
    bool operator==(const Fused&) const = default;
};

// gtest finds this overload by argument-dependent lookup and uses it to print failing elements
// with their origin.
void PrintTo(const Fused& f, std::ostream* os) { *os << (f.inherited ? "[class] " : "[own] ") << f.text; }

// Reads every fused line in order, from index 0 to lineCount() - 1.
std::vector<Fused> fused(const LoadedScript& s)
{
    std::vector<Fused> out;
    for (int i = 0; i < s.script.lineCount(); ++i)
        out.push_back({s.script.lineText(i), s.script.isInherited(i)});
    return out;
}

struct FusionCase {
    const char* name;
    Lines classLines;
    Lines ownLines;
    std::vector<Fused> expected;
};

class Fusion : public ::testing::TestWithParam<FusionCase> {};

TEST_P(Fusion, FusesOwnLinesIntoClassLines)
{
    const LoadedScript s(GetParam().classLines, GetParam().ownLines);
    EXPECT_EQ(fused(s), GetParam().expected);
}

// Event headers match regardless of case, extra blanks and a trailing brace. An instance event
// left without its closing brace still gets the class body before the next header. Class lines
// placed before the first event end up after the fused events.
INSTANTIATE_TEST_SUITE_P(
    Cases, Fusion,
    ::testing::Values(
        FusionCase{"ordinary_event_own_body_first",
                   {"ON LOAD {", "  c1", "}", "ON MAIN {", "  c2", "}"},
                   {"ON LOAD {", "  o1", "}"},
                   {{"ON LOAD {", false}, {"  o1", false}, {"  c1", true}, {"}", false},
                    {"ON MAIN {", true}, {"  c2", true}, {"}", true}}},
        FusionCase{"init_class_body_first",
                   {"ON INIT {", "  c1", "}", "ON INITEND {", "  c2", "}"},
                   {"ON INIT {", "  o1", "}", "ON INITEND {", "  o2", "}"},
                   {{"ON INIT {", false}, {"  c1", true}, {"  o1", false}, {"}", false},
                    {"ON INITEND {", false}, {"  c2", true}, {"  o2", false}, {"}", false}}},
        FusionCase{"init_brace_on_next_line",
                   {"ON INIT {", "  c1", "}"},
                   {"ON INIT", "{", "  o1", "}"},
                   {{"ON INIT", false}, {"{", false}, {"  c1", true}, {"  o1", false}, {"}", false}}},
        FusionCase{"ordinary_brace_on_next_line",
                   {"ON LOAD {", "  c1", "}"},
                   {"ON LOAD", "{", "  o1", "}"},
                   {{"ON LOAD", false}, {"{", false}, {"  o1", false}, {"  c1", true}, {"}", false}}},
        FusionCase{"class_header_brace_on_its_own_line",
                   {"ON LOAD", "{", "  c1", "}", "ON INIT", "{", "  c2", "}"},
                   {"ON LOAD {", "  o1", "}", "ON INIT {", "  o2", "}"},
                   {{"ON LOAD {", false}, {"  o1", false}, {"  c1", true}, {"}", false},
                    {"ON INIT {", false}, {"  c2", true}, {"  o2", false}, {"}", false}}},
        FusionCase{"event_only_in_instance_comes_before_class_lines",
                   {"ON LOAD {", "  c1", "}"},
                   {"ON HIT {", "  o1", "}"},
                   {{"ON HIT {", false}, {"  o1", false}, {"}", false}, {"ON LOAD {", true},
                    {"  c1", true}, {"}", true}}},
        FusionCase{"nested_braces_in_both_bodies",
                   {"ON LOAD {", "  IF (#a == 1) {", "    c1", "  }", "}", "ON MAIN {", "}"},
                   {"on load {", "  IF (#b == 1) {", "    o1", "  }", "}"},
                   {{"on load {", false}, {"  IF (#b == 1) {", false}, {"    o1", false},
                    {"  }", false}, {"  IF (#a == 1) {", true}, {"    c1", true}, {"  }", true},
                    {"}", false}, {"ON MAIN {", true}, {"}", true}}},
        FusionCase{"class_lines_before_the_event_stay_after_the_fused_event",
                   {"// class note", "ON LOAD {", "  c1", "}"},
                   {"ON LOAD {", "  o1", "}"},
                   {{"ON LOAD {", false}, {"  o1", false}, {"  c1", true}, {"}", false},
                    {"// class note", true}}},
        FusionCase{"no_class_script", {}, {"ON LOAD {", "  o1", "}"},
                   {{"ON LOAD {", false}, {"  o1", false}, {"}", false}}},
        FusionCase{"empty_instance_keeps_the_class", {"ON LOAD {", "}"}, {},
                   {{"ON LOAD {", true}, {"}", true}}},
        FusionCase{"instance_event_left_open_keeps_the_class_body",
                   {"ON LOAD {", "  c1", "}", "ON MAIN {", "  c2", "}"},
                   {"ON LOAD {", "  o1", "ON MAIN {", "  o2", "}"},
                   {{"ON LOAD {", false}, {"  o1", false}, {"  c1", true}, {"ON MAIN {", false},
                    {"  o2", false}, {"  c2", true}, {"}", false}}},
        // The last own line opens an event and nothing follows it: no line past the end is read.
        FusionCase{"own_script_ends_with_on_init",
                   {"ON INIT {", "  c1", "}"},
                   {"SET #a 1", "ON INIT"},
                   {{"SET #a 1", false}, {"ON INIT", false}, {"  c1", true}}},
        FusionCase{"own_script_ends_with_an_ordinary_event",
                   {"ON LOAD", "{", "  c1", "}"},
                   {"ON LOAD"},
                   {{"ON LOAD", false}, {"  c1", true}}},
        FusionCase{"trailing_brace_and_blanks_do_not_matter_for_matching",
                   {"  on load  {", "  c1", "}"},
                   {"ON LOAD", "{", "  o1", "}"},
                   {{"ON LOAD", false}, {"{", false}, {"  o1", false}, {"  c1", true}, {"}", false}}}),
    [](const ::testing::TestParamInfo<FusionCase>& info) { return std::string(info.param.name); });

TEST(Loading, FullScriptFusesAndMarksEveryClassLine)
{
    // The blank own line keeps its place. The class comment, the class-only INITEND event and the
    // >>shared label follow after all own lines.
    const LoadedScript s(kClass, {"ON LOAD {", "  SET #x 1", "}", "", "ON INIT {", "  SET #y 2", "}"});
    const std::vector<Fused> expected = {
        {"ON LOAD {", false},         {"  SET #x 1", false},     {"  USEMESH \"goblin\"", true},
        {"  IF (#a == 1) {", true},   {"    SET #a 2", true},    {"  }", true},
        {"  ACCEPT", true},           {"}", false},              {"", false},
        {"ON INIT {", false},         {"  SETGROUP ENEMY", true}, {"  SET #y 2", false},
        {"}", false},                 {"// goblin class", true}, {"ON INITEND {", true},
        {"  SET #ready 1", true},     {"}", true},               {">>shared", true},
        {"  RETURN", true},
    };
    EXPECT_EQ(fused(s), expected);
    EXPECT_EQ(s.script.scriptName, "GOBLIN");
    EXPECT_EQ(s.script.scriptPath, "GRAPH\\OBJ\\GOBLIN_0001\\GOBLIN.ASL");
    EXPECT_EQ(s.script.programCounter, -1);
    EXPECT_EQ(s.script.displayMode, DisplayInheritedShown);
    // The list view holds one row per fused line.
    EXPECT_EQ(s.view.rows, s.script.lineCount());

    // Saving writes the instance lines only, in their fused order.
    std::vector<std::string> own;
    // Inherited lines are dropped, so the own lines come back exactly as they were given.
    s.script.ownLines(own);
    EXPECT_EQ(own, (Lines{"ON LOAD {", "  SET #x 1", "}", "", "ON INIT {", "  SET #y 2", "}"}));
}

// Each tab becomes one blank and both CRLF and LF end a line. A final line end adds no empty line,
// and the class file is found one folder up.
TEST(Loading, TabsBecomeBlanksAndLineEndsAreUnderstood)
{
    test::ensureGuiApp();
    test::MapSource source;
    source.add("GRAPH\\OBJ\\GOBLIN.ASL", "ON MAIN {\r\n\tc\r\n}");
    source.add("GRAPH\\OBJ\\GOBLIN_0001\\GOBLIN.ASL", "ON LOAD {\n\tSET\t#x 1\r\n}\n");
    TScriptObj script;
    script.loadScript("GRAPH\\OBJ\\GOBLIN_0001\\GOBLIN.ASL", source, nullptr, true, true);
    const Lines expected = {"ON LOAD {", " SET #x 1", "}", "ON MAIN {", " c", "}"};
    ASSERT_EQ(script.lineCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(script.lineText(i), expected[static_cast<std::size_t>(i)]);
}

// Loading the class script itself gives DisplayNoInherited and marks no line as inherited.
TEST(Loading, ClassScriptItselfHasNoInheritedLines)
{
    test::ensureGuiApp();
    test::MapSource source;
    source.add("GRAPH\\OBJ\\GOBLIN.ASL", "ON LOAD {\r\n}\r\n");
    test::FakeListView view;
    TScriptObj script;
    script.listBox = &view;
    script.loadScript("GRAPH\\OBJ\\GOBLIN.ASL", source, nullptr, true, true);
    EXPECT_EQ(script.displayMode, DisplayNoInherited);
    EXPECT_EQ(view.rows, 2);
    EXPECT_FALSE(script.isInherited(0));
}

// The class path drops the instance folder and is upper-cased. A script with no parent folder has
// no class, shown by an empty path.
TEST(Loading, ScriptAtTheTopDoesNotInheritFromItself)
{
    test::ensureGuiApp();
    test::MapSource source;
    source.add("TOP.ASL", "ON LOAD {\r\n}\r\n");
    TScriptObj script;
    script.loadScript("TOP.ASL", source, nullptr, true, true);
    EXPECT_EQ(script.lineCount(), 2);
    EXPECT_FALSE(script.isInherited(0));
    EXPECT_EQ(classScriptPath("TOP.ASL"), "");
    EXPECT_EQ(classScriptPath("graph\\obj\\goblin_0001\\goblin.asl"), "GRAPH\\OBJ\\GOBLIN.ASL");
    EXPECT_EQ(classScriptPath("obj\\goblin.asl"), "GOBLIN.ASL");
}

// The error message names the missing path, and the two lines of the previous script stay loaded.
TEST(Loading, MissingScriptIsAnErrorNamingItAndKeepsThePreviousScript)
{
    LoadedScript s({}, {"ON LOAD {", "}"});
    try {
        s.script.loadScript("GRAPH\\OBJ\\NOPE\\NOPE.ASL", s.source, nullptr, true, true);
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("GRAPH\\OBJ\\NOPE\\NOPE.ASL"), std::string::npos);
    }
    EXPECT_EQ(s.script.lineCount(), 2);
}

TEST(Loading, ClassCacheIsFilledOnceAndUsed)
{
    test::ensureGuiApp();
    test::MapSource source;
    source.add("GRAPH\\OBJ\\GOBLIN.ASL", "ON LOAD {\r\n  c1\r\n}\r\n");
    source.add("GRAPH\\OBJ\\GOBLIN_0001\\GOBLIN.ASL", "ON LOAD {\r\n  o1\r\n}\r\n");
    source.add("GRAPH\\OBJ\\GOBLIN_0002\\GOBLIN.ASL", "ON LOAD {\r\n  o2\r\n}\r\n");
    ClassScriptCache cache;
    TScriptObj a, b;
    a.loadScript("GRAPH\\OBJ\\GOBLIN_0001\\GOBLIN.ASL", source, &cache, false, false);
    source.entries.erase("GRAPH\\OBJ\\GOBLIN"); // from now on only the cache knows the class
    b.loadScript("GRAPH\\OBJ\\GOBLIN_0002\\GOBLIN.ASL", source, &cache, false, false);
    // One cache entry under the class path supplies "  c1" to the second instance at index 2,
    // marked inherited.
    ASSERT_EQ(cache.count("GRAPH\\OBJ\\GOBLIN.ASL"), 1u);
    ASSERT_EQ(b.lineCount(), 4);
    EXPECT_EQ(b.lineText(2), "  c1");
    EXPECT_TRUE(b.isInherited(2));
    // Without full tokenising every non-blank own line still gets a record for the interpreter.
    ASSERT_NE(b.record(1), nullptr);
    // With the last two arguments false, the record exists but holds no items.
    EXPECT_TRUE(b.record(1)->items.empty());
    EXPECT_FALSE(b.record(1)->inherited);
}

TEST(Loading, ResetClearsVariablesOnlyWhenAsked)
{
    LoadedScript s({}, {"ON LOAD {", "}"});
    s.script.variables = {"#A=1"};
    // Loading with false, false keeps the variables; the call with true, true below clears them.
    s.script.loadScript("GRAPH\\OBJ\\GOBLIN_0001\\GOBLIN.ASL", s.source, nullptr, false, false);
    EXPECT_EQ(s.script.variables.size(), 1u);
    s.script.loadScript("GRAPH\\OBJ\\GOBLIN_0001\\GOBLIN.ASL", s.source, nullptr, true, true);
    EXPECT_TRUE(s.script.variables.empty());
}

// ---- Searches ------------------------------------------------------------------------------

struct FindEventCase {
    const char* name;
    Lines lines;
    std::string event;
    int expected;
};

class FindEvent : public ::testing::TestWithParam<FindEventCase> {};

TEST_P(FindEvent, FindsTheHeader)
{
    LoadedScript s({}, GetParam().lines);
    // Starts from a non-reset state to show that findEvent clears inEvent and braceDepth.
    s.script.inEvent = true;
    s.script.braceDepth = 3;
    EXPECT_EQ(s.script.findEvent(GetParam().event), GetParam().expected);
    EXPECT_FALSE(s.script.inEvent);
    EXPECT_EQ(s.script.braceDepth, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindEvent,
    ::testing::Values(
        FindEventCase{"plain", {"ON LOAD {", "}", "ON INIT {", "}"}, "ON INIT", 2},
        FindEventCase{"not_initend", {"ON INITEND {", "}", "ON INIT {", "}"}, "ON INIT", 2},
        FindEventCase{"not_after_comment", {"// ON INIT", "x // ON INIT {", "ON INIT"}, "ON INIT", 2},
        FindEventCase{"case_sensitive", {"on init {", "}"}, "ON INIT", -1},
        FindEventCase{"word_before_does_not_count", {"XON INIT {", "_ON INIT", " ON INIT"}, "ON INIT", 2},
        FindEventCase{"end_of_line_is_a_boundary", {"ON INIT"}, "ON INIT", 0},
        FindEventCase{"missing", {"ON LOAD {"}, "ON MAIN", -1}),
    [](const ::testing::TestParamInfo<FindEventCase>& info) { return std::string(info.param.name); });

struct FindLabelCase {
    const char* name;
    Lines lines;
    std::string label;
    int expected;
};

class FindLabel : public ::testing::TestWithParam<FindLabelCase> {};

TEST_P(FindLabel, FindsTheLabelLine)
{
    LoadedScript s({}, GetParam().lines);
    EXPECT_EQ(s.script.findLabel(GetParam().label), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindLabel,
    ::testing::Values(
        FindLabelCase{"any_case", {"x", "  >>Wander  "}, "WANDER", 1},
        FindLabelCase{"first_word_only", {">>walk fast"}, "walk", 0},
        FindLabelCase{"not_in_comment", {"// >>walk", ">>walk"}, "walk", 1},
        FindLabelCase{"quoted_label_is_one_word", {">>\"a b\" c"}, "\"a b\"", 0},
        FindLabelCase{"prefix_is_not_enough", {">>walking"}, "walk", -1},
        FindLabelCase{"empty_name", {">>"}, "", -1}),
    [](const ::testing::TestParamInfo<FindLabelCase>& info) { return std::string(info.param.name); });

TEST(Labels, ColouringFillsTheScriptsOwnLabelList)
{
    // The label list built while loading gives index 0 for "mine" and looks names up regardless of
    // case. For the class label it returns the same index as findLabel.
    LoadedScript s(kClass, {">>mine", "GOTO shared"});
    EXPECT_EQ(s.script.labels.find("mine"), 0);
    EXPECT_EQ(s.script.labels.find("SHARED"), s.script.findLabel("shared"));
    // Another script coloured meanwhile leaves these labels alone.
    LoadedScript other({}, {">>elsewhere"});
    EXPECT_EQ(s.script.labels.find("mine"), 0);
}

} // namespace
} // namespace dodari
