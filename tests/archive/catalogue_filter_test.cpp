// Find in the catalogue: the pattern rule, the matches in tree order and the folders leading to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/catalogue.h"
#include "archive/catalogue_filter.h"
#include "archive_test_support.h"

using namespace dodari;
using namespace dodari::test;

namespace {

// Paths are given upper-cased while patterns stay in any case, so every case also checks that the
// pattern's case is folded.
TEST(CatalogueFilterPattern, Rule)
{
    struct Case {
        const char* path; // upper-cased catalogue path
        const char* pattern;
        bool matches;
    };
    // In "g?rd" the ? takes exactly one character, so the pattern needs G, one letter, then RD,
    // which GUARD does not have.
    const Case cases[] = {
        {"GRAPH\\OBJ3D\\NPC\\GUARD.ASL", "guard", true},          // contains, any case
        {"GRAPH\\OBJ3D\\NPC\\GUARD.ASL", "npc/guard", true},      // either separator
        {"GRAPH\\OBJ3D\\NPC\\GUARD.ASL", "obj3d\\npc", true},
        {"GRAPH\\OBJ3D\\NPC\\GUARD.ASL", "guards", false},
        {"GRAPH\\OBJ3D\\NPC\\GUARD.ASL", "", false},              // empty matches nothing
        {"GRAPH\\OBJ3D\\NPC\\GUARD.ASL", "gu?rd", true},          // ? is one character, still "contains"
        {"GRAPH\\OBJ3D\\NPC\\GUARD.ASL", "g?rd", false},
        {"GRAPH\\OBJ3D\\NPC\\GUARD.ASL", "obj*guard", true},      // * is any run, across folders
        {"GRAPH\\OBJ3D\\NPC\\GUARD.ASL", "*.asl", true},          // extension filter
        {"GRAPH\\OBJ3D\\NPC\\GUARD.ASL", "*.as", false},          // ... anchored at the end
        {"GRAPH\\X.TEAM\\Y.BMP", "*.tea", false},
        {"GRAPH\\X.TEAM\\Y.BMP", ".tea", true},                   // without the star: contains
        {"ANIM\\WALK.TEA", "*.tea", true},
        {"ANIM\\WALK.TEA", "anim\\*", true},
        {"ANIM\\WALK.TEA", "*", true},
        {"ANIM\\WALK.TEA", "w*k*.t?a", true},
        {"ANIM\\WALK.TEA", "w*k*.t?b", false},
        {"X.A", "*.a*.a", false},                                 // the runs of a glob never overlap
        {"X.A.A", "*.a*.a", true},
        {"ANIM\\WALK.TEA", "*.tea*", true},
        {"ANIM\\WALK.TEA", "**********************z", false},     // many stars, no blow-up
        {"A\\\xA3" "B.TXT", "\xA3", true},                       // Windows-1252 bytes compare as bytes
    };
    // The streamed path and pattern name the failing case in the test output.
    for (const Case& c : cases)
        EXPECT_EQ(CatalogueFilter::pathMatches(c.path, c.pattern), c.matches) << c.path << " ~ " << c.pattern;
}

class CatalogueFilterTest : public ::testing::Test {
protected:
    // Six archive entries and one loose file share archive folders, so matches mix both sources.
    // The index is built once per test from the loaded tree.
    void SetUp() override
    {
        writePakArchive(game.dir() + "a.pak",
                        {entry("GRAPH\\obj3d\\npc\\guard\\guard.asl", "g"), entry("GRAPH\\obj3d\\npc\\guard\\guard.ftl", "f"),
                         entry("GRAPH\\obj3d\\npc\\rat\\rat.asl", "r"), entry("GRAPH\\obj3d\\anims\\walk.tea", "w"),
                         entry("GRAPH\\obj3d\\anims\\run.TEA", "x"), entry("SFX\\door.wav", "d")});
        // This file is written on disk outside any archive, inside a folder that a.pak also fills.
        game.writeFile("GRAPH/obj3d/npc/guard/notes.txt", "user file");
        catalogue.LoadCatalogue(game.dir(), {}, nullptr);
        // This call must follow LoadCatalogue, because the index is taken from the tree as it is
        // loaded at that moment.
        filter.index(catalogue);
    }

    // Maps nodes to their full catalogue paths, keeping their order.
    std::vector<std::string> paths(const std::vector<const TreeNode*>& nodes) const
    {
        std::vector<std::string> out;
        for (const TreeNode* n : nodes)
            out.push_back(Catalogue::GetNodePath(n));
        return out;
    }

    ScratchDir game;
    Catalogue catalogue;
    CatalogueFilter filter;
};

TEST_F(CatalogueFilterTest, MatchesComeInTreeOrderWithUserFiles)
{
    // Seven means the six entries from a.pak plus notes.txt; folders are not counted.
    EXPECT_EQ(filter.entryCount(), 7u);
    EXPECT_EQ(paths(filter.match("guard").entries),
              (std::vector<std::string>{"GRAPH\\obj3d\\npc\\guard\\guard.asl", "GRAPH\\obj3d\\npc\\guard\\guard.ftl",
                                        "GRAPH\\obj3d\\npc\\guard\\notes.txt"}));
    // run.TEA comes before walk.tea in tree order, and the upper-case extension still matches.
    EXPECT_EQ(paths(filter.match("*.tea").entries),
              (std::vector<std::string>{"GRAPH\\obj3d\\anims\\run.TEA", "GRAPH\\obj3d\\anims\\walk.tea"}));
    EXPECT_TRUE(filter.match("nothing-like-this").entries.empty());
    EXPECT_TRUE(filter.match("").entries.empty());
}

TEST_F(CatalogueFilterTest, FoldersLeadingToMatchesListOnlyTheirWay)
{
    // children maps each folder, with nullptr standing for the root, to those of its children that
    // lead to a match.
    const CatalogueMatches m = filter.match("*.asl");
    // Root list: only GRAPH (SFX holds no match).
    ASSERT_EQ(m.children.count(nullptr), 1u);
    ASSERT_EQ(m.children.at(nullptr).size(), 1u);
    const TreeNode* graph = m.children.at(nullptr)[0];
    EXPECT_EQ(graph->text, "GRAPH");
    const TreeNode* obj3d = m.children.at(graph).at(0);
    // anims holds no .asl file, so obj3d leads only to npc.
    ASSERT_EQ(m.children.at(obj3d).size(), 1u); // npc, not anims
    const TreeNode* npc = m.children.at(obj3d)[0];
    EXPECT_EQ(npc->text, "npc");
    ASSERT_EQ(m.children.at(npc).size(), 2u); // guard, rat, in tree order
    EXPECT_EQ(m.children.at(npc)[0]->text, "guard");
    EXPECT_EQ(m.children.at(npc)[1]->text, "rat");
    EXPECT_EQ(paths(m.children.at(m.children.at(npc)[0])), (std::vector<std::string>{"GRAPH\\obj3d\\npc\\guard\\guard.asl"}));
    // Every folder of the tree that leads nowhere is absent.
    EXPECT_EQ(m.children.size(), 6u); // root, GRAPH, obj3d, npc, guard, rat

    // With false as the second argument, the folder map comes back empty.
    EXPECT_TRUE(filter.match("*.asl", false).children.empty());
}

TEST_F(CatalogueFilterTest, IndexFollowsAReload)
{
    writePakArchive(game.dir() + "a.pak", {entry("GRAPH\\obj3d\\npc\\guard\\guard.asl", "g"),
                                           entry("GRAPH\\obj3d\\npc\\newbie\\newbie.asl", "n")});
    // The index is rebuilt explicitly after ReloadPak, and the new file must then be found.
    catalogue.ReloadPak(game.dir() + "a.pak", nullptr);
    filter.index(catalogue);
    EXPECT_EQ(paths(filter.match("newbie").entries), (std::vector<std::string>{"GRAPH\\obj3d\\npc\\newbie\\newbie.asl"}));
}

// Builds the tree directly, without an archive: one folder path 20000 levels deep with one entry
// at its bottom.
TEST(CatalogueFilterDeep, DeeplyNestedFoldersAreWalkedWithoutRecursion)
{
    Catalogue catalogue;
    std::string path;
    for (int i = 0; i < 20000; ++i)
        path += "d\\";
    // The trailing separator is cut off before the call.
    TreeNode* dir = catalogue.ForceDirNode(path.substr(0, path.size() - 1));
    catalogue.AddEntryNode("deep.txt", "x.pak", dir, 0, 0, 1, 1);
    CatalogueFilter filter;
    filter.index(catalogue);
    const CatalogueMatches m = filter.match("deep.txt");
    ASSERT_EQ(m.entries.size(), 1u);
    // 20001 folder lists means the root's list plus one per level, all on the way to the single
    // match.
    EXPECT_EQ(m.children.size(), 20001u);
}

} // namespace
