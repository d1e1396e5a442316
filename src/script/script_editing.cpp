/*
 * Reads and changes the document through display rows, each turned into a model line by
 * displayRowToModel, where -1 stands for a row outside the map. Copy joins the selected parts of
 * rows with CR LF. Delete trims own lines, joins the first row's head to the last row's tail and
 * removes the own lines between, and leaves inherited lines whole. Paste splits the clipboard text
 * into lines and inserts them at the caret. Each line insertion or removal is paired with
 * shiftIndices so line references follow it, changed lines are retokenised, and the display map is
 * rebuilt when the line count changed.
 */
#include "script/script_editing.h"

#include <algorithm>
#include <vector>

#include "script/script_clipboard.h"
#include "script/script_list_view.h"
#include "script/script_obj.h"
#include "script/script_text.h"

namespace dodari {

namespace {

struct Span {
    int startColumn, startRow, endColumn, endRow;
};

// Start before end; on one row the smaller column first.
Span normalised(const EditorSelection& sel)
{
    Span s{sel.startColumn, sel.startRow, sel.endColumn, sel.endRow};
    if (s.startRow > s.endRow || (s.startRow == s.endRow && s.startColumn > s.endColumn)) {
        std::swap(s.startColumn, s.endColumn);
        std::swap(s.startRow, s.endRow);
    }
    // Negative columns are clamped to 0 so that from and upTo always get a valid start.
    s.startColumn = std::max(s.startColumn, 0);
    s.endColumn = std::max(s.endColumn, 0);
    return s;
}

std::string from(const std::string& text, int column)
{
    // A column at or past the end gives an empty string, so the caller need not check the column
    // against the line length.
    return static_cast<std::size_t>(column) < text.size() ? text.substr(static_cast<std::size_t>(column))
                                                          : std::string();
}

std::string upTo(const std::string& text, int column)
{
    return text.substr(0, std::min(text.size(), static_cast<std::size_t>(column)));
}

// Clipboard text as lines: CR LF, LF and CR all break; a final break leaves an empty last line.
std::vector<std::string> pastedLines(const std::string& text)
{
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\r' || ch == '\n') {
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out.emplace_back();
        } else {
            // A tab becomes one space, so "a\tb" pastes as "a b".
            out.back().push_back(ch == '\t' ? ' ' : ch);
        }
    }
    return out;
}

// Replaces every occurrence of `what`, scanning left to right; replaced text is not scanned again.
std::string replaceAllOnce(const std::string& text, const std::string& what, const std::string& with)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    // Each search starts past the previous match, so replaced text is never scanned again; "aaa"
    // with "aa" replaced by "b" gives "ba".
    for (std::size_t hit; (hit = text.find(what, at)) != std::string::npos; at = hit + what.size())
        out.append(text, at, hit - at).append(with);
    out.append(text, at, std::string::npos);
    return out;
}

void selectRow(TScriptObj& script, int row)
{
    if (script.listBox)
        script.listBox->setItemIndex(row);
}

} // namespace

std::string selectedText(const TScriptObj& script, const EditorSelection& sel)
{
    if (!sel.shown)
        return {};
    const Span s = normalised(sel);
    auto rowText = [&](int row) -> const std::string& {
        return script.lineText(script.displayRowToModel(row));
    };
    if (s.startRow == s.endRow) {
        const std::string& t = rowText(s.startRow);
        // Both ends are on one row, so the length is endColumn - startColumn. On "hello" with
        // columns 1 and 3 this gives "el".
        return upTo(from(t, s.startColumn), s.endColumn - s.startColumn);
    }
    // Every row, the last included, is followed by CR LF.
    std::string out = from(rowText(s.startRow), s.startColumn) + "\r\n";
    for (int row = s.startRow + 1; row < s.endRow; ++row)
        out += rowText(row) + "\r\n";
    out += upTo(rowText(s.endRow), s.endColumn) + "\r\n";
    // Blank rows (and a selection ending at column 0) would leave doubled line ends; one
    // left-to-right pass folds each pair, so three line ends in a row become two.
    return replaceAllOnce(out, "\r\n\r\n", "\r\n");
}

void copySelection(const TScriptObj& script, const EditorSelection& sel, IScriptClipboard& clipboard)
{
    clipboard.setText(selectedText(script, sel));
}

void deleteSelection(TScriptObj& script, EditorSelection& sel)
{
    if (!sel.shown)
        return;
    const Span s = normalised(sel);
    const int first = script.displayRowToModel(s.startRow);
    if (first >= 0) {
        // Inherited lines are never changed; only own lines take edits or deletions.
        const bool firstOwn = !script.isInherited(first);
        if (s.startRow == s.endRow) {
            if (firstOwn) {
                const std::string& t = script.lineText(first);
                script.setLineText(first, upTo(t, s.startColumn) + from(t, s.endColumn));
            }
        } else {
            const int last = script.displayRowToModel(s.endRow);
            const bool lastOwn = last >= 0 && !script.isInherited(last);
            // The text right of the selection on the last row, which is carried over to the first
            // row.
            const std::string tail = lastOwn ? from(script.lineText(last), s.endColumn) : std::string();
            if (firstOwn)
                script.setLineText(first, upTo(script.lineText(first), s.startColumn) + tail);
            else if (lastOwn)
                script.setLineText(last, tail); // nothing to join it to: the tail stays on its row

            // Collect first: deleting changes the model lines the map points at.
            std::vector<int> doomed;
            for (int row = s.startRow + 1; row <= s.endRow; ++row) {
                const int line = script.displayRowToModel(row);
                if (line < 0 || script.isInherited(line))
                    continue;
                if (line == last && !firstOwn)
                    continue;
                doomed.push_back(line);
            }
            // Deleting from the highest line down keeps the lower line numbers in doomed valid.
            std::sort(doomed.rbegin(), doomed.rend());
            for (const int line : doomed) {
                // shiftIndices runs before deleteLine so line references are moved while the line
                // still exists.
                script.shiftIndices(line, false);
                script.deleteLine(line);
            }
            if (!firstOwn && lastOwn) {
                const auto before = std::count_if(doomed.begin(), doomed.end(),
                                                  [&](int l) { return l < last; });
                script.retokenise(last - static_cast<int>(before), true);
            }
            if (!doomed.empty())
                script.rebuildDisplayMap();
        }
        script.retokenise(first, true);
    }
    // The caret goes to where the selection began, even when the first row was outside the map and
    // nothing was edited.
    sel.shown = false;
    sel.caretColumn = s.startColumn;
    selectRow(script, s.startRow);
}

void cutSelection(TScriptObj& script, EditorSelection& sel, IScriptClipboard& clipboard)
{
    copySelection(script, sel, clipboard);
    if (sel.shown)
        deleteSelection(script, sel);
}

void pasteClipboard(TScriptObj& script, EditorSelection& sel, IScriptClipboard& clipboard)
{
    if (!script.listBox)
        return;
    // The caret belongs to the list's current row, not to the selection's rows.
    int line = script.displayRowToModel(script.listBox->itemIndex());
    if (line < 0 || script.isInherited(line))
        return;
    if (sel.shown) {
        deleteSelection(script, sel);
        // deleteSelection moved the current row to the selection's start, so the target line is
        // looked up again.
        line = script.displayRowToModel(script.listBox->itemIndex());
        if (line < 0 || script.isInherited(line))
            return; // the selection began on an inherited row, which takes no text
    }

    const std::vector<std::string> pasted = pastedLines(clipboard.text());
    std::string text = script.lineText(line);
    const std::size_t caret = static_cast<std::size_t>(std::max(sel.caretColumn, 0));
    // A caret past the end of the line is padded with spaces. With "ab" and caret 4 the head is
    // "ab  " and the tail is empty.
    if (text.size() < caret)
        text.append(caret - text.size(), ' ');
    const std::string head = text.substr(0, caret);
    const std::string tail = text.substr(caret);

    if (pasted.size() == 1) {
        script.setLineText(line, head + pasted[0] + tail);
        sel.caretColumn = static_cast<int>(caret + pasted[0].size());
        script.retokenise(line, true);
        return;
    }
    // With more than one pasted line, the first ends the current line and the old tail follows the
    // last. Pasting "x\r\ny" into "abcd" at column 2 gives "abx" and "ycd", with the caret at 1.
    script.setLineText(line, head + pasted[0]);
    script.retokenise(line, true);
    for (std::size_t k = 1; k < pasted.size(); ++k) {
        ++line;
        const bool lastOne = k + 1 == pasted.size();
        script.insertLine(line, lastOne ? pasted[k] + tail : pasted[k]);
        // shiftIndices follows each insertLine so line references past the new line move down by
        // one.
        script.shiftIndices(line, true);
        script.retokenise(line, true);
    }
    sel.caretColumn = static_cast<int>(pasted.back().size());
    // The map is rebuilt once, after all the lines are inserted, and then the row of the last
    // inserted line is selected.
    script.rebuildDisplayMap();
    selectRow(script, script.modelToDisplayRow(line));
}

} // namespace dodari
