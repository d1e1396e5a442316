// Drawing the 300 000-face synthetic level (synthetic_level.h) into an 800 x 600 framebuffer,
// with its 500 placed objects (20 kinds of a 12-triangle box, each with a one-line script), the
// LLF colours on, through the octree and the level renderer; and one pick.
//
// Views (the level is 256 view units across, beyond the viewer's far plane of 50, so the
// projection here reaches 1000 to let the whole level be in view):
// - all: the eye 330 units above the level's centre, looking straight down: every leaf in view;
// - half behind: the eye 1 unit above the centre, looking level along +x: the half of the level
//   with x < 128 is behind the camera, and the frustum's sides cut away more of the rest.
// Each frame ends with glFinish, so the time counts the rasterising the driver queued; 60 frames
// after a few unmeasured ones. Wall-clock time per frame (Time), the whole process's CPU per
// frame (CPU; llvmpipe rasterises on worker threads) and the drawing thread's own CPU per frame
// (main_cpu_ms, its share of the work). Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "archive/catalogue.h"
#include "bench_memory.h"
#include "gl_frame_timing.h"
#include "level/level_pick.h"
#include "level/level_renderer.h"
#include "level/orv_level.h"
#include "render3d/ftl_writer.h"
#include "script/script_obj.h"
#include "synthetic_level.h"

namespace {

using namespace dodari;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kWarmUpFrames = 3;
constexpr int kFrames = 60;

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// A box of half size 0.25 view units (file units: 32) around its origin, 12 triangles.
std::vector<std::uint8_t> boxModel(int kind)
{
    TFtlModel m = NewFtlModel();
    const float h = 32.0f;
    for (int i = 0; i < 8; ++i) {
        TFtlVertex v;
        v.position = {(i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h};
        m.vertices.push_back(v);
    }
    const std::uint16_t quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& q : quads)
        for (int half = 0; half < 2; ++half) {
            TFtlFace f;
            f.vid = half == 0 ? std::array<std::uint16_t, 3>{q[0], q[1], q[2]} : std::array<std::uint16_t, 3>{q[0], q[2], q[3]};
            f.texid = 0;
            f.u = {0, 1, 1};
            f.v = {0, 0, 1};
            m.faces.push_back(f);
        }
    TFtlTextureName name;
    name.SetText("GRAPH\\obj3d\\textures\\box_" + std::to_string(kind % 4) + ".bmp");
    m.textures.push_back(name);
    return WriteFtl(m);
}

struct Scene {
    test::GlHarness gl{kWidth, kHeight};
    bench::SolidTextures textures{5, 4, 3};
    QTemporaryDir dir;
    Catalogue catalogue;
    TOrv_Level level;
    Scene()
    {
        if (!gl.error().empty())
            return;
        gl.makeCurrent();
        SetTextureSource(&textures);
        const std::filesystem::path root = dir.path().toStdString();
        for (int k = 0; k < 20; ++k) {
            const std::string n = "bench_" + std::to_string(k);
            writeFile(root / "game/graph/obj3d/interactive/items/bench" / (n + ".ftl"), boxModel(k));
            const std::string script = "ON INIT {\r\n SET #SEEN 1\r\n}\r\n";
            writeFile(root / "graph/obj3d/interactive/items/bench" / (n + ".asl"),
                      std::vector<std::uint8_t>(script.begin(), script.end()));
        }
        catalogue.LoadCatalogue(root.string(), {}, nullptr);
        level.Load(bench::BuildSyntheticLevel(), {.catalogue = &catalogue, .textures = &textures});
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, static_cast<double>(kWidth) / kHeight, 0.1, 1000.0);
        glMatrixMode(GL_MODELVIEW);
    }
    void lookDown() { gl.camera().SetView({128, -330, 128}, {128, 0, 128}, {0, 0, 1}); }
    void lookAlongX() { gl.camera().SetView({128, -1, 128}, {256, -1, 128}, {0, -1, 0}); }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void DrawFrames(benchmark::State& state, bool all)
{
    Scene& s = TheScene();
    if (!bench::MakeCurrentOrSkip(state, s.gl))
        return;
    if (all)
        s.lookDown();
    else
        s.lookAlongX();
    bench::TimeFrames(state, kWarmUpFrames, [&s] {
        s.gl.beginFrame();
        DrawLevel(s.level, s.gl.camera(), 0);
        glFinish();
    });
    std::size_t leaves = 0;
    s.level.octree->ForEachCube([&](const TOctreeCube& c) { leaves += c.IsLeaf() && c.arrays ? 1 : 0; });
    state.counters["visible_leaves"] = static_cast<double>(s.level.visibleCubes.size());
    state.counters["leaves"] = static_cast<double>(leaves);
    state.counters["visible_objects"] = static_cast<double>(s.level.visibleObjects.size());
    state.counters["objects"] = static_cast<double>(s.level.levelObjects.size());
    reportPeakMemory(state);
}

void BM_LevelFrameAllInView(benchmark::State& state) { DrawFrames(state, true); }
void BM_LevelFrameHalfBehind(benchmark::State& state) { DrawFrames(state, false); }

// A double-click on the box nearest the level's middle, seen from above, by each method: every
// one of the 500 objects is drawn.
void Pick(benchmark::State& state, TPickMethod method)
{
    Scene& s = TheScene();
    if (!bench::MakeCurrentOrSkip(state, s.gl))
        return;
    // A box under the mouse: the placed object nearest the view's centre.
    TVector3 target{};
    float best = 1e30f;
    for (const TLevelObject& o : s.level.levelObjects) {
        const float dx = o.script->position.x - 128, dz = o.script->position.z - 128;
        if (dx * dx + dz * dz < best) {
            best = dx * dx + dz * dz;
            target = o.script->position;
        }
    }
    // Seen from 20 units above, it covers a few pixels.
    s.gl.camera().SetView({target.x, target.y - 20, target.z}, target, {0, 0, 1});
    s.gl.beginFrame();
    const QPoint mouse = s.gl.project(target.x, target.y, target.z);
    TLevelPick pick;
    for (auto _ : state)
        pick = PickLevelObject(s.level, s.gl.camera(), mouse.x(), mouse.y(), method);
    state.counters["picked"] = pick.index;
    state.counters["by_selection"] = pick.method == TPickMethod::Selection ? 1 : 0;
    reportPeakMemory(state);
}

void BM_LevelPickSelection(benchmark::State& state) { Pick(state, TPickMethod::Selection); }
void BM_LevelPickColourIds(benchmark::State& state) { Pick(state, TPickMethod::ColourIds); }

BENCHMARK(BM_LevelFrameAllInView)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(kFrames);
BENCHMARK(BM_LevelFrameHalfBehind)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(kFrames);
BENCHMARK(BM_LevelPickSelection)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(20);
BENCHMARK(BM_LevelPickColourIds)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(20);

} // namespace

BENCHMARK_MAIN();
