// dodari-pak export, run as a process on the sample game.
#include "export_test_support.h"
#include "sample_game_fixture.h"

namespace dodari::test {
namespace {

// Runs `dodari-pak export ARGUMENTS` (its standard output and error together) and checks its exit
// status, that its output says `says` and whether it wrote `out`, a valid .glb where it did.
void expectExport(const std::string& arguments, const std::string& out, int status, const char* says, bool writes)
{
    // Removing the old file first makes the existence check reflect this run alone.
    std::filesystem::remove(out);
    // The tool path is quoted for the shell, and 2>&1 merges standard error into the captured
    // output, so messages from either stream are found.
    const CommandRun r = runCommand(std::string("\"") + DODARI_PAK + "\" export " + arguments + " 2>&1");
    EXPECT_EQ(r.status, status) << r.output;
    EXPECT_NE(r.output.find(says), std::string::npos) << r.output;
    EXPECT_EQ(std::filesystem::exists(out), writes);
    if (writes)
        EXPECT_VALID_GLB(out);
}

TEST(ExportCommand, WritesValidFilesAndRefusesBadArguments)
{
    // Single quotes keep the game folder one shell argument even if the temporary path contains
    // spaces.
    const std::string game = "'" + sampleGameDir() + "'";
    const std::string out = tempPath("tool.glb");
    struct Case {
        const char* what;
        std::string arguments;
        int status;
        const char* says;
        bool writes;
    };
    // Usage errors (no --to, an unknown option, an empty animation list) exit with 2. Failures
    // found while running (a missing entry, animation or folder) exit with 1. Forward-slash paths
    // are reported with backslashes. Animations may be given as bare names or as quoted entry
    // paths.
    const std::vector<Case> cases = {
        {"model with animations", game + " GAME/GRAPH/obj3d/interactive/NPC/human_base/human_base.ftl"
                                         " --animation human_walk 'GRAPH\\obj3d\\anims\\NPC\\human_idle.tea' --to " + out,
         0, "2 animations (human_walk, human_idle)", true},
        {"script", game + " 'GRAPH\\obj3d\\interactive\\NPC\\goblin_base\\goblin_0002\\goblin_base.asl' --to " + out, 0,
         "1 animations (IDLE)", true},
        {"no output", game + " GAME/GRAPH/obj3d/interactive/NPC/human_base/human_base.ftl", 2, "--to", false},
        {"unknown option", game + " x.ftl --fast --to " + out, 2, "unknown option --fast", false},
        {"empty animation list", game + " x.ftl --animation --to " + out, 2, "at least one animation", false},
        {"missing entry", game + " GRAPH/none.ftl --to " + out, 1, "GRAPH\\none.ftl: no such entry", false},
        {"missing animation", game + " GAME/GRAPH/obj3d/interactive/NPC/human_base/human_base.ftl --animation run --to " + out,
         1, "run: no such animation", false},
        {"game folder missing", "/nonexistent/game x.ftl --to " + out, 1, "not a folder", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectExport(c.arguments, out, c.status, c.says, c.writes);
    }
}

TEST(ExportCommand, ExportsALevelFromAnyOfItsFilesInAnyLetterCase)
{
    const std::string game = "'" + sampleGameDir() + "'";
    const std::string out = tempPath("tool_level.glb");
    struct Case {
        const char* what;
        std::string arguments;
        int status;
        const char* says;
        bool baked;
    };
    const std::vector<Case> cases = {
        {"DLF", game + " GRAPH/levels/level11/level11.dlf --to " + out, 0, "level level11 exported", false},
        {"LLF in other letters, baked", game + " graph/LEVELS/Level11/LEVEL11.LLF --bake-lighting --to " + out, 0,
         "level level11 exported", true},
        {"FTS of the cellar (a loose LLF)", game + " GAME/GRAPH/Levels/level12/fast.fts --to " + out, 0,
         "level level12 exported", false},
        {"a level file that is not there (the path index also matches other extensions)",
         game + " graph/levels/LEVEL11/level11.fts --to " + out, 1, "no such entry", false},
        {"animations asked for", game + " GRAPH/levels/level11/level11.dlf --animation human_walk --to " + out, 1,
         "a level takes no animations", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectExport(c.arguments, out, c.status, c.says, c.status == 0);
        if (c.status != 0)
            continue;
        // Without --bake-lighting some primitive carries COLOR_0 vertex colours. A baked export
        // has them on no primitive.
        const tinygltf::Model m = readGlb(out);
        bool colours = false;
        for (const auto& mesh : m.meshes)
            for (const auto& p : mesh.primitives)
                colours = colours || p.attributes.count("COLOR_0");
        EXPECT_EQ(colours, !c.baked);
    }
}

} // namespace
} // namespace dodari::test
