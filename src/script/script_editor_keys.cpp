// The script editor's key handling: what each editing, movement, command and debugger key does,
// with and without a selection shown, and what the list does with the keys the editor leaves.
// Typed characters go on to the typing code.
#include "script/script_editor.h"

#include <algorithm>

#include "script/script_list_view.h"
#include "script/script_obj.h"

namespace dodari {

// Returns whether the editor took the key, so false leaves it to the caller. Any key but Other
// ends the current typing run, so the next typed character starts a new undo step.
bool ScriptEditor::keyDown(EditorKey key, bool shift, bool ctrl)
{
    followLoads();
    if (!ready() || list().rowCount() == 0)
        return false;
    if (key != EditorKey::Other)
        undo_.breakTyping();
    if (currentRow() < 0) {
        // The editor works on a current row; the first movement key gives it one.
        if (key == EditorKey::Up || key == EditorKey::Down || key == EditorKey::PageUp ||
            key == EditorKey::PageDown || key == EditorKey::Home || key == EditorKey::End) {
            setRow(0);
            host_->refreshDebuggerButtons();
            return true;
        }
        // Without a current row, every other key is left to the caller.
        return false;
    }
    EditorSelection& sel = state_.selection;
    bool consumed = false;
    bool stop = false;

    // With a selection shown, Backspace and Delete remove it and Enter replaces it with a split.
    // Arrows either hide it or, with Shift, move its moving end.
    if (sel.shown) {
        switch (key) {
        case EditorKey::Backspace:
        case EditorKey::Delete:
            deleteSelectionCommand();
            return true;
        case EditorKey::Enter: {
            host_->refreshDebuggerButtons();
            host_->repaintList();
            // The selection and the split are one step.
            const int l = currentLine();
            beginEdit(std::min(selectionFirstLine(), l), std::max(selectionLastLine(), l));
            const int before = script_->lineCount();
            deleteSelection(*script_, sel);
            // The split happens only if the row left current after the removal is not inherited;
            // the undo step is committed either way.
            if (!rowInherited(currentRow()))
                splitLine();
            commitEdit(script_->lineCount() - before);
            host_->refreshDebuggerButtons();
            state_.caretPhase = true;
            host_->redrawRow(-1);
            return true;
        }
        case EditorKey::Left:
        case EditorKey::Right:
        case EditorKey::Up:
        case EditorKey::Down:
            // Without Shift, an arrow hides the selection and clears wordLock. consumed stays
            // false, so the arrow then gets its ordinary movement below.
            if (!shift) {
                sel.shown = false;
                state_.wordLock = false;
                host_->repaintList();
                break;
            }
            // Shift+Left and Shift+Right move the caret and the selection's end column and leave
            // the anchor. Left stops at column 0.
            if (key == EditorKey::Left) {
                sel.caretColumn = std::max(sel.caretColumn - 1, 0);
                sel.endColumn = sel.caretColumn;
                host_->repaintList();
                consumed = true;
            } else if (key == EditorKey::Right) {
                ++sel.caretColumn;
                sel.endColumn = sel.caretColumn;
                host_->repaintList();
                consumed = true;
            } else {
                // Shift+Up and Shift+Down move the current row within bounds and extend the end
                // row, keeping the end column. They return before the blink reset below.
                if (key == EditorKey::Up && currentRow() > 0)
                    setRow(currentRow() - 1);
                else if (key == EditorKey::Down && currentRow() < lastRow())
                    setRow(currentRow() + 1);
                host_->refreshDebuggerButtons();
                sel.endRow = currentRow();
                host_->repaintList();
                return true;
            }
            break;
        default:
            break;
        }
    }

    // Edits need a row that maps to a model line and is not inherited; movement and command keys
    // work on any row.
    const bool own = !rowInherited(currentRow()) && currentLine() >= 0;
    if (!consumed) {
        switch (key) {
        case EditorKey::Backspace:
            if (!own)
                break;
            // Ctrl+Backspace deletes the word before the caret, shows the caret itself and sets
            // stop so the reset below is skipped.
            if (ctrl) {
                deleteWord();
                consumed = true;
                state_.caretPhase = true;
                host_->redrawRow(-1);
                stop = true;
            } else {
                backspace();
                consumed = true;
            }
            break;
        case EditorKey::Enter:
            if (own) {
                const int l = currentLine();
                beginEdit(l, l);
                const int before = script_->lineCount();
                splitLine();
                commitEdit(script_->lineCount() - before);
                consumed = true;
            }
            break;
        case EditorKey::Delete:
            if (own) {
                deleteForward();
                consumed = true;
            }
            break;
        case EditorKey::Home:
        case EditorKey::End:
            // Shift anchors a selection at the old caret, and Ctrl goes to the first or last row.
            // The caret goes to column 0 or to the end of the row's text, so Ctrl+Shift+End
            // selects to the end of the script.
            if (shift)
                startSelectionAtCaret();
            if (ctrl)
                setRow(key == EditorKey::Home ? 0 : lastRow());
            host_->refreshDebuggerButtons();
            sel.caretColumn = key == EditorKey::Home ? 0 : static_cast<int>(rowText(currentRow()).size());
            if (shift)
                setSelectionEnd();
            consumed = true;
            break;
        case EditorKey::Left:
        case EditorKey::Right:
            if (shift)
                startSelectionAtCaret();
            if (ctrl) {
                if (key == EditorKey::Left)
                    wordLeft();
                else
                    wordRight();
            } else if (key == EditorKey::Left) {
                // Left stops at column 0, but Right has no upper bound, so the caret can go past
                // the text into virtual space.
                sel.caretColumn = std::max(sel.caretColumn - 1, 0);
            } else {
                ++sel.caretColumn;
            }
            if (shift)
                setSelectionEnd();
            consumed = true;
            break;
        case EditorKey::Up:
        case EditorKey::Down:
            // With no selection shown, Shift+Up or Shift+Down starts one from the caret column on
            // this row to the same column on the neighbouring row, without moving the row. The key
            // is not consumed, so the list's handling below moves the row to match. On the first
            // or last row nothing is selected.
            if (shift && !sel.shown &&
                (key == EditorKey::Up ? currentRow() > 0 : currentRow() < lastRow())) {
                sel.shown = true;
                sel.startColumn = sel.endColumn = sel.caretColumn;
                sel.startRow = currentRow();
                sel.endRow = currentRow() + (key == EditorKey::Up ? -1 : 1);
                host_->repaintList();
            }
            break;
        case EditorKey::A:
            if (ctrl) {
                selectAll();
                consumed = true;
            }
            break;
        case EditorKey::C:
        case EditorKey::X:
        case EditorKey::V:
            if (ctrl) {
                if (key == EditorKey::C)
                    copy();
                else if (key == EditorKey::X)
                    cut();
                else
                    paste();
                consumed = true;
            }
            break;
        case EditorKey::F:
            if (ctrl) {
                openFind();
                consumed = true;
                stop = true;
            }
            break;
        case EditorKey::Z:
        case EditorKey::Y:
            if (ctrl) {
                // Ctrl+Y and Ctrl+Shift+Z redo; Ctrl+Z alone undoes.
                if (key == EditorKey::Y || shift)
                    redo();
                else
                    undo();
                consumed = true;
            }
            break;
        case EditorKey::F2:
            // Ctrl+F2 resets the debugger only while the program counter is set, that is, not -1.
            if (ctrl && script_->programCounter != -1)
                host_->debuggerKey(DebuggerKey::Reset);
            break;
        case EditorKey::F3:
            findNext();
            consumed = true;
            stop = true;
            break;
        case EditorKey::F4:
            // F4 and F9 skip the blink reset when the debugger reports false. F5, F6 and F8 are
            // not consumed, so they reach the list's switch and the method returns false.
            stop = !host_->debuggerKey(DebuggerKey::RunToCursor);
            break;
        case EditorKey::F5:
            host_->debuggerKey(DebuggerKey::ToggleBreakpoint);
            break;
        case EditorKey::F6:
            host_->debuggerKey(DebuggerKey::SetCursorHere);
            host_->refreshDebuggerButtons();
            host_->repaintList();
            break;
        case EditorKey::F8:
            host_->debuggerKey(DebuggerKey::Step);
            break;
        case EditorKey::F9:
            stop = !host_->debuggerKey(DebuggerKey::Run);
            break;
        default:
            break;
        }
    }

    // Unless stop is set, a key restarts the blink with the caret shown.
    if (!stop && ready() && currentRow() >= 0) {
        state_.caretPhase = true;
        host_->redrawRow(-1);
    }
    // ready and the row count are checked again after the commands above, before the list's
    // handling uses them.
    if (consumed || !ready() || list().rowCount() == 0)
        return consumed;

    // What the list does with a key the editor left: move the current row, the caret column kept.
    int row = currentRow();
    // A page is one row less than the rows the host shows, but at least one: 20 visible rows move
    // 19, and one visible row moves 1.
    const int page = std::max(host_->pageRows() - 1, 1);
    switch (key) {
    case EditorKey::Up:
        row = std::max(row - 1, 0);
        break;
    case EditorKey::Down:
        row = std::min(row + 1, lastRow());
        break;
    case EditorKey::PageUp:
        row = std::max(row - page, 0);
        break;
    case EditorKey::PageDown:
        row = std::min(row + page, lastRow());
        break;
    default:
        return false;
    }
    // These four keys return true even when the row is already at its limit and nothing moves.
    if (row != currentRow()) {
        setRow(row);
        host_->refreshDebuggerButtons();
    }
    return true;
}

bool ScriptEditor::keyPress(unsigned char ch)
{
    followLoads();
    // Control bytes below 32 and byte 127 go back to the caller. Bytes from 128 up are typed like
    // printable ones.
    if (ch < 32 || ch == 127)
        return false;
    // Printable bytes are swallowed without typing when the editor is not ready or has no current
    // row.
    if (!ready() || currentRow() < 0)
        return true;
    typeChar(ch);
    return true;
}

} // namespace dodari
