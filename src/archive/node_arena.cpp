/*
 * Bump allocator for tree nodes and record blocks. Each allocation starts with an 8-byte tag
 * holding its arena, or nullptr for the heap, so a single operator delete can tell the two apart.
 * Heap objects are freed one by one. Arena memory comes back only when release frees every block
 * at once.
 */
#include "archive/catalogue.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace dodari {

namespace {
// The word in front of every node and record block: the arena it came from, or nullptr for the heap.
constexpr std::size_t kTagSize = 8;
constexpr std::size_t kArenaBlockSize = 256 * 1024;
static_assert(alignof(TreeNode) <= kTagSize && alignof(TOrvNode) <= kTagSize);
} // namespace

NodeArena::~NodeArena()
{
    release();
}

void* NodeArena::allocate(std::size_t size)
{
    // Rounds up to a multiple of 8 so every later pointer stays 8-aligned; for example, 13 becomes
    // 16.
    size = (size + kTagSize - 1) & ~(kTagSize - 1);
    if (size > left_) {
        // A request larger than 256 KiB gets a block of exactly its own size. Whatever is left of
        // the current block is abandoned.
        const std::size_t blockSize = std::max(size, kArenaBlockSize);
        // Reserving first means the push_back after operator new cannot throw and leak the fresh
        // block.
        blocks_.reserve(blocks_.size() + 1);
        next_ = static_cast<char*>(::operator new(blockSize));
        blocks_.push_back(next_);
        left_ = blockSize;
    }
    void* p = next_;
    next_ += size;
    left_ -= size;
    return p;
}

void NodeArena::release()
{
    for (void* block : blocks_)
        ::operator delete(block);
    blocks_.clear();
    next_ = nullptr;
    left_ = 0;
}

void* NodeArena::allocateTagged(std::size_t size, NodeArena* arena)
{
    // The tag is written at the start of the block and the caller gets the address just past it,
    // which stays 8-aligned.
    char* block = static_cast<char*>(arena ? arena->allocate(size + kTagSize) : ::operator new(size + kTagSize));
    std::memcpy(block, &arena, sizeof arena);
    return block + kTagSize;
}

void NodeArena::freeTagged(void* p) noexcept
{
    if (p == nullptr)
        return;
    char* block = static_cast<char*>(p) - kTagSize;
    NodeArena* arena = nullptr;
    std::memcpy(&arena, block, sizeof arena);
    if (arena == nullptr)
        ::operator delete(block);
}

void* ArenaAllocated::operator new(std::size_t size)
{
    return NodeArena::allocateTagged(size, nullptr);
}

void* ArenaAllocated::operator new(std::size_t size, NodeArena& arena)
{
    return NodeArena::allocateTagged(size, &arena);
}

void ArenaAllocated::operator delete(void* p) noexcept
{
    NodeArena::freeTagged(p);
}

void ArenaAllocated::operator delete(void* p, NodeArena&) noexcept
{
    NodeArena::freeTagged(p);
}

} // namespace dodari
