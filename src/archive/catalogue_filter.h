#pragma once
// Find in the catalogue: the entries whose path matches a typed pattern, and the folders that lead
// to them, so that a view can show just those.
//
// Patterns (letter case never matters, either separator may be typed):
//   text          entries whose catalogue path contains the text;
//   * and ?       wildcards for any run of characters and for one character, anywhere in the text;
//   *.ext         a pattern that starts with "*." matches at the end of the path: an extension
//                 filter ("*.tea" lists the animations, not "x.team\y").
// An empty pattern matches nothing (the caller shows the whole tree instead).
//
// The filter keeps one flat, upper-cased copy of every entry path in tree order, made once per
// catalogue shape (index()); each pattern is then one pass over that copy, with no allocation per
// entry and without touching the tree or any view.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dodari {

class Catalogue;
struct TreeNode;

struct CatalogueMatches {
    std::vector<const TreeNode*> entries; // the matching entries, in tree order
    // For every folder on the way to a match (nullptr = the root list): its children that lead to a
    // match or are one, in tree order.
    std::unordered_map<const TreeNode*, std::vector<const TreeNode*>> children;
};

class CatalogueFilter {
public:
    // Takes a flat copy of the catalogue's entry paths. Call again after every load or reload.
    void index(const Catalogue& catalogue);
    bool indexed() const { return indexed_; }
    std::size_t entryCount() const { return nodes_.size(); }

    // Matches, in tree order. withFolders = false leaves CatalogueMatches::children empty (enough
    // for printing).
    CatalogueMatches match(std::string_view pattern, bool withFolders = true) const;

    // The pattern rule alone, for one upper-cased path (tests and callers without an index).
    static bool pathMatches(std::string_view upperPath, std::string_view pattern);
    // The pattern as the matcher uses it: upper-cased, '/' turned into '\'.
    static std::string normalisePattern(std::string_view pattern);

private:
    std::vector<const TreeNode*> nodes_;  // entries in tree order
    std::vector<std::uint32_t> offsets_;  // start of each entry's path in paths_, plus one end mark
    std::string paths_;                   // the upper-cased paths, one after another
    bool indexed_ = false;
};

} // namespace dodari
