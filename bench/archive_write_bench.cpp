// Writing one entry into a large archive, and extracting whole installations.
//
// Rewrite: replacing one small script in a 300 MB archive should take no more than 1.3 times a
// copy of that archive with `cp` on the same disk (one sequential copy is the physical limit). The
// rewrite also flushes the new archive to the disk before it takes the archive's name, which `cp`
// does not, so the copy is timed both alone and followed by a flush ("sync"). All files live in the
// build tree's scratch folder, on the disk that holds /work.
//
// Extraction: "Extract All data" of the sample game and of a synthetic 200 MB installation (four
// archives, half imploded text, half stored noise), in MB/s of extracted bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "archive/byte_order.h"
#include "archive/catalogue.h"
#include "archive/extract_all.h"
#include "archive/pak_entry_writer.h"
#include "archive/pak_table_writer.h"
#include "bench_memory.h"
#include "platform/native_file.h"

namespace fs = std::filesystem;
using namespace dodari;

namespace {

fs::path scratchFolder(const std::string& name)
{
    const fs::path dir = fs::path(DODARI_BENCH_SCRATCH) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// 300 stored entries of 1 MiB noise in 30 folders, written straight to the file (never held in
// memory), plus one small script in the middle folder.
constexpr int kLargeEntries = 300;
constexpr std::size_t kLargeEntrySize = 1u << 20;
const char* const kScriptPath = "GRAPH\\obj3d\\interactive\\kind_15\\npc\\npc.asl";

void writeLargeArchive(const fs::path& file)
{
    std::ofstream out(file, std::ios::binary);
    std::vector<std::uint8_t> header(4, 0);
    out.write(reinterpret_cast<const char*>(header.data()), 4);
    std::mt19937 random(7);
    std::vector<std::uint8_t> block(kLargeEntrySize);
    std::vector<PakRecord> records;
    std::int32_t pos = 4;
    auto addFile = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
        PakRecord rec;
        rec.name = name;
        rec.offset = pos;
        rec.storedSize = static_cast<std::int32_t>(bytes.size());
        records.push_back(rec);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        pos += rec.storedSize;
    };
    for (int folder = 0; folder < 30; ++folder) {
        PakRecord dir;
        dir.isDirectory = true;
        dir.name = "GRAPH\\obj3d\\interactive\\kind_" + std::to_string(folder) + "\\";
        dir.fileCount = kLargeEntries / 30;
        records.push_back(dir);
        for (int i = 0; i < kLargeEntries / 30; ++i) {
            for (auto& b : block)
                b = static_cast<std::uint8_t>(random() | 1u); // never reads as an imploded stream
            addFile("texture_" + std::to_string(i) + ".bmp", block);
        }
        if (folder == 15) {
            PakRecord npc;
            npc.isDirectory = true;
            npc.name = "GRAPH\\obj3d\\interactive\\kind_15\\npc\\";
            npc.fileCount = 1;
            records.push_back(npc);
            const std::string script = "ON INIT {\r\n  SET \xA7life 10\r\n  ACCEPT\r\n}\r\n";
            addFile("npc.asl", std::vector<std::uint8_t>(script.begin(), script.end()));
        }
    }
    std::vector<std::uint8_t> tail;
    appendPakTable(tail, records);
    out.write(reinterpret_cast<const char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
    out.seekp(0);
    std::uint8_t t[4];
    storeLe32(t, 0, pos);
    out.write(reinterpret_cast<const char*>(t), 4);
}

void syncFile(const fs::path& file)
{
    NativeFile f = NativeFile::openForRead(file.string());
    f.sync();
}

void BM_ReplaceScriptIn300MBArchive(benchmark::State& state)
{
    const fs::path dir = scratchFolder("rewrite");
    const fs::path archive = dir / "large.pak";
    const fs::path copy = dir / "copy.pak";
    writeLargeArchive(archive);
    syncFile(archive);
    const double megabytes = static_cast<double>(fs::file_size(archive)) / 1e6;
    double rewrite = 0, cp = 0, cpSync = 0;
    int round = 0;
    for (auto _ : state) {
        const std::string script = "ON INIT {\r\n  SET \xA7life " + std::to_string(++round) + "\r\n}\r\n";
        auto start = std::chrono::steady_clock::now();
        WriteEntryToPak(std::vector<std::uint8_t>(script.begin(), script.end()), archive.string(), kScriptPath);
        rewrite += secondsSince(start);

        fs::remove(copy);
        const std::string command = "cp '" + archive.string() + "' '" + copy.string() + "'";
        start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("cp failed");
        cp += secondsSince(start);
        syncFile(copy);
        cpSync += secondsSince(start);
        fs::remove(copy);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["archive_MB"] = megabytes;
    state.counters["rewrite_s"] = rewrite / n;
    state.counters["cp_s"] = cp / n;
    state.counters["cp_sync_s"] = cpSync / n;
    state.counters["ratio_vs_cp"] = rewrite / cp;
    state.counters["ratio_vs_cp_sync"] = rewrite / cpSync;
    reportPeakMemory(state);
    fs::remove_all(dir);
}
BENCHMARK(BM_ReplaceScriptIn300MBArchive)->Unit(benchmark::kMillisecond)->Iterations(5);

std::size_t bytesBelow(const fs::path& dir)
{
    std::size_t total = 0;
    for (const auto& item : fs::recursive_directory_iterator(dir))
        if (item.is_regular_file())
            total += static_cast<std::size_t>(item.file_size());
    return total;
}

void extractLoop(benchmark::State& state, const std::string& gameDir)
{
    Catalogue catalogue;
    const auto failures = catalogue.LoadCatalogue(gameDir, {}, nullptr);
    if (!failures.empty() || catalogue.roots().empty()) {
        state.SkipWithError(("cannot load " + gameDir).c_str());
        return;
    }
    std::vector<const TreeNode*> roots;
    for (const auto& root : catalogue.roots())
        roots.push_back(root.get());
    const fs::path target = scratchFolder("extract-target");
    std::size_t bytes = 0;
    std::size_t failed = 0;
    for (auto _ : state) {
        const ExtractReport report = extractAll(catalogue, roots, target.string(), {}, nullptr);
        failed += report.failures.size();
        state.PauseTiming();
        bytes += bytesBelow(target);
        fs::remove_all(target);
        fs::create_directories(target);
        state.ResumeTiming();
    }
    if (failed != 0)
        state.SkipWithError("some entries failed to extract");
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["MB_per_s"] =
        benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsRate);
    state.counters["extracted_MB"] = static_cast<double>(bytes) / 1e6 / static_cast<double>(state.iterations());
    reportPeakMemory(state);
    fs::remove_all(target);
}

void BM_ExtractAllSampleGame(benchmark::State& state)
{
    extractLoop(state, std::string(DODARI_SAMPLE_GAME_DIR) + "/");
}
BENCHMARK(BM_ExtractAllSampleGame)->Unit(benchmark::kMillisecond);

// Four archives of 50 MB: entries of 64 KiB to 1 MiB, every other one imploded script-like text,
// the rest stored noise, in 40 folders each.
std::string syntheticInstallation()
{
    const fs::path dir = scratchFolder("installation");
    std::mt19937 random(11);
    for (int a = 0; a < 4; ++a) {
        std::vector<PakInputEntry> entries;
        std::size_t total = 0;
        for (int i = 0; total < 50u * 1000u * 1000u; ++i) {
            const std::size_t size = (64u << 10) + random() % (960u << 10);
            const bool text = i % 2 == 0;
            const unsigned seed = random();
            PakInputEntry e;
            e.path = "GRAPH\\obj3d\\kind_" + std::to_string(i % 40) + "\\entry_" + std::to_string(a) + "_" +
                     std::to_string(i) + (text ? ".asl" : ".bmp");
            e.read = [size, text, seed] {
                std::mt19937 r(seed);
                std::vector<std::uint8_t> bytes(size);
                const std::string line = "  SET \xA7value 12 ACCEPT ON INIT { }\r\n";
                for (std::size_t k = 0; k < size; ++k)
                    bytes[k] = text ? static_cast<std::uint8_t>(line[(k + r() % 3) % line.size()])
                                    : static_cast<std::uint8_t>(r() | 1u);
                return bytes;
            };
            PakEntryOptions options;
            options.store = !text;
            e.options = options;
            entries.push_back(std::move(e));
            total += size;
        }
        writePakArchive((dir / ("data" + std::to_string(a) + ".pak")).string(), entries);
    }
    return dir.string() + "/";
}

void BM_ExtractAllSynthetic200MB(benchmark::State& state)
{
    static const std::string gameDir = syntheticInstallation();
    extractLoop(state, gameDir);
}
BENCHMARK(BM_ExtractAllSynthetic200MB)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
