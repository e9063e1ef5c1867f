// What stored settings make of a stack: slice counts, steps and rectangles, and stored values that would
// overflow them.

#include "CVolumeSlicePlan.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A 480 x 408 layer fills the pane box exactly: two layer pixels a pane pixel.
const Rect kLayer { 0, 0, 408, 480 };

CVolumeSlicerSettings Line(short h0, short v0, short h1, short v1)
{
    CVolumeSlicerSettings s;
    s.start.h = h0;
    s.start.v = v0;
    s.end.h = h1;
    s.end.v = v1;
    return s;
}

} // namespace

TEST(SlicePlan, CountsStepsAndRectangles)
{
    CVolumeSlicerSettings s = Line(40, 100, 140, 100);
    s.distance = 5.3; // 10.6 layer pixels
    s.ratio = 2.5;
    const CVolumeSlicePlan plan(s, kLayer, 7);
    EXPECT_EQ(plan.scale, 2.0);
    EXPECT_TRUE(plan.paneRect.Equal(CRect(40, 40, 280, 244)));
    EXPECT_EQ(plan.slices, 10);
    EXPECT_EQ(plan.step, 1.0);
    EXPECT_TRUE(plan.sliceRect.Equal(CRect(0, 0, 200, 7)));
    EXPECT_TRUE(plan.stretchedRect.Equal(CRect(0, 0, 200, 17)));
    EXPECT_EQ(plan.normal, X2Vector<double>(0, 1));

    struct Case {
        short count;
        short slices;
        double step;
    };
    for (const Case c : { Case { 1, 1, 0.0 }, Case { 2, 2, 10.6 }, Case { 5, 5, 10.6 / 4 } }) {
        s.countFollowsDistance = false;
        s.count = c.count;
        const CVolumeSlicePlan user(s, kLayer, 7);
        EXPECT_EQ(user.slices, c.slices) << c.count;
        EXPECT_DOUBLE_EQ(user.step, c.step) << c.count;
    }
}

// NaN, huge and tiny stored values give sizes an image can have.
TEST(SlicePlan, StoredValuesCannotOverflowTheSizes)
{
    CVolumeSlicerSettings s = Line(0, 0, 320, 284);
    s.ratio = 1e9;
    s.distance = std::numeric_limits<double>::infinity();
    const CVolumeSlicePlan huge(s, Rect { 0, 0, 4000, 4000 }, 3000);
    EXPECT_EQ(huge.stretchedRect.Height(), 4080);
    EXPECT_LE(huge.sliceRect.Width(), 4080);
    EXPECT_EQ(huge.slices, 0); // an infinite distance is no distance
    s.ratio = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(CVolumeSlicePlan(s, kLayer, 6).stretchedRect.Height(), 6);
    s.ratio = 0.0; // at least 0.001, and at least one row
    EXPECT_EQ(CVolumeSlicePlan(s, kLayer, 6).stretchedRect.Height(), 1);
    // A line of one point is one sample wide.
    EXPECT_EQ(CVolumeSlicePlan(Line(50, 50, 50, 50), kLayer, 2).sliceRect.Width(), 1);
}
