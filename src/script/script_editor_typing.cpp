// The script editor's changes to the text: a typed Windows-1252 byte, Backspace, Ctrl+Backspace,
// Delete and Enter, including the line splits and joins that insert and remove model lines. Every
// change goes through the undo record; a join moves the interpreter's references to the line it
// removes.
#include "script/script_editor.h"

#include <algorithm>

#include "script/script_obj.h"
#include "script/script_text.h"
#include "script/script_words.h"

namespace dodari {

namespace {

void moveReference(std::int32_t& value, int from, int to)
{
    if (value == from)
        value = to;
}

} // namespace

void ScriptEditor::typeChar(unsigned char ch)
{
    EditorSelection& sel = state_.selection;
    const int before = script_->lineCount();
    if (sel.shown) {
        // Typing over a selection starts a run: undo takes back the run and the selection's removal.
        undo_.breakTyping();
        const int l = currentLine();
        beginEdit(std::min(selectionFirstLine(), l), std::max(selectionLastLine(), l), EditStep::Kind::Typing);
        deleteSelection(*script_, sel);
        host_->refreshDebuggerButtons();
        host_->repaintList();
    } else {
        const int l = currentLine();
        if (l < 0 || script_->isInherited(l))
            return;
        beginEdit(l, l, EditStep::Kind::Typing);
    }
    const int line = currentLine();
    if (line >= 0 && !script_->isInherited(line)) {
        std::string text = script_->lineText(line);
        const auto caret = static_cast<std::size_t>(std::max(sel.caretColumn, 0));
        if (text.size() < caret)
            text.append(caret - text.size(), ' ');
        text.insert(caret, 1, static_cast<char>(ch));
        script_->setLineText(line, std::move(text));
        script_->retokenise(line, true);
        sel.caretColumn = static_cast<int>(caret) + 1;
    }
    commitEdit(script_->lineCount() - before);
    state_.caretPhase = true;
    host_->redrawRow(-1);
}

void ScriptEditor::backspace()
{
    EditorSelection& sel = state_.selection;
    const int line = currentLine();
    if (sel.caretColumn > 0) {
        const std::string& text = script_->lineText(line);
        if (static_cast<std::size_t>(sel.caretColumn) <= text.size()) {
            beginEdit(line, line);
            std::string t = text;
            t.erase(static_cast<std::size_t>(sel.caretColumn - 1), 1);
            script_->setLineText(line, std::move(t));
            script_->retokenise(line, true);
            --sel.caretColumn;
            commitEdit(0);
        } else {
            --sel.caretColumn; // in virtual space the caret only moves left
        }
        return;
    }
    if (currentRow() > 0 && !rowInherited(currentRow() - 1))
        joinOntoPrevious();
}

void ScriptEditor::deleteWord()
{
    const int line = currentLine();
    std::string text;
    int caret = 0;
    if (!deleteWordBefore(script_->lineText(line), state_.selection.caretColumn, text, caret))
        return;
    beginEdit(line, line);
    script_->setLineText(line, std::move(text));
    script_->retokenise(line, true);
    state_.selection.caretColumn = caret;
    commitEdit(0);
}

void ScriptEditor::deleteForward()
{
    EditorSelection& sel = state_.selection;
    const int line = currentLine();
    const std::string& text = script_->lineText(line);
    if (static_cast<std::size_t>(sel.caretColumn) < text.size()) {
        beginEdit(line, line);
        std::string t = text;
        t.erase(static_cast<std::size_t>(sel.caretColumn), 1);
        script_->setLineText(line, std::move(t));
        script_->retokenise(line, true);
        commitEdit(0);
        return;
    }
    if (currentRow() < lastRow() && !rowInherited(currentRow() + 1))
        joinNext();
}

void ScriptEditor::redirectReferences(int from, int to)
{
    // The statement of a line that is joined onto another one now runs from there.
    moveReference(script_->programCounter, from, to);
    moveReference(script_->runToTarget, from, to);
    for (TElse& e : script_->elseStack) {
        moveReference(e.ifLine, from, to);
        moveReference(e.elseLine, from, to);
        moveReference(e.endLine, from, to);
    }
    for (TGosub& g : script_->returnStack)
        moveReference(g.returnLine, from, to);
}

void ScriptEditor::splitLine()
{
    EditorSelection& sel = state_.selection;
    const int line = currentLine();
    const std::string text = script_->lineText(line);
    const auto caret = std::min(static_cast<std::size_t>(std::max(sel.caretColumn, 0)), text.size());
    std::string head = text.substr(0, caret);
    std::string tail = text.substr(caret);
    if (trimView(head).empty() && !trimView(tail).empty()) {
        // Nothing of the statement stays behind: a line opens above it, and the line's record
        // (breakpoint included) and every reference to it move down with the statement.
        script_->insertLine(line, std::move(head));
        script_->shiftIndices(line, true);
        script_->retokenise(line, true);
        script_->setLineText(line + 1, std::move(tail));
        script_->retokenise(line + 1, true);
    } else {
        script_->setLineText(line, std::move(head));
        script_->retokenise(line, true);
        script_->shiftIndices(line + 1, true);
        script_->insertLine(line + 1, std::move(tail));
        script_->retokenise(line + 1, true);
    }
    script_->rebuildDisplayMap();
    setRow(script_->modelToDisplayRow(line + 1));
    host_->refreshDebuggerButtons();
    sel.caretColumn = 0;
}

void ScriptEditor::joinOntoPrevious()
{
    EditorSelection& sel = state_.selection;
    const int line = currentLine();
    const int row = currentRow(); // the list may clamp its current row when rows go away
    const int previous = script_->displayRowToModel(row - 1);
    beginEdit(previous, line);
    const std::string& prevText = script_->lineText(previous);
    sel.caretColumn = static_cast<int>(prevText.size());
    script_->setLineText(previous, prevText + script_->lineText(line));
    redirectReferences(line, previous);
    script_->shiftIndices(line, false);
    script_->deleteLine(line);
    script_->rebuildDisplayMap();
    setRow(row - 1);
    host_->refreshDebuggerButtons();
    script_->retokenise(previous, true);
    commitEdit(-1);
}

void ScriptEditor::joinNext()
{
    EditorSelection& sel = state_.selection;
    const int line = currentLine();
    const int next = script_->displayRowToModel(currentRow() + 1);
    if (next < 0)
        return;
    beginEdit(line, next);
    std::string text = script_->lineText(line);
    const auto caret = static_cast<std::size_t>(std::max(sel.caretColumn, 0));
    if (text.size() < caret)
        text.append(caret - text.size(), ' ');
    text += script_->lineText(next);
    script_->setLineText(line, std::move(text));
    redirectReferences(next, line);
    script_->shiftIndices(next, false);
    script_->deleteLine(next);
    script_->rebuildDisplayMap();
    host_->refreshDebuggerButtons();
    script_->retokenise(line, true);
    commitEdit(-1);
}

} // namespace dodari
