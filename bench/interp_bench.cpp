// Interpreter speed: an endless GOSUB / IF / INC loop run without pumping, cut off by the run's
// line bound after exactly 1 000 000 executed lines.
#include <benchmark/benchmark.h>
#include <optional>
#include <string>

#include "archive/catalogue.h"
#include "bench_memory.h"
#include "platform/cp1252.h"
#include "script/script_obj.h"
#include "script/script_source.h"

namespace {

class TextSource : public dodari::IScriptSource {
public:
    explicit TextSource(std::string text) : text_(std::move(text)) {}
    std::optional<std::string> readEntry(const std::string& path) override
    {
        if (path.find("_0001") == std::string::npos)
            return std::nullopt; // no class script
        return text_;
    }

private:
    std::string text_;
};

void BM_ExecuteMillionLines(benchmark::State& state)
{
    // The loop under ON LOAD has no exit: each pass calls STEP to increment #N and jumps back.
    // Only runLineLimit ends the run.
    TextSource source("ON LOAD {\r\n"
                      ">>LOOP\r\n"
                      "  GOSUB STEP\r\n"
                      "  IF (#N < 0) SET $NEVER 1\r\n"
                      "  GOTO LOOP\r\n"
                      "}\r\n"
                      ">>STEP\r\n"
                      "  INC #N 1\r\n"
                      "  RETURN\r\n");
    dodari::TScriptObj script;
    script.loadScript("GRAPH\\OBJ\\LOOP_0001\\LOOP.ASL", source, nullptr, false, true);
    constexpr std::uint64_t kLines = 1'000'000;
    script.runLineLimit = kLines;
    for (auto _ : state) {
        script.run(-1, false);
        // Reaching the line bound is expected to leave a problem text, so an empty one means the
        // run stopped for another reason.
        if (script.lastRunProblem.empty())
            state.SkipWithError("the loop ended before the line bound");
        benchmark::DoNotOptimize(script.variables);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kLines));
    // An iteration-invariant rate multiplies kLines by the iterations and divides by the elapsed
    // time, giving executed lines per second.
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(kLines), benchmark::Counter::kIsIterationInvariantRate);
    reportPeakMemory(state);
}
BENCHMARK(BM_ExecuteMillionLines)->Unit(benchmark::kMillisecond);

void collectScripts(const std::vector<std::unique_ptr<dodari::TreeNode>>& nodes,
                    std::vector<const dodari::TreeNode*>& out)
{
    for (const auto& node : nodes) {
        const std::string& t = node->text;
        // The length check keeps substr in range. The upper-casing makes the extension test
        // case-insensitive, e.g. "bell.asl" yields ".ASL".
        if (node->isEntry() && t.size() > 4 && dodari::asciiUpper(t.substr(t.size() - 4)) == ".ASL")
            out.push_back(node.get());
        // Descends into the children of every node, depth first, so scripts in nested folders are
        // collected.
        collectScripts(node->children, out);
    }
}

// Every script of the sample game loaded with its class script and its three events (ON LOAD,
// ON INIT, ON INITEND) run to the end without pumping, meshes, tweaks and animations included.
void BM_RunEverySampleScript(benchmark::State& state)
{
    dodari::Catalogue catalogue;
    // The macro is a string literal, so "/" is joined to it at compile time.
    const auto failures = catalogue.LoadCatalogue(DODARI_SAMPLE_GAME_DIR "/", {}, nullptr);
    std::vector<const dodari::TreeNode*> scripts;
    collectScripts(catalogue.roots(), scripts);
    if (!failures.empty() || scripts.empty()) {
        state.SkipWithError("the sample game is missing: build the sample_game target first");
        return;
    }
    for (auto _ : state) {
        for (const dodari::TreeNode* node : scripts) {
            // A new script object per entry, so no variables or loaded model carry over from one
            // script to the next.
            dodari::TScriptObj script;
            script.loadScript(node, catalogue, nullptr, false, true);
            script.startRun();
            script.run(-1, false);
            benchmark::DoNotOptimize(script.object.workingVertices.size());
        }
    }
    state.counters["scripts"] = static_cast<double>(scripts.size());
    // Each iteration runs every collected script once, so the items count is the number of scripts
    // times the iterations.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * scripts.size()));
    reportPeakMemory(state);
}
BENCHMARK(BM_RunEverySampleScript)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
