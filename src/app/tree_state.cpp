#include "app/tree_state.h"

#include <QScrollBar>
#include <QTreeView>

#include <functional>

#include "app/catalogue_tree_model.h"
#include "archive/catalogue.h"

namespace dodari {

void TTreeState::save() {
    openFolders_.clear();
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < model_.rowCount(parent); ++row) {
            const QModelIndex index = model_.index(row, 0, parent);
            if (view_.isExpanded(index)) {
                openFolders_.push_back(Catalogue::GetNodePath(CatalogueTreeModel::nodeOf(index)));
                walk(index);
            }
        }
    };
    walk({});
    scrollX_ = view_.horizontalScrollBar()->value();
    scrollY_ = view_.verticalScrollBar()->value();
}

void TTreeState::restore() {
    // Parents come before their children in the list, so each folder opens inside an open one.
    for (const std::string& path : openFolders_)
        if (const TreeNode* node = catalogue_.FindTreeNode(path); node && !node->isEntry())
            view_.expand(model_.indexOf(node));
    openFolders_.clear();
    view_.doItemsLayout(); // the scroll ranges are those of the open tree before the values are set
    view_.horizontalScrollBar()->setValue(scrollX_);
    view_.verticalScrollBar()->setValue(scrollY_);
}

} // namespace dodari
