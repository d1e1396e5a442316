// Posing a 20 000-vertex model with 30 groups for one frame, and replacing its head.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench_memory.h"
#include "render3d/apply_tweak.h"
#include "render3d/ftl_writer.h"
#include "render3d/t3d_object.h"
#include "render3d/tea_writer.h"

namespace {

using namespace dodari;

constexpr int kVertices = 20000;
constexpr int kGroups = 30;

// Lays the vertices out as a grid of 150 columns, so vertex i sits in row i / 150 and column i %
// 150; 20 000 vertices give rows 0 to 133, with only 50 vertices in row 133. The shiftX argument
// moves every x by the same amount, so two figures built with different shifts have the same
// topology but different positions.
TFtlModel Figure(float shiftX)
{
    TFtlModel m = NewFtlModel();
    m.vertices.resize(kVertices);
    for (int i = 0; i < kVertices; ++i)
        m.vertices[static_cast<std::size_t>(i)].position = {float(i % 150) * 2.0f + shiftX, float(i / 150) * 2.0f - 130.0f,
                                                            float(i % 7)};
    // There are 39 600 faces, and each pair of faces shares a = f / 2, so a runs up to 19 799. The
    // largest index, a + 150 = 19 949, stays below kVertices and fits in uint16; adding faces past
    // this count would index missing vertices.
    m.faces.resize(kVertices * 2 - 400);
    for (std::size_t f = 0; f < m.faces.size(); ++f) {
        const int a = int(f / 2);
        m.faces[f].vid = {std::uint16_t(a), std::uint16_t(a + 1), std::uint16_t(a + 150)};
        // Uses f % 8 to keep every texid within the eight texture names added below.
        m.faces[f].texid = static_cast<std::int16_t>(f % 8);
    }
    for (int t = 0; t < 8; ++t) {
        TFtlTextureName name;
        name.SetText("GRAPH\\obj3d\\textures\\part" + std::to_string(t) + ".bmp");
        m.textures.push_back(name);
    }
    // Integer division gives 666 vertices per group, so groups cover vertices 0 to 19 979 and the
    // last 20 vertices belong to no group.
    const int perGroup = kVertices / kGroups;
    for (int g = 0; g < kGroups; ++g) {
        TFtlGroup group;
        group.SetName("group" + std::to_string(g));
        // The first vertex of each block is the group's origin and is left out of its index list;
        // group 0 has origin 0 and indices 1 to 665.
        group.origin = g * perGroup;
        for (int i = g * perGroup + 1; i < (g + 1) * perGroup; ++i)
            group.indices.push_back(i);
        m.groups.push_back(std::move(group));
    }
    // Rows 0-29 are the head, 30-99 the chest, the rest the leggings; rows 29/30 and 99/100 join.
    TFtlSelection head, chest, legs;
    head.SetName("HEAD");
    chest.SetName("CHEST");
    legs.SetName("LEGGINGS");
    for (int i = 0; i < kVertices; ++i) {
        const int row = i / 150;
        // Rows 29 to 30 fall in both HEAD and CHEST, and rows 99 to 100 in both CHEST and
        // LEGGINGS, so neighbouring selections share vertices.
        if (row <= 30)
            head.indices.push_back(i);
        if (row >= 29 && row <= 100)
            chest.indices.push_back(i);
        if (row >= 99)
            legs.indices.push_back(i);
    }
    m.selections = {head, chest, legs};
    TFtlNamedPoint neck;
    neck.SetName("HEAD2CHEST");
    // Vertex 4 575 is column 75 of row 30, inside the rows that HEAD and CHEST share; the waist
    // point, 15 075, is column 75 of row 100.
    neck.vertex = 30 * 150 + 75;
    TFtlNamedPoint waist;
    waist.SetName("CHEST2LEGGINGS");
    waist.vertex = 100 * 150 + 75;
    m.namedPoints = {neck, waist};
    return m;
}

std::vector<std::uint8_t> Walk()
{
    TTeaFile file;
    file.header.frameCount = 40;
    file.header.groupCount = kGroups;
    // Writes five keys, at frames 0, 10, 20, 30 and 40, for a file of 40 frames, and each key
    // carries a transform for every group.
    for (int k = 0; k < 5; ++k) {
        TTeaKeyRecord key;
        key.header.frame = k * 10;
        key.header.translationFlag = 1;
        key.translation = {float(k), 0.0f, 0.0f};
        key.groups.resize(kGroups);
        for (int g = 0; g < kGroups; ++g) {
            // The angle grows with both key and group; key 2 of group 3 gets a = 0.25.
            const float a = 0.05f * float(k + g);
            key.groups[static_cast<std::size_t>(g)].rotation = {std::cos(a), 0.0f, std::sin(a), 0.0f};
            key.groups[static_cast<std::size_t>(g)].translation = {0.5f * float(g % 3), 0.0f, 0.0f};
            // Only groups 0, 5, 10, 15, 20 and 25 get a non-zero zoom.
            key.groups[static_cast<std::size_t>(g)].zoom = {g % 5 == 0 ? 0.1f : 0.0f, 0.0f, 0.0f};
        }
        file.keys.push_back(std::move(key));
    }
    return WriteTea(file);
}

void BM_AnimateFrame(benchmark::State& state)
{
    T3DObject object;
    object.LoadFromStream(WriteFtl(Figure(0.0f)), "GRAPH\\obj3d\\interactive\\npc\\bench\\bench.ftl");
    object.Prepare();
    object.LoadAnimationFromBytes(Walk(), "walk", "walk.tea");
    object.SetAnimating(true);
    std::int32_t frame = 0;
    for (auto _ : state) {
        // Asks for frames 3, 10, 17, 24 and so on, one per iteration.
        object.Animate(frame++ * 7 + 3); // a frame between key frames, different every time
        benchmark::DoNotOptimize(object.workingVertices.data());
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_AnimateFrame)->Unit(benchmark::kMillisecond);

void BM_ApplyTweak(benchmark::State& state)
{
    const std::vector<std::uint8_t> host = WriteFtl(Figure(0.0f));
    // The donor is the same figure moved 40 units in x. Both are serialized once, outside the
    // timed loop.
    const std::vector<std::uint8_t> donor = WriteFtl(Figure(40.0f));
    for (auto _ : state) {
        // Loading and Prepare are left out of the timing, so only ApplyTweakBytes is measured;
        // Clear below is left out for the same reason.
        state.PauseTiming();
        T3DObject object;
        object.LoadFromStream(host, "GRAPH\\obj3d\\interactive\\npc\\bench\\bench.ftl");
        object.Prepare();
        state.ResumeTiming();
        ApplyTweakBytes(object, "HEAD", donor, "GRAPH\\obj3d\\interactive\\npc\\bench\\TWEAKS\\donor.FTL");
        benchmark::DoNotOptimize(object.mesh.vertices.data());
        state.PauseTiming();
        object.Clear(true);
        state.ResumeTiming();
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_ApplyTweak)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
