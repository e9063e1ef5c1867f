#include "views/Scale2Rects.h"

#include <gtest/gtest.h>

namespace {

TEST(Scale2RectsTest, TakesTheFramesWidthOrHeightAndCentresTheOtherSide)
{
    struct Case {
        Rect r, frame, expected;
    } cases[] = {
        { { 10, 10, 110, 210 }, { 0, 0, 128, 128 }, { 32, 0, 96, 128 } }, // 200 x 100, wide
        { { 0, 0, 200, 100 }, { 0, 0, 128, 128 }, { 0, 32, 128, 96 } }, // 100 x 200, tall
        { { 0, 0, 3, 3 }, { 20, 30, 148, 158 }, { 20, 30, 148, 158 } }, // square into square, moved
        { { 0, 0, 50, 50 }, { 0, 0, 100, 200 }, { -50, 0, 150, 200 } }, // a square overhangs a wide frame
        { { 0, 0, 1, 3 }, { 0, 0, 100, 100 }, { 33, 0, 66, 100 } }, // 3 x 1: a third, rounded
    };
    for (Case& c : cases) {
        Scale2Rects(&c.r, &c.frame);
        EXPECT_EQ(c.r.top, c.expected.top);
        EXPECT_EQ(c.r.left, c.expected.left);
        EXPECT_EQ(c.r.bottom, c.expected.bottom);
        EXPECT_EQ(c.r.right, c.expected.right);
    }
}

} // namespace
