#pragma once
// The "Info" sheet: what is known about the selected node without opening it — where its bytes
// come from and how they are stored, or for a folder how much lies below it.
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

class QLabel;

namespace dodari {

class Catalogue;
struct TreeNode;

// Caption and value pairs for a node, in display order (empty for no node).
std::vector<std::pair<QString, QString>> nodeInfo(const Catalogue& catalogue, const TreeNode* node);

// Number of entries (not folders) below a node, at any depth.
std::size_t entriesBelow(const TreeNode& node);

class TInfoSheet : public QWidget {
    Q_OBJECT
public:
    explicit TInfoSheet(QWidget* parent = nullptr);

    void showNode(const Catalogue& catalogue, const TreeNode* node);
    // The shown rows as plain text, "caption: value" per line.
    QString text() const;

private:
    QLabel* lblInfo;
    std::vector<std::pair<QString, QString>> rows_;
};

} // namespace dodari
