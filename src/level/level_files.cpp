/*
 * Finds and reads the three files of a level. FindLevelNodes builds fixed catalogue paths from the
 * level name and resolves each to an entry. TLevelNodes::missing names the absent ones, and
 * ReadLevelFiles refuses an incomplete set before reading the bytes of all three.
 */
#include "level/level_files.h"

#include <stdexcept>

#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "script/script_text.h"

namespace dodari {

bool IsLevelFilePath(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t sep = path.find_last_of("\\/");
    // A dot before the last separator belongs to a folder, so "a.b\\c" has no extension and is not
    // a level file.
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
        return false;
    const std::string ext = upperAscii(path.substr(dot + 1));
    return ext == "DLF" || ext == "LLF" || ext == "FTS";
}

std::string LevelNameFromPath(const std::string& path)
{
    const std::size_t file = path.find_last_of("\\/");
    // The level name is the folder holding the file: "GRAPH\\levels\\l1\\l1.DLF" gives "l1". A
    // path without a separator, or with one only at position 0, gives an empty name. That check
    // also keeps `file - 1` from wrapping around.
    if (file == std::string::npos || file == 0)
        return {};
    const std::size_t folder = path.find_last_of("\\/", file - 1);
    return path.substr(folder == std::string::npos ? 0 : folder + 1,
                       file - (folder == std::string::npos ? 0 : folder + 1));
}

std::string TLevelNodes::missing() const
{
    std::string out;
    auto add = [&](const TreeNode* node, const char* kind, const std::string& path) {
        if (node)
            return;
        // The missing files are joined with commas, as in "DLF file GRAPH\\levels\\l1\\l1.DLF, FTS
        // file GAME\\GRAPH\\Levels\\l1\\fast.FTS".
        out += (out.empty() ? "" : ", ") + std::string(kind) + " file " + path;
    };
    add(dlf, "DLF", dlfPath);
    add(llf, "LLF", llfPath);
    add(fts, "FTS", ftsPath);
    return out;
}

TLevelNodes FindLevelNodes(Catalogue& catalogue, const std::string& name)
{
    TLevelNodes n;
    n.name = name;
    n.dlfPath = "GRAPH\\levels\\" + name + "\\" + name + ".DLF";
    n.llfPath = "GRAPH\\levels\\" + name + "\\" + name + ".LLF";
    n.ftsPath = "GAME\\GRAPH\\Levels\\" + name + "\\fast.FTS";
    // An empty name leaves all three nodes null, so missing() then lists every file.
    if (name.empty())
        return n;
    // A node that exists but is a folder counts as absent.
    auto entry = [](const TreeNode* node) { return node && node->isEntry() ? node : nullptr; };
    n.dlf = entry(catalogue.FindTreeNode(n.dlfPath));
    n.llf = entry(catalogue.FindTreeNode(n.llfPath));
    n.fts = entry(catalogue.FindNodeByPath(n.ftsPath));
    return n;
}

TLevelFiles ReadLevelFiles(const Catalogue& catalogue, const TLevelNodes& nodes)
{
    if (!nodes.complete())
        throw std::invalid_argument("level " + nodes.name + ": missing " + nodes.missing());
    TLevelFiles f;
    f.name = nodes.name;
    // The stored paths come from the nodes actually found, so they can differ from the constructed
    // paths built in FindLevelNodes.
    f.dlfPath = Catalogue::GetNodePath(nodes.dlf);
    f.llfPath = Catalogue::GetNodePath(nodes.llf);
    f.ftsPath = Catalogue::GetNodePath(nodes.fts);
    f.dlf = ReadEntryData(catalogue, nodes.dlf);
    f.llf = ReadEntryStored(catalogue, nodes.llf);
    f.fts = ReadEntryData(catalogue, nodes.fts);
    return f;
}

} // namespace dodari
