#pragma once
// The script editor on top of the script list: caret, selection, typing, the editing keys, word
// moves, find, the clipboard commands, the mouse rules and undo/redo. It holds no widgets: the
// list widget turns its key and mouse events into the calls below and implements
// IScriptEditorHost for what only the window can do (painting, the find dialog, the debugger).
#include <optional>
#include <string>

#include "script/script_editing.h"
#include "script/script_undo.h"

namespace dodari {

class IScriptClipboard;
class IScriptListView;
class ScriptDebugger;
class TScriptObj;

// The keys the editor acts on; every other key is Other.
enum class EditorKey {
    Other, Backspace, Delete, Enter, Home, End, Left, Right, Up, Down, PageUp, PageDown,
    A, C, X, V, F, Y, Z, F2, F3, F4, F5, F6, F8, F9,
};

// The tool buttons that show a pressed picture while their command runs.
enum class EditorButton { Cut, Copy, Paste, Find, FindNext };

// The debugger commands the editor's keys give.
enum class DebuggerKey { Reset, RunToCursor, ToggleBreakpoint, SetCursorHere, Step, Run };

// Runs a debugger key on the debugger itself; returns what a run reports (true for the others).
bool applyDebuggerKey(ScriptDebugger& debugger, DebuggerKey key);

// What the editor keeps beside the document.
struct ScriptEditorState {
    EditorSelection selection; // anchor (start), moving end, shown flag and the caret column
    bool caretPhase = true;    // the caret is painted in the current blink phase
    bool wordLock = false;     // the selection came from a word selection
    int mouseDownRow = -1;     // the row under the last press (the row count below the last row)
    int mouseDownOffset = 0;   // the last press's x minus the gutter
    bool gutterPress = false;  // the last press was in the gutter
    std::string findText;      // what find next searches for
};

class IScriptEditorHost {
public:
    virtual ~IScriptEditorHost() = default;
    virtual void refreshDebuggerButtons() = 0;
    virtual void repaintList() = 0;
    virtual void redrawRow(int row) = 0; // -1: the current row
    virtual int pageRows() const = 0;    // rows a Page Up / Page Down moves
    virtual void processPendingMessages() = 0;
    virtual IScriptClipboard& clipboard() = 0;
    // The find dialog: the text entered, or none when cancelled.
    virtual std::optional<std::string> askFindText(const std::string& proposed) = 0;
    virtual void buttonPressed(EditorButton button) = 0;
    virtual void buttonReleased(EditorButton button) = 0;
    // F2 (reset), F4, F5, F6, F8, F9. Returns what a run reports (false: it paused).
    virtual bool debuggerKey(DebuggerKey key) = 0;
    // The text now differs from the saved text, or no longer does.
    virtual void editedStateChanged(bool edited) = 0;
};

class ScriptEditor {
public:
    static constexpr int kGutter = 30; // the text of a row starts at this pixel

    ScriptEditor() = default;
    ~ScriptEditor();
    ScriptEditor(const ScriptEditor&) = delete;
    ScriptEditor& operator=(const ScriptEditor&) = delete;

    // The script edited (its listBox is the list the editor moves) and the host; none: every call
    // does nothing.
    void attach(TScriptObj* script, IScriptEditorHost* host);
    TScriptObj* script() const { return script_; }

    ScriptEditorState& state() { return state_; }
    const ScriptEditorState& state() const { return state_; }

    // Another script (or the same one again) was loaded: undo forgotten, nothing edited.
    void scriptLoaded();
    // The text was written out: what it holds now is the saved text.
    void markSaved();
    bool edited() const;
    bool canUndo() const { return undo_.canUndo(); }
    bool canRedo() const { return undo_.canRedo(); }
    std::size_t undoDepth() const { return undo_.undoDepth(); }

    // A key went down. Returns true when the editor used it (the list must not act on it again);
    // keys it leaves (Up, Down, Page Up, Page Down) already moved the current row the way the
    // list would.
    bool keyDown(EditorKey key, bool shift, bool ctrl);
    // A character (a Windows-1252 byte) was typed. Returns true when it was one the editor takes.
    bool keyPress(unsigned char ch);

    // Mouse, in pixels of the list's rows: row is the display row under the point or -1 below the
    // last row. The list makes a pressed row current before calling mouseDown.
    void mouseDown(int row, int x, bool secondPressOfDoubleClick);
    // A move with a button held: the list has made the row under the mouse current.
    void mouseDrag(int x);
    // A double-click on the text: navigate reports whether the token under the press led
    // somewhere (it gets the current row and the press's offset from the text origin).
    template <class Navigate>
    void doubleClick(Navigate&& navigate)
    {
        if (!ready() || state_.gutterPress)
            return;
        doubleClickResult(navigate(currentRow(), state_.mouseDownOffset));
    }
    void doubleClickResult(bool navigated);

    // The caret column under pixel x (gutter included in x).
    int columnAt(int x) const;

    // Commands of the tool buttons and keys.
    void cut();
    void copy();
    void paste();
    void openFind();
    void findNext();
    void undo();
    void redo();
    void selectAll();
    void deleteSelectionCommand();
    // Popup menu: "Find Next <word> (F3)" for the row the menu opened on.
    std::string popupFindWord() const;
    void findNextFromPopup();
    // A Goto Event / Goto Label item: shows the row of a model line.
    void gotoModelLine(int line);

    // The blink timer.
    void blink();

private:
    bool ready() const;
    // Forgets the undo steps when the script was loaded again behind the editor's back.
    void followLoads();
    IScriptListView& list() const;
    int currentRow() const;
    int lastRow() const;
    int currentLine() const; // model line of the current row, -1 when none
    bool rowInherited(int row) const;
    const std::string& rowText(int row) const;
    void setRow(int row);
    CaretState caretState() const;
    void restore(const CaretState& caret);
    void beginEdit(int firstLine, int lastLine, EditStep::Kind kind = EditStep::Kind::Other);
    void commitEdit(int lineDelta);
    void notifyEdited();
    int selectionFirstLine() const;
    int selectionLastLine() const;

    void typeChar(unsigned char ch);
    void backspace();
    void deleteWord();
    void deleteForward();
    void splitLine();
    void joinOntoPrevious();
    void joinNext();
    void wordRight();
    void wordLeft();
    void goNextLineForWord();
    void goPreviousLineForWord();
    void startSelectionAtCaret();
    void setSelectionEnd();
    void selectSpaceWord();
    void redirectReferences(int from, int to);
    bool findFrom(int row, std::size_t from);

    TScriptObj* script_ = nullptr;
    IScriptEditorHost* host_ = nullptr;
    ScriptEditorState state_;
    ScriptUndo undo_;
    bool lastEdited_ = false;
    std::uint64_t generation_ = 0; // the script's load generation the undo steps belong to
};

} // namespace dodari
