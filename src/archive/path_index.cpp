#include "archive/path_index.h"

#include <cstring>
#include <functional>
#include <stdexcept>

namespace dodari {

namespace {
// The game's upper-casing: ASCII letters only.
inline char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::uint64_t hashKey(std::string_view key)
{
    return std::hash<std::string_view>{}(key);
}
} // namespace

void PathIndex::makeKeyInto(std::string_view path, std::string& key)
{
    key.clear();
    key.reserve(path.size());
    std::size_t lastSep = std::string::npos;
    std::size_t lastDot = std::string::npos;
    for (char c : path) {
        if (c == '\\') {
            if (!key.empty() && key.back() == '\\')
                continue;
            lastSep = key.size();
        } else if (c == '.') {
            lastDot = key.size();
        }
        key.push_back(upperAscii(c));
    }
    // Only a dot inside the last component starts an extension.
    if (lastDot != std::string::npos && (lastSep == std::string::npos || lastDot > lastSep))
        key.resize(lastDot);
}

std::string PathIndex::makeKey(std::string_view path)
{
    std::string key;
    makeKeyInto(path, key);
    return key;
}

void PathIndex::clear()
{
    slots_.clear();
    arena_.clear();
    used_ = 0;
    duplicates_ = 0;
    sorted_ = false;
}

const PathIndex::Slot* PathIndex::findSlot(std::string_view key, std::uint64_t hash) const
{
    if (slots_.empty())
        return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.keyLength == kEmpty)
            return &slot;
        if (slot.hash == hash && slot.keyLength == key.size() &&
            std::memcmp(arena_.data() + slot.keyOffset, key.data(), key.size()) == 0)
            return &slot;
    }
}

PathIndex::Slot* PathIndex::findSlot(std::string_view key, std::uint64_t hash)
{
    return const_cast<Slot*>(static_cast<const PathIndex*>(this)->findSlot(key, hash));
}

void PathIndex::reserve(std::size_t keys)
{
    std::size_t count = slots_.empty() ? 1024 : slots_.size();
    while (keys * 2 > count)
        count *= 2;
    if (count != slots_.size())
        rehash(count);
}

void PathIndex::grow()
{
    rehash(slots_.empty() ? 1024 : slots_.size() * 2);
}

void PathIndex::rehash(std::size_t slotCount)
{
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(slotCount, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.keyLength == kEmpty)
            continue;
        std::size_t i = static_cast<std::size_t>(slot.hash) & mask;
        while (slots_[i].keyLength != kEmpty)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

void PathIndex::add(std::string_view path, TreeNode* node)
{
    makeKeyInto(path, scratch_);
    if ((used_ + 1) * 2 > slots_.size())
        grow();
    const std::uint64_t hash = hashKey(scratch_);
    Slot* slot = findSlot(scratch_, hash);
    if (slot->keyLength == kEmpty) {
        if (arena_.size() + scratch_.size() > 0xFFFFFFF0u)
            throw std::length_error("path index full");
        slot->hash = hash;
        slot->node = node;
        slot->keyOffset = static_cast<std::uint32_t>(arena_.size());
        slot->keyLength = static_cast<std::uint32_t>(scratch_.size());
        arena_ += scratch_;
        ++used_;
        return;
    }
    if (!sorted_)
        ++duplicates_;
    // A remembered failure gives way to a real node; a real node is never replaced.
    if (slot->node == nullptr)
        slot->node = node;
}

std::optional<TreeNode*> PathIndex::find(std::string_view key) const
{
    const Slot* slot = findSlot(key, hashKey(key));
    if (slot == nullptr || slot->keyLength == kEmpty)
        return std::nullopt;
    return slot->node;
}

} // namespace dodari
