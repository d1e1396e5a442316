/*
 * Presents the catalogue's node tree to a Qt view without copying it. Each index carries a raw
 * TreeNode pointer: index() and rowCount() read a node's children, or the catalogue's roots for
 * the invisible root, and parent() climbs node->parent. The catalogue's reset hooks bracket every
 * change of the tree with beginResetModel and endResetModel, and the destructor unhooks them. A
 * set of expanded folder pointers, fed by setExpanded, affects only the icon role, so dataChanged
 * is emitted for that role alone.
 */
#include "app/catalogue_tree_model.h"

#include "app/tree_icons.h"
#include "archive/catalogue.h"
#include "platform/cp1252.h"

namespace dodari {

CatalogueTreeModel::CatalogueTreeModel(Catalogue& catalogue, QObject* parent)
    : QAbstractItemModel(parent), catalogue_(catalogue) {
    // The catalogue calls these two hooks around a change; after endResetModel every index given
    // out before is void, since each one holds a node pointer.
    catalogue_.onBeginReset = [this] {
        beginResetModel();
        expanded_.clear(); // the nodes may not survive the change, and the view closes every folder
    };
    catalogue_.onEndReset = [this] { endResetModel(); };
}

CatalogueTreeModel::~CatalogueTreeModel() {
    // The catalogue may outlive the model: it must not call into a destroyed one.
    catalogue_.onBeginReset = nullptr;
    catalogue_.onEndReset = nullptr;
}

TreeNode* CatalogueTreeModel::nodeOf(const QModelIndex& index) {
    return index.isValid() ? static_cast<TreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex CatalogueTreeModel::indexOf(const TreeNode* node) const {
    if (!node)
        return {};
    // The index's row is taken from node->row, so it matches what index() gives only while that
    // field equals the node's place in its parent's list.
    return createIndex(node->row, 0, const_cast<TreeNode*>(node));
}

QModelIndex CatalogueTreeModel::index(int row, int column, const QModelIndex& parent) const {
    // Only column 0 exists, and children hang only under column-0 indexes; any other request
    // yields an invalid index.
    if (column != 0 || row < 0 || (parent.isValid() && parent.column() != 0))
        return {};
    const TreeNode* p = nodeOf(parent);
    // A null parent node stands for the invisible root, whose children are the catalogue's roots.
    const auto& list = p ? p->children : catalogue_.roots();
    if (static_cast<std::size_t>(row) >= list.size())
        return {};
    return createIndex(row, 0, list[static_cast<std::size_t>(row)].get());
}

QModelIndex CatalogueTreeModel::parent(const QModelIndex& child) const {
    const TreeNode* node = nodeOf(child);
    // Top-level nodes have no parent node, so their parent is the invisible root.
    if (!node || !node->parent)
        return {};
    return indexOf(node->parent);
}

int CatalogueTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const TreeNode* p = nodeOf(parent);
    return static_cast<int>(p ? p->children.size() : catalogue_.roots().size());
}

int CatalogueTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool CatalogueTreeModel::hasChildren(const QModelIndex& parent) const {
    // A folder with no children reports none, so the view draws no expander for it.
    return rowCount(parent) > 0;
}

QVariant CatalogueTreeModel::data(const QModelIndex& index, int role) const {
    const TreeNode* node = nodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(utf8FromCp1252(node->text));
    case Qt::DecorationRole:
        // The icon depends on whether the folder is open, so it switches only when the view
        // reports the change through setExpanded.
        return treeIcon(treeIconIndex(catalogue_, *node, isExpanded(node)));
    default:
        return {};
    }
}

void CatalogueTreeModel::setExpanded(const QModelIndex& index, bool expanded) {
    const TreeNode* node = nodeOf(index);
    // Entries are never tracked: only a folder's icon changes when it is opened.
    if (!node || node->isEntry())
        return;
    if (expanded)
        expanded_.insert(node);
    else
        expanded_.erase(node);
    // Only the icon changes, so the view need not fetch the text again.
    emit dataChanged(index, index, {Qt::DecorationRole});
}

void CatalogueTreeModel::refreshNode(const TreeNode* node) {
    const QModelIndex index = indexOf(node);
    if (index.isValid())
        emit dataChanged(index, index, {Qt::DecorationRole});
}

Qt::ItemFlags CatalogueTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Marking entries as leaves keeps the view from asking for their children.
    if (nodeOf(index)->isEntry())
        f |= Qt::ItemNeverHasChildren;
    return f;
}

} // namespace dodari
