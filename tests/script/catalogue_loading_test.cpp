/*
 * Tests that TScriptObj::loadScript loads an instance script from a catalogue of loose files and
 * merges in its class script. SetUp writes a class script and one instance script, with CRLF line
 * ends, into a temporary directory whose folders differ in case from the lookups, then loads the
 * catalogue. Lookups use upper-case paths, while scriptPath keeps the spelling found on disk. A
 * folder node or a null node makes loadScript throw ScriptError.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "archive/catalogue.h"
#include "script/script_error.h"
#include "script_test_support.h"

namespace dodari {
namespace {

namespace fs = std::filesystem;

// ofstream does not create folders, so they are made first; binary mode writes the \r\n bytes
// unchanged.
void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A game directory holding only loose user files: a class script and one instance of it, with
// folders spelled in a different case than the scripts ask for.
class CatalogueLoading : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ensureGuiApp();
        ASSERT_TRUE(dir.isValid());
        const fs::path root = dir.path().toStdString();
        writeFile(root / "graph" / "Obj3D" / "interactive" / "npc" / "goblin" / "goblin.asl",
                  "ON LOAD {\r\n  USEMESH \"goblin\"\r\n}\r\nON MAIN {\r\n}\r\n");
        writeFile(root / "graph" / "Obj3D" / "interactive" / "npc" / "goblin" / "goblin_0001" /
                      "goblin.asl",
                  "ON LOAD {\r\n\tSET #x 1\r\n}\r\n");
        catalogue.LoadCatalogue(root.string(), {}, nullptr);
    }

    QTemporaryDir dir;
    Catalogue catalogue;
};

// The merged script has 6 lines, and the instance's tab shows as one space. Class lines such as 2
// and 4 are marked inherited and count in lineCount. The list view gets only 3 rows, because
// displayMode is left unset.
TEST_F(CatalogueLoading, LoadsTheInstanceWithItsClassFromTheCatalogue)
{
    TreeNode* node = catalogue.FindNodeByPath("GRAPH\\OBJ3D\\INTERACTIVE\\NPC\\GOBLIN\\GOBLIN_0001\\GOBLIN.ASL");
    ASSERT_NE(node, nullptr);
    test::FakeListView view;
    TScriptObj script;
    script.listBox = &view;
    script.loadScript(node, catalogue, nullptr, true, true);
    EXPECT_EQ(script.tree, &catalogue);
    EXPECT_EQ(script.scriptNode, node);
    EXPECT_EQ(script.scriptName, "goblin");
    EXPECT_EQ(script.scriptPath, "graph\\Obj3D\\interactive\\npc\\goblin\\goblin_0001\\goblin.asl");
    ASSERT_EQ(script.lineCount(), 6);
    EXPECT_EQ(script.lineText(1), " SET #x 1");
    EXPECT_EQ(script.lineText(2), "  USEMESH \"goblin\"");
    EXPECT_TRUE(script.isInherited(2));
    EXPECT_TRUE(script.isInherited(4));
    EXPECT_EQ(script.displayMode, DisplayModeUnset); // hidden until the user shows them
    EXPECT_EQ(view.rows, 3);
}

TEST_F(CatalogueLoading, FolderNodeIsAnError)
{
    TreeNode* folder = catalogue.FindNodeByPath("GRAPH\\OBJ3D");
    ASSERT_NE(folder, nullptr);
    TScriptObj script;
    EXPECT_THROW(script.loadScript(folder, catalogue, nullptr, true, true), ScriptError);
    EXPECT_THROW(script.loadScript(nullptr, catalogue, nullptr, true, true), ScriptError);
}

} // namespace
} // namespace dodari
