/*
 * Tests cutTokens, which splits a script line into words, runs of blanks, runs of one kind of
 * parenthesis and quoted strings taken whole. The parameterised cases pin the exact token list for
 * each line. The second test joins the tokens back and checks that no character is lost; the only
 * change is that tabs in blank runs become spaces, while tabs inside quoted tokens stay.
 */
#include <gtest/gtest.h>

#include "script/tokeniser.h"

namespace dodari {
namespace {

// A readable case name, the input line and its expected tokens.
struct CutCase {
    const char* name;
    std::string line;
    std::vector<std::string> tokens;
};

class CutTokens : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutTokens, CutsAsExpected)
{
    const CutCase& c = GetParam();
    EXPECT_EQ(cutTokens(c.line), c.tokens);
}

// A quote opens a string only at the start of a token: "ab\"c" stays one word. An unclosed quote
// runs to the end of the line, taking parentheses with it. A parenthesis run holds one kind only,
// so "))" is one token but ")(" is two.
INSTANTIATE_TEST_SUITE_P(
    Lines, CutTokens,
    ::testing::Values(
        CutCase{"empty", "", {}},
        CutCase{"comment", "// a note", {"//", " ", "a", " ", "note"}},
        CutCase{"condition", "IF (\xA7x == 1) GOTO next",
                {"IF", " ", "(", "\xA7x", " ", "==", " ", "1", ")", " ", "GOTO", " ", "next"}},
        CutCase{"quoted string with blanks", "SPEAK \"hello my friend\" x",
                {"SPEAK", " ", "\"hello my friend\"", " ", "x"}},
        CutCase{"unclosed quote takes the rest", "SPEAK \"hello (my friend",
                {"SPEAK", " ", "\"hello (my friend"}},
        CutCase{"tabs become blanks in blank runs", "a\t \tb", {"a", "   ", "b"}},
        CutCase{"parenthesis runs", "((a)) )(", {"((", "a", "))", " ", ")", "("}},
        CutCase{"blank run ends at a parenthesis", "  (x", {"  ", "(", "x"}},
        CutCase{"quote inside a word stays in it", "ab\"c d\"", {"ab\"c", " ", "d\""}},
        CutCase{"pound variable", "SET \xA3name \"x\"", {"SET", " ", "\xA3name", " ", "\"x\""}}),
    [](const ::testing::TestParamInfo<CutCase>& info) {
        // Test names may only hold letters, digits and underscores, so every other character, such
        // as a blank, becomes '_'.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(CutTokens, NothingIsDroppedAndOnlyTabsInBlankRunsChange)
{
    struct Case {
        std::string line;
        std::string joined; // the tokens joined again
    };
    // E.g. "a\tb\t \"c\td\"\t" joins to "a b  \"c\td\" ": each tab in a blank run becomes one
    // space, while the tab inside the quotes is kept.
    const Case cases[] = {
        // The tab sits inside a quoted token here, which keeps it as it is.
        {"  ON INIT { // \"x (y)) \tz", "  ON INIT { // \"x (y)) \tz"},
        {"a\tb\t \"c\td\"\t", "a b  \"c\td\" "},
        {"\t(x)\t\t)", " (x)  )"},
        {"SPEAK \"open\t(", "SPEAK \"open\t("},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& t : cutTokens(c.line))
            joined += t;
        EXPECT_EQ(joined, c.joined) << c.line;
    }
}

} // namespace
} // namespace dodari
