/*
 * Watches the tree's viewport for mouse and drag events and hands them to the drag-out and drop-in
 * handlers. A left press records where it happened; a later move with the left button held can
 * start a drag of the selected entry through runDrag, with dragging_ set while it runs. When the
 * drag loop returns, the temporary file is removed and any error the data collected is reported
 * against the entry.
 */
#include "app/tree_drag_drop.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTreeView>

#include <stdexcept>

#include "app/catalogue_tree_model.h"
#include "app/drag_export.h"
#include "app/main_window.h"
#include "archive/catalogue.h"

namespace dodari {

TTreeDragDrop::TTreeDragDrop(TfntDodAri& window) : QObject(&window), w_(window) {
    runDrag = [this](EntryMimeData* data) {
        auto* drag = new QDrag(w_.tvDir); // the drag manager deletes it, and the data with it
        drag->setMimeData(data);
        // The drag offers only a move; exec blocks until the drop ends and returns the action the
        // target chose.
        return drag->exec(Qt::MoveAction);
    };
    w_.tvDir->viewport()->installEventFilter(this);
}

bool TTreeDragDrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched != w_.tvDir->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton)
            tvDirMouseDown(e->position().toPoint());
        // The press is not consumed, so the tree still selects the row under the mouse.
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // A move that ran a drag is consumed; any other move goes on to the tree.
        return tvDirMouseMove(e->buttons(), e->position().toPoint());
    }
    case QEvent::DragEnter: {
        auto* e = static_cast<QDragEnterEvent*>(event);
        if (e->mimeData() && e->mimeData()->hasUrls())
            e->acceptProposedAction();
        else
            e->ignore();
        return true;
    }
    case QEvent::DragMove:
    case QEvent::Drop: {
        // A move only asks for the effect; a drop also carries it out.
        auto* e = static_cast<QDropEvent*>(event);
        const QPoint at = e->position().toPoint();
        const Qt::DropAction effect = event->type() == QEvent::Drop ? ImportFileDrop(at) : importDropEffect(at);
        if (effect == Qt::IgnoreAction) {
            e->ignore();
        } else {
            e->setDropAction(effect);
            e->accept();
        }
        return true;
    }
    default:
        return false;
    }
}

void TTreeDragDrop::tvDirMouseDown(const QPoint& pos) {
    dragStart_ = pos;
    dragNode_ = nullptr;
}

bool TTreeDragDrop::tvDirMouseMove(Qt::MouseButtons buttons, const QPoint& pos) {
    // No drag starts while one is running, and the left button must still be held and far enough
    // from the press point.
    if (dragging_ || !(buttons & Qt::LeftButton) || !shouldStartDrag(dragStart_, pos))
        return false;
    TreeNode* node = w_.selectedNode();
    if (!node || !node->isEntry() || !runDrag)
        return false;
    try {
        dragFile_ = dragTempFilePath(*node);
    } catch (const std::exception& e) {
        w_.reportEntryError(node, e);
        return false;
    }
    dragNode_ = node;
    auto* data = new EntryMimeData(w_.catalogue(), node, dragFile_);
    // The drag manager deletes the data together with the QDrag, so the QPointer tells whether the
    // data can still be asked for its error.
    QPointer<EntryMimeData> watch(data);
    {
        // Clears dragging_ when the block ends, even if runDrag throws.
        struct DraggingFlag {
            bool& flag;
            ~DraggingFlag() { flag = false; }
        } flag{dragging_};
        dragging_ = true;
        runDrag(data);
    }
    std::string failure;
    if (watch)
        failure = watch->error();
    // The target moved the file away, copied it, or nothing was dropped: nothing stays behind.
    removeDragLeftover(dragFile_);
    dragNode_ = nullptr;
    if (!failure.empty())
        w_.reportEntryError(node, std::runtime_error(failure));
    return true;
}

Qt::DropAction TTreeDragDrop::importDropEffect(const QPoint& pos) const {
    // Any row under the cursor takes the drop as a copy; empty space below the rows refuses it.
    return w_.tvDir->indexAt(pos).isValid() ? Qt::CopyAction : Qt::IgnoreAction;
}

Qt::DropAction TTreeDragDrop::ImportFileDrop(const QPoint& pos) {
    const TreeNode* node = CatalogueTreeModel::nodeOf(w_.tvDir->indexAt(pos));
    if (node && node->isEntry())
        node = node->parent;
    if (!node)
        return Qt::IgnoreAction;
    w_.showMessage(QStringLiteral("Not implemented yet"));
    return Qt::CopyAction;
}

} // namespace dodari
