// The script editor's mouse rules: a press in the gutter toggles a breakpoint, a press on the
// text places the caret, a drag extends the selection and a double-click selects the word or
// follows the token under it.
#include "script/script_editor.h"

#include <algorithm>

#include "script/list_font.h"
#include "script/script_list_view.h"
#include "script/script_obj.h"
#include "script/script_text.h"

namespace dodari {

// The x position has the gutter taken off and is divided by the font's character width, which is
// at least 1. For a gutter of 20 and width 8, x = 45 gives (45 - 20) / 8 = 3, and any x inside the
// gutter gives 0.
int ScriptEditor::columnAt(int x) const
{
    const int width = script_ ? std::max(script_->listFont().charWidth(), 1) : 1;
    return std::max(x - kGutter, 0) / width;
}

void ScriptEditor::mouseDown(int row, int x, bool secondPressOfDoubleClick)
{
    followLoads();
    if (!ready())
        return;
    undo_.breakTyping();
    // A press at or left of kGutter toggles the breakpoint of the row's model line if its text is
    // executable, and clears it otherwise. It never moves the caret.
    state_.gutterPress = x <= kGutter;
    state_.mouseDownOffset = x - kGutter;
    // A press below the last row (row < 0) stores the row count, which findNextFromPopup rejects.
    state_.mouseDownRow = row < 0 ? list().rowCount() : row;
    EditorSelection& sel = state_.selection;
    if (state_.gutterPress) {
        const int line = script_->displayRowToModel(row);
        if (TASL_Ligne* rec = script_->record(line)) {
            rec->breakpoint = isExecutableText(script_->lineText(line)) ? !rec->breakpoint : false;
            if (row == currentRow())
                host_->refreshDebuggerButtons();
            host_->redrawRow(row);
        }
        return;
    }
    sel.caretColumn = columnAt(x);
    state_.caretPhase = true;
    // The second press of a double-click only moves the caret; doubleClickResult then decides the
    // selection.
    if (secondPressOfDoubleClick)
        return;
    state_.wordLock = false;
    // A single press collapses the selection to the caret on the current row, making that the
    // anchor for mouseDrag.
    sel.startColumn = sel.endColumn = sel.caretColumn;
    sel.startRow = sel.endRow = currentRow();
    if (sel.shown) {
        sel.shown = false;
        host_->repaintList();
    } else {
        host_->redrawRow(-1);
    }
    host_->refreshDebuggerButtons();
}

void ScriptEditor::mouseDrag(int x)
{
    // A drag is ignored while wordLock holds a word selected by double-click or find, and also
    // over the gutter. The selection shows only when its end differs from its anchor.
    if (!ready() || state_.wordLock || x < kGutter)
        return;
    EditorSelection& sel = state_.selection;
    sel.caretColumn = columnAt(x);
    sel.endColumn = sel.caretColumn;
    sel.endRow = currentRow();
    sel.shown = sel.endColumn != sel.startColumn || sel.endRow != sel.startRow;
    host_->repaintList();
}

void ScriptEditor::doubleClickResult(bool navigated)
{
    EditorSelection& sel = state_.selection;
    // After a double-click that followed a token, the selection collapses to the caret.
    if (navigated) {
        sel.shown = false;
        sel.startColumn = sel.endColumn = sel.caretColumn;
        sel.startRow = sel.endRow = currentRow();
        return;
    }
    // A caret past the row's text hides the selection; anywhere else the space-delimited word is
    // selected.
    if (static_cast<std::size_t>(sel.caretColumn) > rowText(currentRow()).size()) {
        sel.shown = false;
    } else {
        selectSpaceWord();
    }
    host_->repaintList();
}

} // namespace dodari
