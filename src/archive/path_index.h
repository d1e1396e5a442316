#pragma once
// The index through which every asset is found: upper-cased, extension-less catalogue paths
// mapped to tree nodes. A key may map to no node: a remembered failed look-up.
//
// While the catalogue loads, keys arrive in archive order and duplicates are taken; a look-up
// then answers the first arrival. Once the load is finished (sort()), adding a key that is
// already present leaves it as it is, except that a remembered failure gives way to a real node,
// so an entry merged later by a reload is found even if someone asked for it before.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dodari {

struct TreeNode;

class PathIndex {
public:
    // Upper-cases the path, collapses doubled '\' and removes the extension of its last component.
    static std::string makeKey(std::string_view path);
    // The same into a reused buffer (no allocation once the buffer is large enough).
    static void makeKeyInto(std::string_view path, std::string& key);
    // Builds the key of prefix + tail where key already holds the first prefixLength bytes of
    // makeKey(prefix) for a prefix that is empty or ends in '\'. A reader that files many names
    // under one folder makes the folder's part of the key once.
    static void appendKeyInto(std::string_view tail, std::string& key, std::size_t prefixLength);

    void clear();
    // Makes room for this many keys in all, so a load does not grow the table step by step.
    void reserve(std::size_t keys);
    // key is a catalogue path in any spelling; it goes through makeKey.
    void add(std::string_view path, TreeNode* node);
    // The same for a key already built by makeKey or appendKeyInto.
    void addKey(std::string_view key, TreeNode* node);
    // Looks up a key built by makeKey. nullopt: unknown; a null node: a remembered failure.
    std::optional<TreeNode*> find(std::string_view key) const;

    // Ends the load: from now on an already present key is never replaced by another node.
    void sort() { sorted_ = true; }
    bool sorted() const { return sorted_; }

    // Keys taken, duplicates of the load included.
    std::size_t size() const { return used_ + duplicates_; }

private:
    // Open addressing over one key arena: a look-up touches one slot run and one key, and adding a
    // key costs no allocation of its own, which keeps both the load and the look-ups fast.
    struct Slot {
        std::uint64_t hash = 0;
        TreeNode* node = nullptr;
        std::uint32_t keyOffset = 0;
        std::uint32_t keyLength = kEmpty;
    };
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

    Slot* findSlot(std::string_view key, std::uint64_t hash);
    const Slot* findSlot(std::string_view key, std::uint64_t hash) const;
    void grow();
    void rehash(std::size_t slotCount);

    std::vector<Slot> slots_;
    std::string arena_;
    std::size_t used_ = 0;
    std::size_t duplicates_ = 0;
    bool sorted_ = false;
    std::string scratch_;
};

} // namespace dodari
