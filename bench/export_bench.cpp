// glTF export of a large model: the 100 000-vertex, 200 000-face model of ftl_bench (16 textures,
// 32 groups, 8 selections, 64 named points), stored as a loose file of a game folder beside its
// 16 textures (64 x 64 BMPs), exported to a .glb with ExportEntryToGlb: reading the entry,
// building the document, encoding the PNGs, writing the file.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "archive/catalogue.h"
#include "bench_memory.h"
#include "synthetic_model.h"
#include "export/glb_export.h"
#include "fixtures/bmp_writer.h"
#include "render3d/ftl_format.h"
#include "render3d/ftl_writer.h"

namespace {

using namespace dodari;

constexpr int kVertices = bench::kLargeModelVertices;
constexpr int kFaces = bench::kLargeModelFaces;
using bench::BuildLargeModel;


void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

void BM_ExportLargeModel(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::filesystem::path root = dir.path().toStdString();
    writeFile(root / "graph" / "obj3d" / "bench" / "large.ftl", WriteFtl(BuildLargeModel()));
    for (int t = 0; t < 16; ++t) {
        QImage img(64, 64, QImage::Format_RGB888);
        img.fill(qRgb(40 + t * 10, 200 - t * 5, 90));
        writeFile(root / "graph" / "obj3d" / "textures" / ("bench_" + std::to_string(t) + ".bmp"),
                  fixtures::writeBmp(img));
    }
    Catalogue catalogue;
    catalogue.LoadCatalogue(root.string(), {}, nullptr);
    const std::string target = (root / "large.glb").string();
    GlbExportReport report;
    for (auto _ : state) {
        report = ExportEntryToGlb(catalogue, {"graph\\obj3d\\bench\\large.ftl", {}, target});
        benchmark::DoNotOptimize(report.bytes);
    }
    state.counters["triangles"] = static_cast<double>(report.triangles);
    state.counters["gltf_vertices"] = static_cast<double>(report.vertices);
    state.counters["glb_MiB"] = static_cast<double>(report.bytes) / (1024.0 * 1024.0);
    state.counters["skipped"] = static_cast<double>(report.skipped.size());
    reportPeakMemory(state);
}
BENCHMARK(BM_ExportLargeModel)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
