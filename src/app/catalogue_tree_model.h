#pragma once
// The catalogue tree as the tree view sees it. The model holds no copy of the tree: every index
// points straight at a catalogue node, so a catalogue of tens of thousands of entries costs the
// view nothing until a folder is opened. Loads and reloads reset the model once, around the whole
// change of the tree's shape.
#include <QAbstractItemModel>

#include <unordered_set>

namespace dodari {

class Catalogue;
struct TreeNode;

class CatalogueTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit CatalogueTreeModel(Catalogue& catalogue, QObject* parent = nullptr);
    ~CatalogueTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The catalogue node behind an index (nullptr for the invisible root).
    static TreeNode* nodeOf(const QModelIndex& index);
    // The index of a catalogue node (invalid for nullptr).
    QModelIndex indexOf(const TreeNode* node) const;

    Catalogue& catalogue() const { return catalogue_; }

    // The view reports folders it opens and closes: a folder's icon shows which it is.
    void setExpanded(const QModelIndex& index, bool expanded);
    bool isExpanded(const TreeNode* node) const { return expanded_.count(node) != 0; }
    // A node's icon may have changed (a loose copy appeared or went away).
    void refreshNode(const TreeNode* node);

private:
    Catalogue& catalogue_;
    std::unordered_set<const TreeNode*> expanded_;
};

} // namespace dodari
