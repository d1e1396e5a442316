#pragma once
// Growable lists of 32-bit integers used by the octree builder, the mesh merger and attachments.
// Storage grows in fixed steps (1024 by default) so that lists that are filled, cleared and filled
// again keep their block.
#include <cstdint>
#include <vector>

namespace dodari {

class TIntegerList {
public:
    explicit TIntegerList(int growthStep = 1024);

    void Add(std::int32_t value);
    void Clear(); // count 0, storage kept
    // Both throw std::out_of_range for an index outside 0..Count()-1.
    std::int32_t Get(int index) const;
    void Put(int index, std::int32_t value);

    int Count() const { return count_; }
    int Capacity() const { return static_cast<int>(data_.size()); }
    int GrowthStep() const { return growthStep_; }
    const std::int32_t* Data() const { return data_.data(); }

private:
    std::vector<std::int32_t> data_; // size() is the capacity
    int count_ = 0;
    int growthStep_;
};

// Ascending values, duplicates allowed (an equal value goes next to its equals).
class TIntegerSortedList {
public:
    explicit TIntegerSortedList(int growthStep = 1024);

    // Returns the index the value was inserted at.
    int Add(std::int32_t value);
    // Throws std::out_of_range for an index outside 0..Count()-1.
    void Delete(int index);
    // Index of an equal value found by binary search, or -1.
    int IndexOf(std::int32_t value) const;
    bool Contains(std::int32_t value) const { return IndexOf(value) >= 0; }
    void Clear();

    std::int32_t Get(int index) const; // throws std::out_of_range
    int Count() const { return count_; }
    int Capacity() const { return static_cast<int>(data_.size()); }
    int GrowthStep() const { return growthStep_; }

private:
    // Binary search; sets found to the index of an equal value, or -1, and returns the insertion
    // point.
    int search(std::int32_t value, int& found) const;

    std::vector<std::int32_t> data_;
    std::vector<std::int32_t> spare_;
    int count_ = 0;
    int growthStep_;
};

} // namespace dodari
