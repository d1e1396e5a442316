#pragma once
// The frame's find in the catalogue: the find field above the tree (Ctrl+F while the tree has the
// focus, Ctrl+L anywhere); while a pattern is typed the tree of matches stands in the full tree's
// place. A chosen match is selected in the full tree and shown like any selection; the first one
// chosen is a history step (Back returns to where the find started). Escape brings the full tree
// back with its selection in view.
#include <QObject>

namespace dodari {

class CatalogueFinder;
class TfntDodAri;

class TTreeFind : public QObject {
    Q_OBJECT
public:
    explicit TTreeFind(TfntDodAri& window);

    CatalogueFinder* finder = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TfntDodAri& w_;
    bool jumped_ = false; // this find has already made its history step
};

} // namespace dodari
