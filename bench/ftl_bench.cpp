// Loading and preparing a large FTL model: 100 000 vertices, 200 000 faces over 16 textures,
// 32 groups and 8 selections covering every vertex, 64 named points.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_memory.h"
#include "synthetic_model.h"
#include "render3d/ftl_format.h"
#include "render3d/ftl_reader.h"
#include "render3d/ftl_writer.h"
#include "render3d/t3d_object.h"

namespace {

using namespace dodari;

// Times two paths through one large FTL model: the full load and preparation a T3DObject performs,
// and the bare ReadFtl parse that yields only the model. The input is built once by the shared
// synthetic-model builder and serialised with WriteFtl, so both benchmarks read identical bytes
// and report bytes processed per iteration.
constexpr int kVertices = bench::kLargeModelVertices;
constexpr int kFaces = bench::kLargeModelFaces;

std::vector<std::uint8_t> BuildLargeModel()
{
    return WriteFtl(bench::BuildLargeModel());
}

const std::vector<std::uint8_t>& LargeModel()
{
    // The function-local static is built on the first call only, so the first benchmark to run
    // pays for the build before its timed loop and the other reuses the bytes.
    static const std::vector<std::uint8_t> bytes = BuildLargeModel();
    return bytes;
}

void BM_FtlLoadAndPrepare(benchmark::State& state)
{
    const std::vector<std::uint8_t>& bytes = LargeModel();
    for (auto _ : state) {
        // A new object on each pass, so every iteration loads into an empty object rather than
        // onto a prepared one.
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
