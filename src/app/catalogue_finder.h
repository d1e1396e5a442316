#pragma once
// Find in the catalogue: a field above the tree, the number of matches beside it, and a tree of
// just the matches (with the folders that lead to them) that the frame shows in the full tree's
// place while a pattern is typed. The full tree is left as it was (its open folders, selection and
// scroll position), so clearing the field (Escape) brings it back untouched.
//
// Choosing a match does not select anything itself: the frame hears nodeChosen and selects the
// node in the full tree, so a match behaves like any selection (history, views).
#include <QPointer>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;


namespace dodari {

class Catalogue;
class CatalogueFilter;
class CatalogueFilterModel;
struct TreeNode;

class CatalogueFinder : public QWidget {
    Q_OBJECT
public:
    explicit CatalogueFinder(const Catalogue& catalogue, QWidget* parent = nullptr);
    ~CatalogueFinder() override;

    // The tree of matches; the frame puts it in its layout beside the full tree.
    QTreeView* resultsView() const { return results_; }
    QLineEdit* field() const { return field_; }
    QLabel* countLabel() const { return count_; }
    CatalogueFilterModel* model() const { return model_; }

    // The catalogue is about to be read again: its nodes go, so the matches are emptied and the
    // field takes no text until invalidate() (the load lets events through behind its splash).
    void catalogueAboutToChange();
    // The catalogue changed shape (load, reload): the next pattern uses the new tree.
    void invalidate();
    // Puts the caret in the field with its text selected.
    void focusField();
    // Empties the field; the frame shows the full tree again.
    void clear();
    bool active() const { return active_; }
    // The window's selection changed (Back, a link followed): the results show it as their current
    // row when it is a match, and no current row otherwise, so that they never point at another
    // entry than the one shown. Chooses nothing.
    void showSelected(const TreeNode* node);

    // Above this many matches only the folders of the first matches are opened (opening tens of
    // thousands of folders would cost more than the match itself).
    static constexpr int kExpandAllLimit = 3000;

signals:
    // true while a pattern is typed: the frame shows resultsView() instead of the full tree.
    void activeChanged(bool active);
    // A match (entry or folder) was chosen in the results.
    void nodeChosen(dodari::TreeNode* node);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFilter();
    void setActive(bool active);

    const Catalogue& catalogue_;
    std::unique_ptr<CatalogueFilter> filter_;
    QLineEdit* field_ = nullptr;
    QLabel* count_ = nullptr;
    QPointer<QTreeView> results_; // in the frame's layout once placed there
    CatalogueFilterModel* model_ = nullptr;
    QTimer pending_; // coalesces keystrokes typed faster than they are matched
    bool active_ = false;
};

} // namespace dodari
