#pragma once
// The tree's icons and its sort rule. The icon tells at a glance what a node is and where its bytes
// come from: a folder (closed or open), an entry read from an archive, an archive entry that a loose
// file of the game directory overrides (marked with an orange corner), or a user file no archive
// holds.
#include <QIcon>

namespace dodari {

class Catalogue;
struct TreeNode;

enum TreeIcon : int {
    kIconDirClosed = 0,
    kIconDirOpen = 1,
    kIconArchiveEntry = 2,
    kIconOverridden = 3,
    kIconUserFile = 4,
    kTreeIconCount = 5,
};

// The icon index of a node (same for the normal and the selected icon). An archive entry is
// overridden when a loose file exists at its path under the catalogue's game directory, whatever
// the letter case on disk.
int treeIconIndex(const Catalogue& catalogue, const TreeNode& node, bool expanded);

// The image list `imgDir`: one 16 × 16 icon per index, drawn once.
const QIcon& treeIcon(int index);

// The tree's sort rule: directories before entries, then by upper-cased text; −1 when a comes
// first, +1 otherwise (never 0).
int tvDirCompare(const TreeNode& a, const TreeNode& b);

} // namespace dodari
