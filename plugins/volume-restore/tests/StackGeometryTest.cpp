/*
 * Checks the depth, storage and width arithmetic of a padded stack against fixed numbers, so a
 * changed padding or rounding rule shows here.
 */
#include "XStackGeometry.h"

#include <gtest/gtest.h>

TEST(StackGeometry, GuardPlanesNeverReachADataPlane)
{
    for (long layers : { 1L, 4L, 5L, 6L, 13L, 20L }) {
        const long depth = XStackGeometry::Depth(layers);
        EXPECT_EQ(depth % 2, 0) << layers;
        EXPECT_EQ(XStackGeometry::PlaneOfLayer(1), 7);
        // At least 7 guard planes after the last layer too.
        EXPECT_GE(depth - 1 - XStackGeometry::PlaneOfLayer(layers), 7) << layers;
        // The eighth plane comes from rounding an odd depth up: 5 layers and 14 guard planes make
        // 19, so 20.
        EXPECT_LE(depth - 1 - XStackGeometry::PlaneOfLayer(layers), 8) << layers;
    }
    EXPECT_EQ(XStackGeometry::Depth(6), 20);
    EXPECT_EQ(XStackGeometry::Depth(5), 20);
}

TEST(StackGeometry, RunStorageIsCountedInSixtyFourBits)
{
    // 2048 x 2048 x 200 would overflow 32 bits many times over.
    EXPECT_EQ(XStackGeometry::RunBytes(2048, 2048, 200), 2050ull * 2048 * 214 * 4 * 12);
    // 510 has the factor 17: its volumes are 512 wide.
    EXPECT_EQ(XStackGeometry::RunBytes(510, 512, 20), 514ull * 512 * 34 * 4 * 12);
    // Rounded down to whole kilobytes: 1048560 / 1024 is just under 1024.
    EXPECT_EQ(XStackGeometry::Kilobytes(1048560), "1023");
    EXPECT_EQ(XStackGeometry::Kilobytes(1023), "0");
}

TEST(StackGeometry, EvenWidthsGrowToTheNextWidthOfSmallFactors)
{
    struct Case {
        long columns;
        long width;
    };
    // 1300 has the factor 13 and 1320 has 11, so the width goes on to 1344 = 64 * 3 * 7; the odd
    // 1391 and 0 stay as they are.
    for (const Case& c : { Case { 1392, 1400 }, Case { 1400, 1400 }, Case { 1024, 1024 }, Case { 1300, 1344 },
             Case { 58, 60 }, Case { 34, 36 }, Case { 2, 2 }, Case { 1391, 1391 }, Case { 0, 0 } })
        EXPECT_EQ(XStackGeometry::Width(c.columns), c.width) << c.columns;
}
