/*
 * Tests the desktop-facing helpers: percent-encoding of file paths, moving files and folders into
 * the per-user trash with a restorable record beside each, finding that trash from the
 * environment, and handing a file URL to the desktop opener. The trash tests run in a scratch
 * folder and point XDG_DATA_HOME at its "data" folder, so the real trash is never touched. The
 * opener tests put a script named xdg-open first on PATH and read back the argument it received.
 */
#include "platform/shell.h"

#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include <gtest/gtest.h>

#include "platform_test_support.h"

namespace dodari {
namespace {

namespace fs = std::filesystem;

// Each case pairs a path with its expected encoding: letters, digits, '~', '_', '-', '.' and '/'
// pass through, and every other byte, '%' and multibyte text included, becomes '%' plus two
// uppercase hex digits; a space becomes %20.
TEST(PercentEncodePath, KeepsOnlyUnreservedCharactersAndSlashes)
{
    struct Case {
        std::string path;
        std::string encoded;
    };
    const Case cases[] = {
        {"/games/orv/door.bmp", "/games/orv/door.bmp"},
        {"/a b/c%d", "/a%20b/c%25d"},
        {"/x/N\xC3\xA9gatif~_-.", "/x/N%C3%A9gatif~_-."},
        {"/q?#&=+\\", "/q%3F%23%26%3D%2B%5C"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(percentEncodePath(c.path), c.encoded);
}

// The fixture's env member unsets XDG_DATA_HOME for the whole test, and each test then sets it
// again through a local ScopedEnv. Locals are destroyed first, so the local restores the unset
// state and env then restores the value from before the test.
class TrashTest : public testing::Test {
protected:
    void SetUp() override { data = dir.mkdir("data"); }
    test::ScratchDir dir;
    std::string data;
    test::ScopedEnv env{"XDG_DATA_HOME", std::nullopt};
};

TEST_F(TrashTest, MovesTheFileBesideARestorableRecord)
{
    test::ScopedEnv xdg("XDG_DATA_HOME", data);
    const std::string file = dir.write("game/my door%.bmp", "pixels");

    EXPECT_EQ(moveToTrash(file), "my door%.bmp");

    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(test::readFile(data + "/Trash/files/my door%.bmp"), "pixels");
    const std::string info = test::readFile(data + "/Trash/info/my door%.bmp.trashinfo");
    // The record must be exactly three lines: the header, the original path, and a local date and
    // time to the second with no zone.
    const std::regex form("\\[Trash Info\\]\nPath=(.*)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(info, match, form)) << info;
    // Path= holds the full original path, percent-encoded like any other path, so the space and
    // '%' in the name must show up encoded.
    EXPECT_EQ(match[1].str(), percentEncodePath(dir.path() + "/game/my door%.bmp"));
    EXPECT_NE(match[1].str().find("my%20door%25.bmp"), std::string::npos);

    struct stat st {};
    ASSERT_EQ(::stat((data + "/Trash/files").c_str(), &st), 0);
    // Only the owner may have access to the trash: every group and other permission bit must be
    // clear.
    EXPECT_EQ(st.st_mode & 0077, 0u); // the trash is private
}

// A clash puts a counter before the extension (door.bmp, door.2.bmp, door.3.bmp), and each moved
// file keeps its own content and record.
TEST_F(TrashTest, GivesEachItemOfTheSameNameItsOwnPlace)
{
    test::ScopedEnv xdg("XDG_DATA_HOME", data);
    const std::string names[] = {"door.bmp", "door.2.bmp", "door.3.bmp"};
    for (int i = 0; i < 3; ++i) {
        const std::string file = dir.write("game/door.bmp", "v" + std::to_string(i));
        EXPECT_EQ(moveToTrash(file), names[i]);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(test::readFile(data + "/Trash/files/" + names[i]), "v" + std::to_string(i));
        EXPECT_TRUE(fs::exists(data + "/Trash/info/" + names[i] + ".trashinfo"));
    }
    // A leftover item without a record is not overwritten.
    dir.write("data/Trash/files/noext", "old");
    dir.write("data/Trash/info/noext.trashinfo", "[Trash Info]\n");
    dir.write("data/Trash/files/noext.2", "stray");
    // noext is taken and noext.2 exists on disk without a record, so the next free name is
    // noext.3; the stray file keeps its content and gets no record.
    EXPECT_EQ(moveToTrash(dir.write("game/noext", "new")), "noext.3");
    EXPECT_EQ(test::readFile(data + "/Trash/files/noext.2"), "stray");
    EXPECT_FALSE(fs::exists(data + "/Trash/info/noext.2.trashinfo"));
}

TEST_F(TrashTest, MovesFolders)
{
    test::ScopedEnv xdg("XDG_DATA_HOME", data);
    dir.write("game/graph/a.txt", "a");
    EXPECT_EQ(moveToTrash(dir / "game/graph"), "graph");
    EXPECT_EQ(test::readFile(data + "/Trash/files/graph/a.txt"), "a");
    EXPECT_FALSE(fs::exists(dir / "game/graph"));
}

TEST_F(TrashTest, FailuresNameTheFileAndLeaveItInPlace)
{
    test::ScopedEnv xdg("XDG_DATA_HOME", data);
    try {
        moveToTrash(dir / "game/absent.bmp");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("absent.bmp"), std::string::npos) << e.what();
    }

    // A regular file now sits where the Trash folder would go, so the move cannot create the
    // trash; the error must still name the file and leave it with its content.
    dir.write("data/Trash", "a file where the trash folder belongs");
    const std::string file = dir.write("game/kept.bmp", "keep me");
    try {
        moveToTrash(file);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("kept.bmp"), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::readFile(file), "keep me");
}

TEST(HomeTrash, FollowsXdgDataHomeElseHome)
{
    {
        test::ScopedEnv xdg("XDG_DATA_HOME", "/xdg/data");
        EXPECT_EQ(homeTrashDir(), "/xdg/data/Trash");
    }
    // A relative XDG_DATA_HOME is ignored, and the trash falls back to $HOME/.local/share/Trash.
    test::ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
    test::ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(homeTrashDir(), "/home/someone/.local/share/Trash");
}

class OpenWithDesktopTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A stand-in opener that records the URL it was given.
        record = dir / "opened.txt";
        // The script writes its first argument to a .part file and then renames it, so the record
        // appears only once it is complete and waitFor never reads half a URL.
        dir.write("bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + record + ".part' && mv '" + record
                                      + ".part' '" + record + "'\n");
        fs::permissions(dir / "bin/xdg-open", fs::perms::owner_all);
    }
    test::ScratchDir dir;
    std::string record;
};

TEST_F(OpenWithDesktopTest, HandsAFileUrlToTheOpener)
{
    test::ScopedEnv path("PATH", dir / "bin" + ":/usr/bin:/bin");
    const std::string file = dir.write("game/my door.bmp");

    // openWithDesktop returns before the opener has run, so the test polls for the record before
    // reading it.
    ASSERT_TRUE(openWithDesktop(file));
    ASSERT_TRUE(test::waitFor([&] { return fs::exists(record); }));
    EXPECT_EQ(test::readFile(record), "file://" + percentEncodePath(file));
    EXPECT_EQ(fileUrlForPath(file), "file://" + percentEncodePath(file));
}

TEST_F(OpenWithDesktopTest, FailsForMissingFilesOrAMissingOpener)
{
    {
        // Both a missing file and an empty path must fail even though the opener is on PATH.
        test::ScopedEnv path("PATH", dir / "bin");
        EXPECT_FALSE(openWithDesktop(dir / "game/absent.bmp"));
        EXPECT_FALSE(openWithDesktop(""));
    }
    // PATH now holds no opener at all, so the call fails for an existing file and nothing ever
    // writes the record.
    test::ScopedEnv path("PATH", dir / "empty");
    EXPECT_FALSE(openWithDesktop(dir.write("game/present.bmp")));
    EXPECT_FALSE(fs::exists(record));
}

} // namespace
} // namespace dodari
