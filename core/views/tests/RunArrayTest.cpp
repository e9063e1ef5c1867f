#include "views/CRunArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<long> Items(const CRunArray& array)
{
    std::vector<long> items;
    for (long n = 1; n <= array.GetNumItems(); ++n)
        items.push_back(array.GetValue(n));
    return items;
}

TEST(RunArrayTest, InsertSetAndDeleteSplitAndJoinRuns)
{
    CRunArray array(3);
    array.InsertValue(1, 5, 3);
    array.InsertValue(99, 7, 2);
    EXPECT_EQ(Items(array), (std::vector<long> { 5, 5, 5, 7, 7 })) << "an index beyond the end appends";
    array.InsertValue(2, 9, 1);
    EXPECT_EQ(Items(array), (std::vector<long> { 5, 9, 5, 5, 7, 7 }));
    array.SetValue(2, 5);
    array.SetValue(5, 1);
    EXPECT_EQ(Items(array), (std::vector<long> { 5, 5, 5, 5, 1, 7 }));
    array.DeleteValue(5);
    array.DeleteValue(1);
    EXPECT_EQ(Items(array), (std::vector<long> { 5, 5, 5, 7 }));
    // Out of range: nothing changes, nothing is read.
    array.SetValue(0, 3);
    array.SetValue(5, 3);
    array.DeleteValue(9);
    EXPECT_EQ(Items(array), (std::vector<long> { 5, 5, 5, 7 }));
    EXPECT_EQ(array.GetValue(0), 0);
    EXPECT_EQ(array.GetValue(5), 0);
    array.DisposeAll();
    EXPECT_EQ(array.GetNumItems(), 0);
}

TEST(RunArrayTest, SumRangeClampsItsEnds)
{
    CRunArray array(3);
    array.InsertValue(1, 10, 2);
    array.InsertValue(3, 100, 3);
    struct Case {
        long first, last, sum;
    } cases[] = { { 1, 5, 320 }, { 2, 3, 110 }, { -4, 1, 10 }, { 4, 50, 200 }, { 3, 2, 0 }, { 1, 0, 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(array.SumRange(c.first, c.last), c.sum) << c.first << ".." << c.last;
}

} // namespace
