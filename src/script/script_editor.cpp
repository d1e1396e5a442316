// The script editor's core: attaching to a script, the state kept beside the document, the row
// and line helpers every other part uses, the edited flag, the undo and redo commands, and the
// debugger keys. The keys, typing, caret moves, clipboard, find and mouse live in the
// script_editor_*.cpp files next to this one.
#include "script/script_editor.h"

#include <algorithm>

#include "script/script_debugger.h"
#include "script/script_list_view.h"
#include "script/script_obj.h"

namespace dodari {

namespace {

// Returned by reference for rows outside the map, so the reference never points at a temporary.
const std::string kNoText;

} // namespace

bool applyDebuggerKey(ScriptDebugger& debugger, DebuggerKey key)
{
    switch (key) {
    case DebuggerKey::Reset:
        debugger.resetClicked();
        return true;
    case DebuggerKey::RunToCursor:
        // While a run is going, RunToCursor and Run start nothing and report true.
        return debugger.running() || debugger.runToCursorClicked();
    case DebuggerKey::ToggleBreakpoint:
        debugger.toggleBreakpoint();
        return true;
    case DebuggerKey::SetCursorHere:
        debugger.setCursorHere();
        return true;
    case DebuggerKey::Step:
        if (!debugger.running())
            debugger.stepClicked();
        return true;
    case DebuggerKey::Run:
        return debugger.running() || debugger.runClicked();
    }
    return true;
}

ScriptEditor::~ScriptEditor()
{
    // Detaches so the script's shiftObserver no longer holds a pointer to this editor.
    attach(nullptr, nullptr);
}

void ScriptEditor::attach(TScriptObj* script, IScriptEditorHost* host)
{
    // The previous script stops sending its line shifts to this editor's undo history.
    if (script_)
        script_->shiftObserver = nullptr;
    script_ = script;
    host_ = host;
    undo_.clear();
    lastEdited_ = false;
    generation_ = script_ ? script_->loadGeneration : 0;
    if (script_)
        script_->shiftObserver = [this](int line, bool inserted) { undo_.noteShift(line, inserted); };
}

bool ScriptEditor::ready() const
{
    return script_ && host_ && script_->listBox;
}

bool ScriptEditor::edited() const
{
    // After the script was loaded again behind the editor's back, edited() is false until
    // followLoads clears the undo history.
    return (!script_ || script_->loadGeneration == generation_) && undo_.edited();
}

void ScriptEditor::followLoads()
{
    if (script_ && script_->loadGeneration != generation_)
        scriptLoaded();
}

IScriptListView& ScriptEditor::list() const
{
    return *script_->listBox;
}

int ScriptEditor::currentRow() const
{
    return list().itemIndex();
}

int ScriptEditor::lastRow() const
{
    return list().rowCount() - 1;
}

int ScriptEditor::currentLine() const
{
    return script_->displayRowToModel(currentRow());
}

bool ScriptEditor::rowInherited(int row) const
{
    return script_->isInherited(script_->displayRowToModel(row));
}

const std::string& ScriptEditor::rowText(int row) const
{
    const int line = script_->displayRowToModel(row);
    // Rows outside the map read as empty text instead of calling lineText with -1.
    return line >= 0 ? script_->lineText(line) : kNoText;
}

void ScriptEditor::setRow(int row)
{
    list().setItemIndex(row);
}

void ScriptEditor::scriptLoaded()
{
    if (script_)
        generation_ = script_->loadGeneration;
    undo_.clear();
    notifyEdited();
}

void ScriptEditor::markSaved()
{
    undo_.markSaved();
    notifyEdited();
}

void ScriptEditor::notifyEdited()
{
    const bool now = undo_.edited();
    // The host hears only about changes of the flag, not about every edit.
    if (now != lastEdited_) {
        lastEdited_ = now;
        if (host_)
            host_->editedStateChanged(now);
    }
}

CaretState ScriptEditor::caretState() const
{
    return CaretState{currentRow(), state_.selection, state_.wordLock};
}

void ScriptEditor::restore(const CaretState& caret)
{
    state_.selection = caret.selection;
    state_.wordLock = caret.wordLock;
    // The row is clamped to the last row in case the restored state had more rows than the list
    // now holds.
    setRow(std::min(caret.row, lastRow()));
    // The caret is painted at once instead of waiting for the next blink phase.
    state_.caretPhase = true;
    host_->refreshDebuggerButtons();
    host_->repaintList();
}

void ScriptEditor::beginEdit(int firstLine, int lastLine, EditStep::Kind kind)
{
    undo_.begin(*script_, firstLine, lastLine, caretState(), kind);
}

void ScriptEditor::commitEdit(int lineDelta)
{
    undo_.commit(*script_, lineDelta, caretState());
    notifyEdited();
}

int ScriptEditor::selectionFirstLine() const
{
    const int a = script_->displayRowToModel(std::min(state_.selection.startRow, state_.selection.endRow));
    return a < 0 ? 0 : a;
}

int ScriptEditor::selectionLastLine() const
{
    const int b = script_->displayRowToModel(std::max(state_.selection.startRow, state_.selection.endRow));
    // An end row outside the map counts as the last line, so the range covers the rest of the
    // script.
    return b < 0 ? script_->lineCount() - 1 : b;
}

void ScriptEditor::undo()
{
    followLoads();
    CaretState caret;
    if (ready() && undo_.undo(*script_, caret)) {
        restore(caret);
        notifyEdited();
    }
}

void ScriptEditor::redo()
{
    followLoads();
    CaretState caret;
    if (ready() && undo_.redo(*script_, caret)) {
        restore(caret);
        notifyEdited();
    }
}

} // namespace dodari
