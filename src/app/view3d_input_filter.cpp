/*
 * Sorts the events it sees by type: mouse presses and moves go to mouse, and wheel turns go to
 * wheel. Pointer entry into the tree and key presses are handled in eventFilter itself. Only a
 * wheel turn taken while the 3D focus is set and a key the sheet reports as taken are consumed;
 * every other event still reaches its widget.
 */
#include "app/view3d_input_filter.h"

#include <QApplication>
#include <QKeyEvent>

#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include "app/camera_mouse.h"
#include "app/gl_panel.h"
#include "app/view3d_sheet.h"

namespace dodari {

namespace {

bool isWithin(const QObject* object, const QObject* ancestor) {
    // Walks up the parent chain, so the tree's viewport and any child of the tree count as the
    // tree.
    for (; object; object = object->parent())
        if (object == ancestor)
            return true;
    return false;
}

} // namespace

T3DInputFilter::T3DInputFilter(QWidget* window, QWidget* tree, T3DSheet* sheet)
    : QObject(window), window_(window), tree_(tree), sheet_(sheet) {}

bool T3DInputFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return mouse(watched, static_cast<QMouseEvent*>(event));
    case QEvent::Enter:
        if (isWithin(watched, tree_))
            sheet_->leaveFocus3D();
        return false;
    case QEvent::Wheel:
        return wheel(watched, static_cast<QWheelEvent*>(event));
    case QEvent::KeyPress: {
        // Once per key: at the widget that has the focus (the application filter sees the event
        // again at every parent it propagates to).
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        // With no focus widget, the key is handled only at the window itself; keys in other
        // top-level windows are never handled.
        if (!widget || widget->window() != window_ || widget != (focus ? focus : window_))
            return false;
        // A field that takes typed text (the find field, an editable box) keeps its keys.
        if (focus && focus->testAttribute(Qt::WA_InputMethodEnabled))
            return false;
        return sheet_->FormKeyDown(static_cast<QKeyEvent*>(event)->key());
    }
    default:
        return false;
    }
}

bool T3DInputFilter::mouse(QObject* watched, QMouseEvent* e) {
    if (watched == sheet_->pnlOgl) {
        const QPoint p = e->position().toPoint();
        if (e->type() == QEvent::MouseMove) {
            TMouseShift shift;
            shift.ctrl = e->modifiers().testFlag(Qt::ControlModifier);
            shift.left = e->buttons().testFlag(Qt::LeftButton);
            shift.right = e->buttons().testFlag(Qt::RightButton);
            shift.middle = e->buttons().testFlag(Qt::MiddleButton);
            sheet_->pnlOglMouseMove(shift, p.x(), p.y());
        } else {
            // A double click records its position as a press would, then reaches the double-click
            // handler for the left button only.
            sheet_->pnlOglMouseDown(p.x(), p.y());
            if (e->type() == QEvent::MouseButtonDblClick && e->button() == Qt::LeftButton)
                sheet_->pnlOglDoubleClick(p.x(), p.y());
        }
    } else if (isWithin(watched, tree_)) {
        sheet_->leaveFocus3D();
    }
    return false;
}

bool T3DInputFilter::wheel(QObject* watched, QWheelEvent* e) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_ || !sheet_->focus3D())
        return false;
    // Deltas add up across events, so a fine-grained wheel still reaches a notch: three turns of
    // 40 make one notch up with 0 left, and -130 makes one notch down with -10 left.
    wheelRemainder += e->angleDelta().y();
    while (wheelRemainder >= kWheelNotch) {
        wheelRemainder -= kWheelNotch;
        sheet_->FormMouseWheel(true);
    }
    while (wheelRemainder <= -kWheelNotch) {
        wheelRemainder += kWheelNotch;
        sheet_->FormMouseWheel(false);
    }
    // The turn is consumed wherever the pointer is, so scroll areas in the window do not scroll
    // while the camera has the focus.
    e->accept();
    return true;
}

} // namespace dodari
