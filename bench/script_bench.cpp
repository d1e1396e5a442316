// Loading a large script with its class script (read, fuse, cut and colour every line, build the
// display map), and painting a screen of script rows.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <map>
#include <optional>
#include <string>

#include "bench_main.h"
#include "bench_memory.h"
#include "script/row_painter.h"
#include "script/script_list_view.h"
#include "script/script_obj.h"
#include "script/script_source.h"
#include "script/script_text.h"

namespace {

using namespace dodari;

// Serves script text from memory: readEntry upper-cases the asked path with upperAscii before the
// look-up, so keys must be stored upper case, as the benchmarks do; an unknown path gives nullopt.
class MemorySource : public IScriptSource {
public:
    std::map<std::string, std::string> entries;
    std::optional<std::string> readEntry(const std::string& path) override
    {
        const auto it = entries.find(upperAscii(path));
        if (it == entries.end())
            return std::nullopt;
        return it->second;
    }
};

// A list view with no widget: it only keeps the row count the script sets, and reports no selected
// item (-1) and the top row at 0.
class CountingView : public IScriptListView {
public:
    int rowCount() const override { return rows; }
    void setRowCount(int count) override { rows = count; }
    int itemIndex() const override { return -1; }
    void setItemIndex(int) override {}
    int topIndex() const override { return 0; }
    int rows = 0;
};

// A script of about `lines` lines of events in the game's usual style. The instance defines every
// third event of the class again, so loading fuses them.
std::string makeScript(int lines, bool instance)
{
    // Ten body lines per event; the "%d" in the GOTO and the label becomes the event number plus
    // "i" or "c", so class and instance labels differ.
    static const char* body[] = {
        "  SET \xA7" "count 0",
        "  IF (\xA7" "count == 1) GOTO wander_%d",
        "  PLAY \"goblin_growl\"",
        "  USEMESH \"goblin_base\\goblin_base.teo\"",
        "\tLOADANIM WALK \"goblin_walk\"",
        "  TWEAK HEAD \"goblin_head\"",
        "  SPEAK [goblin_hello] // greeting",
        "  INVENTORY ADD \"key_base\"",
        ">>wander_%d",
        "  ACCEPT",
    };
    std::string out;
    int n = 0;
    // n counts every emitted line, 13 per event (header, ten body lines, closing brace, blank
    // line), so output can run up to 12 past `lines`: 20000 gives 1539 events and 20007 lines.
    for (int event = 0; n < lines; ++event) {
        // The instance keeps events 0, 3, 6, ...; n grows only for kept events, so it still
        // reaches `lines` with event numbers up to three times the class's, and only those within
        // the class's range repeat a class event.
        if (instance && event % 3 != 0)
            continue;
        // Every seventh event, 0 included, is an ON INIT, so both scripts hold several ON INIT
        // blocks.
        const char* name = event % 7 == 0 ? "ON INIT" : "ON EVENT_";
        out += name;
        if (event % 7 != 0)
            out += std::to_string(event);
        out += " {\r\n";
        ++n;
        for (const char* line : body) {
            std::string l = line;
            const std::size_t at = l.find("%d");
            if (at != std::string::npos)
                l.replace(at, 2, std::to_string(event) + (instance ? "i" : "c"));
            out += l + "\r\n";
            ++n;
        }
        out += "}\r\n\r\n";
        n += 2;
    }
    return out;
}

// One QGuiApplication for the process, made on first call; argc and argv are static because the
// application keeps referring to them for its lifetime.
QGuiApplication* app()
{
    static int argc = 1;
    static char name[] = "script_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication instance(argc, argv);
    return &instance;
}

void BM_LoadScriptWithClass(benchmark::State& state)
{
    app();
    MemorySource source;
    source.entries["GRAPH\\OBJ\\GOBLIN.ASL"] = makeScript(static_cast<int>(state.range(0)), false);
    source.entries["GRAPH\\OBJ\\GOBLIN_0001\\GOBLIN.ASL"] = makeScript(static_cast<int>(state.range(0)), true);
    CountingView view;
    TScriptObj script;
    script.listBox = &view;
    script.displayMode = DisplayInheritedShown;
    for (auto _ : state) {
        script.loadScript("GRAPH\\OBJ\\GOBLIN_0001\\GOBLIN.ASL", source, nullptr, true, true);
        benchmark::DoNotOptimize(script.lines.data());
    }
    state.counters["lines"] = script.lineCount();
    reportPeakMemory(state);
}
BENCHMARK(BM_LoadScriptWithClass)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_PaintScreenOfRows(benchmark::State& state)
{
    app();
    MemorySource source;
    source.entries["GRAPH\\OBJ\\GOBLIN.ASL"] = makeScript(200, false);
    source.entries["GRAPH\\OBJ\\GOBLIN_0001\\GOBLIN.ASL"] = makeScript(200, true);
    CountingView view;
    TScriptObj script;
    script.listBox = &view;
    script.displayMode = DisplayInheritedShown;
    script.loadScript("GRAPH\\OBJ\\GOBLIN_0001\\GOBLIN.ASL", source, nullptr, true, true);
    script.programCounter = 5;
    if (TASL_Ligne* rec = script.record(9))
        rec->breakpoint = true;

    // 40 rows of 16 pixels make a 900 x 640 image, row r painted into the strip starting at y =
    // 16r.
    constexpr int kRows = 40;
    constexpr int kWidth = 900;
    QImage image(kWidth, kRows * 16, QImage::Format_RGB32);
    const RowColours colours = RowColours::system();
    for (auto _ : state) {
        // The painter is ended each pass before the image's bits are read, so every row's drawing
        // is in them.
        QPainter painter(&image);
        for (int row = 0; row < kRows; ++row) {
            RowPaintRequest rq;
            rq.modelLine = row;
            rq.rect = QRect(0, row * 16, kWidth, 16);
            rq.selectionShown = true;
            rq.selStartLine = 12;
            rq.selStartColumn = 3;
            rq.selEndLine = 14;
            rq.selEndColumn = 6;
            rq.selectedState = row == 20;
            rq.caretVisible = true;
            rq.caretColumn = 4;
            paintScriptRow(painter, script, rq, colours);
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_PaintScreenOfRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    app();
    return runBenchmarks(argc, argv);
}
