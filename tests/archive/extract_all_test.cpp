// Extracting parts of the catalogue to a folder: everything lands below the target, failures are
// gathered.
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/catalogue.h"
#include "archive/extract_all.h"
#include "archive_test_support.h"

namespace fs = std::filesystem;

namespace dodari {
namespace {

using test::bytesOf;

std::size_t filesBelow(const fs::path& dir)
{
    std::size_t n = 0;
    for (const auto& item : fs::recursive_directory_iterator(dir))
        n += item.is_regular_file() ? 1 : 0;
    return n;
}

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
    fs::create_directories(target / "graph" / "OBJ3D"); // reused, not doubled in another case
    std::vector<const TreeNode*> roots;
    for (const auto& root : catalogue.roots())
        roots.push_back(root.get());
    test::RecordingProgress progress;
    const ExtractReport report = extractAll(catalogue, roots, target.string(), {}, &progress);

    // A leading '\' of a stored directory never reaches the tree, so "lead" is a plain folder.
    EXPECT_EQ(report.extracted, 3u);
    EXPECT_EQ(test::readFile(target / "graph/OBJ3D/door.bmp"), bytesOf("door"));
    EXPECT_EQ(test::readFile(target / "graph/levels/level.llf"), test::implode("light"));
    EXPECT_EQ(test::readFile(target / "lead/l.txt"), bytesOf("lead"));
    EXPECT_FALSE(fs::exists(target / "GRAPH"));
    EXPECT_EQ(filesBelow(outer.path()), 3u) << "nothing written outside the target, nothing partial";

    ASSERT_EQ(report.failures.size(), 7u);
    const std::string text = report.errorText();
    EXPECT_NE(text.find("Bug with this file : "), std::string::npos);
    EXPECT_NE(text.find("broken.asl\r\n"), std::string::npos);
    EXPECT_NE(text.find("escape.txt"), std::string::npos);
    std::size_t lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 7u);
    EXPECT_EQ(progress.maximums.back(), static_cast<int>(catalogue.nodeCount()));
}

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

} // namespace
} // namespace dodari
