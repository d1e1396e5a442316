#pragma once
// Dragging entries out of the catalogue tree and dropping files onto it. A drag starts when the
// left button moved ten pixels or more from where it went down over a selected entry; the entry is
// extracted to a temporary file of its own name only when a target takes the drop, and whatever is
// left of it afterwards is removed. Files dropped onto the tree are recognised but not imported.
#include <QObject>
#include <QPoint>

#include <functional>
#include <string>

namespace dodari {

class EntryMimeData;
class TfntDodAri;
struct TreeNode;

class TTreeDragDrop : public QObject {
    Q_OBJECT
public:
    explicit TTreeDragDrop(TfntDodAri& window);

    // The mouse handlers of the tree; the move returns true when a drag ran.
    void tvDirMouseDown(const QPoint& pos);
    bool tvDirMouseMove(Qt::MouseButtons buttons, const QPoint& pos);
    bool dragging() const { return dragging_; }
    Qt::DropAction importDropEffect(const QPoint& pos) const;
    Qt::DropAction ImportFileDrop(const QPoint& pos);

    // Replaceable for tests: running the drag loop (takes the data, returns the target's answer).
    std::function<Qt::DropAction(EntryMimeData* data)> runDrag;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TfntDodAri& w_;
    QPoint dragStart_;
    TreeNode* dragNode_ = nullptr;
    std::string dragFile_;
    bool dragging_ = false;
};

} // namespace dodari
