// Loading a large level: 300 000 faces (four in five quads) in 64 x 64 cells over 32 textures,
// a tenth translucent, one LLF colour per face vertex, 500 placed objects. Parse (explode and
// decode the three files), octree build (split, leaf arrays, batches) and the whole load without
// scripts and texture upload (texture names stand for textures, the vertex limit is Mesa's 3000).
//
// Peak memory: besides the process peak (peak_MiB), each benchmark reports the peak resident
// memory while it ran (run_peak_MiB, measured from a reset of the kernel's high-water mark) and
// what was resident before it started (before_MiB, mostly the three files held in memory).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench_memory.h"
#include "fixtures/level_writer.h"
#include "level/level_parser.h"
#include "level/orv_level.h"
#include "level/texture_names.h"

namespace {

using namespace dodari;

constexpr int kCells = 64;
constexpr int kFaces = 300000;
constexpr int kObjects = 500;
constexpr int kTextures = 32;
constexpr float kCellSize = 512.0f;

TLevelFiles BuildLevel()
{
    fixtures::LevelSpec s;
    s.cellsX = kCells;
    s.cellsZ = kCells;
    s.cells.resize(kCells * kCells);
    for (int t = 0; t < kTextures; ++t)
        s.textures.push_back({t, "GRAPH\\obj3d\\textures\\bench_" + std::to_string(t) + ".bmp"});
    // A rolling terrain: each cell a grid of small tiles, heights from the position.
    const int perCell = kFaces / (kCells * kCells);
    int extra = kFaces - perCell * kCells * kCells;
    int n = 0;
    for (int cz = 0; cz < kCells; ++cz)
        for (int cx = 0; cx < kCells; ++cx) {
            auto& cell = s.cell(cx, cz);
            const int count = perCell + (extra-- > 0 ? 1 : 0);
            cell.faces.reserve(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i, ++n) {
                fixtures::LevelFace f;
                f.quad = n % 5 != 0;
                f.textureId = n % kTextures;
                f.transparency = n % 10 == 3 ? 0.5f + static_cast<float>(n % 3) : 0.0f;
                const float size = kCellSize / 9.0f;
                const float x = cx * kCellSize + (i % 9) * size;
                const float z = cz * kCellSize + ((i / 9) % 9) * size;
                auto height = [](float px, float pz) { return 40.0f * std::sin(px * 0.003f) * std::cos(pz * 0.002f); };
                const float corners[4][2] = {{0, 0}, {size, 0}, {0, size}, {size, size}};
                for (int k = 0; k < 4; ++k) {
                    const float px = x + corners[k][0], pz = z + corners[k][1];
                    f.vertices[k] = {px, height(px, pz) - (i / 81) * 64.0f, pz, corners[k][0] / size, corners[k][1] / size};
                }
                cell.faces.push_back(f);
            }
        }
    for (const auto& cell : s.cells)
        for (const auto& f : cell.faces)
            for (int k = 0; k < (f.quad ? 4 : 3); ++k)
                s.colours.push_back(0x00204060u + static_cast<std::uint32_t>(s.colours.size() % 128));
    for (int o = 0; o < kObjects; ++o)
        s.objects.push_back({"C:\\ORV\\GRAPH\\OBJ3D\\INTERACTIVE\\ITEMS\\BENCH\\BENCH_" + std::to_string(o % 20) + ".TEO",
                             {static_cast<float>(o % 64) * kCellSize, 0.0f, static_cast<float>(o / 8) * kCellSize},
                             {0.0f, static_cast<float>(o), 0.0f},
                             o});
    s.anchors.assign(2000, {1, 2});
    TLevelFiles files;
    files.name = "bench";
    files.dlfPath = "GRAPH\\levels\\bench\\bench.DLF";
    files.llfPath = "GRAPH\\levels\\bench\\bench.LLF";
    files.ftsPath = "GAME\\GRAPH\\Levels\\bench\\fast.FTS";
    files.dlf = fixtures::WriteDlf(s);
    files.llf = fixtures::WriteLlf(s);
    files.fts = fixtures::WriteFts(s);
    return files;
}

const TLevelFiles& Level()
{
    static const TLevelFiles files = BuildLevel();
    return files;
}

double statusMiB(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024.0; // kB
    return 0.0;
}

// Starts a fresh high-water mark of resident memory (Linux: "5" to clear_refs).
double resetPeak()
{
    malloc_trim(0); // what the set-up freed goes back to the system first
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    return statusMiB("VmRSS");
}

void reportRun(benchmark::State& state, double before)
{
    state.counters["before_MiB"] = before;
    state.counters["run_peak_MiB"] = statusMiB("VmHWM");
    state.counters["face_MiB"] = kFaces * 172.0 / (1024.0 * 1024.0);
    reportPeakMemory(state);
}

void BM_LevelParse(benchmark::State& state)
{
    const TLevelFiles& files = Level();
    const double before = resetPeak();
    for (auto _ : state) {
        TLevelRecords records;
        std::vector<std::string> problems;
        ParseLevelFiles(files, records, problems);
        benchmark::DoNotOptimize(records.cells.data());
    }
    reportRun(state, before);
}
BENCHMARK(BM_LevelParse)->Unit(benchmark::kMillisecond);

void BM_LevelOctreeBuild(benchmark::State& state)
{
    // The faces as the loader hands them to the octree.
    TOrv_Level level;
    TTextureNames names;
    level.Load(Level(), {.textures = &names, .vertexLimit = 3000});
    std::vector<TFaceOctree> faces;
    std::vector<std::uint32_t> order;
    for (const TOrvTexture& t : level.records.textures)
        order.push_back(t.handle);
    static constexpr int quadOrder[4] = {0, 1, 3, 2};
    for (const TOrv_Scene_Info& cell : level.records.cells)
        for (const TOrvFace& f : cell.faces) {
            TFaceOctree o;
            o.textured = true;
            o.texture = level.records.textures[static_cast<std::size_t>(f.textureId)].handle;
            o.quad = f.isQuad();
            o.transparency = f.transparency;
            for (int i = 0; i < o.vertexCount(); ++i) {
                const TOrvFaceVertex& v = f.vertices[static_cast<std::size_t>(o.quad ? quadOrder[i] : i)];
                o.vertices[static_cast<std::size_t>(i)] = {v.u, v.v, 1, 1, 1, v.x, v.y, v.z};
            }
            o.ComputeCentre();
            faces.push_back(o);
        }
    level.Clear();
    const double before = resetPeak();
    for (auto _ : state) {
        state.PauseTiming();
        auto root = std::make_unique<TOctreeCube>();
        root->faces = faces;
        state.ResumeTiming();
        root->Build(3000, order);
        root->Prune();
        benchmark::DoNotOptimize(root->subdivided);
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    reportRun(state, before);
}
BENCHMARK(BM_LevelOctreeBuild)->Unit(benchmark::kMillisecond);

void BM_LevelWholeLoad(benchmark::State& state)
{
    const TLevelFiles& files = Level();
    TOrv_Level level;
    const double before = resetPeak();
    for (auto _ : state) {
        TTextureNames names;
        level.Load(files, {.textures = &names, .vertexLimit = 3000});
        benchmark::DoNotOptimize(level.loaded);
        state.PauseTiming();
        level.Clear();
        state.ResumeTiming();
    }
    reportRun(state, before);
}
BENCHMARK(BM_LevelWholeLoad)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
