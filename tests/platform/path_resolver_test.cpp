/*
 * Checks how catalogue paths, which are backslash-separated and use single-byte names, become
 * native paths and are matched against a real folder tree without regard to ASCII letter case.
 * PathResolver::resolveExisting finds an existing file or folder, resolveForWrite picks where a
 * new file goes while reusing existing spellings, and noteCreated tells the resolver about files
 * it did not list itself. The resolver keeps folder listings, counted by listingsRead. The later
 * tests check when those listings are reused and when a folder's modification time or inode makes
 * it list the folder again.
 */
#include "platform/path_resolver.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform_test_support.h"

namespace dodari {
namespace {

namespace fs = std::filesystem;

TEST(ToNativePath, TurnsCataloguePathsIntoNativeOnes)
{
    struct Case {
        std::string catalogue;
        std::string native;
    };
    // A run of backslashes becomes one slash, leading and trailing separators stay, and each byte
    // above 0x7F becomes its two-byte UTF-8 form.
    const Case cases[] = {
        {"GRAPH\\obj3d\\door.bmp", "GRAPH/obj3d/door.bmp"},
        {"graph\\\\obj3d\\\\door.bmp", "graph/obj3d/door.bmp"},
        {"\\lead\\trail\\", "/lead/trail/"},
        {"\xA3\xA7.txt", "\xC2\xA3\xC2\xA7.txt"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toNativePath(c.catalogue), c.native) << c.catalogue;
}

TEST(WithTrailingSeparator, EndsWithExactlyOne)
{
    EXPECT_EQ(withTrailingSeparator("/games/orv"), "/games/orv/");
    EXPECT_EQ(withTrailingSeparator("/games/orv/"), "/games/orv/");
    EXPECT_EQ(withTrailingSeparator("/games/orv///"), "/games/orv/");
    EXPECT_EQ(withTrailingSeparator("/"), "/");
    // An empty path stays empty rather than turning into the root.
    EXPECT_EQ(withTrailingSeparator(""), "");
}

class PathResolverTest : public testing::Test {
protected:
    void SetUp() override
    {
        // game ends in one slash, so expected results can be built as game plus a relative path.
        game = withTrailingSeparator(dir.path());
        dir.write("graph/Obj3D/door.BMP");
        dir.mkdir("graph/Obj3D/Textures");
        dir.write("cfg.INI");
        dir.write("Same.txt");
        dir.write("SAME.TXT");
        dir.write("dup");              // a file ...
        dir.write("DUP/inside.txt");   // ... and a folder spelled the same but for case
        dir.write("N\xC3\xA9gatif.txt");  // UTF-8 on disk
        dir.write("old\xE9t\xE9.txt");    // Windows-1252 bytes on disk
    }
    test::ScratchDir dir;
    std::string game;
    PathResolver resolver;
};

TEST_F(PathResolverTest, FindsWhatExistsWhateverTheCase)
{
    struct Case {
        std::string rel;
        std::optional<std::string> found; // relative to the game directory
    };
    // Where no exact spelling exists, SAME.TXT comes before Same.txt because 'A' (0x41) sorts
    // before 'a' (0x61). A name byte above 0x7F matches both its UTF-8 form and the raw byte on
    // disk. Dot segments and an embedded NUL are refused even when a file would match.
    const Case cases[] = {
        {"GRAPH\\obj3d\\DOOR.bmp", "graph/Obj3D/door.BMP"},
        {"graph\\\\OBJ3D\\\\door.bmp", "graph/Obj3D/door.BMP"},
        {"Graph/obj3d/door.bmp", "graph/Obj3D/door.BMP"},
        {"GRAPH\\OBJ3D\\TEXTURES", "graph/Obj3D/Textures"},
        {"Same.txt", "Same.txt"},           // exact spelling wins
        {"SAME.TXT", "SAME.TXT"},
        {"same.txt", "SAME.TXT"},           // no exact one: first in byte order
        {"dup", "dup"},
        {"dup\\INSIDE.TXT", "DUP/inside.txt"}, // only a folder can lead further
        {"n\xC9GATIF.TXT", std::nullopt},   // only ASCII letters fold
        {"N\xE9GATIF.TXT", "N\xC3\xA9gatif.txt"},
        {"OLD\xE9T\xE9.TXT", "old\xE9t\xE9.txt"},
        {"GRAPH\\missing.bmp", std::nullopt},
        {"GRAPH\\obj3d\\door.bmp\\more", std::nullopt},
        {"..\\outside", std::nullopt},
        {"graph\\..\\cfg.ini", std::nullopt},
        {"graph\\.\\Obj3D", std::nullopt},
        {std::string("cfg.ini\0x", 9), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = resolver.resolveExisting(game, c.rel);
        // found is relative, so the full expectation is game followed by it.
        if (c.found)
            EXPECT_EQ(got, game + *c.found) << c.rel;
        else
            EXPECT_EQ(got, std::nullopt) << c.rel;
    }
}

TEST_F(PathResolverTest, LooksInEverySpellingOfAFolder)
{
    // A user who unpacked files twice may have both "obj3d" and "Obj3D": a file in either is found,
    // the exactly spelled folder first.
    dir.write("graph/obj3d/only_lower.asl");
    dir.write("graph/Obj3D/both.asl");
    dir.write("graph/obj3d/both.asl");
    // A name present in only one spelling of the folder is still found through the other spelling.
    EXPECT_EQ(resolver.resolveExisting(game, "GRAPH\\OBJ3D\\ONLY_LOWER.ASL"),
              game + "graph/obj3d/only_lower.asl");
    EXPECT_EQ(resolver.resolveExisting(game, "graph\\Obj3D\\door.bmp"), game + "graph/Obj3D/door.BMP");
    EXPECT_EQ(resolver.resolveExisting(game, "graph\\obj3d\\door.bmp"), game + "graph/Obj3D/door.BMP");
    EXPECT_EQ(resolver.resolveExisting(game, "graph\\obj3d\\both.asl"), game + "graph/obj3d/both.asl");
    EXPECT_EQ(resolver.resolveExisting(game, "graph\\Obj3D\\both.asl"), game + "graph/Obj3D/both.asl");
}

TEST_F(PathResolverTest, EmptyPathNamesTheGameDirectory)
{
    // An empty relative path returns the base if that folder exists and nullopt otherwise.
    EXPECT_EQ(resolver.resolveExisting(game, ""), game);
    EXPECT_EQ(resolver.resolveExisting(game + "nowhere/", ""), std::nullopt);
}

TEST_F(PathResolverTest, WritesReuseExistingFoldersAndFiles)
{
    struct Case {
        std::string rel;
        std::string native;
    };
    // Existing parts keep their spelling on disk and new parts are kept as written. Because dup is
    // a file, the folder DUP is used, and a new name with high bytes gets their UTF-8 form.
    const Case cases[] = {
        {"GRAPH\\OBJ3D\\new\\file.txt", "graph/Obj3D/new/file.txt"},
        {"graph\\obj3d\\DOOR.bmp", "graph/Obj3D/door.BMP"},
        {"NEWDIR\\Sub\\x.asl", "NEWDIR/Sub/x.asl"},
        {"dup\\y.txt", "DUP/y.txt"},
        {"GRAPH\\\xE9t\xE9.txt", "graph/\xC3\xA9t\xC3\xA9.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolver.resolveForWrite(game, c.rel), game + c.native) << c.rel;
}

TEST_F(PathResolverTest, RefusesWritesOutsideTheGameDirectory)
{
    // Each path climbs out of the base or uses a dot segment, and the error must quote it.
    for (const std::string rel : {"..\\evil.txt", "graph\\..\\..\\evil.txt", "a\\.\\b"}) {
        try {
            resolver.resolveForWrite(game, rel);
            ADD_FAILURE() << "accepted " << rel;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(rel), std::string::npos) << e.what();
        }
    }
}

TEST_F(PathResolverTest, SeesFilesCreatedAfterALookup)
{
    // A miss is not remembered once the file exists, and removing the file is noticed too.
    EXPECT_EQ(resolver.resolveExisting(game, "GRAPH\\LATER.TXT"), std::nullopt);
    dir.write("graph/Later.txt");
    EXPECT_EQ(resolver.resolveExisting(game, "GRAPH\\LATER.TXT"), game + "graph/Later.txt");
    fs::remove(dir / "graph/Later.txt");
    EXPECT_EQ(resolver.resolveExisting(game, "GRAPH\\LATER.TXT"), std::nullopt);
}

TEST_F(PathResolverTest, ReusesListingsOfUnchangedFoldersAndRereadsChangedOnes)
{
    // Folders last changed long ago: their listings can be trusted at once.
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // Setting all three folders an hour back lets their listings be used at once.
    fs::last_write_time(dir.path(), past);
    fs::last_write_time(dir / "graph", past);
    fs::last_write_time(dir / "graph/Obj3D", past);

    ASSERT_TRUE(resolver.resolveExisting(game, "GRAPH\\OBJ3D\\DOOR.BMP"));
    const std::size_t first = resolver.listingsRead();
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(resolver.resolveExisting(game, "GRAPH\\OBJ3D\\DOOR.BMP"));
        ASSERT_FALSE(resolver.resolveExisting(game, "GRAPH\\OBJ3D\\WINDOW.BMP"));
    }
    // Fifty hits and fifty misses read no new listing.
    EXPECT_EQ(resolver.listingsRead(), first);

    // Writing a file changes the folder's time, so the next lookup lists the folder again and
    // finds the new name.
    dir.write("graph/Obj3D/Window.bmp");
    EXPECT_EQ(resolver.resolveExisting(game, "GRAPH\\OBJ3D\\WINDOW.BMP"), game + "graph/Obj3D/Window.bmp");
    EXPECT_GT(resolver.listingsRead(), first);
}

// A writer that tells the resolver what it created keeps its listings: creating many files in
// one folder reads the folder a fixed number of times, not once per file, and every name it
// created (and the folders above) is found in any letter case.
TEST_F(PathResolverTest, NamesNotedAsCreatedNeedNoNewListing)
{
    const std::string out = game + "out/";
    fs::create_directories(out);
    std::size_t before = 0;
    for (int i = 0; i < 200; ++i) {
        const std::string rel = "NEW\\Sub\\file" + std::to_string(i) + ".txt";
        const std::string target = resolver.resolveForWrite(out, rel);
        ASSERT_EQ(target, out + "NEW/Sub/file" + std::to_string(i) + ".txt");
        fs::create_directories(fs::path(target).parent_path());
        std::ofstream(target) << i;
        resolver.noteCreated(target);
        // The first two files create NEW and Sub, which may each need a listing, so the count is
        // taken after them.
        if (i == 1)
            before = resolver.listingsRead();
    }
    EXPECT_LE(resolver.listingsRead(), before + 2) << "listings read again after the first files";
    EXPECT_EQ(resolver.resolveExisting(out, "new\\SUB\\FILE7.TXT"), out + "NEW/Sub/file7.txt");
    EXPECT_EQ(resolver.resolveForWrite(out, "new\\sub\\File9.txt"), out + "NEW/Sub/file9.txt");

    // A change made by someone else afterwards is still seen.
    dir.write("out/NEW/Sub/Other.txt");
    // Moving the time five seconds ahead makes sure it differs from the time the resolver recorded
    // for the folder.
    fs::last_write_time(dir / "out/NEW/Sub", fs::file_time_type::clock::now() + std::chrono::seconds(5));
    EXPECT_EQ(resolver.resolveExisting(out, "NEW\\SUB\\OTHER.TXT"), out + "NEW/Sub/Other.txt");
}

TEST_F(PathResolverTest, FollowsAFolderReplacedByAnotherOfTheSameName)
{
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(dir / "graph/Obj3D", past);
    ASSERT_TRUE(resolver.resolveExisting(game, "GRAPH\\OBJ3D\\DOOR.BMP"));
    fs::rename(dir / "graph/Obj3D", dir / "graph/gone");
    dir.write("graph/Obj3D/other.bmp");
    fs::last_write_time(dir / "graph/Obj3D", past); // same age as before: only the inode differs
    // The old listing is not used for the new folder that now has the same name.
    EXPECT_EQ(resolver.resolveExisting(game, "GRAPH\\OBJ3D\\DOOR.BMP"), std::nullopt);
    EXPECT_EQ(resolver.resolveExisting(game, "GRAPH\\OBJ3D\\OTHER.BMP"), game + "graph/Obj3D/other.bmp");
}

TEST(PathResolverFree, RelativeToTheCurrentFolderWithoutGameDirectory)
{
    test::ScratchDir dir;
    dir.write("Data/File.TXT");
    const fs::path previous = fs::current_path();
    fs::current_path(dir.path());
    // The free function with an empty game directory looks under the current folder and returns a
    // relative path.
    const auto found = resolveExisting("", "DATA\\file.txt");
    // The current folder is restored right away, so later tests run in the previous one.
    fs::current_path(previous);
    EXPECT_EQ(found, "Data/File.TXT");
}

} // namespace
} // namespace dodari
