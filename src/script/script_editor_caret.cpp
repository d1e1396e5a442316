// The script editor's caret and selection: word left and right across lines, the selection's
// anchor and moving end, select all, the word selection of a double-click or a find, and the
// caret blink.
#include "script/script_editor.h"

#include "script/script_obj.h"
#include "script/script_text.h"
#include "script/script_words.h"

namespace dodari {

// ---- word moves -----------------------------------------------------------------------------------

void ScriptEditor::wordRight()
{
    // 1-based positions: at(p) is the character right of column p - 1.
    for (;;) {
        const std::string& text = rowText(currentRow());
        const int length = static_cast<int>(text.size());
        auto at = [&](int p) { return text[static_cast<std::size_t>(p - 1)]; };
        int p = state_.selection.caretColumn + 1;
        if (p >= length) {
            if (currentRow() >= lastRow())
                return;
            goNextLineForWord();
        } else {
            if (at(p) == ' ') {
                while (p <= length && !isIdentifierChar(at(p)))
                    ++p;
            } else {
                while (p <= length && isIdentifierChar(at(p)))
                    ++p;
                if (p <= length)
                    while (p <= length && !isIdentifierChar(at(p)))
                        ++p;
            }
            if (p <= length) {
                state_.selection.caretColumn = p - 1;
                return;
            }
            if (currentRow() >= lastRow())
                return;
            goNextLineForWord();
        }
        // On the new line: a blank line or one starting with an identifier stops at column 0;
        // others are searched from their first character.
        const std::string& next = rowText(currentRow());
        if (trimView(next).empty() || isIdentifierChar(next[0]))
            return;
    }
}

void ScriptEditor::goNextLineForWord()
{
    state_.caretPhase = false;
    host_->redrawRow(-1);
    setRow(currentRow() + 1);
    host_->refreshDebuggerButtons();
    state_.selection.caretColumn = 0;
}

void ScriptEditor::wordLeft()
{
    for (;;) {
        const std::string& text = rowText(currentRow());
        const int length = static_cast<int>(text.size());
        auto at = [&](int p) { return text[static_cast<std::size_t>(p - 1)]; };
        int caret = state_.selection.caretColumn;
        if (caret > length) {
            // From virtual space: to the start of the last word of the line, staying on it.
            int p = length;
            while (p > 0 && !isIdentifierChar(at(p)))
                --p;
            while (p > 0 && isIdentifierChar(at(p)))
                --p;
            state_.selection.caretColumn = p;
            return;
        }
        // at(caret) is the character left of the caret.
        int p = caret;
        while (p > 0 && !isIdentifierChar(at(p)))
            --p;
        if (p > 0) {
            while (p > 0 && isIdentifierChar(at(p)))
                --p;
            state_.selection.caretColumn = p;
            return;
        }
        if (currentRow() == 0) {
            state_.selection.caretColumn = 0;
            return;
        }
        goPreviousLineForWord();
        const std::string& prev = rowText(currentRow());
        if (trimView(prev).empty()) {
            state_.selection.caretColumn = 0;
            return;
        }
        state_.selection.caretColumn = static_cast<int>(prev.size());
        if (isIdentifierChar(prev.back()))
            return;
        // The line ends in other characters: go on to the start of its last word.
    }
}

void ScriptEditor::goPreviousLineForWord()
{
    state_.caretPhase = false;
    host_->redrawRow(-1);
    setRow(currentRow() - 1);
    host_->refreshDebuggerButtons();
}

// ---- selection ------------------------------------------------------------------------------------

void ScriptEditor::startSelectionAtCaret()
{
    state_.selection.startColumn = state_.selection.caretColumn;
    state_.selection.startRow = currentRow();
}

void ScriptEditor::setSelectionEnd()
{
    EditorSelection& sel = state_.selection;
    sel.endColumn = sel.caretColumn;
    sel.endRow = currentRow();
    if (sel.endColumn != sel.startColumn || sel.endRow != sel.startRow) {
        sel.shown = true;
        host_->repaintList();
    }
}

void ScriptEditor::selectAll()
{
    EditorSelection& sel = state_.selection;
    sel.startColumn = 0;
    sel.startRow = 0;
    sel.endRow = lastRow();
    setRow(lastRow());
    host_->refreshDebuggerButtons();
    sel.caretColumn = static_cast<int>(rowText(lastRow()).size());
    sel.endColumn = sel.caretColumn;
    sel.shown = true;
    host_->repaintList();
}

void ScriptEditor::selectSpaceWord()
{
    EditorSelection& sel = state_.selection;
    const ColumnSpan span = spaceWordAt(rowText(currentRow()), sel.caretColumn);
    sel.startColumn = span.start;
    sel.endColumn = span.end;
    sel.startRow = sel.endRow = currentRow();
    if (span.start != span.end) {
        sel.shown = true;
        state_.wordLock = true;
    }
}

// ---- blink ----------------------------------------------------------------------------------------

void ScriptEditor::blink()
{
    if (!ready())
        return;
    state_.caretPhase = !state_.caretPhase;
    host_->redrawRow(-1);
}

} // namespace dodari
