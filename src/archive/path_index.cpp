/*
 * Maps normalised path keys to tree nodes through an open-addressing hash table with linear
 * probing. A key is made by upper-casing ASCII letters, collapsing doubled backslashes and cutting
 * the extension off the last component. Each slot holds the hash, the node, and an offset and
 * length into one shared string arena that stores all key bytes. The slot count is a power of two,
 * grown so that used slots never exceed half, which means a probe always reaches an empty slot.
 */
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

// Eight bytes a step: keys are long paths, and every load and look-up hashes one.
inline std::uint64_t hashKey(std::string_view key)
{
    const char* p = key.data();
    std::size_t n = key.size();
    // The key length is mixed into the seed before any bytes are hashed.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    while (n >= 8) {
        std::uint64_t word;
        // memcpy reads the eight bytes without needing aligned memory.
        std::memcpy(&word, p, 8);
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
        p += 8;
        n -= 8;
    }
    if (n > 0) {
        // The last one to seven bytes are copied into a zeroed word and mixed with their own
        // multiplier.
        std::uint64_t word = 0;
        std::memcpy(&word, p, n);
        h = (h ^ word) * 0xC4CEB9FE1A85EC53ull;
    }
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return h;
}
} // namespace

void PathIndex::makeKeyInto(std::string_view path, std::string& key)
{
    // A prefix length of 0 normalises the whole path.
    appendKeyInto(path, key, 0);
}

void PathIndex::appendKeyInto(std::string_view tail, std::string& key, std::size_t prefixLength)
{
    // The first prefixLength bytes of key are treated as an already normalised prefix and kept;
    // anything after them is dropped before the tail is appended.
    key.resize(prefixLength);
    key.append(tail);
    char* out = key.data();
    std::size_t n = key.size();
    // Upper-cased in place in one branch-free pass.
    for (std::size_t i = prefixLength; i < n; ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        // For bytes below 'a' the unsigned subtraction wraps to a large value, so the single test
        // against 26 checks the whole 'a'..'z' range.
        out[i] = static_cast<char>(static_cast<unsigned char>(c - 'a') < 26 ? c - ('a' - 'A') : c);
    }
    // Doubled separators are rare: only then is the tail compacted byte by byte.
    const bool joinsSeparator = prefixLength > 0 && !tail.empty() && tail.front() == '\\';
    // A prefix ending in '\' followed by a tail starting with '\' would double the separator at
    // the join, as with "GRAPH\" + "\x.asl". Compaction turns "A\\\\B" into "A\B".
    if (joinsSeparator || tail.find("\\\\") != std::string_view::npos) {
        std::size_t w = prefixLength;
        for (std::size_t i = prefixLength; i < n; ++i) {
            if (out[i] == '\\' && w > 0 && out[w - 1] == '\\')
                continue;
            out[w++] = out[i];
        }
        n = w;
    }
    // Only a dot inside the last component starts an extension; the prefix, empty or ending in a
    // separator, holds none of the last component.
    for (std::size_t i = n; i > prefixLength; --i) {
        const char c = out[i - 1];
        if (c == '\\')
            break;
        // "GRAPH\obj3d\door.bmp" becomes "GRAPH\OBJ3D\DOOR", "X.TAR.GZ" becomes "X.TAR", and
        // "A.B\C" is left as it is because the scan stops at the '\'.
        if (c == '.') {
            n = i - 1;
            break;
        }
    }
    key.resize(n);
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
    // The mask works only because the slot count is a power of two.
    const std::size_t mask = slots_.size() - 1;
    // The probe ends because the table is never full. It returns either the slot holding the key
    // or the first empty slot, which is where the key would go.
    for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.keyLength == kEmpty)
            return &slot;
        // The hash is compared first, so memcmp runs only on likely matches.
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
    // reserve(3000) on an empty index grows 1024 to 2048, 4096 and then 8192, since 6000 > 4096.
    // The table never shrinks here.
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
    // Slots are placed again by their stored hash, without hashing keys anew. The arena is
    // untouched, so key offsets stay valid.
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
    // scratch_ is reused for every add, so building a key needs no new string each time.
    makeKeyInto(path, scratch_);
    addKey(scratch_, node);
}

void PathIndex::addKey(std::string_view key, TreeNode* node)
{
    // The table grows before probing, so the slot pointer taken below stays valid.
    if ((used_ + 1) * 2 > slots_.size())
        grow();
    const std::uint64_t hash = hashKey(key);
    Slot* slot = findSlot(key, hash);
    if (slot->keyLength == kEmpty) {
        // Arena offsets and key lengths are stored as 32-bit values, so the arena is capped below
        // that range.
        if (arena_.size() + key.size() > 0xFFFFFFF0u)
            throw std::length_error("path index full");
        slot->hash = hash;
        slot->node = node;
        slot->keyOffset = static_cast<std::uint32_t>(arena_.size());
        slot->keyLength = static_cast<std::uint32_t>(key.size());
        arena_.append(key);
        ++used_;
        return;
    }
    // Repeats are counted only while sorted_ is false.
    if (!sorted_)
        ++duplicates_;
    // A remembered failure gives way to a real node; a real node is never replaced.
    if (slot->node == nullptr)
        slot->node = node;
}

std::optional<TreeNode*> PathIndex::find(std::string_view key) const
{
    const Slot* slot = findSlot(key, hashKey(key));
    // An empty slot means the key is absent. A key whose node is null returns an engaged optional
    // holding nullptr, which is distinct from nullopt.
    if (slot == nullptr || slot->keyLength == kEmpty)
        return std::nullopt;
    return slot->node;
}

} // namespace dodari
