#pragma once
// Dragging an entry out of the tree: the entry's bytes reach the drop target as a file with the
// entry's own name, written to the program's private temporary folder when the target asks for the
// data. Whatever the target did (moved the file away, copied it, or the drag was cancelled), no
// file is left behind afterwards.
#include <QMimeData>
#include <QPoint>

#include <string>

namespace dodari {

class Catalogue;
struct TreeNode;

// The distance from the press point beyond which a move with the button held starts a drag: more
// than 9 pixels in x or in y.
constexpr int kDragThreshold = 9;
bool shouldStartDrag(const QPoint& pressed, const QPoint& now);

// The native name of the temporary file for a dragged entry (its own name in the private folder).
// Raises std::runtime_error for a name that cannot be a file name.
std::string dragTempFilePath(const TreeNode& node);

// Removes what a drag left behind; true when nothing is left.
bool removeDragLeftover(const std::string& nativeFile);

// The drag's data: a single file URL. The entry is written to the file only when the URL is asked
// for, that is when a target is about to take it; a failure is remembered and the URL withheld, so
// the target refuses the drop.
class EntryMimeData : public QMimeData {
    Q_OBJECT
public:
    EntryMimeData(const Catalogue& catalogue, const TreeNode* node, std::string nativeFile);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

    // Writes the file unless it was written already; false on failure (see error()).
    bool prepareFile() const;
    bool fileWritten() const { return written_; }
    const std::string& error() const { return error_; }
    const std::string& nativeFile() const { return file_; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    const Catalogue& catalogue_;
    const TreeNode* node_;
    std::string file_;
    mutable bool written_ = false;
    mutable std::string error_;
};

} // namespace dodari
