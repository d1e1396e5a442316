#pragma once
// The debugger of the script editor: run, run to cursor, step, stop, reset, set the next line,
// breakpoints and the inherited-lines view, over the script shown in the editor. It holds no
// widgets: the window implements IDebuggerView, maps DebuggerToolbar to its toolbar pictures and
// calls the operations below from its buttons, keys and popup menu.
#include <string>
#include <vector>

#include "script/script_host.h"

namespace dodari {

class TScriptObj;

struct DebuggerToolbar {
    enum class Run { Idle, Running };                      // imgF91, imgF92
    enum class Pause { Running, Pressed, Idle };           // imgPause1, imgPause2, imgPause3
    enum class Step { Idle, Stepping };                    // imgF81, imgF82
    enum class RunToCursor { Idle, Running };              // imgF41, imgF42
    enum class Breakpoint { Available, Set, Unavailable }; // imgF51, imgF52, imgF53
    enum class Cursor { Available, Current, Unavailable }; // imgF61, imgF62, imgF63
    enum class Reset { Idle, Resetting };                  // imgF21, imgF22
    enum class Heritage { Hidden, Shown, None };           // imgHeritage1, imgHeritage2, imgHeritage3

    Run run = Run::Idle;
    Pause pause = Pause::Idle;
    Step step = Step::Idle;
    RunToCursor runToCursor = RunToCursor::Idle;
    Breakpoint breakpoint = Breakpoint::Unavailable;
    Cursor cursor = Cursor::Unavailable;
    Reset reset = Reset::Idle;
    Heritage heritage = Heritage::Hidden;

    friend bool operator==(const DebuggerToolbar&, const DebuggerToolbar&) = default;
};

enum class DebuggerPage { Other, Script, ThreeD };

class IDebuggerView : public IScriptHost {
public:
    // Shows the pictures of every toolbar image.
    virtual void showToolbar(const DebuggerToolbar& toolbar) = 0;
    virtual bool scriptPageActive() const = 0;
    virtual void activateScriptPage() = 0;
    virtual void clearNavigationHistory() = 0;
    // Lets the pressed Pause picture be seen before the run stops.
    virtual void pause(int milliseconds) = 0;
    // Page-switch duties.
    virtual void closeHoverPreview() = 0;
    virtual void setCaretBlinking(bool on) = 0;
    virtual void fillAnimationList(const std::vector<std::string>& names) = 0;
    virtual void setFrameTimer(bool on) = 0;
    virtual void restoreCaption() = 0;
};

class ScriptDebugger {
public:
    // The script's list box is the editor's list; the view becomes the script's host.
    ScriptDebugger(TScriptObj& script, IDebuggerView& view);
    ~ScriptDebugger();
    ScriptDebugger(const ScriptDebugger&) = delete;
    ScriptDebugger& operator=(const ScriptDebugger&) = delete;

    // F9 / imgF9: runs with pumping. Returns what the run returned (false: paused).
    bool runClicked();
    // F4 / imgF4 / mnuF4: runs to the selected row's line; nothing without a selected row.
    bool runToCursorClicked();
    // F9 on the 3D page: runs without pumping.
    bool runWithoutPumping();
    // F8 / imgStep.
    void stepClicked();
    // imgPause: ends the current event before its next line (only while running).
    void stopClicked();
    // Ctrl+F2 / imgF2. The key only resets when canReset().
    void resetClicked();
    bool canReset() const;
    // F6 / imgF6: the selected row's line becomes the next line to run, when it holds a command.
    void setCursorHere();
    // mnuF6: the given row's line becomes the next line, unchecked.
    void setCursorAtRow(int row);
    // F5 / imgF5: flips the selected row's breakpoint (cleared on a line without a command).
    void toggleBreakpoint();
    // imgHeritage.
    void toggleInheritedView();
    // After every change of the selected row.
    void refreshToolbarState();
    // The window calls this on every page change and catalogue selection.
    void pageChanged(DebuggerPage from, DebuggerPage to);
    // After a script was loaded: the inherited-lines picture follows its display mode.
    void scriptLoaded();

    const DebuggerToolbar& toolbar() const { return toolbar_; }
    bool running() const { return toolbar_.run == DebuggerToolbar::Run::Running; }

private:
    int selectedLine() const; // model line of the selected row, -1 when none
    void show();
    bool runWith(int target, bool pump, bool toCursor);
    void updateHeritage();

    TScriptObj& script_;
    IDebuggerView& view_;
    DebuggerToolbar toolbar_;
};

} // namespace dodari
