// The catalogue tree: merging archives and user files, look-ups, reloads, the command line.
#include <gtest/gtest.h>

#include <functional>

#include "archive/archive_error.h"
#include "archive/catalogue.h"
#include "archive/pak_table_writer.h"
#include "archive_test_support.h"

namespace dodari {
namespace {

using test::entry;

// Returns the node texts in stored order, so comparisons also check the sorting.
std::vector<std::string> childTexts(const std::vector<std::unique_ptr<TreeNode>>& nodes)
{
    std::vector<std::string> out;
    for (const auto& n : nodes)
        out.push_back(n->text);
    return out;
}

// Every node's row, parent and the sort rule hold everywhere in the tree.
void expectConsistent(const std::vector<std::unique_ptr<TreeNode>>& nodes, const TreeNode* parent,
                      std::size_t& count)
{
    // Recurses once per level, which is fine for the small trees here; the deep-tree tests never
    // call it. count gathers every visited node so the caller can compare it with nodeCount.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i]->row, static_cast<int>(i)) << nodes[i]->text;
        EXPECT_EQ(nodes[i]->parent, parent) << nodes[i]->text;
        if (i > 0) {
            // Only a strict inversion fails, so equal siblings, such as the same file from two
            // archives, are allowed.
            EXPECT_FALSE(Catalogue::treeLess(*nodes[i], *nodes[i - 1])) << nodes[i]->text;
        }
        ++count;
        expectConsistent(nodes[i]->children, nodes[i].get(), count);
    }
}

void expectConsistent(const Catalogue& catalogue)
{
    std::size_t count = 0;
    expectConsistent(catalogue.roots(), nullptr, count);
    // A mismatch means some nodes are counted but cannot be reached from the roots, or the
    // reverse.
    EXPECT_EQ(count, catalogue.nodeCount());
}

class CatalogueTest : public ::testing::Test {
protected:
    // Sets up two archives, the second with an upper-case extension and a file shared with the
    // first. It adds loose files under other spellings of archive folders, a folder that exists
    // only on disk, a top-level file, and files under dot-folders.
    void SetUp() override
    {
        writePakArchive(game.dir() + "a.pak", {entry("GRAPH\\obj3d\\textures\\door.bmp", "door"),
                                                entry("GRAPH\\obj3d\\interactive\\NPC\\x\\x.asl", "script a"),
                                                entry("GRAPH\\obj3d\\interactive\\NPC\\x\\x.ftl", "mesh"),
                                                entry("root.txt", "root")});
        writePakArchive(game.dir() + "b.PAK", {entry("GRAPH\\levels\\level11\\level11.dlf", "dlf"),
                                                entry("GRAPH\\obj3d\\interactive\\NPC\\x\\x.asl", "script b")});
        game.writeFile("notes.txt", "top-level file, never catalogued");
        game.writeFile("graph/OBJ3D/Textures/DOOR.BMP", "loose door");
        game.writeFile("graph/obj3d/textures/new.bmp", "only on disk");
        game.writeFile("USERONLY/sub/f.txt", "user");
        game.writeFile(".hidden/GRAPH/h.txt", "never scanned");
        game.writeFile("graph/.git/config", "never scanned");
    }

    test::ScratchDir game;
    Catalogue catalogue;
};

TEST_F(CatalogueTest, ArchivesAndUserFilesMergeIntoOneSortedTree)
{
    // Counts the reset callbacks: one full load must be wrapped in exactly one begin and end pair.
    int begins = 0, ends = 0;
    catalogue.onBeginReset = [&] { ++begins; };
    catalogue.onEndReset = [&] { ++ends; };
    test::RecordingProgress progress;
    const auto failures = catalogue.LoadCatalogue(game.dir(), {}, &progress);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    // The captions run a.pak, then b.PAK, with the user-data scan last.
    EXPECT_EQ(progress.captions.front(), "a.pak");
    EXPECT_EQ(progress.captions[1], "b.PAK");
    EXPECT_EQ(progress.captions.back(), "Searching user data");

    // USERONLY comes only from disk yet sits among the archive roots.
    EXPECT_EQ(childTexts(catalogue.roots()), (std::vector<std::string>{"GRAPH", "USERONLY", "root.txt"}));
    const TreeNode* graph = catalogue.roots()[0].get();
    EXPECT_EQ(childTexts(graph->children), (std::vector<std::string>{"levels", "obj3d"}));
    // The same file in two archives: two sibling nodes.
    const TreeNode* x = catalogue.FindTreeNode("GRAPH\\obj3d\\interactive\\NPC\\x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(childTexts(x->children), (std::vector<std::string>{"x.asl", "x.asl", "x.ftl"}));
    // Each duplicate node keeps its own archive, with a.pak's node first.
    EXPECT_EQ(x->children[0]->data->archive, game.dir() + "a.pak");
    EXPECT_EQ(x->children[1]->data->archive, game.dir() + "b.PAK");

    // The loose door stands behind the archive's node; the disk-only texture joins the same folder.
    const TreeNode* textures = catalogue.FindTreeNode("graph\\obj3d\\TEXTURES");
    ASSERT_NE(textures, nullptr);
    EXPECT_EQ(childTexts(textures->children), (std::vector<std::string>{"door.bmp", "new.bmp"}));
    EXPECT_EQ(textures->children[0]->data->archive, game.dir() + "a.pak");
    // A file found only on disk has no archive and a stored size of zero.
    EXPECT_TRUE(textures->children[1]->data->archive.empty());
    EXPECT_EQ(textures->children[1]->data->storedSize, 0);

    EXPECT_NE(catalogue.FindTreeNode("USERONLY\\sub\\f.txt"), nullptr);
    EXPECT_EQ(catalogue.FindTreeNode("notes.txt"), nullptr);
    // Folders whose names start with a dot are skipped, both at the top and further down.
    EXPECT_EQ(catalogue.FindNodeByPath(".hidden\\GRAPH\\h.txt"), nullptr);
    EXPECT_EQ(catalogue.FindNodeByPath("GRAPH\\.git\\config"), nullptr);
    // A path in another case and without its extension still finds the same file.
    EXPECT_EQ(catalogue.FindNodeByPath("USERONLY\\SUB\\F"), catalogue.FindTreeNode("USERONLY\\sub\\f.txt"));
    EXPECT_TRUE(catalogue.pathIndex().sorted());
    expectConsistent(catalogue);
}

TEST_F(CatalogueTest, FindNodeByPathIgnoresCaseDoubledSeparatorsAndExtension)
{
    catalogue.LoadCatalogue(game.dir(), {}, nullptr);
    const TreeNode* door = catalogue.FindTreeNode("GRAPH\\obj3d\\textures\\door.bmp");
    ASSERT_NE(door, nullptr);
    // Doubled separators and a different extension still lead to door.bmp.
    EXPECT_EQ(catalogue.FindNodeByPath("graph\\\\obj3d\\\\textures\\\\door.tga"), door);
    EXPECT_EQ(catalogue.FindNodeByPath("GRAPH\\OBJ3D\\TEXTURES\\DOOR"), door);
    EXPECT_EQ(catalogue.FindNodeByPath("GRAPH\\obj3d\\textures\\nothing.bmp"), nullptr);
    // A miss is remembered as nullptr under the upper-cased path without its extension. A path
    // that was never looked up gives an empty optional instead.
    EXPECT_EQ(catalogue.pathIndex().find("GRAPH\\OBJ3D\\TEXTURES\\NOTHING"), std::optional<TreeNode*>(nullptr));
    // Not in the index: found by walking the tree, then remembered.
    const TreeNode* levels = catalogue.FindTreeNode("GRAPH\\levels");
    EXPECT_FALSE(catalogue.pathIndex().find("GRAPH\\LEVELS").has_value());
    EXPECT_EQ(catalogue.FindNodeByPath("graph\\levels"), levels);
    EXPECT_EQ(catalogue.pathIndex().find("GRAPH\\LEVELS"), std::optional<TreeNode*>(const_cast<TreeNode*>(levels)));

    EXPECT_TRUE(catalogue.TreeHasPath("graph\\OBJ3D\\textures\\DOOR.BMP"));
    EXPECT_FALSE(catalogue.TreeHasPath("graph\\OBJ3D\\textures\\DOOR")); // exact: the extension counts
    EXPECT_EQ(Catalogue::GetNodePath(door), "GRAPH\\obj3d\\textures\\door.bmp");
}

TEST_F(CatalogueTest, ReloadMergesAndFindsWhatWasMissing)
{
    catalogue.LoadCatalogue(game.dir(), {}, nullptr);
    const std::size_t before = catalogue.nodeCount();
    ASSERT_EQ(catalogue.FindNodeByPath("GRAPH\\obj3d\\interactive\\NPC\\newbie\\newbie.asl"), nullptr);
    const TreeNode* oldMesh = catalogue.FindTreeNode("GRAPH\\obj3d\\interactive\\NPC\\x\\x.ftl");

    const std::string c = game.dir() + "c.pak";
    // c.pak brings a new folder holding a file, x.asl again in a different case, and x.tea, a new
    // extension beside the existing files.
    writePakArchive(c, {entry("GRAPH\\obj3d\\interactive\\NPC\\newbie\\newbie.asl", "new"),
                        entry("graph\\OBJ3D\\interactive\\npc\\X\\X.ASL", "replaced"),
                        entry("GRAPH\\obj3d\\interactive\\NPC\\x\\x.tea", "anim")});
    int begins = 0, ends = 0;
    catalogue.onBeginReset = [&] { ++begins; };
    catalogue.onEndReset = [&] { ++ends; };
    test::RecordingProgress progress;
    catalogue.ReloadPak(c, &progress);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(progress.captions.front(), "Reloading c.pak");

    // One new directory and two new entries; x.asl's first node takes the new record.
    EXPECT_EQ(catalogue.nodeCount(), before + 3);
    // There are still three roots, because everything lands in existing top folders.
    EXPECT_EQ(catalogue.roots().size(), 3u);
    const TreeNode* x = catalogue.FindTreeNode("GRAPH\\obj3d\\interactive\\NPC\\x");
    EXPECT_EQ(childTexts(x->children), (std::vector<std::string>{"x.asl", "x.asl", "x.ftl", "x.tea"}));
    // The first x.asl node now points at c.pak and the second keeps b.PAK, so a replaced file
    // changes a node instead of adding one.
    EXPECT_EQ(x->children[0]->data->archive, c);
    EXPECT_EQ(x->children[1]->data->archive, game.dir() + "b.PAK");
    EXPECT_EQ(oldMesh->data->archive, game.dir() + "a.pak"); // another extension is another file

    const TreeNode* newbie = catalogue.FindNodeByPath("graph\\obj3d\\interactive\\npc\\newbie\\newbie.asl");
    ASSERT_NE(newbie, nullptr);
    EXPECT_EQ(newbie->data->archive, c);
    expectConsistent(catalogue);

    // A second reload of the same archive adds nothing.
    catalogue.ReloadPak(c, nullptr);
    EXPECT_EQ(catalogue.nodeCount(), before + 3);
    expectConsistent(catalogue);
}

TEST_F(CatalogueTest, ReloadOfADamagedArchiveRaisesAndKeepsTheTree)
{
    catalogue.LoadCatalogue(game.dir(), {}, nullptr);
    const std::size_t before = catalogue.nodeCount();
    // ReloadPak must reject this file with ArchiveError.
    const std::string bad = game.writeFile("bad.pak", std::string("\xff\xff\xff\x7f garbage", 12));
    int ends = 0;
    catalogue.onEndReset = [&] { ++ends; };
    EXPECT_THROW(catalogue.ReloadPak(bad, nullptr), ArchiveError);
    // onEndReset still runs once even though the reload throws, and no node is added or lost.
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(catalogue.nodeCount(), before);
}

// One catalogue is loaded again for every case, so each load must replace the whole previous tree.
TEST_F(CatalogueTest, CommandLineRules)
{
    // The archive in the subfolder is opened only when it is named. Without arguments, its folder
    // shows up only as the user-data root "sub".
    writePakArchive(game.dir() + "sub/other.pak", {entry("OTHER\\o.txt", "o")});
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> roots;
        std::size_t failures;
    };
    // B*.pak matches b.PAK, so patterns ignore case.
    const std::vector<Case> cases = {
        {"no argument: every archive and the user data", {}, {"GRAPH", "sub", "USERONLY", "root.txt"}, 0},
        {"one pattern with a wildcard: matching archives only, no user data",
         {game.dir() + "B*.pak"}, {"GRAPH"}, 0},
        {"one plain file name in another folder", {game.dir() + "sub/other.pak"}, {"OTHER"}, 0},
        {"one pattern that matches nothing", {game.dir() + "zz*.pak"}, {}, 1},
        {"two arguments: every archive, no user data", {"x", "y"}, {"GRAPH", "root.txt"}, 0},
        {"three arguments", {"x", "y", "z"}, {"GRAPH", "root.txt"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto failures = catalogue.LoadCatalogue(game.dir(), c.args, nullptr);
        // A pattern that matches nothing gives one failure and an empty tree.
        EXPECT_EQ(failures.size(), c.failures);
        EXPECT_EQ(childTexts(catalogue.roots()), c.roots);
        expectConsistent(catalogue);
    }
    // A pattern's folder names the archives; loose files are still looked up in the game folder.
    catalogue.LoadCatalogue(game.dir(), {game.dir() + "b.*"}, nullptr);
    EXPECT_EQ(catalogue.gameDir(), game.dir());
    EXPECT_EQ(catalogue.FindTreeNode("GRAPH\\levels\\level11\\level11.dlf")->data->archive, game.dir() + "b.PAK");
}

TEST_F(CatalogueTest, DamagedArchiveAmongGoodOnesIsReportedNotFatal)
{
    // These names sort between a.pak and b.PAK, so loading must carry on past them.
    game.writeFile("a2_damaged.pak", std::vector<std::uint8_t>{0x10, 0, 0, 0, 1, 2, 3, 4, 5});
    game.writeFile("a3_truncated.pak", std::vector<std::uint8_t>{1, 2});
    const auto failures = catalogue.LoadCatalogue(game.dir(), {}, nullptr);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].archive, game.dir() + "a2_damaged.pak");
    EXPECT_NE(failures[0].message.find("a2_damaged.pak"), std::string::npos);
    // Only parts of the message are checked: the file name and the table-offset wording.
    EXPECT_NE(failures[0].message.find("table offset"), std::string::npos);
    EXPECT_EQ(failures[1].archive, game.dir() + "a3_truncated.pak");
    // The archives before and after the damaged ones are loaded, and the index is finished.
    EXPECT_NE(catalogue.FindTreeNode("root.txt"), nullptr);
    EXPECT_NE(catalogue.FindTreeNode("GRAPH\\levels\\level11\\level11.dlf"), nullptr);
    // The index is still sorted and usable after the failures.
    EXPECT_TRUE(catalogue.pathIndex().sorted());
    EXPECT_NE(catalogue.FindNodeByPath("graph\\levels\\level11\\level11"), nullptr);
}

TEST(CatalogueGameDir, MissingGameFolderIsReported)
{
    Catalogue catalogue;
    // A game folder that does not exist gives one failure naming it and no nodes.
    const auto failures = catalogue.LoadCatalogue("/nonexistent/game/folder", {}, nullptr);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].message.find("/nonexistent/game/folder"), std::string::npos);
    EXPECT_TRUE(catalogue.roots().empty());
}

TEST(CataloguePaths, DropParentDir)
{
    // Only the folder just above the file is dropped: A\\B\\C.EXT becomes A\\C.EXT. A path with
    // one folder or none is kept as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"A\\B\\C.EXT", "A\\C.EXT"},
        {"GRAPH\\obj3d\\x\\y.ftl", "GRAPH\\obj3d\\y.ftl"},
        {"B\\C.EXT", "B\\C.EXT"},
        {"C.EXT", "C.EXT"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Catalogue::DropParentDir(in), out) << in;
}

TEST(CatalogueNodes, ForceDirNodeCreatesLevelsOnceInAnyModeAndSpelling)
{
    Catalogue catalogue;
    // The trailing separator is ignored, and the returned node is the deepest folder.
    TreeNode* deep = catalogue.ForceDirNode("GRAPH\\obj3d\\textures\\");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(Catalogue::GetNodePath(deep), "GRAPH\\obj3d\\textures");
    EXPECT_EQ(catalogue.ForceDirNode("graph\\OBJ3D\\Textures"), deep);
    EXPECT_EQ(catalogue.ForceDirNode("GRAPH\\\\obj3d\\textures\\\\"), deep);
    // An empty path or a lone separator makes no node.
    EXPECT_EQ(catalogue.ForceDirNode(""), nullptr);
    EXPECT_EQ(catalogue.ForceDirNode("\\"), nullptr);
    // Three folders exist, each made once despite calls in differing spellings.
    EXPECT_EQ(catalogue.nodeCount(), 3u);

    // The entry reports fileCount 0 and the uncompressed size passed as the sixth argument.
    TreeNode* e = catalogue.AddEntryNode("door.bmp", "a.pak", deep, 4, 1, 10, 5);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->parent, deep);
    EXPECT_EQ(e->row, 0);
    EXPECT_EQ(e->data->fileCount, 0);
    EXPECT_EQ(e->data->uncompressedSize, 10);
    TreeNode* root = catalogue.AddEntryNode("root.ini", "a.pak", nullptr, 9, 0, 0, 1);
    EXPECT_EQ(root->parent, nullptr);
    // root.ini joins the roots after GRAPH, at row 1.
    EXPECT_EQ(root->row, 1);
    // Adding entries directly leaves lastUpdatedEntry null.
    EXPECT_EQ(catalogue.lastUpdatedEntry(), nullptr);
}

} // namespace
} // namespace dodari

namespace dodari {
namespace {

// A hostile archive may nest folders far deeper than any call stack: building, sorting, looking
// up, reloading and freeing such a tree must not recurse once per level.
TEST(CatalogueDepth, AFolderPathNestedDeeperThanTheStackLoadsReloadsAndFrees)
{
    // Far more levels than a walk that recursed once per level could get through on the call
    // stack.
    constexpr int kLevels = 200000;
    // One directory record naming the deepest folder: the catalogue makes every level above it.
    std::string path;
    for (int level = 0; level < kLevels; ++level)
        path += "d\\";
    std::vector<PakRecord> records;
    PakRecord dir;
    dir.isDirectory = true;
    dir.name = path;
    // fileCount 1 attaches the next record, deep.txt, to this folder.
    dir.fileCount = 1;
    records.push_back(dir);
    PakRecord file;
    file.name = "deep.txt";
    file.offset = 4;
    file.storedSize = 4;
    records.push_back(file);

    // Four bytes hold the table offset and the four data bytes follow at offset 4, so the table
    // starts at 8.
    std::vector<std::uint8_t> archive = {0, 0, 0, 0, 'd', 'e', 'e', 'p'};
    const std::uint32_t tableOffset = static_cast<std::uint32_t>(archive.size());
    // Writes the offset into the first four bytes, low byte first.
    for (int i = 0; i < 4; ++i)
        archive[i] = static_cast<std::uint8_t>(tableOffset >> (8 * i));
    appendPakTable(archive, records);

    test::ScratchDir game;
    const std::string pak = game.dir() + "deep.pak";
    game.writeFile("deep.pak", archive);
    {
        // The inner scope makes the catalogue free the deep tree before the test ends.
        Catalogue catalogue;
        EXPECT_TRUE(catalogue.LoadCatalogue(game.dir(), {}, nullptr).empty());
        // One node per folder level, plus the file.
        EXPECT_EQ(catalogue.nodeCount(), static_cast<std::size_t>(kLevels) + 1);
        // The lookup uses a different extension, so this also checks that FindNodeByPath ignores
        // the extension at this depth.
        const TreeNode* node = catalogue.FindNodeByPath(path + "deep.bmp");
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->text, "deep.txt");
        // Reloading the same archive must neither throw nor change the node count.
        EXPECT_NO_THROW(catalogue.ReloadPak(pak, nullptr));
        EXPECT_EQ(catalogue.nodeCount(), static_cast<std::size_t>(kLevels) + 1);
    } // freed here
}

} // namespace
} // namespace dodari
