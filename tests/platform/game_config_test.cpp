/*
 * Checks how game configuration text is read. iniValue finds one key in one section,
 * iniTextFromBytes turns raw file bytes into single-byte text according to any byte order mark,
 * and readLanguageName uses both to take the language name out of cfg.ini in a game folder. The
 * language tests write a real file into a fresh scratch folder for each case, so no case sees
 * another case's file.
 */
#include "platform/game_config.h"

#include <gtest/gtest.h>

#include "platform_test_support.h"

namespace dodari {
namespace {

TEST(IniValue, ReadsAsTheGameReadsIniFiles)
{
    struct Case {
        const char* text;
        std::optional<std::string> value;
    };
    // Section and key names match without regard to case and ignore surrounding spaces and tabs.
    // The value is trimmed but keeps its quotes, the first matching key wins, and only the first
    // section of that name is searched. Lines starting with ; or # are skipped, and a key must
    // match in full.
    const Case cases[] = {
        {"[LANGUAGE]\nstring=\"english\"\n", "\"english\""},
        {"[language]\r\nSTRING = deutsch \r\n", "deutsch"},
        {"  [ Language ]\n\tString\t=\tx\n", "x"},
        {"[LANGUAGE]\nstring=\n", ""},
        {"[LANGUAGE]\nstring=a=b\n", "a=b"},
        {"[LANGUAGE]\nstring=first\nstring=second\n", "first"},
        {"[LANGUAGE]\nother=1\n[LANGUAGE]\nstring=late\n", std::nullopt}, // only the first section
        {"[VIDEO]\nstring=no\n[LANGUAGE]\nstring=yes", "yes"},
        {"[LANGUAGE]\n;string=commented\n#string=too\nstring=real\n", "real"},
        {"[LANGUAGE]\nstrings=near\n", std::nullopt},
        {"[VIDEO]\nstring=no\n", std::nullopt},
        {"string=outside\n", std::nullopt},
        {"", std::nullopt},
        {"[LANGUAGE", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(iniValue(c.text, "LANGUAGE", "string"), c.value) << c.text;
}

TEST(IniText, HonoursByteOrderMarks)
{
    // Without a mark the bytes pass through unchanged.
    EXPECT_EQ(iniTextFromBytes("plain \xE9"), "plain \xE9");
    // After a UTF-8 mark, the two-byte sequence comes out as the single byte 0xE7.
    EXPECT_EQ(iniTextFromBytes("\xEF\xBB\xBF" "fran\xC3\xA7" "ais"), "fran\xE7" "ais");
    // This is little-endian UTF-16, so the length is given explicitly because of the NUL bytes.
    // Code unit 0x20AC comes out as byte 0x80.
    const std::string le("\xFF\xFE" "a\0\xE7\0\xAC\x20", 8);
    EXPECT_EQ(iniTextFromBytes(le), "a\xE7\x80");
    // Big-endian UTF-16 gives the same result from swapped byte pairs.
    const std::string be("\xFE\xFF\0a\0\xE7", 6);
    EXPECT_EQ(iniTextFromBytes(be), "a\xE7");
    const std::string lone("\xFF\xFE\x00\xD8" "b\0", 6); // unpaired high surrogate
    // The bad unit becomes '?' and decoding goes on with the next one.
    EXPECT_EQ(iniTextFromBytes(lone), "?b");
}

TEST(LanguageName, DropsTheFirstAndLastCharacterOfTheValue)
{
    struct Case {
        std::string fileName;
        std::string content;
        std::string language;
    };
    // The outer characters are dropped whether or not they are quotes, so an unquoted english
    // becomes nglis. A value of one character or none, a missing key or section, or a file not
    // named cfg.ini in some letter case all give an empty name.
    const Case cases[] = {
        {"cfg.ini", "[LANGUAGE]\nstring=\"english\"\n", "english"},
        {"cfg.ini", "[LANGUAGE]\nstring=english\n", "nglis"},
        {"CFG.INI", "[Language]\nString=\"francais\"\n", "francais"},
        {"Cfg.Ini", "\xEF\xBB\xBF[LANGUAGE]\nstring=\"fran\xC3\xA7" "ais\"\n", "fran\xE7" "ais"},
        {"cfg.ini", "[LANGUAGE]\nstring=\"\"\n", ""},
        {"cfg.ini", "[LANGUAGE]\nstring=x\n", ""},
        {"cfg.ini", "[LANGUAGE]\nstring=\n", ""},
        {"cfg.ini", "[LANGUAGE]\n", ""},
        {"cfg.ini", "[SOUND]\nstring=\"english\"\n", ""},
        {"other.ini", "[LANGUAGE]\nstring=\"english\"\n", ""},
    };
    for (const Case& c : cases) {
        // A new folder for each case means exactly one ini file is present.
        test::ScratchDir dir;
        dir.write(c.fileName, c.content);
        // readLanguageName takes the game folder with its trailing separator.
        EXPECT_EQ(readLanguageName(dir.path() + "/"), c.language) << c.fileName << ": " << c.content;
    }
}

TEST(LanguageName, EmptyWhenTheGameDirectoryIsMissingOrUnreadable)
{
    test::ScratchDir dir;
    EXPECT_EQ(readLanguageName(dir.path() + "/absent/"), "");
    // A directory that cannot be read as the file must also give an empty name, not an error.
    dir.mkdir("cfg.ini"); // a folder where the file should be
    EXPECT_EQ(readLanguageName(dir.path() + "/"), "");
}

} // namespace
} // namespace dodari
