// Extracting parts of the catalogue to a folder: everything lands below the target, failures are
// gathered.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "archive/extract_all.h"
#include "archive_test_support.h"

namespace fs = std::filesystem;

namespace dodari {
namespace {

using test::bytesOf;

// Counts regular files anywhere below dir, recursing into subfolders, so that files written in the
// wrong place are counted too.
std::size_t filesBelow(const fs::path& dir)
{
    std::size_t n = 0;
    for (const auto& item : fs::recursive_directory_iterator(dir))
        n += item.is_regular_file() ? 1 : 0;
    return n;
}

// unsafeNameReason returns a reason for names that cannot be written as a single path component:
// empty, ".", "..", any '/' or '\', any ':', and control bytes such as tab or 0x7F. Other dot
// names such as "..." and "..x", and non-ASCII names, pass.
TEST(ExtractAll, NameSafety)
{
    const std::pair<std::string, bool> cases[] = {
        {"door.bmp", true},  {"..", false},     {".", false},         {"", false},
        {"a/b", false},      {"a\\b", false},   {"C:", false},        {"x:y.txt", false},
        {"tab\there", false}, {"del\x7f", false}, {"...", true},       {"..x", true},
        {"é.txt", true}};
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(!unsafeNameReason(name).has_value(), safe) << name;
}

// One archive mixes a plain entry, hostile entry names, hostile stored folders, a lighting file
// and a damaged stream. Loading it must not fail; the hostile parts are caught only at extraction.
TEST(ExtractAll, ExtractsEverythingAndRefusesHostileNames)
{
    test::ScratchDir game;
    game.writeFile("h.pak", test::handArchive({
                                {"GRAPH\\obj3d\\", "door.bmp", bytesOf("door")},
                                {"GRAPH\\obj3d\\", "..", bytesOf("dots")},
                                {"GRAPH\\obj3d\\", "..\\..\\..\\escape.txt", bytesOf("escape")},
                                {"GRAPH\\obj3d\\", "/etc/passwd", bytesOf("abs")},
                                {"GRAPH\\obj3d\\", "C:evil.txt", bytesOf("drive")},
                                {"GRAPH\\obj3d\\", "bell\a.txt", bytesOf("ctl")},
                                {"..\\up\\", "u.txt", bytesOf("up")},
                                {"\\lead\\", "l.txt", bytesOf("lead")},
                                {"GRAPH\\levels\\", "level.llf", test::implode("light"), 1, 5},
                                {"GRAPH\\levels\\", "broken.asl", {0, 6, 0xFF, 0xFF}, 1, 0},
                            }));
    Catalogue catalogue;
    ASSERT_TRUE(catalogue.LoadCatalogue(game.dir(), {}, nullptr).empty());

    test::ScratchDir outer;
    const fs::path target = outer.path() / "target";
    // target already holds graph/OBJ3D in a different letter case from GRAPH\obj3d. The checks
    // below expect door.bmp to go into that existing folder and no GRAPH folder to be created.
    fs::create_directories(target / "graph" / "OBJ3D"); // reused, not doubled in another case
    std::vector<const TreeNode*> roots;
    for (const auto& root : catalogue.roots())
        roots.push_back(root.get());
    test::RecordingProgress progress;
    // With default options, level.llf is written still imploded, as ExtractEntryToFile writes .LLF
    // entries.
    const ExtractReport report = extractAll(catalogue, roots, target.string(), {}, &progress);

    // A leading '\' of a stored directory never reaches the tree, so "lead" is a plain folder.
    EXPECT_EQ(report.extracted, 3u);
    EXPECT_EQ(test::readFile(target / "graph/OBJ3D/door.bmp"), bytesOf("door"));
    EXPECT_EQ(test::readFile(target / "graph/levels/level.llf"), test::implode("light"));
    EXPECT_EQ(test::readFile(target / "lead/l.txt"), bytesOf("lead"));
    EXPECT_FALSE(fs::exists(target / "GRAPH"));
    // Counting below outer, the parent of target, also catches any file that escaped target
    // through "..".
    EXPECT_EQ(filesBelow(outer.path()), 3u) << "nothing written outside the target, nothing partial";

    ASSERT_EQ(report.failures.size(), 7u);
    // errorText prints one line per failure, each ending in "\r\n", so counting the separators
    // must give 7.
    const std::string text = report.errorText();
    EXPECT_NE(text.find("Bug with this file : "), std::string::npos);
    EXPECT_NE(text.find("broken.asl\r\n"), std::string::npos);
    EXPECT_NE(text.find("escape.txt"), std::string::npos);
    std::size_t lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 7u);
    // The last progress maximum equals the catalogue's total node count, folders included.
    EXPECT_EQ(progress.maximums.back(), static_cast<int>(catalogue.nodeCount()));
}

// Extracting only the A\B folder still writes its file at A/B/x.txt below the output, keeping its
// full catalogue path, and C\y.txt is left out.
TEST(ExtractAll, ASubtreeKeepsItsCataloguePath)
{
    test::ScratchDir game;
    game.writeFile("s.pak", test::handArchive({{"A\\B\\", "x.txt", bytesOf("x")}, {"C\\", "y.txt", bytesOf("y")}}));
    Catalogue catalogue;
    catalogue.LoadCatalogue(game.dir(), {}, nullptr);
    test::ScratchDir out;
    const ExtractReport report = extractAll(catalogue, {catalogue.FindTreeNode("A\\B")}, out.dir(), {}, nullptr);
    EXPECT_TRUE(report.failures.empty());
    EXPECT_EQ(report.extracted, 1u);
    EXPECT_EQ(test::readFile(out.path() / "A/B/x.txt"), bytesOf("x"));
    EXPECT_EQ(filesBelow(out.path()), 1u);
}

// Collects every top-level node so that extractAll walks the whole catalogue.
std::vector<const TreeNode*> rootsOf(const Catalogue& catalogue)
{
    std::vector<const TreeNode*> roots;
    for (const auto& root : catalogue.roots())
        roots.push_back(root.get());
    return roots;
}

// Entries that would land on one file: the one the catalogue shows (the one a look-up finds and
// cat reads) is extracted, every other is reported and not counted.
TEST(ExtractAll, EntriesLandingOnOneFileExtractTheOneTheCatalogueShows)
{
    test::ScratchDir game;
    // The second a.txt and A.TXT land on the same output file as the first a.txt. Of those three,
    // one is written, so extracted counts it and b.txt, and the other two become failures.
    game.writeFile("d.pak", test::handArchive({
                                {"D\\", "a.txt", bytesOf("first")},
                                {"D\\", "b.txt", bytesOf("b")},
                                {"D\\", "a.txt", bytesOf("second")},
                                {"D\\", "A.TXT", bytesOf("third")},
                            }));
    Catalogue catalogue;
    ASSERT_TRUE(catalogue.LoadArchives("", {game.dir() + "d.pak"}, nullptr).empty());
    test::ScratchDir out;
    const ExtractReport report = extractAll(catalogue, rootsOf(catalogue), out.dir(), {}, nullptr);
    EXPECT_EQ(report.extracted, 2u);
    ASSERT_EQ(report.failures.size(), 2u) << report.errorText();
    EXPECT_EQ(filesBelow(out.path()), 2u);
    // The written file is found as the one in D that is not b.txt. Its name must match the shown
    // node's text and its bytes must match ReadEntryData for that node, whichever of the three
    // that is.
    const TreeNode* shown = catalogue.FindTreeNode("D\\a.txt");
    ASSERT_NE(shown, nullptr);
    fs::path written;
    for (const auto& item : fs::directory_iterator(out.path() / "D"))
        if (item.path().filename() != "b.txt")
            written = item.path();
    EXPECT_EQ(written.filename().string(), shown->text);
    EXPECT_EQ(test::readFile(written), ReadEntryData(catalogue, shown));
    for (const auto& failure : report.failures)
        EXPECT_TRUE(failure.reason.find("same name") != std::string::npos ||
                    failure.reason.find("lands on the same file") != std::string::npos)
            << failure.reason;
}

// The same path in two archives of the game is the later archive's entry overridden, as the game
// reads it: the one the catalogue shows is extracted, the other left out and counted, no failure.
TEST(ExtractAll, AnEntryOfTwoArchivesIsExtractedOnceAsTheCatalogueShowsIt)
{
    // Both archives hold D\x.txt, and the catalogue shows a.pak's copy ("from a"). b.pak's copy is
    // counted in overridden rather than in failures, and extracted is 2 (x.txt and y.txt).
    test::ScratchDir game;
    game.writeFile("a.pak", test::handArchive({{"D\\", "x.txt", bytesOf("from a")}}));
    game.writeFile("b.pak", test::handArchive({{"D\\", "x.txt", bytesOf("from b")}, {"D\\", "y.txt", bytesOf("y")}}));
    Catalogue catalogue;
    ASSERT_TRUE(catalogue.LoadArchives("", {game.dir() + "a.pak", game.dir() + "b.pak"}, nullptr).empty());
    test::ScratchDir out;
    const ExtractReport report = extractAll(catalogue, rootsOf(catalogue), out.dir(), {}, nullptr);
    EXPECT_TRUE(report.failures.empty()) << report.errorText();
    EXPECT_EQ(report.extracted, 2u);
    EXPECT_EQ(report.overridden, 1u);
    EXPECT_EQ(test::readFile(out.path() / "D" / "x.txt"), ReadEntryData(catalogue, catalogue.FindTreeNode("D\\x.txt")));
    EXPECT_EQ(test::readFile(out.path() / "D" / "x.txt"), bytesOf("from a"));
}

#ifdef DODARI_HAVE_IMAGES
TEST(ExtractAll, ImagesBecomingOnePngKeepTheFirst)
{
    // A 1 x 1 BMP, 24 bits.
    std::vector<std::uint8_t> bmp = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0,
                                     0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0, 0, 0, 0, 10, 20, 30, 0};
    std::vector<std::uint8_t> tga(18, 0);
    tga[2] = 2;
    tga[12] = 1;
    tga[14] = 1;
    tga[16] = 24;
    tga.insert(tga.end(), {1, 2, 3});
    test::ScratchDir game;
    game.writeFile("p.pak", test::handArchive({
                                {"P\\", "pic.bmp", bmp},
                                {"P\\", "pic.tga", tga},
                                {"P\\", "pic.png", bytesOf("real png bytes")},
                                {"P\\", "other.tga", tga},
                            }));
    Catalogue catalogue;
    ASSERT_TRUE(catalogue.LoadArchives("", {game.dir() + "p.pak"}, nullptr).empty());
    test::ScratchDir out;
    ExtractOptions options;
    options.imagesAsPng = true;
    const ExtractReport report = extractAll(catalogue, rootsOf(catalogue), out.dir(), options, nullptr);
    EXPECT_EQ(report.extracted, 2u) << report.errorText();
    ASSERT_EQ(report.failures.size(), 2u) << report.errorText();
    EXPECT_NE(report.failures[0].target.find("pic.png"), std::string::npos);
    EXPECT_NE(report.failures[0].reason.find("\"pic.bmp\""), std::string::npos) << report.failures[0].reason;
    EXPECT_EQ(filesBelow(out.path()), 2u);
    const auto png = test::readFile(out.path() / "P" / "pic.png");
    ASSERT_GT(png.size(), 8u);
    // A PNG file starts with a signature whose second byte is 'P', so this shows an encoded PNG
    // was written; the stored "real png bytes" would begin with 'r'.
    EXPECT_EQ(png[1], 'P') << "the decoded BMP, not the stored png bytes";
}
#endif

// The walk does not recurse: a chain of folders far deeper than any call stack allows is walked,
// its entry reported (no system takes a path that long) and nothing crashes.
TEST(ExtractAll, DeeplyNestedFoldersAreWalkedWithoutRecursion)
{
    // The chain of 20000 "d\" folders is far deeper than a recursive walk or a filesystem path can
    // take.
    std::string deep;
    for (int i = 0; i < 20000; ++i)
        deep += "d\\";
    test::ScratchDir game;
    game.writeFile("deep.pak", test::handArchive({{deep, "x.txt", bytesOf("x")}, {"top\\", "t.txt", bytesOf("t")}}));
    Catalogue catalogue;
    ASSERT_TRUE(catalogue.LoadArchives("", {game.dir() + "deep.pak"}, nullptr).empty());
    test::ScratchDir out;
    test::RecordingProgress progress;
    const ExtractReport report = extractAll(catalogue, rootsOf(catalogue), out.dir(), {}, &progress);
    EXPECT_EQ(report.extracted, 1u);
    // The deep x.txt cannot be written and is reported, while top\t.txt is extracted.
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_NE(report.failures[0].target.find("x.txt"), std::string::npos);
    ASSERT_FALSE(progress.maximums.empty());
    // The 20000 d folders plus x.txt, then top and t.txt, give 20003 nodes.
    EXPECT_EQ(progress.maximums.back(), 20000 + 1 + 2);
}

// A subtree is refused whole when a folder above it has a name that cannot be written, whichever
// ancestor it is.
TEST(ExtractAll, ASubtreeBelowAHostileFolderIsRefused)
{
    // Each case stores x.txt below a folder chain with one bad component (':' or byte 0x01) and
    // hands extractAll the folder under it. The bad component sits at the top, in the middle, or
    // two levels up.
    const std::pair<std::string, std::string> cases[] = {
        {"bad:dir\\sub\\", "bad:dir\\sub"},
        {"top\\bad:dir\\sub\\", "top\\bad:dir\\sub"},
        {"bad:dir\\mid\\sub\\", "bad:dir\\mid\\sub"},
        {"top\\bad\x01\\sub\\", "top\\bad\x01\\sub"},
    };
    for (const auto& [stored, subtree] : cases) {
        SCOPED_TRACE(subtree);
        test::ScratchDir game;
        game.writeFile("h.pak", test::handArchive({{stored, "x.txt", bytesOf("x")}}));
        Catalogue catalogue;
        ASSERT_TRUE(catalogue.LoadArchives("", {game.dir() + "h.pak"}, nullptr).empty());
        const TreeNode* node = catalogue.FindTreeNode(subtree);
        ASSERT_NE(node, nullptr);
        test::ScratchDir out;
        // Only the subtree is passed, yet its ancestors are checked too: there must be one failure
        // saying "refused", and nothing may be written at all.
        const ExtractReport report = extractAll(catalogue, {node}, out.dir(), {}, nullptr);
        EXPECT_EQ(report.extracted, 0u);
        ASSERT_EQ(report.failures.size(), 1u);
        EXPECT_NE(report.failures[0].reason.find("refused"), std::string::npos) << report.failures[0].reason;
        EXPECT_TRUE(fs::is_empty(out.path()));
    }
}

} // namespace
} // namespace dodari
