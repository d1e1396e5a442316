#pragma once
// The index through which every asset is found: upper-cased, extension-less catalogue paths
// mapped to tree nodes. A key may map to no node: a remembered failed look-up.
//
// While the catalogue loads, keys arrive in archive order and duplicates are taken; a look-up
// then answers the first arrival. Once the load is finished (sort()), adding a key that is
// already present leaves it as it is, except that a remembered failure gives way to a real node,
// so an entry merged later by a reload is found even if someone asked for it before.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace dodari {

struct TreeNode;

class PathIndex {
public:
    // Upper-cases the path, collapses doubled '\' and removes the extension of its last component.
    static std::string makeKey(std::string_view path);
    // The same into a reused buffer (no allocation once the buffer is large enough).
    static void makeKeyInto(std::string_view path, std::string& key);

    void clear();
    // key is a catalogue path in any spelling; it goes through makeKey.
    void add(std::string_view path, TreeNode* node);
    // Looks up a key built by makeKey. nullopt: unknown; a null node: a remembered failure.
    std::optional<TreeNode*> find(std::string_view key) const;

    // Ends the load: from now on an already present key is never replaced by another node.
    void sort() { sorted_ = true; }
    bool sorted() const { return sorted_; }

    // Keys taken, duplicates of the load included.
    std::size_t size() const { return map_.size() + duplicates_; }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, TreeNode*, Hash, std::equal_to<>> map_;
    std::size_t duplicates_ = 0;
    bool sorted_ = false;
    std::string scratch_;
};

} // namespace dodari
