#include "app/memo_widget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "script/list_font.h"
#include "script/row_painter.h"
#include "script/script_obj.h"

namespace dodari {

namespace {

constexpr int kRowHeight = ListFont::kRowHeight;

} // namespace

TScriptListBox::TScriptListBox(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("Memo"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    // Every row is painted whole, so nothing behind it needs clearing first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(1);
    updateScrollBar();
}

void TScriptListBox::setScript(const TScriptObj* script) {
    script_ = script;
    viewport()->update();
}

void TScriptListBox::setRowCount(int count) {
    rowCount_ = std::max(count, 0);
    if (itemIndex_ >= rowCount_)
        itemIndex_ = rowCount_ > 0 ? rowCount_ - 1 : -1;
    updateScrollBar();
    viewport()->update();
}

void TScriptListBox::setItemIndex(int row) {
    if (row < -1 || row >= rowCount_)
        row = -1;
    const int previous = itemIndex_;
    itemIndex_ = row;
    if (row >= 0) {
        // Scrolled just far enough for the row to be wholly in view.
        const int fully = std::max(1, viewport()->height() / kRowHeight);
        if (row < topIndex())
            setTopIndex(row);
        else if (row >= topIndex() + fully)
            setTopIndex(row - fully + 1);
    }
    redrawRow(previous);
    redrawRow(itemIndex_);
}

int TScriptListBox::topIndex() const {
    return verticalScrollBar()->value();
}

void TScriptListBox::setTopIndex(int row) {
    verticalScrollBar()->setValue(std::max(row, 0));
}

int TScriptListBox::visibleRows() const {
    const int h = viewport()->height();
    return std::max(1, (h + kRowHeight / 2) / kRowHeight);
}

int TScriptListBox::rowAt(const QPoint& pos) const {
    if (pos.y() < 0)
        return -1;
    const int row = topIndex() + pos.y() / kRowHeight;
    return row < rowCount_ ? row : -1;
}

QRect TScriptListBox::rowRect(int row) const {
    return QRect(0, (row - topIndex()) * kRowHeight, viewport()->width(), kRowHeight);
}

void TScriptListBox::redrawRow(int row) {
    if (row == -1)
        row = itemIndex_;
    if (row < 0 || row < topIndex() || row > topIndex() + visibleRows())
        return;
    viewport()->update(rowRect(row));
}

void TScriptListBox::resetSelectionState() {
    editor_.selection.shown = false;
    editor_.wordLock = false;
}

void TScriptListBox::updateScrollBar() {
    // The last row can be scrolled up to the bottom edge, never further.
    const int fully = std::max(1, viewport()->height() / kRowHeight);
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, rowCount_ - fully));
    bar->setPageStep(fully);
}

void TScriptListBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBar();
}

void TScriptListBox::scrollContentsBy(int, int) {
    viewport()->update();
}

void TScriptListBox::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    const RowColours colours = RowColours::system();
    const int top = topIndex();
    const int first = top + std::max(0, dirty.top() / kRowHeight);
    const int last = top + dirty.bottom() / kRowHeight;
    const EditorSelection& sel = editor_.selection;
    for (int row = first; row <= last; ++row) {
        const QRect rect = rowRect(row);
        if (row >= rowCount_ || !script_) {
            painter.fillRect(rect, colours.window);
            continue;
        }
        RowPaintRequest rq;
        rq.rect = rect;
        rq.modelLine = script_->displayRowToModel(row);
        rq.selStartLine = script_->displayRowToModel(sel.startRow);
        rq.selStartColumn = sel.startColumn;
        rq.selEndLine = script_->displayRowToModel(sel.endRow);
        rq.selEndColumn = sel.endColumn;
        rq.selectionShown = sel.shown;
        rq.caretColumn = sel.caretColumn;
        rq.caretVisible = editor_.caretPhase;
        rq.selectedState = row == itemIndex_;
        paintScriptRow(painter, *script_, rq, colours);
    }
}

void TScriptListBox::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    const int row = rowAt(event->position().toPoint());
    if (row >= 0) {
        setItemIndex(row);
        emit rowClicked(row);
    }
    QAbstractScrollArea::mousePressEvent(event);
}

} // namespace dodari
