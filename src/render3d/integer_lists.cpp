/*
 * Two integer lists over vectors whose size is the capacity, with a separate count of used
 * entries. Growth adds growthStep entries, and Clear only resets the count. The sorted list never
 * shifts values in place: Add and Delete copy into a second block of the same size and then swap
 * the two. Indexed access outside the count throws through checkIndex.
 */
#include "render3d/integer_lists.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace dodari {

namespace {

void checkIndex(int index, int count, const char* what)
{
    if (index < 0 || index >= count)
        throw std::out_of_range(std::string(what) + ": index " + std::to_string(index) +
                                " outside a list of " + std::to_string(count));
}

// A zero or negative step falls back to 1024, so every growth makes room.
int sanitisedStep(int step) { return step > 0 ? step : 1024; }

} // namespace

TIntegerList::TIntegerList(int growthStep) : growthStep_(sanitisedStep(growthStep)) {}

void TIntegerList::Add(std::int32_t value)
{
    // Growth happens when count+1 reaches the capacity, so one slot always stays free. With step
    // 4, the first Add grows the capacity 0 to 4, and the fourth Add grows it to 8.
    if (count_ + 1 >= Capacity())
        data_.resize(data_.size() + static_cast<std::size_t>(growthStep_));
    data_[static_cast<std::size_t>(count_)] = value;
    ++count_;
}

void TIntegerList::Clear() { count_ = 0; }

std::int32_t TIntegerList::Get(int index) const
{
    checkIndex(index, count_, "TIntegerList");
    return data_[static_cast<std::size_t>(index)];
}

void TIntegerList::Put(int index, std::int32_t value)
{
    checkIndex(index, count_, "TIntegerList");
    data_[static_cast<std::size_t>(index)] = value;
}

TIntegerSortedList::TIntegerSortedList(int growthStep) : growthStep_(sanitisedStep(growthStep)) {}

// Returns lo as the insertion point. Searching [2,5,7] for 6: mid 1 (5 < 6) sets lo 2, mid 2 (7 >
// 6) sets hi 1, and the result is 2. With duplicates it may stop at any equal value.
int TIntegerSortedList::search(std::int32_t value, int& found) const
{
    int lo = 0;
    int hi = count_ - 1;
    found = -1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const std::int32_t v = data_[static_cast<std::size_t>(mid)];
        if (v == value) {
            found = mid;
            return mid;
        }
        if (v < value)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return lo;
}

int TIntegerSortedList::Add(std::int32_t value)
{
    int found;
    const int at = search(value, found);
    // Both blocks grow together, so spare_ can always hold count+1 values for the copy below.
    if (count_ + 1 >= Capacity()) {
        const std::size_t grown = data_.size() + static_cast<std::size_t>(growthStep_);
        data_.resize(grown);
        spare_.resize(grown);
    }
    // Values before the insertion point, the new value, then the rest, into the spare block.
    std::copy_n(data_.begin(), at, spare_.begin());
    spare_[static_cast<std::size_t>(at)] = value;
    std::copy(data_.begin() + at, data_.begin() + count_, spare_.begin() + at + 1);
    // The filled spare becomes the data; the old block, with stale contents, becomes the next
    // spare.
    data_.swap(spare_);
    ++count_;
    return at;
}

void TIntegerSortedList::Delete(int index)
{
    checkIndex(index, count_, "TIntegerSortedList");
    // Copies around the removed slot: [2,5,7] with index 1 becomes [2,7] in the swapped-in block.
    std::copy_n(data_.begin(), index, spare_.begin());
    std::copy(data_.begin() + index + 1, data_.begin() + count_, spare_.begin() + index);
    data_.swap(spare_);
    --count_;
}

// With duplicates, this is whichever equal entry the binary search hits first, not necessarily the
// lowest index.
int TIntegerSortedList::IndexOf(std::int32_t value) const
{
    int found;
    search(value, found);
    return found;
}

void TIntegerSortedList::Clear() { count_ = 0; }

std::int32_t TIntegerSortedList::Get(int index) const
{
    checkIndex(index, count_, "TIntegerSortedList");
    return data_[static_cast<std::size_t>(index)];
}

} // namespace dodari
