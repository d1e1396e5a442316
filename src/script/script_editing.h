#pragma once
// Clipboard and selection primitives of the script editor. They work on display rows and
// character columns, edit the document, keep the interpreter's lines valid and move the caret,
// the selection and the list's selected row the way the editor expects.
#include <string>

namespace dodari {

class IScriptClipboard;
class TScriptObj;

struct EditorSelection {
    bool shown = false;
    int startColumn = 0; // where the selection started (display row, character column)
    int startRow = 0;
    int endColumn = 0; // where it ends (the moving end)
    int endRow = 0;
    int caretColumn = 0;
};

// The selected text (CR LF after each row of a selection over several rows) goes to the
// clipboard; with no selection the clipboard is emptied.
void copySelection(const TScriptObj& script, const EditorSelection& sel, IScriptClipboard& clipboard);
// The text that copySelection puts on the clipboard.
std::string selectedText(const TScriptObj& script, const EditorSelection& sel);

// Removes the selected text from own lines; inherited lines are left whole.
void deleteSelection(TScriptObj& script, EditorSelection& sel);

void cutSelection(TScriptObj& script, EditorSelection& sel, IScriptClipboard& clipboard);

// Inserts the clipboard text at the caret of the list's selected row (replacing the selection).
// Does nothing when no row is selected or the row is inherited.
void pasteClipboard(TScriptObj& script, EditorSelection& sel, IScriptClipboard& clipboard);

} // namespace dodari
