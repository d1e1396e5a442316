#pragma once
// The catalogue as a find shows it: only the entries that match and the folders on the way to
// them. Like the full tree's model it holds no copy of the tree: indexes point at catalogue nodes,
// and the rows come from the match's own per-folder lists.
#include <QAbstractItemModel>

#include <unordered_map>

#include "archive/catalogue_filter.h"

namespace dodari {

class Catalogue;
struct TreeNode;

class CatalogueFilterModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit CatalogueFilterModel(const Catalogue& catalogue, QObject* parent = nullptr);

    // Shows these matches (one model reset).
    void setMatches(CatalogueMatches matches);
    const CatalogueMatches& matches() const { return matches_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static TreeNode* nodeOf(const QModelIndex& index);
    QModelIndex indexOf(const TreeNode* node) const;

private:
    const std::vector<const TreeNode*>* childrenOf(const TreeNode* folder) const;

    const Catalogue& catalogue_;
    CatalogueMatches matches_;
    std::unordered_map<const TreeNode*, int> rowOf_; // a shown node's row under its shown parent
};

} // namespace dodari
