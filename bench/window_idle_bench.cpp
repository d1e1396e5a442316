// The real main window on the sample game, the humanoid's model on the 3D page, and the CPU time
// the process uses over ten seconds: once with nothing moving, once with its walk animation
// playing. Each run reports the CPU share of one core, the frames drawn and the peak memory.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <sys/resource.h>

#include <memory>

#include "app/application.h"
#include "app/gl_panel.h"
#include "app/main_window.h"
#include "app/view3d_sheet.h"
#include "app/view3d_controls.h"
#include "archive/catalogue.h"
#include "render3d/t3d_object.h"
#include "bench_main.h"
#include "bench_memory.h"

namespace {

using dodari::TfntDodAri;

const char* const kModel = "GAME\\GRAPH\\obj3d\\interactive\\NPC\\human_base\\human_base.ftl";
constexpr int kSeconds = 10;

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The window's own event loop, as the program runs it, for a while.
void runEventsFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

std::unique_ptr<TfntDodAri> openOn3DPage(benchmark::State& state) {
    qputenv("DODARI_GAME_DIR", QFile::encodeName(QStringLiteral(DODARI_SAMPLE_GAME_DIR)));
    auto w = std::make_unique<TfntDodAri>();
    if (w->FormCreate({}).has_value()) {
        state.SkipWithError("the window did not start");
        return nullptr;
    }
    dodari::TreeNode* node = w->catalogue().FindTreeNode(kModel);
    if (!node) {
        state.SkipWithError("the sample game holds no humanoid model");
        return nullptr;
    }
    w->show();
    w->selectNode(node);
    if (w->nbView->currentWidget() != w->page(dodari::SheetPage::View3D)) {
        state.SkipWithError("the model did not show on the 3D page");
        return nullptr;
    }
    runEventsFor(2000); // start-up work and the first frames settle
    return w;
}

void measure(benchmark::State& state, TfntDodAri& w) {
    for (auto _ : state) {
        const std::uint64_t frames = w.sheet3D->pnlOgl->frameCount();
        const double cpu = cpuSeconds();
        runEventsFor(kSeconds * 1000);
        const double used = cpuSeconds() - cpu;
        state.SetIterationTime(kSeconds);
        state.counters["cpu_percent"] = 100.0 * used / kSeconds;
        state.counters["frames_per_s"] = static_cast<double>(w.sheet3D->pnlOgl->frameCount() - frames) / kSeconds;
    }
    reportPeakMemory(state);
}

void BM_3DPageStill(benchmark::State& state) {
    auto w = openOn3DPage(state);
    if (w)
        measure(state, *w);
}

void BM_3DPageAnimating(benchmark::State& state) {
    auto w = openOn3DPage(state);
    if (!w)
        return;
    // The walk is added through the animation box, as a user would.
    std::string walk;
    w->sheet3D->chooseAnimationEntry = [&walk](const std::vector<std::string>& paths) {
        for (const std::string& p : paths)
            if (p.find("human_walk") != std::string::npos)
                walk = p;
        return walk;
    };
    w->sheet3D->cbAnimationChange(w->sheet3D->pnlZap->cbAnimation->count() - 1);
    if (walk.empty() || !w->sheet3D->shownObject().animating) {
        state.SkipWithError("the walk animation did not start");
        return;
    }
    measure(state, *w);
}

} // namespace

BENCHMARK(BM_3DPageStill)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_3DPageAnimating)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    dodari::DodAriApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
