// dodari-pak export, run as a process on the sample game.
#include <sys/wait.h>

#include "export_test_support.h"
#include "sample_game_fixture.h"

namespace dodari::test {
namespace {

struct ToolRun {
    int status = -1;
    std::string output; // standard output and error together
};

ToolRun runTool(const std::string& arguments)
{
    ToolRun r;
    FILE* pipe = popen((std::string("\"") + DODARI_PAK + "\" " + arguments + " 2>&1").c_str(), "r");
    if (!pipe)
        return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        r.output.append(buf, n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(ExportCommand, WritesValidFilesAndRefusesBadArguments)
{
    const std::string game = "'" + sampleGameDir() + "'";
    const std::string out = tempPath("tool.glb");
    struct Case {
        const char* what;
        std::string arguments;
        int status;
        const char* says;
        bool writes;
    };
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
        std::filesystem::remove(out);
        const ToolRun r = runTool("export " + c.arguments);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_EQ(std::filesystem::exists(out), c.writes);
        if (c.writes)
            EXPECT_VALID_GLB(out);
    }
}

} // namespace
} // namespace dodari::test
