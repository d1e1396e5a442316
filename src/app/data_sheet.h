#pragma once
// The "Data" sheet: entries with no viewer of their own (unknown extensions) shown as text with
// line numbers or as a hex dump, read lazily through the archive's range reader, so that even a
// very large entry opens at once.
#include <QObject>

class QLabel;
class QWidget;

namespace dodari {

class Catalogue;
class TDataView;
struct TreeNode;

class TDataSheet : public QObject {
    Q_OBJECT
public:
    explicit TDataSheet(QWidget* page);

    // Shows the entry; raises the archive's error (naming the archive and entry) when it cannot be
    // opened, leaving the sheet empty.
    void showEntry(const Catalogue& catalogue, const TreeNode* node);
    void clear();

    QWidget* const tbData;
    QLabel* lblData = nullptr; // what is shown: text or binary, size, lines counted so far
    TDataView* view = nullptr;

private:
    void updateCaption();

    quint64 size_ = 0;
};

} // namespace dodari
