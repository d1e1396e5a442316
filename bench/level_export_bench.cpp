// glTF export of a large level: the 300 000-face synthetic level of level_bench (64 x 64 cells,
// four faces in five quads, 32 textures, a tenth translucent, one LLF colour per face vertex, 500
// placed objects without scripts), loaded once; each run exports it with ExportLevelToGlb (faces,
// materials, 32 textures as 64 x 64 PNGs, the objects' nodes, the .glb written to a temporary
// folder). Unbaked (COLOR_0) and baked lighting.
//
// Peak memory: peak_MiB is the process peak; run_peak_MiB the peak resident memory while the
// benchmark ran (from a reset of the kernel's high-water mark), before_MiB what was resident
// before it started (mostly the loaded level).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <filesystem>
#include <string>

#include "bench_memory.h"
#include "synthetic_level.h"
#include "export/level_export.h"
#include "fixtures/level_writer.h"
#include "level/orv_level.h"
#include "level/texture_names.h"

namespace {

using namespace dodari;

// The same level as level_bench's.
TLevelFiles BuildLevel()
{
    return bench::BuildSyntheticLevel();
}

QImage benchPicture(const std::string& path, std::string&)
{
    QImage image(64, 64, QImage::Format_RGB32);
    const int seed = static_cast<int>(std::hash<std::string>()(path) % 200);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb((x * 4 + seed) % 256, (y * 4) % 256, (x ^ y) * 4 % 256 + 1));
    return image;
}

void exportLevel(benchmark::State& state, bool bake)
{
    TOrv_Level level;
    TTextureNames names;
    level.Load(BuildLevel(), {.textures = &names, .vertexLimit = 3000});
    QTemporaryDir dir;
    const std::string target = dir.filePath("bench_level.glb").toStdString();
    const double before = resetRunPeakMemory();
    std::size_t bytes = 0, triangles = 0, materials = 0;
    for (auto _ : state) {
        const GlbExportReport r = ExportLevelToGlb(level, benchPicture, target, bake);
        bytes = r.bytes;
        triangles = r.triangles;
        materials = r.materials;
    }
    reportRunPeakMemory(state, before);
    state.counters["glb_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["materials"] = static_cast<double>(materials);
    reportPeakMemory(state);
}

void BM_LevelExport(benchmark::State& state)
{
    exportLevel(state, false);
}
BENCHMARK(BM_LevelExport)->Unit(benchmark::kMillisecond);

void BM_LevelExportBaked(benchmark::State& state)
{
    exportLevel(state, true);
}
BENCHMARK(BM_LevelExportBaked)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
