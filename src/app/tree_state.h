#pragma once
// What the user made of the tree — the open folders and the scroll position — kept across a reload
// of the catalogue, which rebuilds every node: the folders are remembered by their catalogue paths
// and opened again in the new tree where they still exist.
#include <string>
#include <vector>

class QTreeView;

namespace dodari {

class Catalogue;
class CatalogueTreeModel;

class TTreeState {
public:
    TTreeState(QTreeView& view, const CatalogueTreeModel& model, const Catalogue& catalogue)
        : view_(view), model_(model), catalogue_(catalogue) {}

    // Before the catalogue changes: remembers the open folders (parents first) and the scroll bars.
    void save();
    // After it changed: opens again the folders that still exist, then scrolls back.
    void restore();

private:
    QTreeView& view_;
    const CatalogueTreeModel& model_;
    const Catalogue& catalogue_;
    std::vector<std::string> openFolders_;
    int scrollX_ = 0;
    int scrollY_ = 0;
};

} // namespace dodari
