#include "foundation/CRegion.h"
#include "image/CRegionTester.h"

#include <gtest/gtest.h>

TEST(RegionTester, AnswersFromTheRegionsMask)
{
    // A ring: 20 x 20 at (10, 30) with a 10 x 10 hole in the middle.
    CRegion ring(CRect(short(10), short(30), short(30), short(50)));
    ring.DiffWith(CRegion(CRect(short(15), short(35), short(25), short(45))));
    CRegionTester tester(ring);
    ASSERT_TRUE(tester.HasMask());
    EXPECT_EQ(tester.GetBounds().left, 10);
    EXPECT_EQ(tester.GetBounds().bottom, 50);

    struct Case {
        long h, v;
        bool inside;
    } cases[] = {
        { 10, 30, true }, // top-left corner
        { 29, 49, true }, // bottom-right pixel
        { 14, 40, true }, // left side of the ring
        { 15, 35, false }, // first pixel of the hole
        { 20, 40, false }, // middle of the hole
        { 25, 40, true }, // right of the hole
        { 30, 40, false }, // right edge of the bounds
        { 20, 50, false }, // bottom edge of the bounds
        { 9, 40, false },
        { 20, 29, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(bool(tester.Contains(c.h, c.v)), c.inside) << c.h << ", " << c.v;
}

TEST(RegionTester, WithoutARegionEveryPointIsInside)
{
    CRegionTester tester(static_cast<RgnHandle>(nullptr));
    EXPECT_FALSE(tester.HasMask());
    EXPECT_TRUE(tester.Contains(0, 0));
    EXPECT_TRUE(tester.Contains(-5000, 7999));

    CRegion empty;
    CRegionTester none(empty);
    EXPECT_FALSE(none.Contains(0, 0));
}
