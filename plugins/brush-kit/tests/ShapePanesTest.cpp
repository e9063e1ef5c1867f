// The corner pane's tracked corner and ovals and the polygon pane's samples: the cell under a point, its frame and
// the limits of the number of sides; both reach the rubber-band shapes through the module's settings.

#include "CPolyPickerPane.h"
#include "CRRPickerPane.h"

#include "toolbox/events/EventDriver.h"

#include <gtest/gtest.h>

namespace {

TEST(PolyPickerPane, TheCellUnderAPointGivesItsSidesAndTheFrameFollows)
{
    struct Case {
        Point where;
        short sides;
    };
    const Case cases[] = {
        { { 10, 10 }, 3 },
        { { 10, 30 }, 4 },
        { { 30, 10 }, 5 },
        { { 30, 30 }, 6 },
        { { 55, 10 }, 7 },
        { { 70, 45 }, 8 }, // the bottom-right cell
        { { 200, 200 }, 8 }, // below and right of the picture: the last row and column
        { { -5, -40 }, 3 }, // left of and above the picture
        { { 0, 0 }, 3 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPolyPickerPane::SidesAt(c.where), c.sides) << c.where.v << ',' << c.where.h;

    const Rect three = CPolyPickerPane::FrameOf(3);
    EXPECT_EQ(three.top, 2);
    EXPECT_EQ(three.left, 2);
    EXPECT_EQ(three.bottom, 24);
    EXPECT_EQ(three.right, 24);
    const Rect eight = CPolyPickerPane::FrameOf(8);
    EXPECT_EQ(eight.top, 52);
    EXPECT_EQ(eight.left, 26);
}

TEST(PolyPickerPane, SidesAreHeldToThreeToEight)
{
    CPolyPickerPane pane(nullptr, nullptr, 50, 77, 0, 0);
    EXPECT_EQ(pane.GetPolyPoints(), 3);
    pane.SetPolyPoints(6);
    EXPECT_EQ(pane.GetPolyPoints(), 6);
    pane.SetPolyPoints(12);
    EXPECT_EQ(pane.GetPolyPoints(), 8);
    pane.SetPolyPoints(-1);
    EXPECT_EQ(pane.GetPolyPoints(), 3);
}

TEST(RRPickerPane, ThePinnedMouseSetsTheCornerAndBadOvalsChangeNothing)
{
    CRRPickerPane pane(nullptr, nullptr, 50, 40, 0, 0);
    short w = 0, h = 0;
    pane.GetRadii(&w, &h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    const Rect handle = pane.GetSizeHandle();
    EXPECT_EQ(handle.bottom, 23);
    EXPECT_EQ(handle.right, 23);
    EXPECT_EQ(handle.right - handle.left, 5);

    const Rect inside = pane.TrackedCorner(Point { 20, 30 });
    EXPECT_EQ(inside.bottom, 20);
    EXPECT_EQ(inside.right, 30);
    const Rect pinnedLow = pane.TrackedCorner(Point { 0, -10 });
    EXPECT_EQ(pinnedLow.bottom, 8);
    EXPECT_EQ(pinnedLow.right, 8); // ovals of 1 x 1
    const Rect pinnedHigh = pane.TrackedCorner(Point { 300, 300 });
    EXPECT_EQ(pinnedHigh.bottom, 37);
    EXPECT_EQ(pinnedHigh.right, 47); // ovals of W - 10 x H - 10

    pane.SetRadii(0, 5);
    pane.SetRadii(41, 5);
    pane.SetRadii(5, 31);
    pane.GetRadii(&w, &h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    pane.SetRadii(40, 30);
    pane.GetRadii(&w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
}

TEST(RRPickerPane, APressOnTheHandleReleasedWithoutMovingSetsTheLargestOvals)
{
    CRRPickerPane pane(nullptr, nullptr, 50, 40, 0, 0);
    toolbox::ResetEvents();
    pane.DoClick(Point { 1, 1 }, 0, 0); // outside the handle: nothing
    short w = 0, h = 0;
    pane.GetRadii(&w, &h);
    EXPECT_EQ(w, 16);
    const Rect handle = pane.GetSizeHandle();
    toolbox::PostMouseUp(Point { short(handle.top + 2), short(handle.left + 2) });
    pane.DoClick(Point { short(handle.top + 2), short(handle.left + 2) }, 0, 0);
    pane.GetRadii(&w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    toolbox::ResetEvents();
}

} // namespace
