#include "shared/widgets/CKRVLayerScalePane.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An inset frame of the given inner height, 30 pixels wide.
Rect Inner(short height) { return Rect { 10, 4, short(10 + height), 34 }; }

std::vector<short> Every(short from, short to, short step)
{
    std::vector<short> ys;
    for (short y = from; y <= to; y = short(y + step))
        ys.push_back(y);
    return ys;
}

} // namespace

TEST(LayerScale, TicksFollowTheStackLength)
{
    // 11 layers in 60 pixels: the step 10 / 20 is taken as 1, a tick every 6 pixels below the top end line.
    CKRVLayerScalePane::Layout eleven = CKRVLayerScalePane::LayoutIn(Inner(60), 0, 0, 0, 10);
    EXPECT_EQ(eleven.ticks, Every(16, 70, 6));
    EXPECT_EQ(eleven.xTick, 10 + (29 - 10 - 4) / 3);
    // 40 layers: a ruler every 2 pixels from end line to end line, whatever the current layer.
    for (long current : { 0L, 17L, 39L })
        EXPECT_EQ(CKRVLayerScalePane::LayoutIn(Inner(60), current, 0, 0, 39).ticks, Every(10, 70, 2));
    // 29 layers in 30 pixels: every other layer gets a tick.
    EXPECT_EQ(CKRVLayerScalePane::LayoutIn(Inner(30), 0, 0, 0, 28).ticks.size(), 14u);
}

TEST(LayerScale, APaneTooLowForItsTicksStillDrawsEveryLayer)
{
    for (short height : { 0, 1, 2 }) {
        CKRVLayerScalePane::Layout layout = CKRVLayerScalePane::LayoutIn(Inner(height), 1, 0, 0, 5);
        EXPECT_EQ(layout.ticks.size(), 5u) << height;
    }
}

TEST(LayerScale, MarkerAndBrackets)
{
    struct Case {
        long current, above, below, last;
        short height;
        short marker, yA, yB;
        bool upper, lower;
    };
    const Case cases[] = {
        // Layer 5 of 9, two neighbours each side, 80 pixels: both brackets.
        { 4, 2, 2, 8, 80, 50, 30, 70, true, true },
        // Layer 1 of 10 with neighbours: yA is the marker itself, so neither bracket.
        { 0, 2, 2, 9, 80, 10, 10, 27, false, false },
        // No neighbours (the deconvolution dialog): never a bracket.
        { 4, 0, 0, 8, 80, 50, 50, 50, false, false },
        // Neighbours on one side only: neither bracket.
        { 4, 0, 3, 8, 80, 50, 50, 80, false, false },
    };
    for (const Case& c : cases) {
        CKRVLayerScalePane::Layout layout
            = CKRVLayerScalePane::LayoutIn(Inner(c.height), c.current, c.above, c.below, c.last);
        EXPECT_EQ(layout.marker, c.marker) << c.current;
        EXPECT_EQ(layout.above, c.yA) << c.current;
        EXPECT_EQ(layout.below, c.yB) << c.current;
        EXPECT_EQ(layout.upperBracket, c.upper) << c.current;
        EXPECT_EQ(layout.lowerBracket, c.lower) << c.current;
    }
}

TEST(LayerScale, SettersStoreTheZeroBasedCurrentAndLastIndex)
{
    CKRVLayerScalePane pane;
    EXPECT_EQ(pane.GetLast(), 0);
    pane.SetCount(9);
    pane.SetCurrent(5);
    EXPECT_EQ(pane.GetLast(), 8);
    EXPECT_EQ(pane.GetCurrent(), 4);
}
