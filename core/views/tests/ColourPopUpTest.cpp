// Colour pop-up menus: the grid each table size gets, the item under a point, the placement that keeps the menu
// on the screen, and a choice made with the mouse.

#include "toolbox/events/EventDriver.h"
#include "toolbox/quickdraw/Screen.h"
#include "views/ColourPopUp.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

// A table of n greys, entry i of level i.
CTabHandle GreyTable(short n)
{
    // The allocation runs from the start of the record to ctTable plus exactly n entries, so it
    // does not depend on how many entries the struct itself declares. ctSize then holds the count
    // less one, as colour tables do: 27 colours give 26.
    auto table = reinterpret_cast<CTabHandle>(NewHandleClear(Size(offsetof(ColorTable, ctTable) + n * sizeof(ColorSpec))));
    (**table).ctSize = SInt16(n - 1);
    for (short i = 0; i < n; ++i) {
        // A step of 97 gives every entry its own level and still fits 16 bits: entry 255 has 255 *
        // 97 = 24735.
        UInt16 level = UInt16(i * 97);
        (**table).ctTable[i] = ColorSpec { i, RGBColor { level, level, level } };
    }
    return table;
}

TEST(ColourPopUp, EachTableSizeHasItsGrid)
{
    struct Case {
        short colours;
        short columns;
        short rows;
        short cell;
    };
    // Rows are the colours divided by the columns, rounded up: 27 fill 3 rows of 9, while 30 need
    // a fourth row that holds 3. Four colours still get 9 columns, so 5 cells of that row have no
    // colour.
    const Case cases[] = {
        { 16, 4, 4, 17 },
        { 256, 16, 16, 12 },
        { 2, 2, 1, 17 },
        { 27, 9, 3, 17 },
        { 30, 9, 4, 17 }, // the last row, short, still shows
        { 4, 9, 1, 17 },
    };
    for (const Case& c : cases) {
        CTabHandle table = GreyTable(c.colours);
        ColourGrid grid = ColourGridOf(table);
        EXPECT_EQ(grid.colours, c.colours);
        EXPECT_EQ(grid.columns, c.columns) << c.colours;
        EXPECT_EQ(grid.rows, c.rows) << c.colours;
        EXPECT_EQ(grid.cell, c.cell) << c.colours;
        // The menu must measure exactly what its grid covers, or points and cells would not match:
        // 256 colours give 16 * 12 = 192 pixels each way.
        ColourMenuHandle menu = NewColourMenu(kColourPopUpMenuID, table);
        EXPECT_EQ(GetMenuWidth((**menu).menu), c.columns * c.cell);
        EXPECT_EQ(GetMenuHeight((**menu).menu), c.rows * c.cell);
        DisposeColourMenu(menu);
        DisposeCTable(table);
    }
    // Without a table the main screen decides: 32 bits show 81 colours in 9 columns.
    ColourGrid screen = ColourGridOf(nullptr);
    EXPECT_EQ(screen.colours, 81);
    EXPECT_EQ(screen.columns, 9);
    EXPECT_EQ(screen.rows, 9);
}

TEST(ColourPopUp, ItemsRunInReadingOrderAndOnlyCellsWithAColourCount)
{
    CTabHandle table = GreyTable(27);
    ColourGrid grid = ColourGridOf(table);
    Rect menu { 100, 50, short(100 + 3 * 17), short(50 + 9 * 17) };
    struct Case {
        short h;
        short v;
        short item;
    };
    // Cells are 17 pixels wide and include their first and last pixel: h 50 + 8 * 17 + 16 is the
    // last pixel of column 9. One pixel left of the menu, or on its bottom edge at 100 + 3 * 17,
    // there is no item.
    const Case cases[] = {
        { 50, 100, 1 },
        { 50 + 8 * 17 + 16, 100 + 16, 9 },
        { 50, 100 + 17, 10 },
        { 50 + 8 * 17, 100 + 2 * 17, 27 },
        { 49, 100, 0 },
        { 50, 100 + 3 * 17, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColourItemAt(menu, grid, Point { c.v, c.h }), c.item) << c.h << "," << c.v;
    // Items count from 1, so item 12 is cell 11 from zero: row 11 / 9 = 1, column 11 % 9 = 2.
    Rect cell = ColourCellRect(menu, grid, 12);
    EXPECT_EQ(cell.left, 50 + 2 * 17);
    EXPECT_EQ(cell.top, 100 + 17);
    DisposeCTable(table);

    CTabHandle four = GreyTable(4);
    EXPECT_EQ(ColourItemAt(menu, ColourGridOf(four), Point { 100, short(50 + 5 * 17) }), 0) << "a cell past the colours";
    DisposeCTable(four);
}

TEST(ColourPopUp, AMenuNearTheScreenEdgeMovesToStayFourPixelsInside)
{
    CTabHandle table = GreyTable(256);
    ColourMenuHandle menu = NewColourMenu(kColourPopUpMenuID, table);
    Rect screen = toolbox::ScreenBounds();
    struct Case {
        short top;
        short left;
        short wantTop;
        short wantLeft;
    };
    const Case cases[] = {
        { 40, 30, 40, 30 },
        { 40, short(screen.right - 10), 40, short(screen.right - 4 - 192) },
        { short(screen.bottom - 10), 30, short(screen.bottom - 4 - 192), 30 },
    };
    for (const Case& c : cases) {
        Rect placed {};
        short item = 1;
        // The point carries the left edge in v and the top in h, the reverse of the usual order,
        // and the wanted positions hold only if the definition reads it that way.
        ColourMenuDefinition(kMenuPopUpMsg, (**menu).menu, &placed, Point { c.left, c.top }, &item);
        EXPECT_EQ(placed.top, c.wantTop);
        EXPECT_EQ(placed.left, c.wantLeft);
        EXPECT_EQ(placed.bottom - placed.top, 192);
        EXPECT_EQ(placed.right - placed.left, 192);
    }
    DisposeColourMenu(menu);
    DisposeCTable(table);
}

TEST(ColourPopUp, TheMouseChoosesAColourAndAReleaseOutsideChoosesNothing)
{
    toolbox::ResetEvents();
    CTabHandle table = GreyTable(27);
    Point where { 100, 100 };
    RGBColor chosen { 1, 2, 3 };
    // The release is queued before the call, because the pop-up tracks the mouse until it finds
    // one. It falls in the middle of the second row's third cell, which is item 9 + 3 = 12.
    toolbox::PostMouseUp(Point { short(where.v + 17 + 8), short(where.h + 2 * 17 + 8) });
    // The menu ID comes back in the high word and the item in the low word.
    EXPECT_EQ(PopUpColourTable(where, table, &chosen, 0), (long(kColourPopUpMenuID) << 16) | 12);
    EXPECT_EQ(chosen.red, (**table).ctTable[11].rgb.red);

    RGBColor untouched { 1, 2, 3 };
    toolbox::PostMouseUp(Point { 20, 20 });
    EXPECT_EQ(PopUpColourTable(where, table, &untouched, 3), 0);
    EXPECT_EQ(untouched.red, 1);
    EXPECT_EQ(untouched.green, 2);
    EXPECT_EQ(PopUpColourPalette(where, 31999, &untouched, 0), 0) << "a missing table";
    DisposeCTable(table);
    toolbox::ResetEvents();
}

} // namespace
