/*
 * Checks the sizes, placement, choices and list lookups of the pattern pop-up menus. Two small
 * pattern lists are compiled into a resource file that stays open for the whole suite; SetUp makes
 * it the current one and empties the event queue. The test that chooses a swatch queues the
 * mouse-up before it calls the pop-up, so that the release is already waiting.
 */
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/quickdraw/Screen.h"
#include "views/PatternMenus.h"

#include <gtest/gtest.h>

namespace {

class PatternMenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string folder = quorvex_test::TestHome().MakeFolder("pattern-menus");
        // The first word of each list is its number of ids, 4 and 0x000A = 10, and the ids follow.
        resources = OpenCompiledResources(folder, "patterns",
            "resource 'PPT#' (200) $\"0004 0080 0081 0082 0083\";\n"
            "resource 'PPT#' (201) $\"000A 0080 0081 0082 0083 0084 0085 0086 0087 0088 0089\";\n");
    }
    static void TearDownTestSuite()
    {
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
    }
    void SetUp() override
    {
        UseResFile(resources);
        toolbox::ResetEvents();
    }
    void TearDown() override { toolbox::ResetEvents(); }

    static ResFileRefNum resources;
};

ResFileRefNum PatternMenuTest::resources = kResFileNotOpened;

TEST_F(PatternMenuTest, TheGridSizeFollowsTheKindAndTheListLength)
{
    struct Case {
        unsigned short kind;
        short listID;
        short width, height;
    };
    // Cells are 34 pixels apart with 2 more for the edge: six give 6 * 34 + 2 = 206, the four of
    // list 200 give 138, and a single row gives 36.
    const Case cases[] = { { kSystemPatternMenu, 0, 206, 206 }, { kColourPatternMenu, 200, 138, 36 },
        { kColourPatternMenu, 201, 206, 36 } };
    for (const Case& c : cases) {
        CPatMenuRecord** record = NewPatMenu(kPatternMenuID, c.kind, c.listID, 0);
        ASSERT_NE(record, nullptr);
        CalcMenuSize((**record).menu);
        EXPECT_EQ(GetMenuWidth((**record).menu), c.width) << c.listID;
        EXPECT_EQ(GetMenuHeight((**record).menu), c.height) << c.listID;
        DisposePatMenu(record);
    }
    DisposePatMenu(nullptr);
}

TEST_F(PatternMenuTest, ChoosingASwatchAnswersItsItemInMenu1067)
{
    Point where { 100, 120 };
    // Second row, third column: the middle of cell 9.
    toolbox::PostMouseUp(Point { short(where.v + 2 + 34 + 16), short(where.h + 2 + 68 + 16) });
    // With six cells to a row, the third of the second row is 6 + 3 = 9. The answer holds the menu
    // id in its high word and the item in the low one.
    EXPECT_EQ(PopUpBWPatternMenu(where, 0, 0), (long(kPatternMenuID) << 16) | 9);
    // Released in the margin between two cells: nothing.
    toolbox::PostMouseUp(Point { short(where.v + 2 + 33), short(where.h + 10) });
    EXPECT_EQ(PopUpBWPatternMenu(where, 0, 0), 0);
    EXPECT_EQ(GetMenuHandle(kPatternMenuID), nullptr);
}

TEST_F(PatternMenuTest, AMenuNearTheRightEdgeEndsFourPixelsInsideTheScreen)
{
    Rect screen = (**GetMainDevice()).gdRect;
    // Starting 50 pixels from the edge, a menu 206 wide would run 156 past it, so it has to be
    // moved left.
    Point where { 100, short(screen.right - 50) };
    CPatMenuRecord** record = NewPatMenu(kPatternMenuID, kSystemPatternMenu, 0, 0);
    Rect placed {};
    short item = 1;
    // The pop-up message carries the top in h and the left in v.
    CPatMDEFFunction(kMenuPopUpMsg, (**record).menu, &placed, Point { where.h, where.v }, &item);
    EXPECT_EQ(placed.right, screen.right - 4);
    EXPECT_EQ(placed.right - placed.left, 206);
    short savvy = 0;
    CPatMDEFFunction(kMenuThemeSavvyMsg, (**record).menu, &placed, Point {}, &savvy);
    EXPECT_EQ(savvy, 0x7473);
    DisposePatMenu(record);
}

TEST_F(PatternMenuTest, ColourPatternIdsComeFromTheListByIndex)
{
    EXPECT_EQ(GetIndCPatternID(200, 1), 0x80);
    EXPECT_EQ(GetIndCPatternID(200, 4), 0x83);
    // Indexes count from 1: 0, one past the four ids, and a list that does not exist all answer 0.
    EXPECT_EQ(GetIndCPatternID(200, 0), 0);
    EXPECT_EQ(GetIndCPatternID(200, 5), 0);
    EXPECT_EQ(GetIndCPatternID(999, 1), 0);
}

} // namespace
