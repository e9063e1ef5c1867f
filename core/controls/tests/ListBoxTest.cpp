// String list boxes and tick tables on the headless desktop: rows drawn from the strings of an array, blank rows
// for empty or missing strings, and ticks toggled a row at a time by posted clicks.

#include "WidgetTestSupport.h"

#include "controls/CStringListBox.h"
#include "controls/CTickTable.h"
#include "foundation/CArray.h"
#include "foundation/CBetterString.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace widgettest;

namespace {

// Both values are passed to the box in SetUp and added back in CellInWindow, so a cell at 0, 0 of
// the table is expected at 20, 20 of the window. Changing the box's place anywhere else would make
// the tests sample the wrong pixels.
constexpr short kLeft = 20; // the enclosing pane's place in the window
constexpr short kTop = 20;

// An array of string pointers that owns its strings.
class Strings {
public:
    explicit Strings(const std::vector<const char*>& texts)
        : array(new CArray(sizeof(CBetterString*)))
    {
        for (const char* text : texts) {
            // A null text is stored as a null pointer, while "" becomes a real string of length 0.
            // The two take different paths into the list, and both have to give a blank row.
            owned.push_back(text ? std::make_unique<CBetterString>(text) : nullptr);
            // The array's elements are pointers, so Add is given the address of a pointer variable
            // and not the string itself.
            CBetterString* item = owned.back().get();
            array->Add(&item);
        }
    }
    // The destructor frees the strings but leaves the array alone. An object of this class has to
    // stay in scope for as long as a list may draw from the array.
    CArray* array;

private:
    // Holding the strings by pointer keeps their addresses fixed when the vector grows; the array
    // has those addresses from the moment of Add.
    std::vector<std::unique_ptr<CBetterString>> owned;
};

class ListBoxTest : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        icons = OpenWidgetIcons();
        // The size comes first, 240 wide and 120 high, then the place. The tests compare the
        // tables' frames and column widths with these two numbers.
        box = new CPane(window, window, 240, 120, kLeft, kTop, sizFIXEDLEFT, sizFIXEDTOP);
        box->SetWantsClicks(true);
    }
    void TearDown() override
    {
        // Opening the icons may have failed, in which case there is no file to close. Tests that
        // draw ticks assert on this value themselves.
        if (icons != kResFileNotOpened)
            CloseResFile(icons);
        Fixture::TearDown();
    }

    // How many pixels of the rectangle (window coordinates) are dark, as text is.
    long DarkPixels(const Rect& r) const
    {
        long dark = 0;
        for (short v = r.top; v < r.bottom; ++v) {
            for (short h = r.left; h < r.right; ++h) {
                UInt32 rgb = RGBOf(Pixel(h, v));
                // The sum of the three channels is compared with 384, which is an average below
                // 128, and the bool adds 0 or 1. Black (0) counts as dark; cyan (255 + 255 = 510)
                // does not.
                dark += ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF) < 3 * 0x80;
            }
        }
        return dark;
    }
    // A cell's rectangle in window coordinates.
    Rect CellInWindow(CTable* table, short row, short col) const
    {
        LongRect r;
        // A Point holds v before h, so the row goes in first and the column second.
        table->GetCellRect(Point { row, col }, &r);
        return Rect { short(kTop + r.top), short(kLeft + r.left), short(kTop + r.bottom), short(kLeft + r.right) };
    }
    Point CellMiddle(CTable* table, short row, short col) const
    {
        // The result is in window coordinates, as Click, Drag and Pixel take them. Halves are
        // rounded down by the integer division.
        Rect r = CellInWindow(table, row, col);
        return Point { short((r.top + r.bottom) / 2), short((r.left + r.right) / 2) };
    }

    ResFileRefNum icons = kResFileNotOpened;
    CPane* box = nullptr;
};

TEST_F(ListBoxTest, AStringListBoxFillsItsEnclosureAndDrawsEachRowsString)
{
    auto* list = new CStringListBox(box, window);
    LongRect frame;
    // The constructor is given no size, so a frame of 240 by 120 can only have come from the
    // enclosing box.
    list->GetFrame(&frame);
    EXPECT_EQ(frame.right - frame.left, 240);
    EXPECT_EQ(frame.bottom - frame.top, 120);
    EXPECT_EQ(list->GetColCount(), 1);
    EXPECT_EQ(list->GetColWidth(0), 240);
    EXPECT_EQ(list->GetTextIndent().v, 1);
    FontInfo info;
    // GetFontInfo reports on the font of the current port, so the list has to be prepared first or
    // the height would be compared with some other font's.
    list->Prepare(true);
    GetFontInfo(&info);
    EXPECT_EQ(list->GetDefRowHeight(), info.ascent + info.descent + info.leading + 1);

    // One row for each case: ordinary text, an empty string, a null pointer, and text wider than
    // the 240 pixels of the column.
    Strings strings({ "Alpha", "", nullptr, "A string much too long to be shown whole in a cell of this list box" });
    list->SetArray(strings.array, true);
    ASSERT_EQ(list->GetRowCount(), 4);
    Redraw();
    // A low bound of 10 asks for some ink without tying the test to the exact shapes of a font.
    EXPECT_GT(DarkPixels(CellInWindow(list, 0, 0)), 10);
    EXPECT_EQ(DarkPixels(CellInWindow(list, 1, 0)), 0) << "an empty string";
    EXPECT_EQ(DarkPixels(CellInWindow(list, 2, 0)), 0) << "no string";
    Rect longRow = CellInWindow(list, 3, 0);
    EXPECT_GT(DarkPixels(longRow), 10);
    // The cell ends at window column 260, so this strip is columns 258 and 259. Text cut off by
    // the cell's edge, instead of shortened to fit, would be likely to leave ink here.
    Rect lastPixels { longRow.top, short(longRow.right - 2), longRow.bottom, longRow.right };
    EXPECT_EQ(DarkPixels(lastPixels), 0) << "truncated inside the cell";
}

// A list that gives up the keyboard focus outlines its selection; its names stay as dark as before.
TEST_F(ListBoxTest, AStringListBoxWithoutTheFocusKeepsItsTextDark)
{
    auto* list = new CStringListBox(box, window);
    Strings strings({ "Alpha", "Beta" });
    list->SetArray(strings.array, true);
    ASSERT_TRUE(list->BecomeGopher(true));
    Redraw();
    const long focused = DarkPixels(CellInWindow(list, 1, 0));
    // Without this, a row that drew nothing in both states would pass the comparison below as 0
    // equal to 0.
    ASSERT_GT(focused, 10);
    ASSERT_TRUE(list->BecomeGopher(false));
    // The window is drawn again after the focus is given up, so the second count is taken from
    // fresh pixels and not from those of the focused list.
    Redraw();
    EXPECT_EQ(DarkPixels(CellInWindow(list, 1, 0)), focused);
}

TEST_F(ListBoxTest, ATickTableTogglesTheClickedRowAndShowsTicksInsteadOfAHilite)
{
    ASSERT_NE(icons, kResFileNotOpened);
    auto* ticks = new CTickTable(box, window, kGreenIcon, 0);
    tabletest::ChangeRecorder recorder;
    // The recorder listens before the array is set. The total of 3 expected further down therefore
    // also shows that filling the table counts as no change of selection.
    recorder.DependUpon(ticks);
    Strings strings({ "One", "Two", "Three" });
    ticks->SetArray(strings.array, true);
    EXPECT_EQ(ticks->GetColCount(), 2);
    // The tick column is as wide as a row is high, which makes its cells square; the text column
    // gets what is left of the 240 pixels.
    EXPECT_EQ(ticks->GetColWidth(0), ticks->GetDefRowHeight());
    EXPECT_EQ(ticks->GetColWidth(1), 240 - ticks->GetDefRowHeight());
    Redraw();

    auto tickColour = [&](short row) {
        Point p = CellMiddle(ticks, row, 0);
        return RGBOf(Pixel(p.h, p.v));
    };
    const UInt32 green = 0x00FF00, cyan = 0x00FFFF; // selected, not selected
    Rect blankPart = CellInWindow(ticks, 1, 1);
    blankPart.left = short(blankPart.right - 20);
    // With the cell's right edge at 260 this is column 255, well past the short word "Two". Its
    // colour is taken before the first click, so that a hilite laid over the row would show as a
    // difference.
    Point blank { short((blankPart.top + blankPart.bottom) / 2), short(blankPart.right - 5) };
    UInt32 background = Pixel(blank.h, blank.v);
    for (short row = 0; row < 3; ++row)
        EXPECT_EQ(tickColour(row), cyan) << row;

    // Clicks anywhere on a row toggle it and never replace the selection.
    for (short row : { 1, 2 }) {
        // Column 1 holds the text, so these two clicks show that a row can be toggled away from
        // its tick.
        Point p = CellMiddle(ticks, row, 1);
        Click(p.h, p.v);
    }
    // Selecting a row selects both of its cells, although the click fell in just one.
    EXPECT_TRUE(ticks->IsSelected(Point { 1, 0 }) && ticks->IsSelected(Point { 1, 1 }));
    EXPECT_TRUE(ticks->IsSelected(Point { 2, 0 }));
    EXPECT_FALSE(ticks->IsSelected(Point { 0, 0 }));
    EXPECT_EQ(tickColour(1), green);
    EXPECT_EQ(tickColour(2), green);
    EXPECT_EQ(Pixel(blank.h, blank.v), background) << "no hilite";
    // This time the click is on the tick itself. It turns row 1 off again and must leave row 2
    // selected.
    Point again = CellMiddle(ticks, 1, 0);
    Click(again.h, again.v);
    EXPECT_FALSE(ticks->IsSelected(Point { 1, 0 }));
    EXPECT_EQ(tickColour(1), cyan);
    EXPECT_TRUE(ticks->IsSelected(Point { 2, 0 }));
    // Three clicks, three notices: two rows switched on and one switched off.
    EXPECT_EQ(recorder.Count(kTableSelectionChanged), 3);

    // Released off the row: nothing changes, and the tick is no longer pressed.
    Drag({ CellMiddle(ticks, 0, 1), CellMiddle(ticks, 2, 1) });
    EXPECT_FALSE(ticks->IsSelected(Point { 0, 0 }));
    EXPECT_TRUE(ticks->IsSelected(Point { 2, 0 }));
    // The drag began on row 0, so that row was pressed for a while; the hot row has to be cleared
    // even though the release toggled nothing.
    EXPECT_EQ(ticks->GetHotRow(), CTickTable::kNoHotRow);
    EXPECT_EQ(recorder.Count(kTableSelectionChanged), 3);
    // The recorder is a local and goes away at the end of this body, while the table lives on
    // until the fixture is torn down. The link has to be cut before that.
    recorder.CancelDependency(ticks);
}

TEST_F(ListBoxTest, ATickTableTemplateNamesItsIconsAndCursorAfterTheTablesFields)
{
    ASSERT_NE(icons, kResFileNotOpened);
    auto* ticks = new CTickTable();
    // The two extra words follow the table's own fields in the template: the icon base first, then
    // the cursor.
    ticks->IViewTemp(box, window, tabletest::TableTemplate(0, { kGreenIcon, 128 }).data());
    EXPECT_EQ(ticks->GetIconBaseID(), kGreenIcon);
    EXPECT_EQ(ticks->GetCursorID(), 128);
    // No array is set in this test, so the row count comes from the template alone.
    EXPECT_EQ(ticks->GetRowCount(), 4);
    EXPECT_EQ(ticks->GetColCount(), 2);
    EXPECT_EQ(ticks->GetTextIndent().v, 1);
    LongRect frame;
    ticks->GetFrame(&frame);
    EXPECT_EQ(frame.right - frame.left, 240) << "fitted to its enclosure";
    EXPECT_EQ(ticks->GetColWidth(0) + ticks->GetColWidth(1), 240);
    EXPECT_EQ(ticks->GetHotRow(), CTickTable::kNoHotRow);
}

TEST_F(ListBoxTest, ATickTableWithoutItsIconsIsNotMade)
{
    // 900 names no icons in the open files. The constructor throws, and the language then frees
    // the memory that new had taken, so nothing is left to delete.
    EXPECT_EQ(FailureOf([&] { new CTickTable(box, window, 900, 0); }), resNotFound);
}

} // namespace
