// Catalogue speed on a synthetic installation: 5 archives, 60 000 entries in 3 000 folders.
// Targets: loading the catalogue in 50 ms or less; 3 million FindNodeByPath look-ups a second; a
// keystroke in the catalogue's find field (the whole match, with the folders leading to the
// matches) under 30 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "archive/catalogue.h"
#include "archive/catalogue_filter.h"
#include "archive/pak_table_writer.h"
#include "bench_memory.h"

namespace fs = std::filesystem;
using namespace dodari;

namespace {

constexpr int kArchives = 5;
constexpr int kFolders = 3000;
constexpr int kFilesPerFolder = 20;

struct Installation {
    std::string dir;
    std::vector<std::string> entryPaths;
    Installation()
    {
        std::random_device random;
        const fs::path root = fs::temp_directory_path() / ("dodari-catalogue-bench-" + std::to_string(random()));
        fs::create_directories(root);
        dir = root.string() + "/";
        PakEntryOptions raw;
        raw.store = true;
        const std::vector<std::uint8_t> content = {'A', 'S', 'L', '\r', '\n'};
        std::vector<std::vector<PakInputEntry>> archives(kArchives);
        for (int f = 0; f < kFolders; ++f) {
            const std::string folder = "GRAPH\\obj3d\\interactive\\NPC\\kind_" + std::to_string(f / 100) +
                                       "\\instance_" + std::to_string(f) + "\\";
            for (int i = 0; i < kFilesPerFolder; ++i) {
                const std::string path = folder + "file_" + std::to_string(i) + (i % 2 ? ".asl" : ".ftl");
                entryPaths.push_back(path);
                archives[static_cast<std::size_t>((f + i) % kArchives)].push_back(
                    {path, [content] { return content; }, raw});
            }
        }
        for (int a = 0; a < kArchives; ++a)
            writePakArchive(dir + "data" + std::to_string(a) + ".pak", archives[static_cast<std::size_t>(a)], raw);
    }
    ~Installation()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Installation& installation()
{
    static Installation inst;
    return inst;
}

// Look-up spellings as scripts write them: other case, another extension, doubled separators.
std::vector<std::string> lookupPaths(bool hits)
{
    std::vector<std::string> paths;
    for (const auto& p : installation().entryPaths) {
        std::string q = p;
        for (char& c : q)
            if (c >= 'a' && c <= 'z' && (&c - q.data()) % 3 == 0)
                c = static_cast<char>(c - 'a' + 'A');
        q = q.substr(0, q.rfind('.')) + ".tea";
        if (!hits)
            q.insert(q.rfind('\\') + 1, "missing_");
        paths.push_back(std::move(q));
    }
    return paths;
}

void BM_LoadCatalogue(benchmark::State& state)
{
    Installation& inst = installation();
    std::size_t nodes = 0;
    for (auto _ : state) {
        auto catalogue = std::make_unique<Catalogue>();
        const auto failures = catalogue->LoadCatalogue(inst.dir, {}, nullptr);
        if (!failures.empty())
            state.SkipWithError(failures.front().message.c_str());
        nodes = catalogue->nodeCount();
        state.PauseTiming(); // the start-up load has no earlier tree to free
        catalogue.reset();
        state.ResumeTiming();
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    reportPeakMemory(state);
}
BENCHMARK(BM_LoadCatalogue)->Unit(benchmark::kMillisecond);

// Loading again over a loaded tree: the old tree is freed inside the load.
void BM_ReloadWholeCatalogue(benchmark::State& state)
{
    Installation& inst = installation();
    Catalogue catalogue;
    catalogue.LoadCatalogue(inst.dir, {}, nullptr);
    for (auto _ : state) {
        catalogue.LoadCatalogue(inst.dir, {}, nullptr);
        benchmark::DoNotOptimize(catalogue.nodeCount());
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_ReloadWholeCatalogue)->Unit(benchmark::kMillisecond);

void lookups(benchmark::State& state, bool hits)
{
    Installation& inst = installation();
    Catalogue catalogue;
    catalogue.LoadCatalogue(inst.dir, {}, nullptr);
    const std::vector<std::string> paths = lookupPaths(hits);
    for (const auto& p : paths) // misses are remembered after the first ask; measure the steady state
        benchmark::DoNotOptimize(catalogue.FindNodeByPath(p));
    std::size_t i = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        found += catalogue.FindNodeByPath(paths[i]) != nullptr;
        if (++i == paths.size())
            i = 0;
    }
    if (hits && found != static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("a look-up that should hit missed");
    if (!hits && found != 0)
        state.SkipWithError("a look-up that should miss hit");
    state.SetItemsProcessed(state.iterations());
    reportPeakMemory(state);
}

void BM_FindNodeByPathHits(benchmark::State& state)
{
    lookups(state, true);
}
BENCHMARK(BM_FindNodeByPathHits);

void BM_FindNodeByPathMisses(benchmark::State& state)
{
    lookups(state, false);
}
BENCHMARK(BM_FindNodeByPathMisses);

// A miss that is asked for the first time walks the tree.
void BM_FindNodeByPathFirstMiss(benchmark::State& state)
{
    Installation& inst = installation();
    Catalogue catalogue;
    catalogue.LoadCatalogue(inst.dir, {}, nullptr);
    std::size_t n = 0;
    for (auto _ : state) {
        const std::string path = "GRAPH\\obj3d\\interactive\\NPC\\kind_" + std::to_string(n % 30) + "\\instance_" +
                                 std::to_string(n % 3000) + "\\never_" + std::to_string(n) + ".ftl";
        benchmark::DoNotOptimize(catalogue.FindNodeByPath(path));
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
    reportPeakMemory(state);
}
BENCHMARK(BM_FindNodeByPathFirstMiss);

// Find in the catalogue: the flat copy taken once per load, then one match per keystroke, as the
// user types "instance_29" (the first character matches every entry) and an extension filter.
void BM_FilterIndex(benchmark::State& state)
{
    Installation& inst = installation();
    Catalogue catalogue;
    catalogue.LoadCatalogue(inst.dir, {}, nullptr);
    CatalogueFilter filter;
    for (auto _ : state) {
        filter.index(catalogue);
        benchmark::DoNotOptimize(filter.entryCount());
    }
    state.counters["entries"] = static_cast<double>(filter.entryCount());
    reportPeakMemory(state);
}
BENCHMARK(BM_FilterIndex)->Unit(benchmark::kMillisecond);

const char* const kTyped[] = {"i", "in", "ins", "instance_", "instance_2", "instance_29", "*.asl", "*.tea"};

void BM_FilterKeystroke(benchmark::State& state)
{
    Installation& inst = installation();
    Catalogue catalogue;
    catalogue.LoadCatalogue(inst.dir, {}, nullptr);
    CatalogueFilter filter;
    filter.index(catalogue);
    const char* pattern = kTyped[state.range(0)];
    std::size_t matches = 0;
    for (auto _ : state) {
        const CatalogueMatches m = filter.match(pattern);
        matches = m.entries.size();
        benchmark::DoNotOptimize(m.children.size());
    }
    state.SetLabel(pattern);
    state.counters["matches"] = static_cast<double>(matches);
    reportPeakMemory(state);
}
BENCHMARK(BM_FilterKeystroke)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
