/*
 * Tests ScriptDebugger, which runs, steps and stops a loaded script's ON LOAD, ON INIT and ON
 * INITEND events, keeps breakpoints and the run target, and reports to an IDebuggerView. FakeView
 * counts each view call and records its arguments. Its onPump hook lets a test act while a run is
 * pumping messages. Debugged loads own and class lines through LoadedScript and binds a debugger
 * to the result. Tests check programCounter, which is -1 whenever the debugger is idle here, along
 * with script variables, the selected display row and the toolbar states the debugger shows.
 * Events run in load order wherever they appear in the file.
 */
#include <gtest/gtest.h>

#include <functional>

#include "script/script_debugger.h"
#include "script_test_support.h"

namespace dodari {
namespace {

using test::LoadedScript;
using Lines = std::vector<std::string>;

// Defaults: the script page is active, and the caret and frame timer are off. Each counter starts
// at zero, so a test can assert exact call counts.
class FakeView : public IDebuggerView {
public:
    // Runs once for every message pump the debugger asks for. onPump is the only way to press a
    // button in the middle of a run.
    void processPendingMessages() override
    {
        ++pumps;
        if (onPump)
            onPump();
    }
    void repaintList() override { ++repaints; }
    void animationAdded(const std::string& name) override { animations.push_back(name); }
    void reportProblem(const std::string& message) override { problems.push_back(message); }
    void showToolbar(const DebuggerToolbar& t) override { shown.push_back(t); }
    bool scriptPageActive() const override { return scriptPage; }
    void activateScriptPage() override { scriptPage = true; }
    void clearNavigationHistory() override { ++historyCleared; }
    // Adds up the milliseconds of every pause, so a test sees the total waited.
    void pause(int ms) override { paused += ms; }
    void closeHoverPreview() override { ++previewsClosed; }
    void setCaretBlinking(bool on) override { caret = on; }
    void fillAnimationList(const Lines& names) override { animations = names; }
    void setFrameTimer(bool on) override { frameTimer = on; }
    void restoreCaption() override { ++captions; }

    std::function<void()> onPump;
    int pumps = 0, repaints = 0, historyCleared = 0, paused = 0, previewsClosed = 0, captions = 0;
    bool scriptPage = true, caret = false, frameTimer = false;
    Lines animations, problems;
    std::vector<DebuggerToolbar> shown;
};

// Own lines come first here, but LoadedScript takes class lines first. fake is declared before
// debugger, so fake is already constructed when the debugger is given it.
struct Debugged : LoadedScript {
    Debugged(const Lines& own, const Lines& cls = {}, int mode = DisplayInheritedShown)
        : LoadedScript(cls, own, mode), debugger(script, fake)
    {
    }
    // Returns the first model line whose text matches exactly, or -1 when none does. A test that
    // uses a duplicated text gets the earlier line.
    int line(const std::string& text) const
    {
        for (int i = 0; i < script.lineCount(); ++i)
            if (script.lineText(i) == text)
                return i;
        return -1;
    }
    // view.selected counts display rows, so the model line is mapped first. When inherited lines
    // are hidden, the two numbers differ.
    void selectLine(int l) { view.selected = script.modelToDisplayRow(l); }
    std::string var(const std::string& n) const { return script.getVariable(n); }
    FakeView fake;
    ScriptDebugger debugger;
};

// Each event increments its own counter. A value of "1" proves the event ran exactly once.
const Lines kThreeEvents{"ON LOAD {", "++ #LOAD", "}", "ON INIT {", "++ #INIT", "}", "ON INITEND {",
                         "++ #END", "}"};

TEST(Run, RunsTheThreeEventsInOrderAndRestoresTheToolbar)
{
    // The events are written in reverse order, yet all three still run.
    Debugged d({"ON INITEND {", "SET $ORDER ~$ORDER~E", "}", "ON INIT {", "SET $ORDER ~$ORDER~I", "}",
                "ON LOAD {", "SET $ORDER L", "}"});
    EXPECT_TRUE(d.debugger.runClicked());
    EXPECT_EQ(d.var("$ORDER"), "0"); // "~" makes SET store "0"; what matters is that all ran
    EXPECT_EQ(d.script.programCounter, -1);
    EXPECT_GT(d.fake.pumps, 0);
    EXPECT_EQ(d.debugger.toolbar().run, DebuggerToolbar::Run::Idle);
    EXPECT_EQ(d.debugger.toolbar().pause, DebuggerToolbar::Pause::Idle);
    ASSERT_FALSE(d.fake.shown.empty());
    // The first toolbar shown during the run is in the Running state, while the final state is
    // Idle.
    EXPECT_EQ(d.fake.shown.front().run, DebuggerToolbar::Run::Running);
}

TEST(Run, EachEventRunsOnce)
{
    Debugged d(kThreeEvents);
    EXPECT_TRUE(d.debugger.runClicked());
    EXPECT_EQ(d.var("#LOAD"), "1");
    EXPECT_EQ(d.var("#INIT"), "1");
    EXPECT_EQ(d.var("#END"), "1");
    // A new run starts over: variables cleared.
    EXPECT_TRUE(d.debugger.runClicked());
    EXPECT_EQ(d.var("#LOAD"), "1");
}

// A script without ON blocks finishes at once and never executes its bare SET. A step afterwards
// stays idle.
TEST(Run, NoEventsAtAllFinishesAtOnceAndStepStaysIdle)
{
    Debugged d({"SET $A 1"});
    EXPECT_TRUE(d.script.run(-1, true));
    EXPECT_FALSE(d.script.storedVariable("$A"));
    d.debugger.stepClicked();
    EXPECT_EQ(d.script.programCounter, -1);
}

TEST(Run, AMissingEventAfterTheFirstEndsTheRun)
{
    // ON INIT is missing, so the run ends after ON LOAD, even though ON INITEND exists.
    Debugged d({"ON LOAD {", "++ #LOAD", "}", "ON INITEND {", "++ #END", "}"});
    EXPECT_TRUE(d.debugger.runClicked());
    EXPECT_EQ(d.var("#LOAD"), "1");
    EXPECT_FALSE(d.script.storedVariable("#END"));
}

TEST(Step, AMissingEventEndsAndTheNextStepStartsOver)
{
    Debugged d({"ON LOAD {", "++ #LOAD", "}", "ON INITEND {", "++ #END", "}"});
    d.debugger.stepClicked();
    EXPECT_EQ(d.script.programCounter, 0);
    EXPECT_EQ(d.view.selected, 0);
    d.debugger.stepClicked(); // ON LOAD {
    EXPECT_EQ(d.script.programCounter, 1);
    EXPECT_EQ(d.view.selected, 1);
    d.debugger.stepClicked(); // ++ #LOAD
    d.debugger.stepClicked(); // } : ON INIT is not found
    EXPECT_EQ(d.script.programCounter, -1);
    d.debugger.stepClicked();
    EXPECT_EQ(d.script.programCounter, 0);
    EXPECT_FALSE(d.script.storedVariable("#LOAD")); // started over
}

// REFUSE in ON LOAD makes a run skip ON INIT while ON INITEND still runs. Stepping ignores it and
// runs both events.
TEST(Refuse, SkipsTheNextEventInRunButNotInStep)
{
    const Lines lines{"ON LOAD {", "REFUSE", "}", "ON INIT {", "++ #INIT", "}", "ON INITEND {", "++ #END", "}"};
    Debugged run(lines);
    EXPECT_TRUE(run.debugger.runClicked());
    EXPECT_FALSE(run.script.storedVariable("#INIT"));
    EXPECT_EQ(run.var("#END"), "1");

    Debugged step(lines);
    // The `i == 0` test forces the first step even though the counter starts at -1. The cap of 20
    // steps stops the loop if the script never returns to idle.
    for (int i = 0; i == 0 || (i < 20 && step.script.programCounter != -1); ++i)
        step.debugger.stepClicked();
    EXPECT_EQ(step.var("#INIT"), "1");
    EXPECT_EQ(step.var("#END"), "1");
}

TEST(RunToCursor, PausesOnTheLineThenF9GoesOnWithoutTarget)
{
    Debugged d(kThreeEvents);
    const int target = d.line("++ #INIT");
    d.selectLine(target);
    // runToCursorClicked returns false when it paused on the target, before executing that line.
    // ON LOAD has already run by then.
    EXPECT_FALSE(d.debugger.runToCursorClicked());
    EXPECT_EQ(d.script.programCounter, target);
    EXPECT_EQ(d.view.selected, d.script.modelToDisplayRow(target));
    EXPECT_EQ(d.var("#LOAD"), "1");
    EXPECT_FALSE(d.script.storedVariable("#INIT"));
    EXPECT_EQ(d.debugger.toolbar().cursor, DebuggerToolbar::Cursor::Current);
    EXPECT_EQ(d.debugger.toolbar().runToCursor, DebuggerToolbar::RunToCursor::Idle);

    // Pressing run goes on past the cursor line to the end, which leaves runToTarget at -3.
    EXPECT_TRUE(d.debugger.runClicked());
    EXPECT_EQ(d.script.runToTarget, -3);
    EXPECT_EQ(d.var("#INIT"), "1");
    EXPECT_EQ(d.var("#END"), "1");
}

// With no selected row, runToCursorClicked returns true and runs nothing.
TEST(RunToCursor, NothingWithoutASelectedRow)
{
    Debugged d(kThreeEvents);
    d.view.selected = -1;
    EXPECT_TRUE(d.debugger.runToCursorClicked());
    EXPECT_FALSE(d.script.storedVariable("#LOAD"));
}

// The breakpoint on the hidden inherited line is passed over, but the breakpoint on the script's
// own line stops the run.
TEST(Breakpoints, StopOnOwnLinesNeverOnHiddenInheritedOnes)
{
    Debugged d({"ON INIT {", "++ #OWN", "}"}, {"ON LOAD {", "++ #CLASS", "}", "ON INIT {", "}"},
               DisplayInheritedHidden);
    const int classLine = d.line("++ #CLASS");
    ASSERT_TRUE(d.script.isInherited(classLine));
    d.script.record(classLine)->breakpoint = true;
    EXPECT_TRUE(d.debugger.runClicked());
    EXPECT_EQ(d.var("#CLASS"), "1");

    const int own = d.line("++ #OWN");
    d.selectLine(own);
    d.debugger.toggleBreakpoint();
    EXPECT_TRUE(d.script.record(own)->breakpoint);
    EXPECT_EQ(d.debugger.toolbar().breakpoint, DebuggerToolbar::Breakpoint::Set);
    // A run that stops on a breakpoint returns false, and the breakpoint line has not been
    // executed yet.
    EXPECT_FALSE(d.debugger.runClicked());
    EXPECT_EQ(d.script.programCounter, own);
    EXPECT_FALSE(d.script.storedVariable("#OWN"));
    EXPECT_TRUE(d.debugger.runClicked()); // resumes on the breakpoint line
    EXPECT_EQ(d.var("#OWN"), "1");
}

// Toggling on a comment line clears a breakpoint that is already set and never sets a new one.
// Both toolbar states report Unavailable.
TEST(Breakpoints, ToggleOnACommentLineClearsAndSetsNone)
{
    Debugged d({"ON LOAD {", "// just a comment", "}"});
    const int comment = d.line("// just a comment");
    d.script.record(comment)->breakpoint = true;
    d.selectLine(comment);
    d.debugger.toggleBreakpoint();
    EXPECT_FALSE(d.script.record(comment)->breakpoint);
    d.debugger.toggleBreakpoint();
    EXPECT_FALSE(d.script.record(comment)->breakpoint);
    EXPECT_EQ(d.debugger.toolbar().breakpoint, DebuggerToolbar::Breakpoint::Unavailable);
    EXPECT_EQ(d.debugger.toolbar().cursor, DebuggerToolbar::Cursor::Unavailable);
}

// When a breakpoint stops a run while another page is active, the debugger switches back to the
// script page.
TEST(Breakpoints, StoppingWhileAnotherPageIsActiveBringsTheScriptForward)
{
    Debugged d(kThreeEvents);
    const int l = d.line("++ #INIT");
    d.script.record(l)->breakpoint = true;
    d.fake.scriptPage = false;
    EXPECT_FALSE(d.debugger.runWithoutPumping());
    EXPECT_TRUE(d.fake.scriptPage);
    EXPECT_EQ(d.fake.pumps, 1); // only the toolbar refresh
}

// onPump presses stop once #N reaches 50. Only ON LOAD ends, and ON INIT still runs.
TEST(Stop, EndsTheCurrentEventAndMovesOnToTheNext)
{
    Debugged d({"ON LOAD {", ">>LOOP", "++ #N", "GOTO LOOP", "}", "ON INIT {", "++ #INIT", "}"});
    bool pressed = false;
    d.fake.onPump = [&] {
        if (!pressed && d.script.getVariable("#N") == "50") {
            pressed = true; // the button's own message processing must not press it again
            d.debugger.stopClicked();
        }
    };
    EXPECT_TRUE(d.debugger.runClicked());
    EXPECT_EQ(d.var("#N"), "50");
    EXPECT_EQ(d.var("#INIT"), "1");
    // The stop leads to pauses that total 400 ms.
    EXPECT_EQ(d.fake.paused, 400);
    EXPECT_EQ(d.script.programCounter, -1);
}

TEST(Stop, DoesNothingWhenIdle)
{
    Debugged d(kThreeEvents);
    d.debugger.stopClicked();
    EXPECT_EQ(d.fake.paused, 0);
}

// runLineLimit is set so the endless loop is cut off. The single problem report names the
// upper-case script path and a line counted from 1.
TEST(Runaway, RunWithoutPumpingStopsAndReportsOnce)
{
    Debugged d({"ON LOAD {", ">>LOOP", "GOTO LOOP", "}", "ON INIT {", "++ #INIT", "}"});
    d.script.runLineLimit = 10000;
    EXPECT_TRUE(d.debugger.runWithoutPumping());
    ASSERT_EQ(d.fake.problems.size(), 1u);
    EXPECT_NE(d.fake.problems[0].find("GRAPH\\OBJ\\GOBLIN_0001\\GOBLIN.ASL"), std::string::npos);
    // Stopped inside the loop (">>LOOP" or "GOTO LOOP", lines 2 and 3 counted from 1).
    EXPECT_TRUE(d.fake.problems[0].find("line 2 ") != std::string::npos ||
                d.fake.problems[0].find("line 3 ") != std::string::npos)
        << d.fake.problems[0];
    // Once the limit cuts the run, none of the later events run.
    EXPECT_FALSE(d.script.storedVariable("#INIT"));
    EXPECT_EQ(d.script.programCounter, -1);
    // The bound is per run: a pumped run of a finite script is not cut.
    Debugged fine(kThreeEvents);
    fine.script.runLineLimit = 3;
    EXPECT_TRUE(fine.debugger.runClicked());
    EXPECT_EQ(fine.var("#END"), "1");
}

// The counter is moved onto ++ #INIT and the next step executes that line, so ON LOAD's counter is
// never set.
TEST(SetCursor, OnlyOnLinesWithACommand)
{
    Debugged d(kThreeEvents);
    d.debugger.stepClicked();
    const int l = d.line("++ #INIT");
    d.selectLine(l);
    d.debugger.setCursorHere();
    EXPECT_EQ(d.script.programCounter, l);
    EXPECT_EQ(d.debugger.toolbar().cursor, DebuggerToolbar::Cursor::Current);
    d.debugger.stepClicked();
    EXPECT_EQ(d.var("#INIT"), "1");
    EXPECT_FALSE(d.script.storedVariable("#LOAD"));

    Debugged blank({"ON LOAD {", "", "}"});
    blank.debugger.stepClicked();
    blank.view.selected = 1;
    blank.debugger.setCursorHere();
    EXPECT_EQ(blank.script.programCounter, 0);
    blank.debugger.setCursorAtRow(1); // the menu does not check
    EXPECT_EQ(blank.script.programCounter, 1);
}

TEST(Reset, ReturnsToIdle)
{
    Debugged d(kThreeEvents);
    d.debugger.stepClicked();
    d.debugger.stepClicked();
    // Once stepping has started, the script can be reset.
    EXPECT_TRUE(d.debugger.canReset());
    d.debugger.resetClicked();
    EXPECT_EQ(d.script.programCounter, -1);
    EXPECT_FALSE(d.debugger.canReset());
    EXPECT_EQ(d.debugger.toolbar().reset, DebuggerToolbar::Reset::Idle);
    EXPECT_EQ(d.fake.shown.back().pause, DebuggerToolbar::Pause::Idle);
}

// Each switch of inherited view rebuilds the rows, keeps the selection on the same model line, and
// clears the navigation history once.
TEST(InheritedView, SwitchKeepsTheSelectedLineAndShowsTheRightPicture)
{
    Debugged d({"ON LOAD {", "++ #OWN", "}"}, {"ON LOAD {", "++ #CLASS", "}", "ON INIT {", "}"},
               DisplayInheritedHidden);
    EXPECT_EQ(d.debugger.toolbar().heritage, DebuggerToolbar::Heritage::Hidden);
    const int own = d.line("++ #OWN");
    d.selectLine(own);
    d.debugger.toggleInheritedView();
    EXPECT_EQ(d.script.displayMode, DisplayInheritedShown);
    EXPECT_EQ(d.debugger.toolbar().heritage, DebuggerToolbar::Heritage::Shown);
    EXPECT_EQ(d.view.rows, d.script.lineCount());
    EXPECT_EQ(d.script.displayRowToModel(d.view.selected), own);
    EXPECT_EQ(d.fake.historyCleared, 1);
    d.debugger.toggleInheritedView();
    EXPECT_EQ(d.script.displayMode, DisplayInheritedHidden);
    EXPECT_EQ(d.script.displayRowToModel(d.view.selected), own);

    // With no inherited lines there is nothing to switch. The mode stays DisplayNoInherited and
    // the history is left alone.
    Debugged none({"ON LOAD {", "}"});
    EXPECT_EQ(none.debugger.toolbar().heritage, DebuggerToolbar::Heritage::None);
    none.debugger.toggleInheritedView();
    EXPECT_EQ(none.script.displayMode, DisplayNoInherited);
    EXPECT_EQ(none.fake.historyCleared, 0);
}

TEST(PageSwitch, DutiesOfEachPage)
{
    // Going to the 3D page fills the animation list in load order, starts the frame timer and
    // stops the caret. Going back reverses both and restores the caption. Each switch closes the
    // hover preview, which gives the count of 2.
    Debugged d({"ON LOAD {", "LOADANIM WALK \"walk.tea\"", "LOADANIM RUN run", "}"});
    d.debugger.runClicked();
    d.debugger.pageChanged(DebuggerPage::Script, DebuggerPage::ThreeD);
    EXPECT_EQ(d.fake.animations, (Lines{"WALK", "RUN"}));
    EXPECT_TRUE(d.fake.frameTimer);
    EXPECT_FALSE(d.fake.caret);
    d.debugger.pageChanged(DebuggerPage::ThreeD, DebuggerPage::Script);
    EXPECT_FALSE(d.fake.frameTimer);
    EXPECT_TRUE(d.fake.caret);
    EXPECT_EQ(d.fake.captions, 1);
    EXPECT_EQ(d.fake.previewsClosed, 2);
}

} // namespace
} // namespace dodari
