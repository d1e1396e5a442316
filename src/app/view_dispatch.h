#pragma once
// Which view shows a catalogue node, decided by the entry's extension, and where the three files of
// a level are found. No widgets: the window applies the decision.
#include <optional>
#include <string>

namespace dodari {

class Catalogue;
struct TreeNode;

enum class ViewKind { None, Image, Script, Sound, Object3D, Level };

// The part of a node's text after its first '.', upper-cased ("door.old.bmp" gives "OLD.BMP");
// empty when the text has no '.'.
std::string nodeExtension(const std::string& text);

// The view for an extension as nodeExtension gives it.
ViewKind viewKindForExtension(const std::string& extension);

// The view for a node: None for a directory or a missing node.
ViewKind viewKindForNode(const TreeNode* node);

// The three files of the level a DLF, LLF or FTS node belongs to. The level is named after the
// node's folder, whichever of the three was selected.
struct LevelFiles {
    std::string name;
    TreeNode* dlf = nullptr;
    TreeNode* llf = nullptr;
    TreeNode* fts = nullptr;
};

// The level's name: the last folder of the node's directory (empty for a node at the top).
std::string levelNameOf(const TreeNode* node);

// The level's three files, or nothing when any of them is missing from the tree.
std::optional<LevelFiles> findLevelFiles(Catalogue& catalogue, const TreeNode* node);

// The catalogue path of a script's icon: the script's path without its last four characters,
// followed by "[icon].bmp" (empty for a path shorter than that).
std::string scriptIconPath(const std::string& scriptPath);

} // namespace dodari
