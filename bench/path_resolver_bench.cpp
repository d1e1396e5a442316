// Speed of case-insensitive path look-ups: the tree's icon rule asks whether each visible entry
// exists as a loose file, so look-ups of present and absent paths must stay cheap when repeated.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_memory.h"
#include "platform/path_resolver.h"

namespace {

namespace fs = std::filesystem;

// A game-like tree: 3 levels of folders spelled in mixed case, 200 files per leaf folder, all
// last changed an hour ago (as an installed game is).
struct GameTree {
    std::string root;
    std::vector<std::string> present; // catalogue spellings (upper case) of existing files
    std::vector<std::string> absent;

    GameTree()
    {
        root = (fs::temp_directory_path() / "dodari-bench-paths").string();
        fs::remove_all(root);
        const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (int a = 0; a < 4; ++a) {
            for (int b = 0; b < 5; ++b) {
                const std::string rel = "Graph" + std::to_string(a) + "/obj3D" + std::to_string(b);
                fs::create_directories(root + "/" + rel);
                for (int f = 0; f < 200; ++f) {
                    const std::string name = "Door" + std::to_string(f) + ".Bmp";
                    std::ofstream(root + "/" + rel + "/" + name) << "x";
                    const std::string cat = "GRAPH" + std::to_string(a) + "\\OBJ3D" + std::to_string(b) + "\\DOOR"
                                            + std::to_string(f);
                    present.push_back(cat + ".BMP");
                    absent.push_back(cat + ".TGA");
                }
                fs::last_write_time(root + "/" + rel, past);
            }
            fs::last_write_time(root + "/Graph" + std::to_string(a), past);
        }
        fs::last_write_time(root, past);
        root += "/";
    }
    ~GameTree() { fs::remove_all(root); }
};

GameTree& tree()
{
    static GameTree t;
    return t;
}

void BM_ResolveExistingPresent(benchmark::State& state)
{
    dodari::PathResolver resolver;
    const GameTree& t = tree();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(resolver.resolveExisting(t.root, t.present[i++ % t.present.size()]));
    }
    state.SetItemsProcessed(state.iterations());
    reportPeakMemory(state);
}
BENCHMARK(BM_ResolveExistingPresent);

void BM_ResolveExistingAbsent(benchmark::State& state)
{
    dodari::PathResolver resolver;
    const GameTree& t = tree();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(resolver.resolveExisting(t.root, t.absent[i++ % t.absent.size()]));
    }
    state.SetItemsProcessed(state.iterations());
    reportPeakMemory(state);
}
BENCHMARK(BM_ResolveExistingAbsent);

// The same look-ups with the listing cache emptied before each one: what every look-up would cost
// without it.
void BM_ResolveExistingUncached(benchmark::State& state)
{
    dodari::PathResolver resolver;
    const GameTree& t = tree();
    std::size_t i = 0;
    for (auto _ : state) {
        resolver.clear();
        benchmark::DoNotOptimize(resolver.resolveExisting(t.root, t.present[i++ % t.present.size()]));
    }
    state.SetItemsProcessed(state.iterations());
    reportPeakMemory(state);
}
BENCHMARK(BM_ResolveExistingUncached);

void BM_ResolveForWrite(benchmark::State& state)
{
    dodari::PathResolver resolver;
    const GameTree& t = tree();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(resolver.resolveForWrite(t.root, t.absent[i++ % t.absent.size()]));
    }
    state.SetItemsProcessed(state.iterations());
    reportPeakMemory(state);
}
BENCHMARK(BM_ResolveForWrite);

} // namespace

BENCHMARK_MAIN();
