/*
 * Checks how the pool answers for addresses, reuses released records and walks its live ones. One
 * test uses two neighbouring records and pointers near them, the other spreads 10000 records over
 * slabs and releases half.
 */
#include "toolbox/storage/HandleRecordPool.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using toolbox::HandleRecord;
using toolbox::HandleRecordPool;

TEST(HandleRecordPoolTest, OnlyTheStartOfALiveRecordCounts)
{
    HandleRecordPool pool;
    HandleRecord* first = pool.Allocate();
    HandleRecord* second = pool.Allocate();
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(pool.Contains(first));
    EXPECT_TRUE(pool.Contains(second));
    EXPECT_EQ(second, first + 1); // made together, side by side

    const char* inside = reinterpret_cast<const char*>(first);
    EXPECT_FALSE(pool.Contains(inside + 1));
    EXPECT_FALSE(pool.Contains(inside + sizeof(Ptr)));
    EXPECT_FALSE(pool.Contains(first + 2)); // in the slab, never handed out
    // A set live flag is not enough: the address must also lie in one of the pool's slabs.
    HandleRecord elsewhere;
    elsewhere.live = true;
    EXPECT_FALSE(pool.Contains(&elsewhere));
    EXPECT_FALSE(pool.Contains(nullptr));

    // Dirties the fields so that the checks after the next Allocate prove that they were reset.
    first->master = reinterpret_cast<Ptr>(&elsewhere);
    first->size = 12;
    first->state = 0x80;
    pool.Release(first);
    EXPECT_FALSE(pool.Contains(first));
    EXPECT_EQ(pool.LiveCount(), 1u);

    HandleRecord* again = pool.Allocate();
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->master, nullptr);
    EXPECT_EQ(again->size, 0);
    EXPECT_EQ(again->state, 0);
    EXPECT_TRUE(pool.Contains(again));
}

TEST(HandleRecordPoolTest, ManySlabsVisitOnlyTheLiveRecords)
{
    HandleRecordPool pool;
    std::vector<HandleRecord*> records;
    for (int n = 0; n < 10000; ++n)
        records.push_back(pool.Allocate());
    // A set drops duplicates, so equal sizes mean no record was handed out twice.
    EXPECT_EQ(std::set<HandleRecord*>(records.begin(), records.end()).size(), records.size());
    for (size_t n = 0; n < records.size(); n += 2)
        pool.Release(records[n]);

    std::set<HandleRecord*> visited;
    pool.ForEach([&](HandleRecord& record) { visited.insert(&record); });
    ASSERT_EQ(visited.size(), 5000u);
    EXPECT_EQ(pool.LiveCount(), 5000u);
    // Even indexes were released: records[0] must be unknown and unvisited, records[1] known and
    // visited once.
    for (size_t n = 0; n < records.size(); ++n) {
        EXPECT_EQ(pool.Contains(records[n]), n % 2 == 1) << n;
        EXPECT_EQ(visited.count(records[n]), n % 2) << n;
    }
}

} // namespace
