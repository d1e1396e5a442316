/*
 * Tests TIntegerList and TIntegerSortedList: storage that grows in fixed steps (1024 by default,
 * or the step given to the constructor) and keeps its capacity on Clear, Get, Put and Delete that
 * throw std::out_of_range for indices outside the count, and a sorted list that places new values
 * among their equals and finds values by IndexOf. Values copies a list out through Get so whole
 * contents can be compared at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <vector>

#include "render3d/integer_lists.h"

namespace dodari {
namespace {

std::vector<int> Values(const TIntegerSortedList& list)
{
    std::vector<int> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.Get(i));
    return out;
}

TEST(IntegerList, GrowsInStepsAndKeepsStorageOnClear)
{
    TIntegerList list;
    EXPECT_EQ(list.Capacity(), 0);
    list.Add(7);
    EXPECT_EQ(list.Capacity(), 1024);
    for (int i = 1; i < 1023; ++i)
        list.Add(i);
    EXPECT_EQ(list.Capacity(), 1024);
    // The count reaches 1024 and capacity steps to 2048 at once, not on the next Add.
    list.Add(1023); // the new count reaches the capacity
    EXPECT_EQ(list.Capacity(), 2048);
    EXPECT_EQ(list.Count(), 1024);
    EXPECT_EQ(list.Get(0), 7);
    EXPECT_EQ(list.Get(1023), 1023);
    list.Put(5, -1);
    EXPECT_EQ(list.Get(5), -1);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 2048);
}

TEST(IntegerList, IndicesOutsideTheCountAreRefused)
{
    TIntegerList list;
    list.Add(1);
    EXPECT_THROW(list.Get(1), std::out_of_range);
    EXPECT_THROW(list.Get(-1), std::out_of_range);
    EXPECT_THROW(list.Put(3, 0), std::out_of_range);
    list.Clear();
    EXPECT_THROW(list.Get(0), std::out_of_range) << "cleared values are gone even though storage stays";
}

TEST(IntegerSortedList, InsertsNextToEqualsAndFindsByValue)
{
    TIntegerSortedList list;
    for (int v : {5, 3, 1, 3, 3})
        list.Add(v);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 3, 3, 3, 5}));
    list.Add(3);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 3, 3, 3, 3, 5}));
    EXPECT_EQ(list.IndexOf(4), -1);
    const int i = list.IndexOf(3);
    // Any of the four equal 3s may be found, so only the value at the returned index is checked.
    ASSERT_GE(i, 1);
    EXPECT_EQ(list.Get(i), 3);
    // 5 is the largest value, so it sits last at index 5 of six.
    EXPECT_EQ(list.IndexOf(5), 5);
    EXPECT_EQ(list.IndexOf(1), 0);
    EXPECT_EQ(list.IndexOf(0), -1);
    EXPECT_EQ(list.IndexOf(9), -1);
}

TEST(IntegerSortedList, DeleteAndClear)
{
    TIntegerSortedList list(32);
    for (int v : {4, 2, 8})
        list.Add(v);
    EXPECT_EQ(list.Capacity(), 32);
    list.Delete(1);
    EXPECT_EQ(Values(list), (std::vector<int>{2, 8}));
    list.Delete(0);
    list.Delete(0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_THROW(list.Delete(0), std::out_of_range);
    list.Add(1);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.IndexOf(1), -1);
}

TEST(IntegerSortedList, StaysSortedAcrossGrowth)
{
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> dist(-500, 500);
    // Three thousand random values in [-500, 500] force many growth steps and many duplicates.
    TIntegerSortedList list(32);
    std::vector<int> reference;
    for (int n = 0; n < 3000; ++n) {
        const int v = dist(rng);
        list.Add(v);
        reference.push_back(v);
    }
    std::sort(reference.begin(), reference.end());
    EXPECT_EQ(Values(list), reference);
    EXPECT_GE(list.Capacity(), 3000);
    // Growth here moves in steps of the 32 given to the constructor.
    EXPECT_EQ(list.Capacity() % 32, 0);
}

} // namespace
} // namespace dodari
