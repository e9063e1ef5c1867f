/*
 * Tests the splitter by the places of its sub-panes after construction, drags, limits, resizing
 * and hiding. Span turns a pane's frame into window coordinates and takes off the splitter's
 * origin, so expectations read as (start, end) along the split axis. Neighbouring panes lie 3
 * pixels apart, which is the bar. Panes are numbered from 1, and a split has the number of the
 * pane before it.
 */
#include "TableFixture.h"
#include "controls/CSplitter.h"
#include "foundation/CException.h"
#include "views/CScrollPane.h"
#include "views/CSizeBox.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// The splitter's origin in the window. Span subtracts it and DragBar adds it, so the tests can
// count from 0.
constexpr short kLeft = 20;
constexpr short kTop = 20;

class SplitterTest : public tabletest::TableFixture {
protected:
    CSplitter* Make(short panes, bool vertical = false, short width = 300, short height = 200)
    {
        return new CSplitter(
            window, window, width, height, kLeft, kTop, sizFIXEDSTICKY, sizFIXEDSTICKY, vertical, 200, panes);
    }

    // Where a sub-pane lies along the split axis, in the splitter's coordinates: (start, end).
    static std::pair<long, long> Span(CSplitter* splitter, short index, bool vertical = false)
    {
        CPane* pane = splitter->GetNthPane(index);
        LongRect paneFrame;
        pane->GetFrame(&paneFrame);
        Rect inWindow;
        // A frame is in the pane's own coordinates, so frames of different panes can be compared
        // only after this conversion.
        pane->FrameToWindR(&paneFrame, &inWindow);
        if (vertical)
            return { inWindow.top - kTop, inWindow.bottom - kTop };
        return { inWindow.left - kLeft, inWindow.right - kLeft };
    }
    using Spans = std::vector<std::pair<long, long>>;
    static Spans AllSpans(CSplitter* splitter, short count, bool vertical = false)
    {
        Spans spans;
        for (short i = 1; i <= count; ++i)
            spans.push_back(Span(splitter, i, vertical));
        return spans;
    }
    // Drags across the middle of the splitter's height from one h to another (splitter coordinates).
    void DragBar(short from, short to)
    {
        // Works for side-by-side panes only: v is fixed and h moves.
        Drag({ Point { 100, short(kLeft + from) }, Point { 100, short(kLeft + to) } });
    }
};

TEST_F(SplitterTest, NewSplitterSharesItsLengthEvenly)
{
    CSplitter* splitter = Make(3);
    // The splits come at multiples of length / (panes + 1), 300 / 4 = 75, and the last pane takes
    // the rest. Each later pane starts 3 after the split before it.
    EXPECT_EQ(AllSpans(splitter, 3), (Spans { { 0, 75 }, { 78, 150 }, { 153, 300 } }));
    // The outer edges count as splits too: number 0 at the start and the last pane's number at the
    // end.
    EXPECT_EQ(splitter->GetSplitPosition(0), 0);
    EXPECT_EQ(splitter->GetSplitPosition(3), 300);
    // Across the split axis the panes fill the splitter.
    CPane* pane = splitter->GetNthPane(2);
    short w, h;
    pane->GetLengths(&w, &h);
    EXPECT_EQ(h, 200);

    CSplitter* stacked = Make(2, true, 100, 90);
    // 90 / 3 = 30, now measured downwards.
    EXPECT_EQ(AllSpans(stacked, 2, true), (Spans { { 0, 30 }, { 33, 90 } }));
    EXPECT_EQ(stacked->GetTopPane(), stacked->GetNthPane(1));
    EXPECT_EQ(stacked->GetBottomPane(), stacked->GetNthPane(2));
}

TEST_F(SplitterTest, SinglePaneFillsTheSplitterAndHasNoBar)
{
    CSplitter* splitter = Make(1);
    EXPECT_EQ(Span(splitter, 1), (std::pair<long, long> { 0, 300 }));
    // Presses at the two outer edges, where the outer splits lie; neither may be taken for a bar.
    DragBar(299, 150);
    DragBar(0, 150);
    EXPECT_EQ(Span(splitter, 1), (std::pair<long, long> { 0, 300 }));
}

TEST_F(SplitterTest, DraggedBarStopsAtTheNeighboursLimits)
{
    CSplitter* splitter = Make(3);
    // The bar moves by the distance dragged, 24, and does not jump to the mouse: 75 + 24 = 99.
    DragBar(76, 100);
    EXPECT_EQ(AllSpans(splitter, 3), (Spans { { 0, 99 }, { 102, 150 }, { 153, 300 } }));

    splitter->SetMinSplitForAll(40);
    // Pane 2 keeps at least 40 + 2 for the bar after it.
    DragBar(100, 250);
    // Pane 2 ends at 150 and needs 42, so it starts at 108 at the latest, and the bar before it
    // begins at 105.
    EXPECT_EQ(AllSpans(splitter, 3), (Spans { { 0, 105 }, { 108, 150 }, { 153, 300 } }));
    DragBar(106, 10);
    EXPECT_EQ(Span(splitter, 1).second, 42) << "pane 1 no smaller than 40 + 2";
}

TEST_F(SplitterTest, MaximumHoldsWhileAdjustingAndDragging)
{
    CSplitter* splitter = Make(3);
    // The new maximum is applied at once, without waiting for a drag or a resize.
    splitter->SetMaximumSplits(1, 60);
    // At most its maximum, plus 2 for the bar after it.
    EXPECT_EQ(AllSpans(splitter, 3), (Spans { { 0, 62 }, { 65, 150 }, { 153, 300 } }));
    DragBar(63, 120);
    EXPECT_EQ(Span(splitter, 1).second, 62);
    // The mouse asks for 298, but pane 3 must keep 1 pixel and the bar takes 3: 300 - 1 - 3 = 296.
    DragBar(151, 299);
    EXPECT_EQ(AllSpans(splitter, 3), (Spans { { 0, 62 }, { 65, 296 }, { 299, 300 } })) << "pane 3 keeps its minimum";
}

TEST_F(SplitterTest, ClickOnABarWithoutMovingChangesNothing)
{
    CSplitter* splitter = Make(3);
    Redraw();
    // Presses the middle column of the second bar, which covers 150 to 152.
    Click(short(kLeft + 151), 100);
    EXPECT_EQ(AllSpans(splitter, 3), (Spans { { 0, 75 }, { 78, 150 }, { 153, 300 } }));
    // The bar: black, white with a dark end of 17 pixels, black.
    EXPECT_EQ(Pixel(short(kLeft + 150), 60), 0u);
    EXPECT_EQ(Pixel(short(kLeft + 151), 60), 0xFFFFFFu);
    // 5 pixels above the lower end, so inside the dark stretch; the row 60 used for the other
    // samples is in the white one.
    EXPECT_EQ(Pixel(short(kLeft + 151), short(kTop + 200 - 5)), 0u);
    EXPECT_EQ(Pixel(short(kLeft + 152), 60), 0u);
}

TEST_F(SplitterTest, WideningGrowsTheLastPaneWithinItsMaximum)
{
    CSplitter* splitter = Make(3);
    Rect wider { 0, 0, 0, 60 };
    splitter->ChangeSize(&wider, false);
    EXPECT_EQ(AllSpans(splitter, 3), (Spans { { 0, 75 }, { 78, 150 }, { 153, 360 } }));

    splitter->SetMaximumSplits(3, 150);
    // The last pane has no bar after it, so its maximum gets no extra 2: it starts at 360 - 150 =
    // 210 and pane 2 grows up to the bar.
    EXPECT_EQ(AllSpans(splitter, 3), (Spans { { 0, 75 }, { 78, 207 }, { 210, 360 } }));
    splitter->SetMaximumSplits(3, 0);
    EXPECT_EQ(splitter->GetMaximumSplits(3), 150) << "a size of 0 is no maximum";
    // There is no pane 4, and the answer for it is 0.
    EXPECT_EQ(splitter->GetMaximumSplits(4), 0);
}

TEST_F(SplitterTest, HiddenMiddlePaneSharesItsSpaceAndComesBack)
{
    CSplitter* splitter = Make(3);
    splitter->HideSplitPane(2);
    EXPECT_FALSE(splitter->IsSplitPaneVisible(2));
    EXPECT_EQ(splitter->CountVisPanes(), 2);
    // Half of its 72 pixels on each side: both splits at 150 - 36.
    EXPECT_EQ(Span(splitter, 1), (std::pair<long, long> { 0, 114 }));
    EXPECT_EQ(Span(splitter, 3), (std::pair<long, long> { 117, 300 }));
    EXPECT_EQ(splitter->GetNextVisPane(1), 3);
    EXPECT_EQ(splitter->GetPrevVisPane(3), 1);

    splitter->ShowSplitPane(2);
    EXPECT_TRUE(splitter->IsSplitPaneVisible(2));
    auto middle = Span(splitter, 2);
    // The old place is not promised. Pane 2 gets at least its minimum, from which the 2 counted
    // for its bar are taken off, and the bars and the outer edge must fit around it.
    EXPECT_GE(middle.second - middle.first, splitter->GetAdjMinSplit(2) - 2);
    EXPECT_EQ(Span(splitter, 1).second + 3, middle.first);
    EXPECT_EQ(middle.second + 3, Span(splitter, 3).first);
    EXPECT_EQ(Span(splitter, 3).second, 300);
}

TEST_F(SplitterTest, HidingTheEndPanesGivesTheirSpaceToTheirNeighbour)
{
    CSplitter* splitter = Make(3);
    splitter->HideSplitPane(3);
    EXPECT_EQ(Span(splitter, 2), (std::pair<long, long> { 78, 300 }));
    splitter->HideSplitPane(1);
    // With pane 1 hidden, pane 2 starts at 1 and not at 0.
    EXPECT_EQ(Span(splitter, 2), (std::pair<long, long> { 1, 300 }));
    // With no visible pane left on that side the next one is 5, beyond the last number 3, and the
    // previous one is 0. A caller has to test both ends differently.
    EXPECT_EQ(splitter->GetNextVisPane(2), 5);
    EXPECT_EQ(splitter->GetPrevVisPane(2), 0);
}

TEST_F(SplitterTest, ScrollBarsCountInTheLimitsAndTheSizeBoxFollowsTheLastPane)
{
    CSplitter* splitter = Make(3);
    auto* second = new CScrollPane(
        splitter->GetNthPane(2), window, 60, 100, 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY, false, true, false);
    auto* third = new CScrollPane(
        splitter->GetNthPane(3), window, 60, 100, 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY, false, true, true);
    // The minimum of 1, 2 for the bar after the pane, and 16 for the scroll bar. The last pane has
    // no bar after it and counts 1 + 16.
    EXPECT_EQ(splitter->GetAdjMinSplit(2), 1 + 2 + 16);
    EXPECT_EQ(splitter->GetAdjMinSplit(3), 1 + 16);
    EXPECT_EQ(splitter->GetAdjMinSplit(1), 1 + 2);

    // The size box belongs to the last visible pane, so hiding pane 3 hands it to the scroll pane
    // in pane 2, and showing pane 3 hands it back.
    splitter->HideSplitPane(3);
    EXPECT_EQ(third->GetSizeBox(), nullptr);
    ASSERT_NE(second->GetSizeBox(), nullptr);
    short w, h;
    second->GetLengths(&w, &h);
    EXPECT_EQ(w, 59) << "the size box's pane is not the last: its right edge moves in";
    splitter->ShowSplitPane(3);
    EXPECT_EQ(second->GetSizeBox(), nullptr);
    EXPECT_NE(third->GetSizeBox(), nullptr);
    second->GetLengths(&w, &h);
    EXPECT_EQ(w, 60);
}

TEST_F(SplitterTest, NoPanesFailTheAssertion)
{
    // The failed assertion arrives as a CException from the constructor.
    EXPECT_THROW(Make(0), CException);
}

} // namespace
