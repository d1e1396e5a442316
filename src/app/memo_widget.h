#pragma once
// `Memo`, the script list of the Script sheet: a virtual list that holds no text. It knows how many
// rows it has, which row is current and which row is at the top; every visible row is painted from
// the window's script document by the row painter. On top of it sits the script editor: the caret
// and its blink, typing (as Windows-1252 bytes), the editing keys, the mouse, find and undo. What
// the editor asks of the window (clipboard, find dialog, debugger keys, signals) is the editor host.
#include <QAbstractScrollArea>
#include <QTimer>

#include <optional>
#include <string>

#include "app/memo_editor_host.h"
#include "app/script_hover_controller.h"
#include "script/script_editing.h"
#include "script/script_editor.h"
#include "script/script_list_view.h"

namespace dodari {

class IScriptClipboard;
class TScriptObj;

class TScriptListBox : public QAbstractScrollArea,
                       public IScriptListView,
                       public IScriptHoverSurface {
    Q_OBJECT
public:
    static constexpr int kBlinkInterval = 750; // ms

    explicit TScriptListBox(QWidget* parent = nullptr);
    ~TScriptListBox() override;

    // The document the rows are painted from and the editor edits (nullptr: every row is painted
    // empty and keys do nothing). The script's list becomes this one.
    void setScript(TScriptObj* script);
    const TScriptObj* script() const { return script_; }

    // IScriptListView. Setting the row count keeps the current row when it still exists.
    int rowCount() const override { return rowCount_; }
    void setRowCount(int count) override;
    int itemIndex() const override { return itemIndex_; }
    // Makes a row current (-1: none) and scrolls it into view.
    void setItemIndex(int row) override;
    int topIndex() const override;
    void setTopIndex(int row);

    // Rows that fit in the list, rounded to nearest, at least one.
    int visibleRows() const;
    // The row under a point of the viewport, or -1 below the last row.
    int rowAt(const QPoint& pos) const;
    // The rectangle of a row in the viewport's coordinates (also for rows out of view).
    QRect rowRect(int row) const;
    // Repaints one row (-1: the current row) when it is in view.
    void redrawRow(int row = -1);

    ScriptEditorState& editor() { return editor_.state(); }
    const ScriptEditorState& editor() const { return editor_.state(); }
    ScriptEditor& scriptEditor() { return editor_; }
    // Selection inactive and word lock cleared; the caret stays where it is.
    void resetSelectionState();
    // Another script (or the same one again) was loaded into the document: undo starts afresh and
    // the text counts as saved.
    void scriptLoaded();
    // The script was written out (saved to a file or into its archive).
    void markSaved();
    bool edited() const { return editor_.edited(); }

    // The Script page is shown (the caret blinks) or not (the blink timer stops).
    void setActive(bool active);
    bool active() const { return blinkTimer_.isActive(); }

    // Hooks the sheet sets. The hover controller gets mouse moves and double-clicks over the text;
    // the debugger handler runs F2 (Ctrl), F4, F5, F6, F8 and F9 (what a run reports: false when it
    // paused); the find asker replaces the find dialog (tests); the clipboard replaces the system
    // clipboard (tests).
    void setHoverController(ScriptHoverController* controller) { hover_ = controller; }
    void setDebuggerKeyHandler(MemoEditorHost::DebuggerKeyHandler handler)
    {
        host_.setDebuggerKeyHandler(std::move(handler));
    }
    void setFindTextAsker(MemoEditorHost::FindTextAsker asker) { host_.setFindTextAsker(std::move(asker)); }
    void setClipboard(IScriptClipboard* clipboard) { host_.setClipboard(clipboard); }

    // IScriptHoverSurface.
    const TScriptObj* hoverScript() const override { return script_; }
    void setListCursor(const QCursor& cursor) override;

signals:
    // A press on a row made it current.
    void rowClicked(int row);
    // The current row changed or its line changed: the debugger buttons must follow.
    void debuggerButtonsNeeded();
    // The text now differs from the saved text, or no longer does (the sheet's caption mark).
    void editedChanged(bool edited);
    // A command of a tool button started or ended (the buttons' pressed look).
    void editorButtonPressed(dodari::EditorButton button);
    void editorButtonReleased(dodari::EditorButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;

private:
    void updateScrollBar();
    int dragRowAt(const QPoint& pos) const;

    TScriptObj* script_ = nullptr;
    int rowCount_ = 0;
    int itemIndex_ = -1;
    MemoEditorHost host_{*this}; // before the editor, which may call it until it is gone
    ScriptEditor editor_;
    QTimer blinkTimer_;
    bool inDoubleClick_ = false;
    ScriptHoverController* hover_ = nullptr;
};

} // namespace dodari
