// Drawing a 100 000-vertex model (130 050 triangles over a 256 x 256 grid of its vertices that
// fills the view, 16 textures, one face in ten half transparent) into an 800 x 600 framebuffer:
// face by face in immediate mode (render mode 3) against pre-built batches (mode 7), and building
// those batches.
//
// Each frame ends with glFinish, so the time counts the rasterising the driver queued, and each
// mode draws a fixed 300 frames after a few unmeasured ones (shader compilation, first texture
// use). Wall-clock time per frame gives fps; CPU is the whole process's time per frame (Mesa's
// llvmpipe rasterises on worker threads: LP_NUM_THREADS), main_cpu_ms the drawing thread's alone,
// which is the part no rasteriser thread can take over. Run under xvfb-run; pin with taskset and
// compare runs made when the machine is quiet.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench_memory.h"
#include "gl_frame_timing.h"
#include "render3d/ftl_writer.h"
#include "render3d/t3d_object.h"

namespace {

using namespace dodari;

constexpr int kVertices = 100000;
constexpr int kGrid = 256; // faces reach vertices through 16-bit indices: a 256 x 256 grid of them
constexpr int kTextures = 16;

TFtlModel BuildGrid()
{
    TFtlModel m = NewFtlModel();
    m.vertices.resize(kVertices);
    for (int i = 0; i < kVertices; ++i) {
        // Vertices past the grid repeat its positions; no face uses them, as in models whose
        // vertex count exceeds what the 16-bit face indices reach.
        const int r = (i / kGrid) % kGrid;
        const int c = i % kGrid;
        const float x = -1.0f + 2.0f * c / (kGrid - 1);
        const float y = -0.8f + 1.6f * r / (kGrid - 1);
        TFtlVertex& v = m.vertices[static_cast<std::size_t>(i)];
        v.position = {x * 128.0f, y * 128.0f, 0.05f * std::sin(6.0f * x) * std::cos(5.0f * y) * 128.0f};
        v.normal = {0.0f, 0.0f, -1.0f};
    }
    const auto index = [](int row, int col) { return static_cast<std::uint16_t>(row * kGrid + col); };
    int n = 0;
    for (int r = 0; r + 1 < kGrid; ++r)
        for (int c = 0; c + 1 < kGrid; ++c) {
            const std::int16_t texture = static_cast<std::int16_t>((c / 16 + r / 16) % kTextures);
            for (int half = 0; half < 2; ++half) {
                TFtlFace f;
                f.vid = half == 0 ? std::array<std::uint16_t, 3>{index(r, c), index(r, c + 1), index(r + 1, c + 1)}
                                  : std::array<std::uint16_t, 3>{index(r, c), index(r + 1, c + 1), index(r + 1, c)};
                f.texid = texture;
                f.u = {0.0f, 1.0f, half == 0 ? 1.0f : 0.0f};
                f.v = {0.0f, half == 0 ? 0.0f : 1.0f, 1.0f};
                f.transval = (n++ % 10 == 0) ? 0.5f : 0.0f;
                m.faces.push_back(f);
            }
        }
    for (int t = 0; t < kTextures; ++t) {
        TFtlTextureName name;
        name.SetText("GRAPH\\obj3d\\textures\\grid_" + std::to_string(t) + ".bmp");
        m.textures.push_back(name);
    }
    return m;
}

struct Scene {
    test::GlHarness gl{800, 600};
    bench::SolidTextures textures{13, 11, 7};
    T3DObject object;
    Scene()
    {
        SetTextureSource(&textures);
        const std::vector<std::uint8_t> bytes = WriteFtl(BuildGrid());
        object.LoadFromStream(bytes, "GRAPH\\obj3d\\bench\\grid.ftl");
        object.Prepare();
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

constexpr int kWarmUpFrames = 5;
constexpr int kFrames = 300;

void DrawFrames(benchmark::State& state, bool batches)
{
    Scene& s = TheScene();
    if (!bench::MakeCurrentOrSkip(state, s.gl))
        return;
    if (batches)
        s.object.BuildBatches();
    else
        s.object.renderMode = RenderFaces;
    bench::TimeFrames(state, kWarmUpFrames, [&s] {
        s.gl.beginFrame();
        s.object.Render(0);
        glFinish();
    });
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["vertices"] = static_cast<double>(s.object.workingVertices.size());
    state.counters["faces"] = static_cast<double>(s.object.mesh.faces.size());
    reportPeakMemory(state);
}

void BM_RenderMode3Faces(benchmark::State& state) { DrawFrames(state, false); }
void BM_RenderMode7Batches(benchmark::State& state) { DrawFrames(state, true); }

void BM_BuildBatches(benchmark::State& state)
{
    Scene& s = TheScene();
    s.gl.makeCurrent();
    for (auto _ : state) {
        s.object.BuildBatches();
        benchmark::DoNotOptimize(s.object.batches.data());
    }
    std::size_t vertices = 0;
    for (const TFaceArray& b : s.object.batches)
        vertices += b.vertices.size();
    state.counters["batches"] = static_cast<double>(s.object.batches.size());
    state.counters["batch_vertices"] = static_cast<double>(vertices);
    reportPeakMemory(state);
}

BENCHMARK(BM_RenderMode3Faces)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(kFrames);
BENCHMARK(BM_RenderMode7Batches)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(kFrames);
BENCHMARK(BM_BuildBatches)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
