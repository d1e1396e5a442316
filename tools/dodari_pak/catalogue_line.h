#pragma once
// One catalogue entry as `catalogue` and `find` print it: its path, then "[user]" for a loose file
// that no archive holds or "[loose]" for an archive entry that a loose file overrides.
#include <string>

namespace dodari {

class Catalogue;
struct TreeNode;

void printCatalogueEntry(const Catalogue& catalogue, const TreeNode* entry);

} // namespace dodari
