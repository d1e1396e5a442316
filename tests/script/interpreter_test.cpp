/*
 * Tests the script interpreter in TScriptObj. It covers number parsing and formatting, variable
 * storage and operand lookup, arithmetic, conditions, IF/ELSE flow, events, GOTO and GOSUB,
 * ACCEPT, silent errors and the run-line limit. Most tests build a LoadedScript from class lines
 * and own lines. They then either let Ran run it with run(-1, false), or set programCounter to 0
 * and step it with executeLine(false). Results are read back through getVariable, storedVariable
 * and fields such as braceDepth, elseStack, returnStack and programCounter, where -1 marks a
 * script that is not running. Each stepping loop has a step cap, so a runaway script fails the
 * test instead of hanging it.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <clocale>
#include <locale>

#include "script/script_host.h"
#include "script/script_numbers.h"
#include "script_test_support.h"

namespace dodari {
namespace {

using test::LoadedScript;
using Lines = std::vector<std::string>;

// Runs the own lines (no class script) to the end without pumping.
struct Ran : LoadedScript {
    // Own lines come first here, while LoadedScript takes the class lines first, so the order is
    // swapped. The display mode defaults to showing inherited lines.
    explicit Ran(const Lines& own, const Lines& cls = {}, int mode = DisplayInheritedShown)
        : LoadedScript(cls, own, mode)
    {
        // Runs the whole script in the constructor, so each test only reads results; finished
        // keeps what run reported.
        finished = script.run(-1, false);
    }
    // The IfElse cases expect an empty string here for a variable that was never set.
    std::string var(const std::string& name) const { return script.getVariable(name); }
    bool finished = false;
};

// ---- Numbers as text ------------------------------------------------------------------------------

TEST(ScriptNumbers, ParsesBothSeparatorsAndRejectsText)
{
    // An empty optional means parsing must fail. Both '.' and ',' work as the decimal point and
    // leading zeros are allowed. Quotes, a leading blank, an inner sign, a second point and
    // exponent notation are all rejected.
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"10", 10.0},  {"010", 10.0}, {"-2.5", -2.5},        {"0,25", 0.25},
                 {"", {}},      {"-", {}},     {"1-2", {}},           {"1.2.3", {}},
                 {"\"1\"", {}}, {"A", {}},     {"1E5", {}},           {" 1", {}}};
    for (const Case& c : cases)
        EXPECT_EQ(parseScriptNumber(c.text), c.value) << c.text;
}

// 0.1 + 0.2 is not exactly 0.3 in binary, but with at most 15 significant digits it prints as
// "0.3". Very large and very small values use an upper-case E with no plus sign and no padded
// exponent.
TEST(ScriptNumbers, FormatsWithUpTo15SignificantDigits)
{
    struct Case {
        double value;
        const char* text;
    } cases[] = {{0.0, "0"},   {3.0, "3"},      {-0.5, "-0.5"},       {1.01, "1.01"},
                 {0.1 + 0.2, "0.3"}, {1e20, "1E20"}, {1e-7, "1E-7"}, {123456.789, "123456.789"}};
    for (const Case& c : cases)
        EXPECT_EQ(formatScriptNumber(c.value), c.text) << c.value;
}

// A decimal comma in the user's locale changes nothing.
struct CommaPunct : std::numpunct<char> {
    // Swaps the classic punctuation, so any code that formats through the global C++ locale would
    // write "1,5" and group thousands with '.'.
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
};

TEST(ScriptNumbers, GermanLocaleGivesTheSameResults)
{
    // std::locale::global returns the locale it replaces, which is kept for restoring at the end
    // of the test. The locale takes ownership of the new facet.
    const std::locale oldGlobal = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // absent on minimal systems; the C++ locale still bites
    const QLocale oldQt;
    // Qt number conversions that follow the default locale would now also expect a decimal comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    // Mixes "1.5" with "0,25" and compares against "1,5". Worked through: 1.5 + 0.25 = 1.75, 1 / 3
    // rounds to 0.33, and 2 > 1.5 sets $OK.
    Ran r({"ON LOAD {", "SET #A 1.5", "INC #A 0,25", "SET #B 1", "DIV #B 3", "SET #C 2",
           "IF (#C > 1,5) SET $OK YES", "}"});
    EXPECT_EQ(r.var("#A"), "1.75");
    EXPECT_EQ(r.var("#B"), "0.33");
    EXPECT_EQ(r.var("$OK"), "YES");
    // No thousands separator appears, even though the installed facet defines '.' as one.
    EXPECT_EQ(formatScriptNumber(-1234.5), "-1234.5");

    // Restores the three locales in the reverse order of installing them, so later tests in the
    // same process see the previous settings. Only EXPECT checks come before this, so the restore
    // is always reached.
    QLocale::setDefault(oldQt);
    std::setlocale(LC_ALL, "C");
    std::locale::global(oldGlobal);
}

// ---- Variables ----------------------------------------------------------------------------------

TEST(ScriptVariables, StoredUpperCasedFoundInAnyCaseRemovedByEmptyValue)
{
    // Names are stored upper-cased as one "NAME=value" string and found case-insensitively.
    // Setting an empty value removes the entry instead of storing "#COUNT=".
    TScriptObj s;
    s.setVariable("#count", "3");
    EXPECT_EQ(s.variables, (Lines{"#COUNT=3"}));
    EXPECT_EQ(s.getVariable("#CoUnT"), "3");
    // Setting an existing name replaces its entry, so the vector still holds one element.
    s.setVariable("#COUNT", "4");
    EXPECT_EQ(s.variables, (Lines{"#COUNT=4"}));
    s.setVariable("#count", "");
    EXPECT_TRUE(s.variables.empty());
}

// An unset name with the '#', '&', '@' prefix or the first byte-escaped prefix resolves to "0". An
// unset name with '$' or the other byte-escaped prefix resolves to a quoted empty string. A stored
// '$' value comes back quoted, and a stored name without a prefix gives its value. Any other
// token, including literals, numbers and the empty token, passes through unchanged.
TEST(ScriptVariables, OperandsResolveByPrefix)
{
    TScriptObj s;
    s.setVariable("$NAME", "BOB");
    // A name without a prefix can be stored too, which is how "PLAIN" resolves to 7 below.
    s.setVariable("PLAIN", "7");
    struct Case {
        const char* token;
        const char* value;
    } cases[] = {{"#X", "0"},      {"&X", "0"},           {"@X", "0"},         {"\xA7X", "0"},
                 {"$X", "\"\""},   {"\xA3X", "\"\""},     {"$NAME", "\"BOB\""}, {"PLAIN", "7"},
                 {"OTHER", "OTHER"}, {"\"LIT\"", "\"LIT\""}, {"12", "12"},       {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(s.resolveOperand(c.token), c.value) << c.token;
}

TEST(ScriptVariables, SetStoresTheLiteralTextWithTildeAndDigitRules)
{
    // Quoted text is stored without its quotes. The -A option drops digits, so "AB12C3" becomes
    // "ABC". A '#' operand is stored as its literal name rather than its value.
    Ran r({"ON LOAD {", "SET $A \"hello world\"", "SET $B ~$A~", "SET -A $C AB12C3", "SET #D #E",
           "SET $E \"\"", "}"});
    // SET upper-cases the stored text.
    EXPECT_EQ(r.var("$A"), "HELLO WORLD");
    EXPECT_EQ(r.var("$B"), "0");
    EXPECT_EQ(r.var("$C"), "ABC");
    EXPECT_EQ(r.var("#D"), "#E"); // not resolved
    // SET with an empty quoted string leaves no entry, which is the same rule as setVariable with
    // an empty value.
    EXPECT_FALSE(r.script.storedVariable("$E"));
}

// ---- Arithmetic -----------------------------------------------------------------------------------

struct ArithmeticCase {
    // Used as the gtest parameter name, so it must contain only letters, digits and underscores.
    const char* name;
    Lines body;
    const char* variable;
    const char* expected;
};

class Arithmetic : public ::testing::TestWithParam<ArithmeticCase> {};

TEST_P(Arithmetic, StoresTheResultAsText)
{
    // The body is wrapped in an ON LOAD event because statements only run inside an event.
    Lines lines{"ON LOAD {"};
    lines.insert(lines.end(), GetParam().body.begin(), GetParam().body.end());
    lines.push_back("}");
    Ran r(lines);
    EXPECT_EQ(r.var(GetParam().variable), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Arithmetic,
    ::testing::Values(
        ArithmeticCase{"div_by_zero", {"SET #A 5", "DIV #A 0"}, "#A", "0"},
        ArithmeticCase{"div", {"SET #A 1", "DIV #A 3"}, "#A", "0.33"},
        ArithmeticCase{"inc_unset_takes_the_operand", {"INC #A 2.5"}, "#A", "2.5"},
        ArithmeticCase{"dec_unset_takes_minus_the_operand", {"DEC #A 2"}, "#A", "-2"},
        ArithmeticCase{"mul_unset_is_zero", {"MUL #A 4"}, "#A", "0"},
        ArithmeticCase{"div_unset_is_zero", {"DIV #A 4"}, "#A", "0"},
        ArithmeticCase{"mul", {"SET #A 1.5", "MUL #A 3"}, "#A", "4.5"},
        ArithmeticCase{"dec", {"SET #A 1", "DEC #A 3"}, "#A", "-2"},
        ArithmeticCase{"two_decimals_tie_to_even_down", {"SET #A 1", "INC #A 0.125"}, "#A", "1.12"},
        ArithmeticCase{"two_decimals_tie_to_even_up", {"SET #A 1", "INC #A 0.375"}, "#A", "1.38"},
        ArithmeticCase{"tiny_increment_rounds_away", {"SET #A 1", "INC #A 0.001"}, "#A", "1"},
        ArithmeticCase{"operand_from_a_variable", {"SET #B 4", "SET #A 1", "INC #A #B"}, "#A", "5"},
        ArithmeticCase{"text_operand_does_nothing", {"SET #A 1", "INC #A ABC"}, "#A", "1"},
        ArithmeticCase{"plus_plus_unset", {"++ #A"}, "#A", "1"},
        ArithmeticCase{"minus_minus_unset", {"-- #A"}, "#A", "-1"},
        ArithmeticCase{"plus_plus_keeps_decimals", {"SET #A 1.5", "++ #A"}, "#A", "2.5"},
        ArithmeticCase{"plus_plus_on_text_starts_at_zero", {"SET $A ABC", "++ $A"}, "$A", "1"},
        ArithmeticCase{"underscores_are_dropped_from_commands", {"SET #A 1", "I_N_C #A 1"}, "#A", "2"}),
    [](const ::testing::TestParamInfo<ArithmeticCase>& info) { return std::string(info.param.name); });

// ---- Conditions ----------------------------------------------------------------------------------

struct ConditionCase {
    const char* left;
    const char* op;
    const char* right;
    // The result evaluate must return for left op right.
    bool expected;
};

// The comparison is numeric only when both resolved sides parse as numbers, after quotes are
// stripped, so "010" == "10" holds. "9" < "10A" compares as text and is false. An unset '$'
// variable is "", so it equals "" but not 0. Only the listed operators work; "=" and an empty
// operator give false. ISCLASS matches the start of a name ("GOBLIN_WARRIOR" against GOBLIN), ISIN
// checks that the left text is contained in the right, and SELF ISGROUP and ISTYPE check the
// groups and types lists. OTHER never matches.
TEST(Conditions, NumericWhenBothAreNumbersElseText)
{
    TScriptObj s;
    s.setVariable("$NAME", "GOBLIN_WARRIOR");
    s.setVariable("#TEN", "10");
    s.groups = {"ORCS"};
    s.types = {"WEAPON"};
    const ConditionCase cases[] = {
        {"010", "==", "10", true},         {"\"010\"", "==", "\"10\"", true},
        {"A", "<", "B", true},             {"B", "<", "A", false},
        {"9", "<", "10", true},            {"\"9\"", "<", "\"10A\"", false}, // text
        {"#TEN", ">=", "10", true},        {"#TEN", ">", "10", false},
        {"#TEN", "<=", "10,0", true},      {"#TEN", "!=", "9", true},
        {"#TEN", "<>", "10", false},       {"\xA7UNSET", "==", "0", true},
        {"$UNSET", "==", "\"\"", true},     {"$UNSET", "==", "0", false},
        {"$NAME", "ISCLASS", "GOBLIN", true}, {"GOBLIN", "ISIN", "$NAME", true},
        {"$NAME", "ISIN", "GOBLIN", false}, {"SELF", "ISGROUP", "ORCS", true},
        {"SELF", "ISGROUP", "ELVES", false}, {"OTHER", "ISGROUP", "ORCS", false},
        {"SELF", "!ISGROUP", "ELVES", true}, {"SELF", "!ISGROUP", "ORCS", false},
        {"SELF", "ISTYPE", "WEAPON", true}, {"SELF", "ISELEMENT", "WEAPON", false},
        {"1", "", "1", false},             {"1", "=", "1", false},
    };
    for (const ConditionCase& c : cases)
        EXPECT_EQ(s.evaluate(c.left, c.op, c.right), c.expected) << c.left << " " << c.op << " " << c.right;
}

TEST(Conditions, MissingClosingParenthesisIsFalse)
{
    // Without ")" the condition counts as false and the statement on the same line is skipped, but
    // the next line still runs.
    Ran r({"ON LOAD {", "IF (1 == 1 SET $A YES", "SET $B DONE", "}"});
    EXPECT_FALSE(r.script.storedVariable("$A"));
    EXPECT_EQ(r.var("$B"), "DONE");
}

// ---- IF / ELSE --------------------------------------------------------------------------------------

struct IfCase {
    const char* name;
    Lines body;
    const char* expected; // value of $R
};

class IfElse : public ::testing::TestWithParam<IfCase> {};

// Whichever branch runs, execution continues after the whole IF/ELSE. The event's own "}" then
// ends the run, so $OUTSIDE is never set, and the depth returns to 0 with the counter at -1 in
// every layout.
TEST_P(IfElse, RunsTheRightPartAndEndsTheEvent)
{
    Lines lines{"ON LOAD {", "SET #ONE 1"};
    lines.insert(lines.end(), GetParam().body.begin(), GetParam().body.end());
    lines.push_back("SET $AFTER YES");
    lines.push_back("}");
    lines.push_back("SET $OUTSIDE RAN");
    Ran r(lines);
    EXPECT_EQ(r.var("$R"), GetParam().expected);
    EXPECT_EQ(r.var("$AFTER"), "YES");
    EXPECT_FALSE(r.script.storedVariable("$OUTSIDE")); // the event's "}" ended it: depth balanced
    EXPECT_EQ(r.script.braceDepth, 0);
    EXPECT_EQ(r.script.programCounter, -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IfElse,
    ::testing::Values(
        IfCase{"true_statement", {"IF (#ONE == 1) SET $R T"}, "T"},
        IfCase{"false_statement", {"IF (#ONE == 2) SET $R T"}, ""},
        IfCase{"false_braced_same_line", {"IF (#ONE == 2) {", "SET $R T", "}"}, ""},
        IfCase{"true_braced_same_line", {"IF (#ONE == 1) {", "SET $R T", "}"}, "T"},
        IfCase{"false_braced_next_line", {"IF (#ONE == 2)", "{", "SET $R T", "}"}, ""},
        IfCase{"nested_false", {"IF (#ONE == 2) {", "IF (#ONE == 1) {", "SET $R T", "}", "}"}, ""},
        IfCase{"true_else_braced", {"IF (#ONE == 1) {", "SET $R T", "}", "ELSE {", "SET $R E", "}"}, "T"},
        IfCase{"false_else_braced", {"IF (#ONE == 2) {", "SET $R T", "}", "ELSE {", "SET $R E", "}"}, "E"},
        IfCase{"true_else_next_line",
               {"IF (#ONE == 1)", "{", "SET $R T", "}", "ELSE", "{", "SET $R E", "}"}, "T"},
        IfCase{"false_else_next_line",
               {"IF (#ONE == 2)", "{", "SET $R T", "}", "ELSE", "{", "SET $R E", "}"}, "E"},
        IfCase{"true_else_statement", {"IF (#ONE == 1) SET $R T", "ELSE SET $R E"}, "T"},
        IfCase{"false_else_statement", {"IF (#ONE == 2) SET $R T", "ELSE SET $R E"}, "E"},
        IfCase{"false_single_statement_line", {"IF (#ONE == 2)", "SET $R T"}, ""},
        IfCase{"true_single_statement_line", {"IF (#ONE == 1)", "SET $R T"}, "T"},
        IfCase{"false_lone_else_statement", {"IF (#ONE == 2)", "SET $R T", "ELSE", "SET $R E"}, "E"},
        IfCase{"true_lone_else_statement", {"IF (#ONE == 1)", "SET $R T", "ELSE", "SET $R E"}, "T"},
        IfCase{"comment_and_blank_inside", {"IF (#ONE == 2) { // c", "", "SET $R T // x", "}"}, ""}),
    [](const ::testing::TestParamInfo<IfCase>& info) { return std::string(info.param.name); });

// ---- Events, jumps and errors -----------------------------------------------------------------------

TEST(Execution, OnInitLineSetsTheEventAndDepthAndItsBraceEndsIt)
{
    // No class script. Setting the counter to 0 starts stepping at the first own line.
    LoadedScript s({}, {"ON INIT {", "}"});
    s.script.programCounter = 0;
    // The header line names the event, opens depth 1 and moves to the next line; executeLine
    // reports that more is left to run.
    EXPECT_TRUE(s.script.executeLine(false));
    EXPECT_EQ(s.script.eventName, "INIT");
    EXPECT_EQ(s.script.braceDepth, 1);
    EXPECT_TRUE(s.script.inEvent);
    EXPECT_EQ(s.script.programCounter, 1);
    // The brace that brings the depth back to 0 ends the event. executeLine returns false and the
    // counter goes to -1.
    EXPECT_FALSE(s.script.executeLine(false));
    EXPECT_EQ(s.script.programCounter, -1);
    EXPECT_FALSE(s.script.inEvent);
}

TEST(Execution, AWordThatIsNoCommandBeforeGotoStillJumps)
{
    // SENDEVENT is not taken as a command here, so the scan goes on to GOTO, which jumps to
    // >>THERE and skips the WRONG assignment.
    Ran r({"ON LOAD {", "SENDEVENT GOTO THERE", "SET $R WRONG", "}", ">>THERE", "SET $R RIGHT", "ACCEPT"});
    EXPECT_EQ(r.var("$R"), "RIGHT");
}

TEST(Execution, GosubReturnsToTheRestOfItsLine)
{
    // After RETURN, execution resumes with the rest of the GOSUB line (SET $A AFTER) and then the
    // next line. A balanced RETURN leaves the returnStack empty.
    Ran r({"ON LOAD {", "GOSUB SUB SET $A AFTER", "SET $B NEXT", "}", ">>SUB", "++ #N", "RETURN"});
    EXPECT_EQ(r.var("#N"), "1");
    EXPECT_EQ(r.var("$A"), "AFTER");
    EXPECT_EQ(r.var("$B"), "NEXT");
    EXPECT_TRUE(r.script.returnStack.empty());
}

TEST(Execution, NestedGosubsReturnLastInFirstOut)
{
    // #STEP counts the marked points; each mark stores the step at which it ran.
    Ran r({"ON LOAD {",
           "GOSUB A ++ #STEP INC #BACK_IN_MAIN #STEP",
           "++ #STEP INC #MAIN_NEXT #STEP",
           "}",
           ">>A",
           "++ #STEP INC #IN_A #STEP",
           "GOSUB B ++ #STEP INC #BACK_IN_A #STEP",
           "++ #STEP INC #A_NEXT #STEP",
           "RETURN",
           ">>B",
           "++ #STEP INC #IN_B #STEP",
           "RETURN"});
    // The order A, B, back in A, A's next line, back in main, main's next line shows that the
    // inner RETURN goes back to A and the outer one goes back to main.
    const std::pair<const char*, const char*> marks[] = {
        {"#IN_A", "1"}, {"#IN_B", "2"}, {"#BACK_IN_A", "3"}, {"#A_NEXT", "4"}, {"#BACK_IN_MAIN", "5"}, {"#MAIN_NEXT", "6"}};
    for (const auto& [name, step] : marks)
        EXPECT_EQ(r.var(name), step) << name;
    EXPECT_TRUE(r.script.returnStack.empty());
    EXPECT_EQ(r.script.programCounter, -1);
}

TEST(Execution, LeavingAnIfElseByGotoManyTimesKeepsTheElseStackBounded)
{
    // Each pass takes the then part, which leaves the IF by GOTO before its ELSE is reached; the
    // last pass takes the ELSE part.
    const std::pair<const char*, Lines> layouts[] = {
        {"braced", {"ON LOAD {", ">>LOOP", "++ #N", "IF (#N < 60) {", "GOTO LOOP", "}", "ELSE {", "SET $R E", "}", "}"}},
        {"statement", {"ON LOAD {", ">>LOOP", "++ #N", "IF (#N < 60) GOTO LOOP", "ELSE SET $R E"}},
    };
    for (const auto& [name, lines] : layouts) {
        LoadedScript s({}, lines);
        s.script.programCounter = 0;
        // Steps by hand so the elseStack size can be sampled after every line; the 10000 cap stops
        // a loop that never ends.
        std::size_t deepest = 0;
        int steps = 0;
        while (s.script.executeLine(false) && ++steps < 10000)
            deepest = std::max(deepest, s.script.elseStack.size());
        // #N stops at 60 because that is the first value for which #N < 60 is false and the ELSE
        // runs.
        EXPECT_EQ(s.script.getVariable("#N"), "60") << name;
        EXPECT_EQ(s.script.getVariable("$R"), "E") << name;
        // A bound of 1 across 59 GOTO passes shows that an abandoned IF leaves no entries that
        // pile up.
        EXPECT_LE(deepest, 1u) << name;
        EXPECT_TRUE(s.script.elseStack.empty()) << name;
    }
}

TEST(Execution, IgnoredCommandsTakeTheirArgumentsOnly)
{
    // COLLISION, OBJECTHIDE and NOP consume only their own arguments, so the SET after each still
    // runs on the same line.
    Ran r({"ON LOAD {", "COLLISION OFF SET $A 1", "OBJECTHIDE SELF ON SET $B 2", "TIMERX 1 1 SET $C 3",
           "INVENTORY ADD \"KEY\" SET $D 4", "NOP SET $E 5", "}"});
    EXPECT_EQ(r.var("$A"), "1");
    EXPECT_EQ(r.var("$B"), "2");
    EXPECT_FALSE(r.script.storedVariable("$C")); // TIMER drops the rest of the line
    EXPECT_FALSE(r.script.storedVariable("$D")); // so does INVENTORY
    EXPECT_EQ(r.var("$E"), "5");
}

TEST(Execution, GroupsAndTypes)
{
    // The repeated SETGROUP ORCS stores no duplicate, and removing type NONE, which was never set,
    // leaves WEAPON.
    Ran r({"ON LOAD {", "SETGROUP ORCS", "SETGROUP ORCS", "SETGROUP ELVES", "SETGROUP -R ORCS",
           "SETOBJECTTYPE WEAPON", "SETOBJECTTYPE -R NONE", "IF (SELF ISGROUP ORCS) SET $R YES", "}"});
    EXPECT_EQ(r.script.groups, (Lines{"ORCS", "ELVES"}));
    EXPECT_EQ(r.script.types, (Lines{"WEAPON"}));
    EXPECT_EQ(r.var("$R"), "YES");
}

struct ErrorCase {
    const char* name;
    Lines lines;
};

class ExecutionErrors : public ::testing::TestWithParam<ErrorCase> {};

// Every listed fault ends execution without an error being thrown. The counter is left at -1 and
// the statement after the fault never runs; 100 calls is only a guard against looping.
TEST_P(ExecutionErrors, EndExecutionSilently)
{
    LoadedScript s({}, GetParam().lines);
    s.script.programCounter = 0;
    int calls = 0;
    while (s.script.executeLine(false) && ++calls < 100) {
    }
    EXPECT_EQ(s.script.programCounter, -1);
    EXPECT_FALSE(s.script.storedVariable("$NEVER"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExecutionErrors,
    ::testing::Values(ErrorCase{"too_many_braces", {"}", "SET $NEVER 1"}},
                      ErrorCase{"goto_missing_label", {"ON LOAD {", "GOTO NOWHERE", "SET $NEVER 1", "}"}},
                      ErrorCase{"gosub_missing_label", {"ON LOAD {", "GOSUB NOWHERE", "SET $NEVER 1", "}"}},
                      ErrorCase{"return_without_gosub", {"ON LOAD {", "RETURN", "SET $NEVER 1", "}"}},
                      ErrorCase{"scale_of_text", {"ON LOAD {", "SETSCALE ABC", "SET $NEVER 1", "}"}}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(Execution, NegativeCounterBecomesNotRunning)
{
    LoadedScript s({}, {"ON LOAD {", "}"});
    // Negative values and 99, which is past the two lines, make executeLine return false and reset
    // the counter to -1. This includes the -4 that ACCEPT leaves outside an event.
    for (const int pc : {-2, -4, 99}) {
        s.script.programCounter = pc;
        EXPECT_FALSE(s.script.executeLine(false));
        EXPECT_EQ(s.script.programCounter, -1);
    }
}

// ---- ACCEPT and the fused class and instance parts -------------------------------------------------

TEST(Accept, InTheInstancePartOfAnOrdinaryEventGoesOnWithTheClassPart)
{
    // Ordinary events put the instance body before the class body. ACCEPT skips the rest of the
    // instance part but still runs the class lines, and the event then ends normally so INIT runs
    // next.
    Ran r({"ON LOAD {", "SET $OWN 1", "ACCEPT", "SET $SKIPPED 1", "}"},
          {"ON LOAD {", "SET $CLASS 1", "}", "ON INIT {", "SET $INIT 1", "}"});
    EXPECT_EQ(r.var("$OWN"), "1");
    EXPECT_FALSE(r.script.storedVariable("$SKIPPED"));
    EXPECT_EQ(r.var("$CLASS"), "1");
    EXPECT_EQ(r.var("$INIT"), "1"); // the event ended normally, the next one ran
}

TEST(Accept, InTheClassPartOfAnInitEventGoesOnWithTheInstancePart)
{
    // In INIT the class body comes first. ACCEPT there skips to the instance part, here with
    // inherited lines hidden.
    Ran r({"ON INIT {", "SET $OWN 1", "}"}, {"ON INIT {", "ACCEPT", "SET $SKIPPED 1", "}"},
          DisplayInheritedHidden);
    EXPECT_EQ(r.var("$OWN"), "1");
    EXPECT_FALSE(r.script.storedVariable("$SKIPPED"));
}

TEST(Accept, InTheInstancePartOfAnInitEventEndsTheEvent)
{
    // The class INIT body runs before the instance part, whose ACCEPT ends the event. The
    // following INITEND event still runs.
    Ran r({"ON INIT {", "ACCEPT", "SET $SKIPPED 1", "}", "ON INITEND {", "SET $END 1", "}"},
          {"ON INIT {", "SET $CLASS 1", "}"});
    EXPECT_EQ(r.var("$CLASS"), "1"); // ran before the instance part
    EXPECT_FALSE(r.script.storedVariable("$SKIPPED"));
    EXPECT_EQ(r.var("$END"), "1");
}

TEST(Accept, InsideABlockEndsTheEventThroughItsBraces)
{
    // ACCEPT inside an open IF block ends the whole event, not just the block: the line after the
    // block is skipped and INIT still runs.
    Ran r({"ON LOAD {", "IF (1 == 1) {", "ACCEPT", "}", "SET $SKIPPED 1", "}", "ON INIT {", "SET $INIT 1", "}"});
    EXPECT_FALSE(r.script.storedVariable("$SKIPPED"));
    EXPECT_EQ(r.var("$INIT"), "1");
}

TEST(Accept, OutsideAnEventEnds)
{
    // Outside an event, ACCEPT stops execution with the counter at -4 rather than -1.
    LoadedScript s({}, {"ACCEPT"});
    s.script.programCounter = 0;
    EXPECT_FALSE(s.script.executeLine(false));
    EXPECT_EQ(s.script.programCounter, -4);
}

// ---- Hidden inherited lines ------------------------------------------------------------------------

TEST(HiddenLines, RunAtOnceAndAnEndlessLoopAmongThemIsCutOffNotOverflowed)
{
    // The endless loop sits in the class part and runs among hidden lines. runLineLimit caps how
    // many lines one run executes, so the loop is cut off by a report instead of recursing or
    // hanging.
    LoadedScript s({"ON LOAD {", ">>LOOP", "++ #N", "GOTO LOOP", "}"}, {"ON INIT {", "}"},
                   DisplayInheritedHidden);
    s.script.runLineLimit = 200000;
    // Only reportProblem records anything; the other host calls are empty so the run needs no user
    // interface.
    struct Host : IScriptHost {
        void processPendingMessages() override {}
        void repaintList() override {}
        void animationAdded(const std::string&) override {}
        void reportProblem(const std::string& m) override { reports.push_back(m); }
        Lines reports;
    } host;
    s.script.host = &host;
    EXPECT_TRUE(s.script.run(-1, false));
    EXPECT_EQ(s.script.programCounter, -1);
    // Exactly one report is made. It names the script file and a line, and lastRunProblem keeps
    // the same text.
    ASSERT_EQ(host.reports.size(), 1u);
    EXPECT_NE(host.reports[0].find("GOBLIN.ASL"), std::string::npos);
    EXPECT_NE(host.reports[0].find("line "), std::string::npos);
    EXPECT_EQ(s.script.lastRunProblem, host.reports[0]);
    // More than 1000 passes show that the loop really ran many times before the limit stopped it.
    EXPECT_GT(std::stoi(s.script.getVariable("#N")), 1000);
}

} // namespace
} // namespace dodari
