// The script editor's clipboard commands (cut, copy and paste, each shown as a pressed tool button
// while it runs) and the removal of the selection; every change they make is one undo step.
#include "script/script_editor.h"

#include <algorithm>

#include "script/script_clipboard.h"
#include "script/script_obj.h"

namespace dodari {

// Removes the shown selection as one undo step. beginEdit gets the selection's first and last
// line, and the line count is read before the removal so commitEdit gets the change: a selection
// over three lines that leaves one gives -2. With no selection shown nothing changes, but the
// debugger buttons and list are still refreshed.
void ScriptEditor::deleteSelectionCommand()
{
    if (!ready())
        return;
    EditorSelection& sel = state_.selection;
    if (sel.shown) {
        beginEdit(selectionFirstLine(), selectionLastLine());
        const int before = script_->lineCount();
        deleteSelection(*script_, sel);
        commitEdit(script_->lineCount() - before);
    }
    host_->refreshDebuggerButtons();
    host_->repaintList();
}

void ScriptEditor::copy()
{
    if (!ready())
        return;
    // The Copy button is pressed and pending messages are processed before the copy runs, and the
    // button is released only after the refreshes.
    host_->buttonPressed(EditorButton::Copy);
    host_->processPendingMessages();
    copySelection(*script_, state_.selection, host_->clipboard());
    host_->refreshDebuggerButtons();
    host_->repaintList();
    host_->buttonReleased(EditorButton::Copy);
}

// followLoads runs before the ready check. With a selection shown, the cut is one undo step over
// the selection's lines. Otherwise copySelection gets the hidden selection and the script is left
// unchanged.
void ScriptEditor::cut()
{
    followLoads();
    if (!ready())
        return;
    host_->buttonPressed(EditorButton::Cut);
    host_->processPendingMessages();
    if (state_.selection.shown) {
        beginEdit(selectionFirstLine(), selectionLastLine());
        const int before = script_->lineCount();
        cutSelection(*script_, state_.selection, host_->clipboard());
        commitEdit(script_->lineCount() - before);
    } else {
        copySelection(*script_, state_.selection, host_->clipboard());
    }
    host_->refreshDebuggerButtons();
    host_->repaintList();
    host_->buttonReleased(EditorButton::Cut);
}

void ScriptEditor::paste()
{
    followLoads();
    if (!ready())
        return;
    host_->buttonPressed(EditorButton::Paste);
    host_->processPendingMessages();
    const int line = currentLine();
    // Pasting happens only when the current row maps to a model line that is not inherited.
    // Otherwise only the button and the refreshes happen.
    if (line >= 0 && !script_->isInherited(line)) {
        int first = line, last = line;
        if (state_.selection.shown) {
            first = std::min(first, selectionFirstLine());
            last = std::max(last, selectionLastLine());
        }
        beginEdit(first, last);
        const int before = script_->lineCount();
        pasteClipboard(*script_, state_.selection, host_->clipboard());
        commitEdit(script_->lineCount() - before);
    }
    host_->refreshDebuggerButtons();
    host_->repaintList();
    host_->buttonReleased(EditorButton::Paste);
}

} // namespace dodari
