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
#include <malloc.h>

#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_memory.h"
#include "export/level_export.h"
#include "fixtures/level_writer.h"
#include "level/orv_level.h"
#include "level/texture_names.h"

namespace {

using namespace dodari;

// The same level as level_bench's.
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

double resetPeak()
{
    malloc_trim(0);
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    return statusMiB("VmRSS");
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
    const double before = resetPeak();
    std::size_t bytes = 0, triangles = 0, materials = 0;
    for (auto _ : state) {
        const GlbExportReport r = ExportLevelToGlb(level, benchPicture, target, bake);
        bytes = r.bytes;
        triangles = r.triangles;
        materials = r.materials;
    }
    state.counters["before_MiB"] = before;
    state.counters["run_peak_MiB"] = statusMiB("VmHWM");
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
