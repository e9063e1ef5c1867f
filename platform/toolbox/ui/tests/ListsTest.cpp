/*
 * Checks the list's cell storage, selection, scrolling and drawing through a list whose definition
 * procedure records its calls and draws nothing. SetUp puts an empty one-column list with a
 * vertical scroll bar into a shown window, and the tests fill it with AddRows. The definition is
 * called during setup and filling too, so a test clears gCalls just before the step it examines.
 * Points are local to the window, except for events posted to the queue, which are global.
 */
#include "toolbox/ui/Lists.h"

#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the list asked of its definition procedure: message, row and whether the row was selected.
struct Call {
    SInt16 message;
    SInt16 row;
    bool selected;
    // Lets whole vectors of calls be compared with the expected ones.
    bool operator==(const Call&) const = default;
};
std::vector<Call> gCalls;

void RecordingDefinition(SInt16 message, Boolean selected, Rect*, Cell cell, SInt16, SInt16, ListHandle)
{
    gCalls.push_back(Call { message, cell.v, selected != 0 });
}

class ListsTest : public testing::Test {
protected:
    void SetUp() override
    {
        toolbox::UseVirtualClock(true);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        // The order is top, left, bottom, right: 300 pixels high and 200 wide.
        Rect content { 50, 50, 350, 250 };
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &window), noErr);
        ShowWindow(window);
        SetPortWindowPort(window);
        gCalls.clear();
        ListDefSpec spec {};
        spec.defType = kListDefUserProcType;
        spec.u.userProc = RecordingDefinition;
        // Bounds from row 0 to 0 and column 0 to 1: no rows yet, but one column for LAddRow to
        // extend.
        ListBounds rows { 0, 0, 0, 1 };
        // A cell height of 20 in a view 100 pixels high puts five rows in sight. Of the flags, the
        // first turns drawing on and the last asks for the vertical scroll bar.
        ASSERT_EQ(
            CreateCustomList(&view, &rows, Point { 20, 0 }, &spec, window, true, false, false, true, &list), noErr);
    }

    void TearDown() override
    {
        // A test that disposes the list itself sets it to null. The list goes before the windows
        // because it lives in one of them.
        if (list)
            LDispose(list);
        toolbox::DisposeAllWindows();
        toolbox::ResetEvents();
        toolbox::UseVirtualClock(false);
    }

    void AddRows(const std::vector<std::string>& texts)
    {
        for (const std::string& text : texts) {
            ListBounds bounds;
            // Rows count from 0, so the bottom bound is the number of rows, and inserting there
            // appends. The row returned is the one to fill: 0 in an empty list, then 1.
            SInt16 row = LAddRow(1, GetListDataBounds(list, &bounds)->bottom, list);
            LSetCell(text.data(), SInt16(text.size()), Cell { row, 0 }, list);
        }
    }

    std::string CellText(SInt16 row)
    {
        char text[64];
        // Goes in as the buffer's room and comes back as the bytes copied. The text has no
        // terminating zero, so the string is built from that length; a cell outside the list gives
        // an empty one.
        SInt16 length = sizeof text;
        LGetCell(text, &length, Cell { row, 0 }, list);
        return std::string(text, size_t(length));
    }

    // The middle of a row as it is placed now.
    Point RowPoint(SInt16 row)
    {
        // Follows scrolling, so a point must be taken anew after the list moves. Unscrolled, row 1
        // spans v 30 to 50 and gives 40.
        Rect r;
        LRect(&r, Cell { row, 0 }, list);
        return Point { SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2) };
    }

    WindowRef window = nullptr;
    Rect view { 10, 10, 110, 110 }; // five rows of 20 pixels
    ListHandle list = nullptr;
};

TEST_F(ListsTest, RowsKeepTheirDataThroughInsertionAndRemoval)
{
    AddRows({ "one", "two", "four" });
    // Inserts before row 2, which moves "four" down to row 3.
    LAddRow(1, 2, list);
    LSetCell("three", 5, Cell { 2, 0 }, list);
    EXPECT_EQ(CellText(0), "one");
    EXPECT_EQ(CellText(2), "three");
    EXPECT_EQ(CellText(3), "four");
    // The count comes first: two rows from row 0 go, leaving "three" and "four" as rows 0 and 1.
    LDelRow(2, 0, list);
    ListBounds bounds;
    EXPECT_EQ(GetListDataBounds(list, &bounds)->bottom, 2);
    EXPECT_EQ(CellText(0), "three");

    // A short buffer takes what fits; cells outside the list are empty and are not written.
    char two[2];
    SInt16 length = sizeof two;
    LGetCell(two, &length, Cell { 0, 0 }, list);
    EXPECT_EQ(length, 2);
    LSetCell("x", 1, Cell { 7, 0 }, list);
    EXPECT_EQ(CellText(7), "");
    // A count of 0 removes all rows.
    LDelRow(0, 0, list);
    EXPECT_EQ(GetListDataBounds(list, &bounds)->bottom, 0);
}

TEST_F(ListsTest, ClicksSelectOneRowOrAddWithShiftAndASecondClickIsADoubleClick)
{
    AddRows({ "a", "b", "c" });
    EXPECT_FALSE(LClick(RowPoint(1), 0, list));
    Cell selected { 0, 0 };
    // With true, LGetSelect searches on from the given cell and stores the row it finds; with
    // false it tests that one cell.
    ASSERT_TRUE(LGetSelect(true, &selected, list));
    EXPECT_EQ(selected.v, 1);
    EXPECT_TRUE(LClick(RowPoint(1), 0, list)) << "the same row again at once";
    // Shift adds row 2 and keeps row 1, which the two single-cell tests confirm.
    LClick(RowPoint(2), shiftKey, list);
    Cell first { 1, 0 };
    Cell third { 2, 0 };
    EXPECT_TRUE(LGetSelect(false, &first, list));
    EXPECT_TRUE(LGetSelect(false, &third, list));

    // From here Shift no longer adds: the click on row 0 replaces the whole selection. The search
    // is then resumed from row 1 to show that nothing else is selected.
    SetListSelectionFlags(list, lOnlyOne);
    LClick(RowPoint(0), shiftKey, list);
    selected = Cell { 0, 0 };
    ASSERT_TRUE(LGetSelect(true, &selected, list));
    EXPECT_EQ(selected.v, 0);
    ++selected.v;
    EXPECT_FALSE(LGetSelect(true, &selected, list)) << "one row only";
    EXPECT_FALSE(LClick(Point { 200, 60 }, 0, list)) << "below the rows";
    // The click below the rows did not replace the last cell clicked.
    EXPECT_EQ(LLastClick(list).v, 0);
}

TEST_F(ListsTest, TheDefinitionDrawsVisibleRowsAndHearsTheEndWhileDrawingCanBeTurnedOff)
{
    AddRows({ "a", "b", "c", "d", "e", "f", "g", "h" });
    gCalls.clear();
    LSetSelect(true, Cell { 1, 0 }, list);
    EXPECT_EQ(gCalls, (std::vector<Call> { { lHiliteMsg, 1, true } }));
    gCalls.clear();
    LSetSelect(true, Cell { 7, 0 }, list);
    // The row is selected all the same, which the second LAutoScroll depends on.
    EXPECT_TRUE(gCalls.empty()) << "row 7 is out of sight";
    LAutoScroll(list);
    ListBounds visible;
    GetListVisibleCells(list, &visible);
    EXPECT_EQ(visible.top, 0) << "the first selected row is in sight already";
    // Row 7 is now the first selected row. Eight rows with five in sight allow a top row of 3 at
    // most, so rows 3 to 7 show and the scroll bar stands at its maximum.
    LSetSelect(false, Cell { 1, 0 }, list);
    LAutoScroll(list);
    GetListVisibleCells(list, &visible);
    EXPECT_EQ(visible.top, 3);
    EXPECT_EQ(GetControlValue(GetListVerticalScrollBar(list)), 3);
    EXPECT_EQ(GetControlMaximum(GetListVerticalScrollBar(list)), 3);

    LSetDrawingMode(false, list);
    gCalls.clear();
    LUpdate(nullptr, list);
    // Row 4 is in sight, so the silence is due to the drawing mode and not to its position.
    LSetCell("z", 1, Cell { 4, 0 }, list);
    EXPECT_TRUE(gCalls.empty());
    LSetDrawingMode(true, list);
    LUpdate(nullptr, list);
    // One call for each row in sight; a null region redraws them all.
    EXPECT_EQ(gCalls.size(), 5u);
    gCalls.clear();
    LDispose(list);
    // Keeps TearDown from disposing the list a second time.
    list = nullptr;
    EXPECT_EQ(gCalls, (std::vector<Call> { { lCloseMsg, 0, false } }));
}

TEST_F(ListsTest, ClicksInTheScrollBarScroll)
{
    AddRows({ "a", "b", "c", "d", "e", "f", "g", "h" });
    Rect bar;
    GetControlBounds(GetListVerticalScrollBar(list), &bar);
    // Five pixels above the bar's lower end and centred across it, which falls in the down arrow.
    Point downArrow { SInt16(bar.bottom - 5), SInt16((bar.left + bar.right) / 2) };
    Point global = downArrow;
    LocalToGlobal(&global);
    // The release is queued first because LClick follows the press in the bar until the button
    // comes up. The queue takes global points, while LClick takes the local one.
    toolbox::PostMouseUp(global);
    LClick(downArrow, 0, list);
    ListBounds visible;
    EXPECT_GE(GetListVisibleCells(list, &visible)->top, 1);
}

// The part of the view that no row covers is erased when the list is drawn, so rows removed (or, in a view that
// holds part of one more row, rows scrolled away) leave nothing behind. The rows themselves are the definition's to
// draw: this one draws nothing, so they keep what was painted.
TEST_F(ListsTest, TheViewBeyondTheLastRowIsErasedWhenTheListIsDrawn)
{
    AddRows({ "a", "b", "c", "d", "e", "f", "g", "h" });
    SetPortWindowPort(window);
    ForeColor(blackColor);
    PaintRect(&view);
    // Rows 0 and 1 remain and cover v 10 to 50 of the view. The sample at view.top + 45 is v 55,
    // just below them, and the one at v 15 lies in row 0.
    LDelRow(6, 2, list);
    LUpdate(nullptr, list);
    const auto whiteAt = [](SInt16 h, SInt16 v) {
        RGBColor c {};
        GetCPixel(h, v, &c);
        return c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF;
    };
    EXPECT_FALSE(whiteAt(SInt16(view.left + 5), SInt16(view.top + 5))) << "row 0 is the definition's";
    EXPECT_TRUE(whiteAt(SInt16(view.left + 5), SInt16(view.top + 45))) << "below the second row";
    EXPECT_TRUE(whiteAt(SInt16(view.left + 5), SInt16(view.bottom - 2)));
}

TEST(ListsCreationTest, MissingPartsAreRefused)
{
    // Starts as a value that is not null and is not followed, so the last check proves that a
    // refused creation clears it.
    ListHandle list = reinterpret_cast<ListHandle>(1);
    Rect view { 0, 0, 10, 10 };
    ListBounds rows { 0, 0, 0, 1 };
    ListDefSpec spec {};
    // The window is the part left out here.
    EXPECT_EQ(CreateCustomList(&view, &rows, Point {}, &spec, nullptr, true, false, false, false, &list), paramErr);
    EXPECT_EQ(list, nullptr);
}

} // namespace
