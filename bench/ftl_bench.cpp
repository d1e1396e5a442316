// Loading and preparing a large FTL model: 100 000 vertices, 200 000 faces over 16 textures,
// 32 groups and 8 selections covering every vertex, 64 named points.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_memory.h"
#include "render3d/ftl_format.h"
#include "render3d/ftl_reader.h"
#include "render3d/ftl_writer.h"
#include "render3d/t3d_object.h"

namespace {

using namespace dodari;

constexpr int kVertices = 100000;
constexpr int kFaces = 200000;

std::vector<std::uint8_t> BuildLargeModel()
{
    TFtlModel m = NewFtlModel();
    m.vertices.resize(kVertices);
    for (int i = 0; i < kVertices; ++i) {
        TFtlVertex& v = m.vertices[static_cast<std::size_t>(i)];
        v.position = {float(i % 317) * 3.0f, float(i / 317) * 2.0f, float(i % 13) - 6.0f};
        v.normal = {0.0f, 0.0f, -1.0f};
    }
    m.faces.resize(kFaces);
    for (int i = 0; i < kFaces; ++i) {
        TFtlFace& f = m.faces[static_cast<std::size_t>(i)];
        const int a = (i / 2) % (kVertices - 318);
        f.vid = {std::uint16_t(a % 65536), std::uint16_t((a + 1) % 65536), std::uint16_t((a + 317) % 65536)};
        f.texid = static_cast<std::int16_t>(i % 16);
        f.transval = (i % 10 == 0) ? 0.5f : 0.0f;
    }
    for (int t = 0; t < 16; ++t) {
        TFtlTextureName name;
        name.SetText("GRAPH\\obj3d\\textures\\bench_" + std::to_string(t) + ".bmp");
        m.textures.push_back(name);
    }
    for (int g = 0; g < 32; ++g) {
        TFtlGroup group;
        group.SetName("group" + std::to_string(g));
        for (int i = g; i < kVertices; i += 32)
            group.indices.push_back(i);
        group.origin = g;
        m.groups.push_back(std::move(group));
    }
    for (int p = 0; p < 64; ++p) {
        TFtlNamedPoint point;
        point.SetName("point" + std::to_string(p));
        point.vertex = p * 1000;
        m.namedPoints.push_back(point);
    }
    for (int s = 0; s < 8; ++s) {
        TFtlSelection sel;
        sel.SetName("sel" + std::to_string(s));
        for (int i = s; i < kVertices; i += 8)
            sel.indices.push_back(i);
        m.selections.push_back(std::move(sel));
    }
    return WriteFtl(m);
}

const std::vector<std::uint8_t>& LargeModel()
{
    static const std::vector<std::uint8_t> bytes = BuildLargeModel();
    return bytes;
}

void BM_FtlLoadAndPrepare(benchmark::State& state)
{
    const std::vector<std::uint8_t>& bytes = LargeModel();
    for (auto _ : state) {
        T3DObject object;
        object.LoadFromStream(bytes, "GRAPH\\obj3d\\bench\\large.ftl");
        object.Prepare();
        benchmark::DoNotOptimize(object.workingVertices.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
    state.counters["entry_MiB"] = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
    reportPeakMemory(state);
}
BENCHMARK(BM_FtlLoadAndPrepare)->Unit(benchmark::kMillisecond);

void BM_FtlReadOnly(benchmark::State& state)
{
    const std::vector<std::uint8_t>& bytes = LargeModel();
    for (auto _ : state) {
        FtlReadResult result = ReadFtl(bytes, "large.ftl");
        benchmark::DoNotOptimize(result.model.vertices.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
    reportPeakMemory(state);
}
BENCHMARK(BM_FtlReadOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
