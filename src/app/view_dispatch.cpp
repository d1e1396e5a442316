/*
 * Decides which view shows a catalogue node, by the upper-cased text after the first dot of the
 * node's name, and finds a level's three files from the name of the node's parent folder.
 * viewKindForNode passes nodeExtension's result to viewKindForExtension. findLevelFiles names the
 * level with levelNameOf and returns a result only when the DLF, the LLF and the FTS all resolve
 * to entries.
 */
#include "app/view_dispatch.h"

#include "archive/catalogue.h"
#include "platform/cp1252.h"

namespace dodari {

std::string nodeExtension(const std::string& text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string::npos)
        return {};
    // Splits at the first dot, so "door.old.bmp" gives "OLD.BMP", which matches no view. A name
    // ending in "." gives an empty string.
    return asciiUpper(std::string_view(text).substr(dot + 1));
}

ViewKind viewKindForExtension(const std::string& extension) {
    if (extension == "JPG" || extension == "BMP" || extension == "TGA")
        return ViewKind::Image;
    if (extension == "ASL")
        return ViewKind::Script;
    if (extension == "WAV")
        return ViewKind::Sound;
    if (extension == "FTL")
        return ViewKind::Object3D;
    if (extension == "DLF" || extension == "LLF" || extension == "FTS")
        return ViewKind::Level;
    return ViewKind::None;
}

ViewKind viewKindForNode(const TreeNode* node) {
    if (!node || !node->isEntry())
        return ViewKind::None;
    return viewKindForExtension(nodeExtension(node->text));
}

std::string levelNameOf(const TreeNode* node) {
    if (!node || !node->parent)
        return {};
    return node->parent->text;
}

std::optional<LevelFiles> findLevelFiles(Catalogue& catalogue, const TreeNode* node) {
    LevelFiles files;
    // A node without a parent, or whose parent's text is empty, yields no level.
    files.name = levelNameOf(node);
    if (files.name.empty())
        return std::nullopt;
    const std::string& n = files.name;
    files.dlf = catalogue.FindTreeNode("GRAPH\\levels\\" + n + "\\" + n + ".DLF");
    files.llf = catalogue.FindTreeNode("GRAPH\\levels\\" + n + "\\" + n + ".LLF");
    // The FTS is looked up under a different root and casing, and through the path index instead
    // of FindTreeNode, so its node is checked separately below.
    files.fts = catalogue.FindNodeByPath("GAME\\GRAPH\\Levels\\" + n + "\\fast.FTS");
    // The path index finds a node by its path without extension: a folder or an entry of another
    // type at that place is not the scene file.
    if (files.fts && (!files.fts->isEntry() || nodeExtension(files.fts->text) != "FTS"))
        files.fts = nullptr;
    // The FTS was already checked as an entry above. This check covers the DLF and the LLF, and
    // rejects the whole set when any of the three is missing.
    if (!files.dlf || !files.llf || !files.fts || !files.dlf->isEntry() || !files.llf->isEntry())
        return std::nullopt;
    return files;
}

std::string scriptIconPath(const std::string& scriptPath) {
    // Example: "x.asl" gives "x[icon].bmp". A path of exactly four characters gives just
    // "[icon].bmp", and a shorter path gives an empty string.
    if (scriptPath.size() < 4)
        return {};
    return scriptPath.substr(0, scriptPath.size() - 4) + "[icon].bmp";
}

} // namespace dodari
