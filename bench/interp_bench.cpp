// Interpreter speed: an endless GOSUB / IF / INC loop run without pumping, cut off by the run's
// line bound after exactly 1 000 000 executed lines.
#include <benchmark/benchmark.h>
#include <optional>
#include <string>

#include "bench_memory.h"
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
        if (script.lastRunProblem.empty())
            state.SkipWithError("the loop ended before the line bound");
        benchmark::DoNotOptimize(script.variables);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kLines));
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(kLines), benchmark::Counter::kIsIterationInvariantRate);
    reportPeakMemory(state);
}
BENCHMARK(BM_ExecuteMillionLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
