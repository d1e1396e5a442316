/*
 * Presents a CatalogueMatches as a one-column tree: each index's internal pointer is a catalogue
 * node, a folder's rows are its list in matches.children, and the top-level rows are the list
 * stored under the null key. rowOf_ maps each shown node back to its row so indexOf and parent()
 * can build an index from a node. setMatches rebuilds both inside one model reset, so indexes made
 * before it must not be kept.
 */
#include "app/catalogue_filter_model.h"

#include "app/tree_icons.h"
#include "archive/catalogue.h"
#include "platform/cp1252.h"

namespace dodari {

CatalogueFilterModel::CatalogueFilterModel(const Catalogue& catalogue, QObject* parent)
    : QAbstractItemModel(parent), catalogue_(catalogue) {}

void CatalogueFilterModel::setMatches(CatalogueMatches matches) {
    beginResetModel();
    matches_ = std::move(matches);
    rowOf_.clear();
    rowOf_.reserve(matches_.entries.size() + matches_.children.size());
    // A node's row is its position in the list of the folder it is shown under, including the
    // top-level list under the null key.
    for (const auto& [folder, children] : matches_.children)
        for (std::size_t i = 0; i < children.size(); ++i)
            rowOf_[children[i]] = static_cast<int>(i);
    endResetModel();
}

const std::vector<const TreeNode*>* CatalogueFilterModel::childrenOf(const TreeNode* folder) const {
    const auto it = matches_.children.find(folder);
    return it == matches_.children.end() ? nullptr : &it->second;
}

TreeNode* CatalogueFilterModel::nodeOf(const QModelIndex& index) {
    return index.isValid() ? static_cast<TreeNode*>(index.internalPointer()) : nullptr;
}

// Null and any node the current matches do not show give an invalid index.
QModelIndex CatalogueFilterModel::indexOf(const TreeNode* node) const {
    const auto it = node ? rowOf_.find(node) : rowOf_.end();
    if (it == rowOf_.end())
        return {};
    // createIndex takes a non-const pointer, hence the cast.
    return createIndex(it->second, 0, const_cast<TreeNode*>(node));
}

QModelIndex CatalogueFilterModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0 || (parent.isValid() && parent.column() != 0))
        return {};
    // An invalid parent maps to a null node, which selects the top-level list.
    const auto* list = childrenOf(nodeOf(parent));
    if (!list || static_cast<std::size_t>(row) >= list->size())
        return {};
    return createIndex(row, 0, const_cast<TreeNode*>((*list)[static_cast<std::size_t>(row)]));
}

QModelIndex CatalogueFilterModel::parent(const QModelIndex& child) const {
    const TreeNode* node = nodeOf(child);
    // A node with no parent sits at the top level, whose parent is the invalid index.
    if (!node || !node->parent)
        return {};
    return indexOf(node->parent);
}

int CatalogueFilterModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const auto* list = childrenOf(nodeOf(parent));
    return list ? static_cast<int>(list->size()) : 0;
}

int CatalogueFilterModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant CatalogueFilterModel::data(const QModelIndex& index, int role) const {
    const TreeNode* node = nodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(utf8FromCp1252(node->text));
    case Qt::ToolTipRole:
        return QString::fromStdString(utf8FromCp1252(Catalogue::GetNodePath(node)));
    case Qt::DecorationRole:
        // Folders of a find are always shown open.
        return treeIcon(treeIconIndex(catalogue_, *node, true));
    default:
        return {};
    }
}

Qt::ItemFlags CatalogueFilterModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Entries are marked as never having children, so views need not ask for their rows.
    if (nodeOf(index)->isEntry())
        f |= Qt::ItemNeverHasChildren;
    return f;
}

} // namespace dodari
