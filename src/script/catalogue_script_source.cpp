/*
 * Reads script text from catalogue entries, turning a path or a given node into the entry's raw
 * bytes as a string.
 */
#include "script/catalogue_script_source.h"

#include "archive/catalogue.h"
#include "archive/entry_reader.h"

namespace dodari {

std::optional<std::string> CatalogueScriptSource::read(const TreeNode* node)
{
    if (!node || !node->isEntry())
        return std::nullopt;
    const std::vector<std::uint8_t> bytes = ReadEntryData(catalogue_, node);
    return std::string(bytes.begin(), bytes.end());
}

std::optional<std::string> CatalogueScriptSource::readEntry(const std::string& path)
{
    return read(catalogue_.FindNodeByPath(path));
}

std::optional<std::string> CatalogueScriptSource::readScript(const std::string& path, const TreeNode* node)
{
    // A given node is read directly; the path is looked up only when the node is null.
    return node ? read(node) : readEntry(path);
}

} // namespace dodari
