#include "toolbox/base/FlatPointerMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

const void* Key(std::uintptr_t value)
{
    return reinterpret_cast<const void*>(value);
}

// Random insertions and erasures over few keys (so that probe runs collide, wrap the table's end and are
// closed up by erasures) must leave the table agreeing with a standard map at every step.
TEST(FlatPointerMap, AgreesWithAStandardMapThroughInsertionsAndErasures)
{
    std::mt19937 random(7);
    // Aligned like heap pointers, plus null and the all-ones value, which the table keeps beside its slots.
    std::vector<const void*> keys = { nullptr, Key(~std::uintptr_t(0)) };
    for (std::uintptr_t n = 1; n < 300; ++n)
        keys.push_back(Key(n * 16));
    toolbox::FlatPointerMap<long> table;
    std::unordered_map<const void*, long> reference;
    for (int step = 0; step < 20000; ++step) {
        const void* key = keys[random() % keys.size()];
        if (random() % 3 == 0) {
            table.Erase(key);
            reference.erase(key);
        } else {
            bool added = false;
            long& value = table.Emplace(key, step, added);
            EXPECT_EQ(added, reference.count(key) == 0);
            if (added)
                reference[key] = step;
            ++value;
            ++reference[key];
        }
        ASSERT_EQ(table.Size(), reference.size()) << step;
    }
    for (const void* key : keys) {
        auto expected = reference.find(key);
        long* found = table.Find(key);
        ASSERT_EQ(found != nullptr, expected != reference.end());
        EXPECT_EQ(table.Contains(key), found != nullptr);
        if (found) {
            EXPECT_EQ(*found, expected->second);
        }
    }
    size_t visited = 0;
    table.ForEach([&](const void* key, long value) {
        ++visited;
        EXPECT_EQ(reference.at(key), value);
    });
    EXPECT_EQ(visited, reference.size());
}

TEST(FlatPointerMap, SetsGrowPastTheirExpectedSize)
{
    toolbox::FlatPointerMap<toolbox::NoValue> set(4);
    for (std::uintptr_t n = 0; n < 5000; ++n)
        EXPECT_TRUE(set.Insert(Key(n * 8)));
    EXPECT_FALSE(set.Insert(Key(8)));
    EXPECT_EQ(set.Size(), 5000u);
    for (std::uintptr_t n = 0; n < 5000; n += 2)
        set.Erase(Key(n * 8));
    for (std::uintptr_t n = 0; n < 5000; ++n)
        EXPECT_EQ(set.Contains(Key(n * 8)), n % 2 == 1) << n;
}

} // namespace
