/*
 * Checks how array and switcher panes place the panels that are created inside them. A panel is
 * made at 0, 0 with the pane as its enclosure, and the pane then moves it into a cell or, in a
 * switcher, to the centre. The tests read positions back through window coordinates and compare
 * them with the pane's own cells or with worked numbers.
 */
#include "TableFixture.h"

#include "controls/CViewArrayPane.h"
#include "controls/CViewSwitcherPane.h"

namespace {

using ViewArrayTest = tabletest::TableFixture;

// A plain pane of the given height inside enclosure.
CPane* Panel(CView* enclosure, CBureaucrat* supervisor, short height)
{
    return new CPane(enclosure, supervisor, 150, height, 0, 0, sizFIXEDLEFT, sizFIXEDTOP);
}

// Where pane's top-left lies in the frame of its enclosing array pane.
LongPt PlaceOf(CPane* pane, CPane* enclosure)
{
    LongRect frame;
    pane->GetFrame(&frame);
    // Each pane's frame has its own coordinates, so both are converted to the window's before they
    // are subtracted.
    Rect inWindow, enclosureInWindow;
    pane->FrameToWindR(&frame, &inWindow);
    LongRect enclosureFrame;
    enclosure->GetFrame(&enclosureFrame);
    enclosure->FrameToWindR(&enclosureFrame, &enclosureInWindow);
    return LongPt { inWindow.top - enclosureInWindow.top, inWindow.left - enclosureInWindow.left };
}

TEST_F(ViewArrayTest, RowsTakeTheHeightsOfTheirPanels)
{
    auto* list = new CViewArrayPane(window, director, 200, 250, 0, 0, SizingOption(10), SizingOption(10));
    const short heights[] = { 40, 60, 40 };
    std::vector<CPane*> panels;
    for (short height : heights)
        panels.push_back(Panel(list, list, height));
    ASSERT_EQ(list->GetRowCount(), 3);
    long top = 0;
    for (int i = 0; i < 3; ++i) {
        // Each row is its panel's height plus the one row border width.
        EXPECT_EQ(list->GetRowHeight(short(i)) - heights[i], list->GetRowHeight(0) - heights[0]) << i;
        LongRect cell;
        // A cell is a Point with the row as v and the column as h, both from 0.
        list->GetCellRect(Point { short(i), 0 }, &cell);
        EXPECT_EQ(cell.top, top) << i;
        EXPECT_EQ(cell.bottom - cell.top, list->GetRowHeight(short(i)));
        LongPt place = PlaceOf(panels[size_t(i)], list);
        EXPECT_EQ(place.v, cell.top) << i;
        EXPECT_EQ(place.h, cell.left) << i;
        top = cell.bottom;
    }
    EXPECT_GE(list->GetRowHeight(0), 40);

    // Clicks select nothing.
    tabletest::ChangeRecorder recorder;
    list->AddDependent(&recorder);
    Click(20, 70);
    Drag({ Point { 5, 20 }, Point { 130, 20 } });
    EXPECT_EQ(recorder.Count('TAB0'), 0);
    // Covers rows 0 to 2 of column 0; the bottom and right ends are exclusive.
    Rect all { 0, 0, 3, 1 };
    list->SelectRect(&all, false, true);
    Point cell { 0, 0 };
    EXPECT_FALSE(list->GetSelect(false, &cell));
    // The recorder is local and goes away before the list does, so it must be taken off first.
    list->RemoveDependent(&recorder);
}

TEST_F(ViewArrayTest, TwoColumnsFillRowByRow)
{
    auto* list = new CViewArrayPane(window, director, 320, 250, 0, 0, SizingOption(10), SizingOption(10));
    list->AddCol(1, 0);
    ASSERT_EQ(list->GetColCount(), 2);
    std::vector<CPane*> panels;
    for (int i = 0; i < 5; ++i)
        panels.push_back(Panel(list, list, 30));
    LongRect cell;
    // The fifth panel has index 4: with two columns that is row 4 / 2 = 2, column 0.
    list->GetCellRect(Point { 2, 0 }, &cell);
    LongPt place = PlaceOf(panels[4], list);
    EXPECT_EQ(place.v, cell.top);
    EXPECT_EQ(place.h, cell.left);
}

TEST_F(ViewArrayTest, ASwitcherShowsOneViewOrNone)
{
    auto* switcher = new CViewSwitcherPane(window, director, 200, 100, 0, 0, SizingOption(20), SizingOption(10));
    CPane* first = Panel(switcher, switcher, 40);
    CPane* second = Panel(switcher, switcher, 60);
    switcher->SelectView(2);
    EXPECT_EQ(switcher->GetCurrentView(), second);
    EXPECT_TRUE(second->IsVisible());
    EXPECT_FALSE(first->IsVisible());
    // Centred in the 200 by 100 pane: (100 - 60) / 2 = 20 down and (200 - 150) / 2 = 25 across.
    EXPECT_EQ(PlaceOf(second, switcher).v, 20);
    EXPECT_EQ(PlaceOf(second, switcher).h, 25);
    // Views count from 1, so with two of them 0 and 3 lie just outside the range, and both hide
    // everything.
    for (long index : { 0L, 3L }) {
        switcher->SelectView(index);
        EXPECT_EQ(switcher->GetCurrentView(), nullptr);
        EXPECT_FALSE(first->IsVisible());
        EXPECT_FALSE(second->IsVisible());
    }
}

} // namespace
