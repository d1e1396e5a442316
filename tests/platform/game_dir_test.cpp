/*
 * Checks how the game folder is found on a Wine system. registryStringValue reads string values
 * from the text of a Wine system.reg, gameFolderFromSystemReg picks out the game's install folder
 * (also under Wow6432Node), mapWindowsPathInPrefix turns a Windows path into a real folder through
 * the prefix's dosdevices links, and discoverGameDir tries an environment variable, then that
 * registry route, then a callback that asks the user. The fixture builds a small prefix in a
 * scratch folder with one relative and one absolute drive link.
 */
#include "platform/game_dir.h"
#include "platform/wine_registry.h"

#include <filesystem>
#include <iostream>

#include <gtest/gtest.h>

#include "platform_test_support.h"

namespace dodari {
namespace {

namespace fs = std::filesystem;

// In the file's own syntax, backslashes in key names and values are doubled. The first section is
// the parent key and the last one has a longer name, so neither may answer for the key looked up.
const char* const kSystemReg = R"(WINE REGISTRY Version 2
;; All keys relative to \\Machine

#arch=win32

[Software\\Halvek Studios\\Installed Apps] 1700000000
#time=1da0000000000000
"Folder"="C:\\Wrong"

[SOFTWARE\\halvek studios\\INSTALLED APPS\\Orv Tenvar] 1700000001
#time=1da0000000000001
@="default"
"Count"=dword:00000003
"Expand"=str(2):"%ProgramFiles%\\Orv"
"Quoted"="say \"hi\""
"Accent"="Fran\xe7ois \x263a"
"folder"="C:\\Games\\Orv Tenvar"

[Software\\Halvek Studios\\Installed Apps\\orv tenvar2] 1700000002
"Other"="x"
)";

TEST(WineRegistry, ReadsStringValuesOfAKey)
{
    // The key is written with single backslashes and in a different case from the section headers.
    const std::string key = "Software\\Halvek Studios\\Installed Apps\\orv tenvar";
    struct Case {
        std::string value;
        std::optional<std::string> expected;
    };
    // @ names the default value, and a str(2) value comes back unexpanded. Escaped quotes are
    // unescaped, and \x escapes come back as UTF-8.
    const Case cases[] = {
        {"Folder", "C:\\Games\\Orv Tenvar"}, // names and keys compare without case
        {"@", "default"},
        {"Expand", "%ProgramFiles%\\Orv"},
        {"Quoted", "say \"hi\""},
        {"Accent", "Fran\xC3\xA7ois \xE2\x98\xBA"},
        {"Count", std::nullopt}, // not a string
        {"Other", std::nullopt}, // belongs to a longer key name
        {"Missing", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(registryStringValue(kSystemReg, key, c.value), c.expected) << c.value;
    // Leading and trailing backslashes on the key are ignored.
    EXPECT_EQ(registryStringValue(kSystemReg, "\\" + key + "\\", "Folder"), "C:\\Games\\Orv Tenvar");
    EXPECT_EQ(registryStringValue(kSystemReg, "Software\\Nobody", "Folder"), std::nullopt);
}

TEST(WineRegistry, SurvivesDamagedFiles)
{
    // Each text stops in the middle of a section header, a name or a string, one of them right
    // after a lone backslash. None of them may yield a folder or be read past its end.
    const char* damaged[] = {
        "[Software\\\\Halvek Studios\\\\Installed Apps\\\\orv tenvar",
        "[Software\\\\Halvek Studios\\\\Installed Apps\\\\orv tenvar]\n\"Folder\"=\"C:\\\\unterminated",
        "[Software\\\\Halvek Studios\\\\Installed Apps\\\\orv tenvar]\n\"Folder",
        "[Software\\\\Halvek Studios\\\\Installed Apps\\\\orv tenvar]\n\"Folder\"",
        "[Software\\\\Halvek Studios\\\\Installed Apps\\\\orv tenvar]\n\"Folder\"=\"\\",
        "\\",
        "",
    };
    for (const char* text : damaged)
        EXPECT_EQ(gameFolderFromSystemReg(text), std::nullopt) << text;
}

TEST(GameFolderFromSystemReg, FindsTheKeyAlsoInA64BitPrefix)
{
    EXPECT_EQ(gameFolderFromSystemReg(kSystemReg), "C:\\Games\\Orv Tenvar");
    // The Wow6432Node key is found too, and the value's trailing backslash is kept.
    const char* wow = "[Software\\\\Wow6432Node\\\\Halvek Studios\\\\Installed Apps\\\\orv tenvar] 1\n"
                      "\"Folder\"=\"D:\\\\Orv\\\\\"\n";
    EXPECT_EQ(gameFolderFromSystemReg(wow), "D:\\Orv\\");
    const char* empty = "[Software\\\\Halvek Studios\\\\Installed Apps\\\\orv tenvar]\n\"Folder\"=\"\"\n";
    // An empty folder value counts as no folder.
    EXPECT_EQ(gameFolderFromSystemReg(empty), std::nullopt);
}

class WinePrefixTest : public testing::Test {
protected:
    void SetUp() override
    {
        prefix = dir.mkdir("prefix");
        dir.write("prefix/drive_c/Games/Orv Tenvar/data.pak");
        dir.mkdir("prefix/dosdevices");
        // The link target is relative and is resolved from inside dosdevices.
        fs::create_directory_symlink("../drive_c", dir / "prefix/dosdevices/c:");
        dir.mkdir("elsewhere/Orv");
        // D: points with an absolute target at a folder outside the prefix.
        fs::create_directory_symlink(dir / "elsewhere", dir / "prefix/dosdevices/d:");
        // Expected results are canonical, so the scratch folder's own path must be resolved in the
        // same way.
        realC = fs::canonical(dir / "prefix/drive_c").string();
    }
    test::ScratchDir dir;
    std::string prefix;
    std::string realC;
};

TEST_F(WinePrefixTest, MapsDriveLettersThroughDosDevices)
{
    struct Case {
        std::string windows;
        std::optional<std::string> native;
    };
    const std::string realD = fs::canonical(dir / "elsewhere").string();
    // A found folder comes back as a canonical native path with one trailing slash, its parts
    // matched without regard to case and with either slash accepted. The rejected inputs are a
    // file, a missing folder, a drive with no link, relative and UNC paths, climbing above the
    // drive root, and an empty string.
    const Case cases[] = {
        {"C:\\Games\\Orv Tenvar", realC + "/Games/Orv Tenvar/"},
        {"c:\\GAMES\\orv tenvar\\", realC + "/Games/Orv Tenvar/"}, // Wine ignores case too
        {"C:/Games/Orv Tenvar", realC + "/Games/Orv Tenvar/"},
        {"D:\\orv", realD + "/Orv/"},
        {"C:\\Games\\Orv Tenvar\\data.pak", std::nullopt}, // a file, not a folder
        {"C:\\Games\\Missing", std::nullopt},
        {"E:\\Games", std::nullopt},
        {"Games\\Orv", std::nullopt},
        {"\\\\server\\share", std::nullopt},
        {"C:\\Games\\..\\..\\..", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mapWindowsPathInPrefix(prefix, c.windows), c.native) << c.windows;
}

TEST_F(WinePrefixTest, DriveCWithoutDosDevicesIsDriveC)
{
    // With no c: link, drive C still maps to drive_c inside the prefix.
    fs::remove(dir / "prefix/dosdevices/c:");
    EXPECT_EQ(mapWindowsPathInPrefix(prefix, "C:\\Games\\Orv Tenvar"), realC + "/Games/Orv Tenvar/");
}

TEST_F(WinePrefixTest, DiscoveryOrderIsEnvironmentThenRegistryThenUser)
{
    // The prefix's registry points at the folder that SetUp created.
    dir.write("prefix/system.reg",
              "WINE REGISTRY Version 2\n\n[Software\\\\Halvek Studios\\\\Installed Apps\\\\orv tenvar] 1\n"
              "\"Folder\"=\"C:\\\\Games\\\\Orv Tenvar\"\n");
    const std::string fromEnv = dir.mkdir("env game");
    int asked = 0;
    // This counts the calls, to show the user is asked only when both other sources fail.
    const auto askUser = [&] {
        ++asked;
        return dir / "picked";
    };

    {
        test::ScopedEnv env("DODARI_GAME_DIR", fromEnv + "//");
        test::ScopedEnv wine("WINEPREFIX", prefix);
        // The doubled trailing slash is cut to one.
        EXPECT_EQ(discoverGameDir(askUser), fromEnv + "/");
    }
    {
        test::ScopedEnv env("DODARI_GAME_DIR", std::nullopt);
        test::ScopedEnv wine("WINEPREFIX", prefix);
        EXPECT_EQ(discoverGameDir(askUser), realC + "/Games/Orv Tenvar/");
    }
    {
        // A folder that is set but missing is reported on stderr by name, and the registry is
        // tried next.
        test::ScopedEnv env("DODARI_GAME_DIR", dir / "not there");
        test::ScopedEnv wine("WINEPREFIX", prefix);
        testing::internal::CaptureStderr();
        EXPECT_EQ(discoverGameDir(askUser), realC + "/Games/Orv Tenvar/");
        EXPECT_NE(testing::internal::GetCapturedStderr().find("not there"), std::string::npos);
    }
    EXPECT_EQ(asked, 0);
    {
        test::ScopedEnv env("DODARI_GAME_DIR", std::nullopt);
        test::ScopedEnv wine("WINEPREFIX", dir / "empty prefix");
        // The prefix folder does not exist, so the callback is asked and its answer gets a
        // trailing slash. An empty answer or an empty callback gives an empty string. Only the
        // first of these three calls goes to askUser.
        EXPECT_EQ(discoverGameDir(askUser), dir / "picked/");
        EXPECT_EQ(discoverGameDir([] { return std::string(); }), "");
        EXPECT_EQ(discoverGameDir({}), "");
    }
    EXPECT_EQ(asked, 1);
}

TEST_F(WinePrefixTest, ARegistryFolderMissingOnThisMachineAsksTheUser)
{
    // The file has no header line, and the folder it names does not exist on this machine.
    dir.write("prefix/system.reg",
              "[Software\\\\Halvek Studios\\\\Installed Apps\\\\orv tenvar]\n\"Folder\"=\"C:\\\\Moved\"\n");
    test::ScopedEnv env("DODARI_GAME_DIR", std::nullopt);
    test::ScopedEnv wine("WINEPREFIX", prefix);
    EXPECT_EQ(discoverGameDir([] { return std::string("/chosen"); }), "/chosen/");
}

TEST(WinePrefix, DefaultsToDotWineInHome)
{
    test::ScopedEnv wine("WINEPREFIX", std::nullopt);
    test::ScopedEnv home("HOME", "/home/someone");
    // Without WINEPREFIX, the prefix is .wine under HOME.
    EXPECT_EQ(winePrefixDir(), "/home/someone/.wine");
    test::ScopedEnv set("WINEPREFIX", "/opt/prefix/");
    // A prefix that is set is used with its trailing slash removed.
    EXPECT_EQ(winePrefixDir(), "/opt/prefix");
}

} // namespace
} // namespace dodari
