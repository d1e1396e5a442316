/*
 * Drives run, step, stop and reset of the script and keeps a DebuggerToolbar of picture states,
 * which show() hands to the view after each change. The constructor makes the view the script's
 * host, and the destructor gives the host back only if nothing replaced it. Every command starts
 * from the list's selected row, turned into a model line by selectedLine(), and from the script's
 * programCounter, where -1 means no line is to run next. After a run, step or change of line,
 * refreshToolbarState() recomputes the breakpoint and cursor pictures and repaintList() redraws
 * the rows.
 */
#include "script/script_debugger.h"

#include "script/script_list_view.h"
#include "script/script_obj.h"
#include "script/script_text.h"

namespace dodari {

ScriptDebugger::ScriptDebugger(TScriptObj& script, IDebuggerView& view) : script_(script), view_(view)
{
    script_.host = &view_;
    updateHeritage();
}

ScriptDebugger::~ScriptDebugger()
{
    // Another debugger may have made itself host since; it keeps its place.
    if (script_.host == &view_)
        script_.host = nullptr;
}

int ScriptDebugger::selectedLine() const
{
    // Without a list there is no selected row, so every command that needs a line sees -1.
    if (!script_.listBox)
        return -1;
    return script_.displayRowToModel(script_.listBox->itemIndex());
}

void ScriptDebugger::show()
{
    view_.showToolbar(toolbar_);
}

void ScriptDebugger::updateHeritage()
{
    // A script whose display mode has no inherited lines gets the None picture, whatever
    // inheritedShown() reports.
    toolbar_.heritage = script_.displayMode == DisplayNoInherited ? DebuggerToolbar::Heritage::None
                        : script_.inheritedShown()                 ? DebuggerToolbar::Heritage::Shown
                                                                   : DebuggerToolbar::Heritage::Hidden;
}

void ScriptDebugger::scriptLoaded()
{
    updateHeritage();
    refreshToolbarState();
}

// target is the model line to stop at, -1 for none; pump and the return value are passed straight
// to and from TScriptObj::run.
bool ScriptDebugger::runWith(int target, bool pump, bool toCursor)
{
    toolbar_.run = DebuggerToolbar::Run::Running;
    toolbar_.pause = DebuggerToolbar::Pause::Running;
    if (toCursor)
        toolbar_.runToCursor = DebuggerToolbar::RunToCursor::Running;
    show();

    // The pictures come back also when the run ends by an exception.
    struct Restore {
        // Restores the Idle pictures in its destructor, so the buttons stop looking pressed even
        // when run() throws.
        ScriptDebugger& d;
        ~Restore()
        {
            d.toolbar_.run = DebuggerToolbar::Run::Idle;
            d.toolbar_.pause = DebuggerToolbar::Pause::Idle;
            d.toolbar_.runToCursor = DebuggerToolbar::RunToCursor::Idle;
            d.show();
        }
    } restore{*this};

    // refreshToolbarState and repaintList only follow a run that returned normally; the Idle
    // pictures come back either way.
    const bool finished = script_.run(target, pump);
    refreshToolbarState();
    view_.repaintList();
    return finished;
}

bool ScriptDebugger::runClicked()
{
    return runWith(-1, true, false);
}

bool ScriptDebugger::runToCursorClicked()
{
    const int line = selectedLine();
    // With no selected row there is nothing to run to; true is returned as for a run that did not
    // pause.
    if (line < 0)
        return true;
    return runWith(line, true, true);
}

bool ScriptDebugger::runWithoutPumping()
{
    // Unlike runWith, this changes no Run or Pause picture while the script runs.
    const bool finished = script_.run(-1, false);
    refreshToolbarState();
    view_.repaintList();
    return finished;
}

void ScriptDebugger::stepClicked()
{
    toolbar_.step = DebuggerToolbar::Step::Stepping;
    // The Pause picture goes to Idle while stepping, unlike a run, which shows it as Running.
    toolbar_.pause = DebuggerToolbar::Pause::Idle;
    show();
    struct Restore {
        ScriptDebugger& d;
        ~Restore()
        {
            d.toolbar_.step = DebuggerToolbar::Step::Idle;
            d.show();
        }
    } restore{*this};
    script_.step();
    refreshToolbarState();
    view_.repaintList();
}

void ScriptDebugger::stopClicked()
{
    // Nothing is running, so the pressed picture is not shown.
    if (script_.programCounter == -1)
        return;
    toolbar_.pause = DebuggerToolbar::Pause::Pressed;
    show();
    // The pending paint runs first and the 400 ms wait keeps the pressed Pause picture on screen
    // before the run is told to end.
    view_.processPendingMessages();
    view_.pause(400);
    script_.programCounter = -1;
}

bool ScriptDebugger::canReset() const
{
    return script_.programCounter != -1;
}

void ScriptDebugger::resetClicked()
{
    toolbar_.reset = DebuggerToolbar::Reset::Resetting;
    show();
    // The Resetting picture is painted before resetObject runs.
    view_.processPendingMessages();
    script_.resetObject();
    script_.programCounter = -1;
    view_.repaintList();
    toolbar_.reset = DebuggerToolbar::Reset::Idle;
    toolbar_.pause = DebuggerToolbar::Pause::Idle;
    show();
}

void ScriptDebugger::setCursorHere()
{
    const int line = selectedLine();
    // Only a line with a record and executable text can become the next line; otherwise just the
    // pictures and rows are refreshed.
    if (line >= 0 && script_.record(line) && isExecutableText(script_.lineText(line)))
        script_.programCounter = line;
    refreshToolbarState();
    view_.repaintList();
}

void ScriptDebugger::setCursorAtRow(int row)
{
    const int line = script_.displayRowToModel(row);
    // No record or text check here: any mapped row's line is taken, unlike setCursorHere.
    if (line >= 0)
        script_.programCounter = line;
    view_.repaintList();
}

void ScriptDebugger::toggleBreakpoint()
{
    const int line = selectedLine();
    if (TASL_Ligne* rec = script_.record(line)) {
        // On a line with no executable text the flag is cleared rather than flipped, so a
        // breakpoint cannot be set there.
        rec->breakpoint = isExecutableText(script_.lineText(line)) ? !rec->breakpoint : false;
        refreshToolbarState();
        view_.repaintList();
    }
}

void ScriptDebugger::refreshToolbarState()
{
    enum class State { Unavailable, Available, Breakpoint } state = State::Unavailable;
    const int line = selectedLine();
    if (const TASL_Ligne* rec = script_.record(line)) {
        if (rec->breakpoint) {
            state = State::Breakpoint;
            // A selected line with a breakpoint brings the script page forward so it is visible.
            if (!view_.scriptPageActive()) {
                view_.activateScriptPage();
                view_.repaintList();
            }
        } else if (isExecutableText(script_.lineText(line))) {
            state = State::Available;
        }
    }
    toolbar_.breakpoint = state == State::Available    ? DebuggerToolbar::Breakpoint::Available
                          : state == State::Breakpoint ? DebuggerToolbar::Breakpoint::Set
                                                       : DebuggerToolbar::Breakpoint::Unavailable;
    // Cursor shows Current when the selected line is the next line to run; a line that is neither
    // executable nor a breakpoint gets Unavailable for both buttons.
    toolbar_.cursor = state == State::Unavailable          ? DebuggerToolbar::Cursor::Unavailable
                      : line == script_.programCounter     ? DebuggerToolbar::Cursor::Current
                                                           : DebuggerToolbar::Cursor::Available;
    show();
    view_.processPendingMessages();
}

void ScriptDebugger::toggleInheritedView()
{
    if (script_.displayMode == DisplayNoInherited)
        return;
    view_.clearNavigationHistory();
    // Keep the same script line selected across the switch.
    const int line = selectedLine();
    // The heritage picture is updated and shown once before the map is rebuilt and again after it.
    script_.displayMode = script_.inheritedShown() ? DisplayInheritedHidden : DisplayInheritedShown;
    updateHeritage();
    show();
    script_.rebuildDisplayMap();
    updateHeritage();
    show();
    if (script_.listBox)
        script_.listBox->setItemIndex(line >= 0 ? script_.modelToDisplayRow(line) : -1);
    refreshToolbarState();
}

void ScriptDebugger::pageChanged(DebuggerPage from, DebuggerPage to)
{
    view_.closeHoverPreview();
    view_.setCaretBlinking(to == DebuggerPage::Script);
    // Entering the 3D page fills the animation list from the object's animation table and starts
    // the frame timer; leaving it stops the timer. A change from 3D to 3D does neither.
    if (to == DebuggerPage::ThreeD && from != DebuggerPage::ThreeD) {
        std::vector<std::string> names;
        for (int i = 0; i < script_.object.animationTable.Count(); ++i)
            names.push_back(script_.object.animationTable.Name(i));
        view_.fillAnimationList(names);
        view_.setFrameTimer(true);
    } else if (from == DebuggerPage::ThreeD && to != DebuggerPage::ThreeD) {
        view_.setFrameTimer(false);
        view_.restoreCaption();
    }
}

} // namespace dodari
