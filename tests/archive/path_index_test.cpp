// The asset index: key spelling, duplicates during the load, and the rules once it is finished.
#include <gtest/gtest.h>

#include "archive/catalogue.h"
#include "archive/path_index.h"

namespace dodari {
namespace {

TEST(PathIndexKey, Spellings)
{
    struct Case {
        const char* path;
        const char* key;
    };
    const Case cases[] = {
        {"GRAPH\\obj3d\\textures\\door.bmp", "GRAPH\\OBJ3D\\TEXTURES\\DOOR"},
        {"graph\\\\obj3d\\\\door.tga", "GRAPH\\OBJ3D\\DOOR"},
        {"a\\b.c\\file", "A\\B.C\\FILE"}, // a dot in a folder name is no extension
        {"a\\b.c\\file.x.y", "A\\B.C\\FILE.X"},
        {"noext", "NOEXT"},
        {"é\\x.txt", "é\\X"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathIndex::makeKey(c.path), c.key) << c.path;
}

TEST(PathIndexKey, AKeyBuiltOnAFoldersKeyEqualsTheWholePathsKey)
{
    struct Case {
        const char* prefix; // empty or ending in '\'
        const char* tail;
    };
    const Case cases[] = {
        {"", "GRAPH\\door.bmp"},
        {"graph\\obj3d\\", "door.tga"},
        {"a\\b.c\\", "file"},           // a dotted folder is no extension
        {"a\\b.c\\", "file.x.y"},
        {"a\\", "\\lead.txt"},           // a tail starting with a separator
        {"a\\", "b\\\\c.txt"},           // doubled separator inside the tail
        {"\\lead\\", "x.bmp"},           // a leading separator in the folder
        {"v1.2\\", "noext"},
    };
    for (const auto& c : cases) {
        std::string key = PathIndex::makeKey(c.prefix);
        const std::size_t prefixLength = key.size();
        PathIndex::appendKeyInto(c.tail, key, prefixLength);
        EXPECT_EQ(key, PathIndex::makeKey(std::string(c.prefix) + c.tail)) << c.prefix << c.tail;
    }
}

TEST(PathIndex, DuplicatesDuringTheLoadThenFirstArrivalWins)
{
    TreeNode first, second, third;
    PathIndex index;
    index.add("A\\x.bmp", &first);
    index.add("a\\X.tga", &second); // same key: files that differ only in extension share it
    EXPECT_EQ(index.size(), 2u);
    EXPECT_EQ(index.find("A\\X"), std::optional<TreeNode*>(&first));
    index.sort();
    index.add("A\\X", &third);
    EXPECT_EQ(index.find("A\\X"), std::optional<TreeNode*>(&first));
    EXPECT_EQ(index.size(), 2u);
    EXPECT_FALSE(index.find("A\\Y").has_value());
}

TEST(PathIndex, RememberedFailureGivesWayToARealNode)
{
    TreeNode node;
    PathIndex index;
    index.sort();
    index.add("A\\MISSING", nullptr);
    EXPECT_EQ(index.find("A\\MISSING"), std::optional<TreeNode*>(nullptr));
    index.add("a\\missing.asl", &node);
    EXPECT_EQ(index.find("A\\MISSING"), std::optional<TreeNode*>(&node));
    index.add("A\\MISSING", nullptr); // a real node is never taken back
    EXPECT_EQ(index.find("A\\MISSING"), std::optional<TreeNode*>(&node));
}

} // namespace
} // namespace dodari
