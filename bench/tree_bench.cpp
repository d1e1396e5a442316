// Showing the catalogue in the window's tree: a synthetic installation of 5 archives with 60 000
// entries in 3 000 folders, loaded once; each run builds the tree model and a tree view set up as
// the main window's, shows it and waits for its first paint. Target: 50 ms or less on top of the
// catalogue load. Opening folders is measured the same way, from the click to the next paint.
//
// Needs an X server: xvfb-run -a -s "-screen 0 1280x1024x24" tree_bench
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QTreeView>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/catalogue_tree_model.h"
#include "archive/catalogue.h"
#include "archive/pak_table_writer.h"
#include "bench_main.h"
#include "bench_memory.h"

namespace fs = std::filesystem;
using namespace dodari;

namespace {

// Archives in a fresh temporary folder, removed at exit.
struct Installation {
    std::string dir;
    PakEntryOptions raw{.store = true};
    Installation(int archives, int folders, int filesPerFolder, const std::string& folderPrefix) : dir(freshDir())
    {
        const std::vector<std::uint8_t> content = {'A', 'S', 'L', '\r', '\n'};
        std::vector<std::vector<PakInputEntry>> lists(static_cast<std::size_t>(archives));
        for (int f = 0; f < folders; ++f) {
            const std::string folder = folderPrefix + "kind_" + std::to_string(f / 100) + "\\instance_" +
                                       std::to_string(f) + "\\";
            for (int i = 0; i < filesPerFolder; ++i) {
                const std::string path = folder + "file_" + std::to_string(i) + (i % 2 ? ".asl" : ".ftl");
                lists[static_cast<std::size_t>((f + i) % archives)].push_back({path, [content] { return content; }, raw});
            }
        }
        for (int a = 0; a < archives; ++a)
            writePakArchive(dir + "data" + std::to_string(a) + ".pak", lists[static_cast<std::size_t>(a)], raw);
    }
    // One folder of many entries, as a texture folder of the game is.
    Installation(int entries, const std::string& folder) : dir(freshDir())
    {
        const std::vector<std::uint8_t> content = {'B', 'M'};
        std::vector<PakInputEntry> list;
        for (int i = 0; i < entries; ++i)
            list.push_back({folder + "texture_" + std::to_string(i) + ".bmp", [content] { return content; }, raw});
        writePakArchive(dir + "textures.pak", list, raw);
    }
    ~Installation()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

private:
    // A new folder under the system's temporary folder, with a trailing '/'.
    static std::string freshDir()
    {
        std::random_device random;
        const fs::path root = fs::temp_directory_path() / ("dodari-tree-bench-" + std::to_string(random()));
        fs::create_directories(root);
        return root.string() + "/";
    }
};

const std::string kNpc = "GRAPH\\obj3d\\interactive\\NPC\\";

Catalogue& standardCatalogue()
{
    static Installation inst(5, 3000, 20, kNpc);
    static Catalogue catalogue;
    static bool loaded = false;
    if (!loaded) {
        const auto failures = catalogue.LoadCatalogue(inst.dir, {}, nullptr);
        if (!failures.empty() || catalogue.nodeCount() < 63000)
            qFatal("synthetic installation did not load: %s",
                   failures.empty() ? "too few nodes" : failures.front().message.c_str());
        loaded = true;
    }
    return catalogue;
}

// Counts the paints of a view's viewport: a paint event seen by the filter has been handled once
// processEvents returns.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The tree view as the main window sets it up, over a fresh model of the catalogue.
struct ShownTree {
    CatalogueTreeModel model;
    QTreeView view;
    PaintCounter counter;

    explicit ShownTree(Catalogue& catalogue) : model(catalogue)
    {
        view.setHeaderHidden(true);
        view.setEditTriggers(QAbstractItemView::NoEditTriggers);
        view.setSelectionMode(QAbstractItemView::SingleSelection);
        view.setUniformRowHeights(true);
        view.setModel(&model);
        // The window shows open folders with their own icon.
        QObject::connect(&view, &QTreeView::expanded, &model, [this](const QModelIndex& i) { model.setExpanded(i, true); });
        QObject::connect(&view, &QTreeView::collapsed, &model, [this](const QModelIndex& i) { model.setExpanded(i, false); });
        view.resize(289, 900);
        view.viewport()->installEventFilter(&counter);
    }

    // Processes events until the viewport has painted once more than before; false after 10 s.
    bool waitForPaint(int before)
    {
        QElapsedTimer timer;
        timer.start();
        while (counter.paints <= before) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (timer.elapsed() > 10000)
                return false;
        }
        return true;
    }

    bool showAndPaint()
    {
        const int before = counter.paints;
        view.show();
        return QTest::qWaitForWindowExposed(&view) && waitForPaint(before);
    }

    QModelIndex indexOfPath(const std::string& path)
    {
        return model.indexOf(model.catalogue().FindTreeNode(path));
    }
};

// From an empty view to the first paint of the loaded tree.
void BM_TreeShown(benchmark::State& state)
{
    Catalogue& catalogue = standardCatalogue();
    for (auto _ : state) {
        auto tree = std::make_unique<ShownTree>(catalogue);
        if (!tree->showAndPaint()) {
            state.SkipWithError("the tree was never painted");
            break;
        }
        state.PauseTiming();
        tree.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["nodes"] = static_cast<double>(catalogue.nodeCount());
    reportPeakMemory(state);
}
BENCHMARK(BM_TreeShown)->Unit(benchmark::kMillisecond);

// Opens a folder of the shown tree and waits for the paint that shows its rows; closed again
// outside the measure.
void expandAndPaint(benchmark::State& state, Catalogue& catalogue, const std::vector<std::string>& openFirst,
                    const std::string& folder)
{
    ShownTree tree(catalogue);
    if (!tree.showAndPaint()) {
        state.SkipWithError("the tree was never painted");
        return;
    }
    for (const auto& path : openFirst)
        tree.view.expand(tree.indexOfPath(path));
    const QModelIndex target = tree.indexOfPath(folder);
    if (!target.isValid()) {
        state.SkipWithError("the folder is not in the catalogue");
        return;
    }
    tree.waitForPaint(tree.counter.paints);
    for (auto _ : state) {
        const int before = tree.counter.paints;
        tree.view.expand(target);
        tree.view.scrollTo(target, QAbstractItemView::PositionAtTop);
        if (!tree.waitForPaint(before)) {
            state.SkipWithError("the opened folder was never painted");
            break;
        }
        state.PauseTiming();
        tree.view.collapse(target);
        tree.waitForPaint(tree.counter.paints);
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(tree.model.rowCount(target));
    reportPeakMemory(state);
}

// A folder of 100 folders in the standard installation.
void BM_ExpandFolderOfFolders(benchmark::State& state)
{
    expandAndPaint(state, standardCatalogue(),
                   {"GRAPH", "GRAPH\\obj3d", "GRAPH\\obj3d\\interactive", "GRAPH\\obj3d\\interactive\\NPC"},
                   kNpc + "kind_0");
}
BENCHMARK(BM_ExpandFolderOfFolders)->Unit(benchmark::kMillisecond);

// One folder of state.range(0) entries.
void BM_ExpandLargeFolder(benchmark::State& state)
{
    Installation inst(static_cast<int>(state.range(0)), "GRAPH\\obj3d\\textures\\");
    Catalogue catalogue;
    const auto failures = catalogue.LoadCatalogue(inst.dir, {}, nullptr);
    if (!failures.empty()) {
        state.SkipWithError(failures.front().message.c_str());
        return;
    }
    expandAndPaint(state, catalogue, {"GRAPH", "GRAPH\\obj3d"}, "GRAPH\\obj3d\\textures");
}
BENCHMARK(BM_ExpandLargeFolder)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
