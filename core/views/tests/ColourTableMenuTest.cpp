/*
 * Checks the colour table menu: its measured size, the colour behind an item, and the result of
 * picking a swatch with a queued mouse release. Items count from 1 and table entries from 0, so
 * item 5 reads entry 4.
 */
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/events/EventDriver.h"
#include "views/ColourTableMenus.h"

#include <gtest/gtest.h>

namespace {

TEST(ColourTableMenuTest, AnItemStandsForTheTableEntryBeforeIt)
{
    CTabHandle table = GetCTable(8);
    ASSERT_NE(table, nullptr);
    MenuRef menu = NewCTableMenu(8, 1066);
    ASSERT_NE(menu, nullptr);
    // 256 colours: 16 a row.
    EXPECT_EQ(GetMenuWidth(menu), 16 * 16 + 2);
    EXPECT_EQ(GetMenuHeight(menu), 16 * 16 + 2);
    RGBColor colour { 1, 2, 3 };
    GetCTableMenuItemColour(menu, 5, &colour);
    EXPECT_EQ(colour.red, (**table).ctTable[4].rgb.red);
    EXPECT_EQ(colour.blue, (**table).ctTable[4].rgb.blue);
    RGBColor untouched { 1, 2, 3 };
    GetCTableMenuItemColour(menu, 0, &untouched);
    // Items 0 and 257 lie just outside 1 to 256, and the colour passed in must survive both.
    GetCTableMenuItemColour(menu, 257, &untouched);
    EXPECT_EQ(untouched.red, 1);

    // Choosing the third swatch of the second row.
    toolbox::ResetEvents();
    // Inserting with -1 puts the menu among the pop-ups, where PopUpMenuSelect needs it.
    InsertMenu(menu, -1);
    Point where { 100, 100 };
    toolbox::PostMouseUp(Point { short(where.v + 2 + 16 + 7), short(where.h + 2 + 32 + 7) });
    // Second row, third column: 16 + 3 = 19.
    EXPECT_EQ(PopUpMenuSelect(menu, where.v, where.h, 1), (1066L << 16) | 19);
    DeleteMenu(1066);
    DisposeCTableMenu(menu);
    DisposeCTable(table);
}

TEST(ColourTableMenuTest, AMissingTableLeavesTheColourAlone)
{
    MenuRef menu = NewCTableMenu(31999, 1066);
    RGBColor colour { 1, 2, 3 };
    GetCTableMenuItemColour(menu, 1, &colour);
    EXPECT_EQ(colour.green, 2);
    DisposeCTableMenu(menu);
}

} // namespace
