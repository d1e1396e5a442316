// The script editor's find: the find dialog proposing the word at the caret, find next wrapping
// round the script, the popup menu's find item, and going to the row of a model line.
#include "script/script_editor.h"

#include <algorithm>

#include "script/script_obj.h"
#include "script/script_words.h"

namespace dodari {

void ScriptEditor::openFind()
{
    if (!ready())
        return;
    host_->buttonPressed(EditorButton::Find);
    state_.mouseDownRow = currentRow();
    // The proposal is the identifier at the caret on the current row, which is also stored as
    // mouseDownRow.
    const std::string proposed = identifierAt(rowText(currentRow()), state_.selection.caretColumn);
    // A confirmed text is searched for at once. Cancelling clears the search text, so findNext
    // does nothing until a new search is made.
    if (const std::optional<std::string> text = host_->askFindText(proposed)) {
        state_.findText = *text;
        findNext();
    } else {
        state_.findText.clear();
    }
    host_->buttonReleased(EditorButton::Find);
}

// Places the caret on the first hit in the row at or after byte offset from. A start past the
// row's end fails at once. The row is changed and the list refreshed only when the hit is on
// another row.
bool ScriptEditor::findFrom(int row, std::size_t from)
{
    const std::string& text = rowText(row);
    if (from > text.size())
        return false;
    const std::size_t hit = text.find(state_.findText, from);
    if (hit == std::string::npos)
        return false;
    state_.selection.caretColumn = static_cast<int>(hit);
    if (row != currentRow()) {
        setRow(row);
        host_->refreshDebuggerButtons();
        host_->repaintList();
    }
    return true;
}

void ScriptEditor::findNext()
{
    if (!ready() || state_.findText.empty() || currentRow() < 0)
        return;
    host_->buttonPressed(EditorButton::FindNext);
    host_->processPendingMessages();
    const int row = currentRow();
    // The search starts one past the caret, skipping the match already under it, then goes through
    // the rows below and wraps to the rows above. On row 4 of rows 0 to 9 the order is row 4 after
    // the caret, rows 5 to 9, then rows 0 to 3. The start of row 4 is not searched again.
    bool hit = findFrom(row, static_cast<std::size_t>(std::max(state_.selection.caretColumn, 0)) + 1);
    for (int r = row + 1; !hit && r <= lastRow(); ++r)
        hit = findFrom(r, 0);
    for (int r = 0; !hit && r < row; ++r)
        hit = findFrom(r, 0);
    // A hit selects the space-delimited word at the caret, which can set wordLock. The caret is
    // shown whether or not anything was found.
    if (hit) {
        selectSpaceWord();
        host_->repaintList();
    }
    state_.caretPhase = true;
    host_->redrawRow(-1);
    host_->buttonReleased(EditorButton::FindNext);
}

std::string ScriptEditor::popupFindWord() const
{
    if (!ready())
        return {};
    // Reads the word at the caret column on the row of the last mouse press, not on the current
    // row.
    return identifierAt(rowText(state_.mouseDownRow), state_.selection.caretColumn);
}

void ScriptEditor::findNextFromPopup()
{
    if (!ready())
        return;
    const std::string word = popupFindWord();
    // mouseDown stores the row count for a press below the last row, so such a press fails this
    // check and leaves the current row as it is.
    if (state_.mouseDownRow >= 0 && state_.mouseDownRow <= lastRow())
        setRow(state_.mouseDownRow);
    host_->refreshDebuggerButtons();
    state_.findText = word;
    findNext();
    host_->repaintList();
}

void ScriptEditor::gotoModelLine(int line)
{
    if (!ready())
        return;
    // The model line is mapped to its display row before it is made current.
    setRow(script_->modelToDisplayRow(line));
    host_->refreshDebuggerButtons();
    host_->repaintList();
}

} // namespace dodari
