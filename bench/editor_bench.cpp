// A keystroke (insert, split, join) and a find next in a 20 000-line script, through the editor
// with its undo recording, on a script loaded and coloured as the window loads it.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "bench_memory.h"
#include "script/script_editor.h"
#include "script_test_support.h"

namespace dodari {
namespace {

class NullHost : public IScriptEditorHost {
public:
    void refreshDebuggerButtons() override {}
    void repaintList() override {}
    void redrawRow(int) override {}
    int pageRows() const override { return 30; }
    void processPendingMessages() override {}
    IScriptClipboard& clipboard() override { return clip; }
    std::optional<std::string> askFindText(const std::string&) override { return std::nullopt; }
    void buttonPressed(EditorButton) override {}
    void buttonReleased(EditorButton) override {}
    bool debuggerKey(DebuggerKey) override { return true; }
    void editedStateChanged(bool) override {}
    test::FakeClipboard clip;
};

std::vector<std::string> bigScript()
{
    std::vector<std::string> lines;
    for (int i = 0; i < 20000; ++i)
        lines.push_back(i % 4 == 0 ? "ON EVENT" + std::to_string(i) + " {" : "  PLAY \"sound_" + std::to_string(i) + "\" // note");
    return lines;
}

struct Big {
    test::LoadedScript s{{}, bigScript()};
    NullHost host;
    ScriptEditor ed;
    Big()
    {
        s.view.rows = static_cast<int>(s.script.displayToModel.size());
        ed.attach(&s.script, &host);
        s.view.selected = 10000;
        ed.state().selection.caretColumn = 4;
    }
};

void BM_TypeCharacter(benchmark::State& state)
{
    Big b;
    for (auto _ : state) {
        b.ed.keyPress('x');
        b.ed.keyDown(EditorKey::Backspace, false, false);
    }
    state.counters["keys"] = benchmark::Counter(2.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    reportPeakMemory(state);
}
BENCHMARK(BM_TypeCharacter)->Unit(benchmark::kMicrosecond);

void BM_SplitAndJoin(benchmark::State& state)
{
    Big b;
    for (auto _ : state) {
        b.ed.state().selection.caretColumn = 4;
        b.ed.keyDown(EditorKey::Enter, false, false); // split
        b.ed.keyDown(EditorKey::Backspace, false, false); // join back
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_SplitAndJoin)->Unit(benchmark::kMicrosecond);

void BM_FindNextAcrossTheScript(benchmark::State& state)
{
    Big b;
    b.ed.state().findText = "sound_9999\"";
    for (auto _ : state) {
        b.s.view.selected = 10000; // the only hit lies above: the search runs to the end and wraps
        b.ed.state().selection.caretColumn = 0;
        b.ed.findNext();
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_FindNextAcrossTheScript)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace dodari

int main(int argc, char** argv)
{
    dodari::test::ensureGuiApp(); // the list font needs an application object
    return runBenchmarks(argc, argv);
}
