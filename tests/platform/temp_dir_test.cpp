/*
 * Tests the per-run temporary folder: it exists with owner-only permissions, the same path comes
 * back on every call, file paths inside it keep the names given, and names that could leave it are
 * refused. A death test runs a child process that uses its own folder and exits, and checks that
 * the folder is gone afterwards.
 */
#include "platform/temp_dir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform_test_support.h"

namespace dodari {
namespace {

namespace fs = std::filesystem;

TEST(SessionTempDir, IsOnePrivateFolderPerRun)
{
    const std::string& dir = sessionTempDir();
    ASSERT_TRUE(fs::is_directory(dir));
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    // Only the owner's read, write and search bits may be set.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(sessionTempDir(), dir);
}

TEST(SessionTempDir, FilesKeepTheNamesTheViewerGives)
{
    EXPECT_EQ(sessionTempFilePath("DodAri.Wav"), sessionTempDir() + "/DodAri.Wav");
    // A name whose bytes are not valid UTF-8 comes back with the high byte re-encoded, as shown.
    EXPECT_EQ(sessionTempFilePath("n\xE9gatif.bmp"), sessionTempDir() + "/n\xC3\xA9gatif.bmp");
}

TEST(SessionTempDir, RefusesNamesThatLeaveTheFolder)
{
    // Refused names are empty, "." and "..", names with either slash, and a name with an embedded
    // NUL byte (the 3-byte string).
    for (const std::string& bad : {std::string(), std::string("."), std::string(".."),
                                  std::string("a/b"), std::string("..\\x"), std::string("a\0b", 3)}) {
        EXPECT_THROW(sessionTempFilePath(bad), std::runtime_error) << bad;
    }
}

TEST(SessionTempDirDeathTest, IsRemovedWhenTheProgramEnds)
{
    test::ScratchDir scratch;
    const std::string report = scratch / "dir.txt";
    // The child writes a file into its folder and records the folder's path; std::exit runs the
    // normal exit handlers, which must delete that folder.
    EXPECT_EXIT(
        {
            const std::string path = sessionTempFilePath("DodAri.Wav");
            std::ofstream(path) << "sound";
            std::ofstream(report) << sessionTempDir();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    const std::string used = test::readFile(report);
    ASSERT_FALSE(used.empty());
    // The child gets its own folder, different from the parent's, so the parent's folder still
    // exists and only the child's must be missing.
    EXPECT_NE(used, sessionTempDir()); // the child had its own folder
    EXPECT_FALSE(fs::exists(used));
}

} // namespace
} // namespace dodari
