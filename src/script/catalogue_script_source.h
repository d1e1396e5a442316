#pragma once
// Script text from the catalogue: paths are found through the catalogue's path index, bytes are
// read with ReadEntryData (loose user file first, else the archive entry, decompressed).
#include "script/script_source.h"

namespace dodari {

class Catalogue;

class CatalogueScriptSource final : public IScriptSource {
public:
    explicit CatalogueScriptSource(Catalogue& catalogue) : catalogue_(catalogue) {}

    std::optional<std::string> readEntry(const std::string& path) override;
    std::optional<std::string> readScript(const std::string& path, const TreeNode* node) override;

private:
    std::optional<std::string> read(const TreeNode* node);
    Catalogue& catalogue_;
};

} // namespace dodari
