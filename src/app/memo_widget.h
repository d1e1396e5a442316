#pragma once
// `Memo`, the script list of the Script sheet: a virtual list that holds no text. It knows how many
// rows it has, which row is current and which row is at the top; every visible row is painted from
// the window's script document by the row painter. The caret and the selection it paints are the
// editor's state, kept here so that the painter, the clipboard commands and the history see one copy.
#include <QAbstractScrollArea>

#include "script/script_editing.h"
#include "script/script_list_view.h"

namespace dodari {

class TScriptObj;

// What the editor keeps beside the document: the caret, the blink phase, the selection.
struct ScriptEditorState {
    EditorSelection selection;  // also holds the caret column
    bool caretPhase = true;     // the caret is painted in the current blink phase
    bool wordLock = false;      // the selection came from a word selection
};

class TScriptListBox : public QAbstractScrollArea, public IScriptListView {
    Q_OBJECT
public:
    explicit TScriptListBox(QWidget* parent = nullptr);

    // The document the rows are painted from (nullptr: every row is painted empty).
    void setScript(const TScriptObj* script);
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

    ScriptEditorState& editor() { return editor_; }
    const ScriptEditorState& editor() const { return editor_; }
    // Selection inactive and word lock cleared; the caret stays where it is.
    void resetSelectionState();

signals:
    // A press on a row made it current (the editor then refreshes the debugger buttons).
    void rowClicked(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollBar();

    const TScriptObj* script_ = nullptr;
    int rowCount_ = 0;
    int itemIndex_ = -1;
    ScriptEditorState editor_;
};

} // namespace dodari
