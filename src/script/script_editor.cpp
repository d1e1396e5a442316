#include "script/script_editor.h"

#include <algorithm>

#include "script/list_font.h"
#include "script/script_clipboard.h"
#include "script/script_debugger.h"
#include "script/script_list_view.h"
#include "script/script_obj.h"
#include "script/script_text.h"
#include "script/script_words.h"

namespace dodari {

namespace {

const std::string kNoText;

void moveReference(std::int32_t& value, int from, int to)
{
    if (value == from)
        value = to;
}

} // namespace

bool applyDebuggerKey(ScriptDebugger& debugger, DebuggerKey key)
{
    switch (key) {
    case DebuggerKey::Reset:
        debugger.resetClicked();
        return true;
    case DebuggerKey::RunToCursor:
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
    attach(nullptr, nullptr);
}

void ScriptEditor::attach(TScriptObj* script, IScriptEditorHost* host)
{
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
    setRow(std::min(caret.row, lastRow()));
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
    return b < 0 ? script_->lineCount() - 1 : b;
}

// ---- keys ---------------------------------------------------------------------------------------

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
        return false;
    }
    EditorSelection& sel = state_.selection;
    bool consumed = false;
    bool stop = false;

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
            if (!shift) {
                sel.shown = false;
                state_.wordLock = false;
                host_->repaintList();
                break;
            }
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

    const bool own = !rowInherited(currentRow()) && currentLine() >= 0;
    if (!consumed) {
        switch (key) {
        case EditorKey::Backspace:
            if (!own)
                break;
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
                if (key == EditorKey::Y || shift)
                    redo();
                else
                    undo();
                consumed = true;
            }
            break;
        case EditorKey::F2:
            if (ctrl && script_->programCounter != -1)
                host_->debuggerKey(DebuggerKey::Reset);
            break;
        case EditorKey::F3:
            findNext();
            consumed = true;
            stop = true;
            break;
        case EditorKey::F4:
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

    if (!stop && ready() && currentRow() >= 0) {
        state_.caretPhase = true;
        host_->redrawRow(-1);
    }
    if (consumed || !ready() || list().rowCount() == 0)
        return consumed;

    // What the list does with a key the editor left: move the current row, the caret column kept.
    int row = currentRow();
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
    if (row != currentRow()) {
        setRow(row);
        host_->refreshDebuggerButtons();
    }
    return true;
}

bool ScriptEditor::keyPress(unsigned char ch)
{
    followLoads();
    if (ch < 32 || ch == 127)
        return false;
    if (!ready() || currentRow() < 0)
        return true;
    typeChar(ch);
    return true;
}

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

// ---- clipboard ------------------------------------------------------------------------------------

void ScriptEditor::copy()
{
    if (!ready())
        return;
    host_->buttonPressed(EditorButton::Copy);
    host_->processPendingMessages();
    copySelection(*script_, state_.selection, host_->clipboard());
    host_->refreshDebuggerButtons();
    host_->repaintList();
    host_->buttonReleased(EditorButton::Copy);
}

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

// ---- undo -----------------------------------------------------------------------------------------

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

// ---- find -----------------------------------------------------------------------------------------

void ScriptEditor::openFind()
{
    if (!ready())
        return;
    host_->buttonPressed(EditorButton::Find);
    state_.mouseDownRow = currentRow();
    const std::string proposed = identifierAt(rowText(currentRow()), state_.selection.caretColumn);
    if (const std::optional<std::string> text = host_->askFindText(proposed)) {
        state_.findText = *text;
        findNext();
    } else {
        state_.findText.clear();
    }
    host_->buttonReleased(EditorButton::Find);
}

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
    bool hit = findFrom(row, static_cast<std::size_t>(std::max(state_.selection.caretColumn, 0)) + 1);
    for (int r = row + 1; !hit && r <= lastRow(); ++r)
        hit = findFrom(r, 0);
    for (int r = 0; !hit && r < row; ++r)
        hit = findFrom(r, 0);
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
    return identifierAt(rowText(state_.mouseDownRow), state_.selection.caretColumn);
}

void ScriptEditor::findNextFromPopup()
{
    if (!ready())
        return;
    const std::string word = popupFindWord();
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
    setRow(script_->modelToDisplayRow(line));
    host_->refreshDebuggerButtons();
    host_->repaintList();
}

// ---- mouse ----------------------------------------------------------------------------------------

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
    state_.gutterPress = x <= kGutter;
    state_.mouseDownOffset = x - kGutter;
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
    if (secondPressOfDoubleClick)
        return;
    state_.wordLock = false;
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
    if (navigated) {
        sel.shown = false;
        sel.startColumn = sel.endColumn = sel.caretColumn;
        sel.startRow = sel.endRow = currentRow();
        return;
    }
    if (static_cast<std::size_t>(sel.caretColumn) > rowText(currentRow()).size()) {
        sel.shown = false;
    } else {
        selectSpaceWord();
    }
    host_->repaintList();
}

void ScriptEditor::blink()
{
    if (!ready())
        return;
    state_.caretPhase = !state_.caretPhase;
    host_->redrawRow(-1);
}

} // namespace dodari
