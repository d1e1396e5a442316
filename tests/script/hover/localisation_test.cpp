/*
 * Checks how localisation text is read and searched. decodeLocalisationBytes turns UTF-16 LE bytes
 * into one-byte lines. breakLocalisedText splits a text at stars, carriage returns and long lines.
 * LocalisationList finds a bracketed key and returns the text lines under it. The list picks its
 * language file from a catalogue once, trying a fixed order of languages, and only picks again
 * after reset.
 */
#include <gtest/gtest.h>

#include "hover_fixture.h"
#include "script/localisation_file.h"

namespace dodari {
namespace {

using Lines = std::vector<std::string>;

// Each unit's high byte is dropped, so a character above U+00FF becomes an unrelated single byte.
// The empty third line comes back as an empty string, and nothing is produced after the final CR
// LF.
TEST(LocalisationDecode, KeepsTheLowByteOfEachUnitAfterTheMark)
{
    // U+00E9 keeps its byte; U+0152 (high byte 0x01) keeps only its low byte 0x52.
    const std::string bytes = test::utf16File({u"[caf\u00e9]", u"string=\"\u0152uvre\"", u""});
    EXPECT_EQ(decodeLocalisationBytes(bytes), (Lines{"[caf\xE9]", "string=\"Ruvre\"", ""}));
}

TEST(LocalisationDecode, ReadsWithoutMarkAndDropsAnOddLastByte)
{
    // Without the FF FE mark the bytes are still read in pairs from the start. A lone LF unit ends
    // a line, and the trailing "d" has no partner byte, so it is dropped.
    const std::string bytes = std::string("a\0b\0\n\0c\0", 8) + "d";
    EXPECT_EQ(decodeLocalisationBytes(bytes), (Lines{"ab", "c"}));
    // Empty input and a mark with nothing after it both give no lines at all, not one empty line.
    EXPECT_TRUE(decodeLocalisationBytes("").empty());
    EXPECT_TRUE(decodeLocalisationBytes("\xFF\xFE").empty());
}

struct BreakCase {
    const char* name;
    std::string text;
    Lines lines;
};

class LocalisedBreaking : public testing::TestWithParam<BreakCase> {};

TEST_P(LocalisedBreaking, BreaksAtCrStarAndAfterSixtyCharacters)
{
    EXPECT_EQ(breakLocalisedText(GetParam().text), GetParam().lines);
}

// k60 reaches the sixty-character threshold; k59 stops one character short of it.
const std::string k60(60, 'a');
const std::string k59(59, 'b');

INSTANTIATE_TEST_SUITE_P(
    Cases, LocalisedBreaking,
    testing::Values(BreakCase{"Plain", "a short line", {"a short line"}},
                    BreakCase{"Star", "one*two**three", {"one", "two", "", "three"}},
                    BreakCase{"Cr", "one\rtwo", {"one", "two"}},
                    // The line has grown past 59 characters: the next blank breaks it and goes.
                    BreakCase{"BlankAfterSixty", k60 + " rest of it", {k60, "rest of it"}},
                    // At 59 characters a blank is kept; the line breaks at its next blank.
                    BreakCase{"BlankAtFiftyNine", k59 + " cc dd", {k59 + " cc", "dd"}},
                    BreakCase{"SeventyWithoutBlanks", std::string(70, 'x'), {std::string(70, 'x')}},
                    BreakCase{"SeventyThenBlank", std::string(70, 'x') + " y", {std::string(70, 'x'), "y"}},
                    BreakCase{"StarResetsTheCount", k60 + "*" + k59 + " z", {k60, k59 + " z"}}),
    [](const auto& info) { return std::string(info.param.name); });

class LocalisationLookUp : public testing::Test {
protected:
    LocalisationLookUp()
    {
        // Key lines each have text lines under them. A blank line follows [goblin], [silent] has
        // only spaces under it, and [goblin_guard] shares the prefix "[goblin" with [goblin].
        list.setLines({"[goblin]", "string=\"Goblin\"", "", "[smith]", "string=\"Blacksmith*of the town\"",
                       "string2=\"second\"", "[next]", "string=\"Next\"", "[silent]", "   ", "[goblin_guard]",
                       "string=\"Guard\""});
    }
    LocalisationList list;
};

TEST_F(LocalisationLookUp, FindsTheFirstLineBeginningWithTheKeyInAnyCase)
{
    // Matching ignores letter case, so the upper-case key finds "[goblin]"; the blank line after
    // its text ends the result.
    EXPECT_EQ(list.lookUp("[GOBLIN]"), (Lines{"string=\"Goblin\""}));
    EXPECT_EQ(list.lookUp("[goblin_guard]"), (Lines{"string=\"Guard\""}));
    // A key that is only the beginning of another's finds the first such line.
    EXPECT_EQ(list.lookUp("[goblin"), (Lines{"string=\"Goblin\""}));
}

TEST_F(LocalisationLookUp, StopsAtABracketLineAndBreaksAtStars)
{
    // The star inside the first string splits it into two lines. string2 is still included because
    // only the following [next] line stops the read.
    EXPECT_EQ(list.lookUp("[smith]"), (Lines{"string=\"Blacksmith", "of the town\"", "string2=\"second\""}));
}

TEST_F(LocalisationLookUp, UnknownKeyAndKeyWithoutText)
{
    // [silent] is followed by a line of spaces, so the key is found and a value comes back, but it
    // holds no lines. An empty list finds nothing for any key.
    EXPECT_FALSE(list.lookUp("[nobody]").has_value());
    // Followed directly by a blank line.
    ASSERT_TRUE(list.lookUp("[silent]").has_value());
    EXPECT_TRUE(list.lookUp("[silent]")->empty());
    LocalisationList empty;
    empty.setLines({});
    EXPECT_FALSE(empty.lookUp("[goblin]").has_value());
}

// The configured language, then French, English and German, the first that exists; read once.
struct FallbackCase {
    const char* name;
    std::string language;
    std::vector<std::string> files; // languages present
    std::string chosen;             // the language whose file is read, empty: none
};

class LocalisationFallback : public testing::TestWithParam<FallbackCase> {};

TEST_P(LocalisationFallback, ReadsTheFirstExistingLanguage)
{
    test::GameDir game;
    for (const std::string& language : GetParam().files)
        game.write("LOCALISATION\\Utext_" + language + ".ini",
                   test::utf16File({u"[who]", std::u16string(language.begin(), language.end())}));
    game.write("placeholder.txt", "so that the folder has a file");
    Catalogue& catalogue = game.load();
    LocalisationList list;
    // loaded() is true even when no language file exists; the list is then empty and every lookup
    // fails.
    list.ensureLoaded(catalogue, GetParam().language);
    ASSERT_TRUE(list.loaded());
    if (GetParam().chosen.empty()) {
        EXPECT_TRUE(list.lines().empty());
        EXPECT_FALSE(list.lookUp("[who]").has_value());
    } else {
        EXPECT_EQ(list.lookUp("[who]"), (Lines{GetParam().chosen}));
    }
}

// Italiano wins when its file is present. Otherwise French is tried before English, even when
// English exists, and German comes last. AnyLetterCase shows that the configured name and the file
// name are compared without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalisationFallback,
    testing::Values(FallbackCase{"Configured", "Italiano", {"Italiano", "English", "Francais"}, "Italiano"},
                    FallbackCase{"FrenchFirst", "Italiano", {"English", "Francais", "Deutsch"}, "Francais"},
                    FallbackCase{"ThenEnglish", "", {"Deutsch", "English"}, "English"},
                    FallbackCase{"ThenGerman", "english", {"Deutsch"}, "Deutsch"},
                    FallbackCase{"AnyLetterCase", "ENGLISH", {"english"}, "english"},
                    FallbackCase{"None", "english", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocalisationList, IsReadOncePerRun)
{
    test::GameDir game;
    game.write("LOCALISATION\\Utext_english.ini", test::utf16File({u"[who]", u"first"}));
    Catalogue& catalogue = game.load();
    LocalisationList list;
    list.ensureLoaded(catalogue, "english");
    EXPECT_EQ(list.sourcePath(), "LOCALISATION\\Utext_english.ini");

    // A changed file and another language are not looked at again.
    game.write("LOCALISATION\\Utext_english.ini", test::utf16File({u"[who]", u"second"}));
    game.write("LOCALISATION\\Utext_Deutsch.ini", test::utf16File({u"[who]", u"dritte"}));
    game.load();
    // ensureLoaded does nothing once the list is loaded. Neither the rewritten English file nor
    // the new German one is read, so "first" remains.
    list.ensureLoaded(catalogue, "Deutsch");
    EXPECT_EQ(list.lookUp("[who]"), (Lines{"first"}));

    // reset forgets the loaded lines, so the next ensureLoaded chooses again. German now exists
    // and is configured, so its file is read from the reloaded catalogue.
    list.reset();
    list.ensureLoaded(catalogue, "Deutsch");
    EXPECT_EQ(list.lookUp("[who]"), (Lines{"dritte"}));
}

} // namespace
} // namespace dodari
