// Speed of extraction to a folder with many entries in one folder ("Extract All data", dodari-pak
// extract): the time must grow linearly with the number of entries, not with its square.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/catalogue.h"
#include "archive/extract_all.h"
#include "archive/pak_table_writer.h"
#include "bench_memory.h"

namespace {

namespace fs = std::filesystem;

// N small entries stored as they are (so that the figure is about the files, not the decoder),
// all in one folder, loaded into a catalogue.
struct FlatArchive {
    fs::path folder;
    dodari::Catalogue catalogue;

    explicit FlatArchive(int entries)
    {
        folder = fs::temp_directory_path() / ("dodari-bench-extract-" + std::to_string(entries));
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::vector<dodari::PakInputEntry> input;
        dodari::PakEntryOptions raw;
        raw.store = true;
        for (int i = 0; i < entries; ++i) {
            const std::string text = "entry " + std::to_string(i) + std::string(100, 'x');
            input.push_back({"GRAPH\\OBJ3D\\TEXTURES\\tex" + std::to_string(i) + ".bmp",
                             [text] { return std::vector<std::uint8_t>(text.begin(), text.end()); }, raw});
        }
        const std::string archive = (folder / "flat.pak").string();
        dodari::writePakArchive(archive, input);
        catalogue.LoadArchives("", {archive}, nullptr);
    }
    ~FlatArchive() { fs::remove_all(folder); }
};

void BM_ExtractOneFolder(benchmark::State& state)
{
    FlatArchive archive(static_cast<int>(state.range(0)));
    std::vector<const dodari::TreeNode*> roots;
    for (const auto& root : archive.catalogue.roots())
        roots.push_back(root.get());
    int run = 0;
    std::size_t failed = 0;
    for (auto _ : state) {
        const fs::path target = archive.folder / ("out" + std::to_string(run++));
        const dodari::ExtractReport report = dodari::extractAll(archive.catalogue, roots, target.string(), {}, nullptr);
        failed += report.failures.size();
        if (!report.failures.empty())
            state.SetLabel("first failure: " + report.failures.front().reason);
        state.PauseTiming();
        fs::remove_all(target);
        state.ResumeTiming();
    }
    state.counters["failed"] = static_cast<double>(failed);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    reportPeakMemory(state);
}
BENCHMARK(BM_ExtractOneFolder)->Arg(2000)->Arg(4000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
