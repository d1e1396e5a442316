// Loading a large level: 300 000 faces (four in five quads) in 64 x 64 cells over 32 textures,
// a tenth translucent, one LLF colour per face vertex, 500 placed objects. Parse (explode and
// decode the three files), octree build (split, leaf arrays, batches) and the whole load without
// scripts and texture upload (texture names stand for textures, the vertex limit is Mesa's 3000).
//
// Peak memory: besides the process peak (peak_MiB), each benchmark reports the peak resident
// memory while it ran (run_peak_MiB, measured from a reset of the kernel's high-water mark) and
// what was resident before it started (before_MiB, mostly the three files held in memory).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bench_memory.h"
#include "synthetic_level.h"
#include "fixtures/level_writer.h"
#include "level/level_parser.h"
#include "level/orv_level.h"
#include "level/texture_names.h"

namespace {

using namespace dodari;

using bench::kFaces;

TLevelFiles BuildLevel() { return bench::BuildSyntheticLevel(); }

const TLevelFiles& Level()
{
    static const TLevelFiles files = BuildLevel();
    return files;
}

void reportRun(benchmark::State& state, double before)
{
    reportRunPeakMemory(state, before);
    state.counters["face_MiB"] = kFaces * 172.0 / (1024.0 * 1024.0);
    reportPeakMemory(state);
}

void BM_LevelParse(benchmark::State& state)
{
    const TLevelFiles& files = Level();
    const double before = resetRunPeakMemory();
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
    const double before = resetRunPeakMemory();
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
    const double before = resetRunPeakMemory();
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
