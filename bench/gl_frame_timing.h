#pragma once
// What the GL benchmarks share: solid textures made on demand, and the frame loop that times a
// fixed number of frames after a few unmeasured ones (shader compilation, first texture use) and
// records the drawing thread's own CPU per frame beside the wall-clock and whole-process figures.
#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdint>
#include <ctime>
#include <map>
#include <string>

#include "gl_harness.h"
#include "render3d/tex_provider.h"
#include "render3d/texture_source.h"

namespace dodari::bench {

// Solid 64 x 64 textures made on first request, one per path; the n-th one's colour is
// (40 + n * step[0], 200 - n * step[1], 90 + n * step[2]).
class SolidTextures : public ITextureSource {
public:
    SolidTextures(int redStep, int greenStep, int blueStep) : steps_{redStep, greenStep, blueStep} {}

    std::uint32_t GetTexture(const std::string& path) override
    {
        auto it = names_.find(path);
        if (it != names_.end())
            return it->second;
        const int i = static_cast<int>(names_.size());
        QImage image(64, 64, QImage::Format_RGB888);
        image.fill(qRgb(40 + steps_[0] * i, 200 - steps_[1] * i, 90 + steps_[2] * i));
        const std::uint32_t name = TTexProvider::CreateTexture(image);
        names_.emplace(path, name);
        return name;
    }

private:
    int steps_[3];
    std::map<std::string, std::uint32_t> names_;
};

inline double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Makes the context current; false, with the benchmark skipped and the reason given, when there is
// no context.
inline bool MakeCurrentOrSkip(benchmark::State& state, test::GlHarness& gl)
{
    if (!gl.error().empty()) {
        state.SkipWithError(gl.error().c_str());
        return false;
    }
    gl.makeCurrent();
    return true;
}

// Draws `warmUpFrames` unmeasured frames, then one frame per iteration; sets main_cpu_ms, the
// drawing thread's CPU per measured frame (the part no rasteriser thread can take over).
template <class Frame>
void TimeFrames(benchmark::State& state, int warmUpFrames, Frame&& frame)
{
    for (int i = 0; i < warmUpFrames; ++i)
        frame();
    const double mainStart = ThreadCpuSeconds();
    for (auto _ : state)
        frame();
    const double mainSeconds = ThreadCpuSeconds() - mainStart;
    state.counters["main_cpu_ms"] = 1000.0 * mainSeconds / static_cast<double>(state.iterations());
}

} // namespace dodari::bench
