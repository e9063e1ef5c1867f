/*
 * Drives the pop-up slider menu through posted mouse events and reads back its values, its menu's
 * size and the pixels it draws. PostPress queues a whole drag and takes the press off again, so
 * that PopUpSliderMenuSelect finds the moves and the release waiting. What the menu tells during
 * tracking goes through Report into gReported, a global that SetUp must clear before each test.
 * The record belongs to the fixture, which makes it afresh and disposes of it in TearDown.
 */
#include "controls/SliderMenu.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/quickdraw/Screen.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

constexpr short kMenuID = 1234;

// Global because the action procedure is a plain function: it gets a value and a reference
// constant, but no pointer to the test.
std::vector<std::pair<long, long>> gReported;

void Report(long value, long refCon)
{
    gReported.emplace_back(value, refCon);
}

class SliderMenuTest : public testing::Test {
protected:
    // The press of a drag pops the menu up, as a click on a pop-up would: it is taken before the menu tracks.
    static void PostPress(const std::vector<Point>& path)
    {
        toolbox::PostDrag(path);
        EventRecord press;
        // A failure here ends PostPress alone, not the test that called it.
        ASSERT_TRUE(GetNextEvent(mDownMask, &press));
    }

    void SetUp() override
    {
        toolbox::ResetEvents();
        gReported.clear();
        record = NewSliderMenu(kMenuID, 77, kSliderMenuShowValue);
        // If this fails, the test body is skipped but TearDown still runs with a null record,
        // which DisposeSliderMenu ignores.
        ASSERT_NE(record, nullptr);
    }
    void TearDown() override
    {
        DisposeSliderMenu(record);
        toolbox::ResetEvents();
    }

    SliderMenuHandle record = nullptr;
};

TEST_F(SliderMenuTest, NewMenuHasItsDefaults)
{
    EXPECT_EQ(GetSliderMinimum(record), 0);
    EXPECT_EQ(GetSliderMaximum(record), 100);
    EXPECT_EQ(GetSliderValue(record), 0);
    EXPECT_EQ(GetSliderRefCon(record), 77);
    EXPECT_EQ((**record).unitsSuffix[0], 0);
    EXPECT_EQ((**record).actionProc, nullptr);
    MenuRef menu = GetSliderMenuHandle(record);
    EXPECT_EQ(GetMenuID(menu), kMenuID);
    // These sizes are the menu's content; the pop-up rectangle in the corner test is 4 wider and 8
    // higher.
    EXPECT_EQ(GetMenuWidth(menu), 31);
    EXPECT_EQ(GetMenuHeight(menu), 125);
    SetSliderDimensions(record, 40, 200);
    EXPECT_EQ(GetMenuWidth(menu), 40);
    EXPECT_EQ(GetMenuHeight(menu), 200);
    // The octal length byte 024 is 20, and the record keeps 15. Octal stops after three digits, so
    // the letter a that follows is not taken into the number.
    SetSliderUnitsSuffix(record, reinterpret_cast<ConstStr255Param>("\024a suffix far too long"));
    EXPECT_EQ((**record).unitsSuffix[0], 15);

    // Null records are ignored.
    SetSliderValue(nullptr, 5);
    EXPECT_EQ(GetSliderValue(nullptr), 0);
    EXPECT_EQ(PopUpSliderMenuSelect(nullptr, Point { 10, 10 }), 0);
    DisposeSliderMenu(nullptr);
}

TEST_F(SliderMenuTest, DragReportsLiveValuesAndTheReleaseChoosesTheLast)
{
    SetSliderActionProc(record, Report);
    SetSliderUnitsSuffix(record, reinterpret_cast<ConstStr255Param>("\001%"));
    Point where { 100, 200 };
    // Pressed at the top, moved down the track, back to the top where the maximum is, far above the menu
    // (still tracking) and released there.
    std::vector<Point> path;
    // Since where.v is 100, the numbers in the list are the global v positions themselves.
    for (short v : { 111, 150, 170, 111, -500, -400 })
        path.push_back(Point { short(where.v + v - 100), short(where.h + 15) });
    PostPress(path);
    long answer = PopUpSliderMenuSelect(record, where);
    // The moves to 150, 170 and 111 each change the value. The two points far above the menu stay
    // at the maximum and add no report.
    ASSERT_EQ(gReported.size(), 3u) << "one report for each change of value";
    for (auto& report : gReported)
        EXPECT_EQ(report.second, 77);
    long lower = gReported[0].first, lowest = gReported[1].first;
    EXPECT_GT(lower, 0);
    EXPECT_LT(lower, 100);
    EXPECT_LT(lowest, lower);
    EXPECT_EQ(gReported[2].first, 100);
    // The answer has the menu ID in its high word and the value in its low word, here 1234 * 65536
    // + 100 = 80871524.
    EXPECT_EQ(answer, (long(kMenuID) << 16) | 100);
    EXPECT_EQ(GetSliderValue(record), 100);
}

TEST_F(SliderMenuTest, ReleaseBesideTheMenuChoosesNothing)
{
    SetSliderActionProc(record, Report);
    Point where { 100, 200 };
    // 20 pixels beside the menu still track; 25 do not.
    PostPress({ Point { 150, short(where.h + 15) }, Point { 160, short(where.h + 35 + 15) },
        Point { 150, short(where.h + 35 + 25) } });
    EXPECT_EQ(PopUpSliderMenuSelect(record, where), 0);
    // The move to v 160 was reported live before the mouse left the menu. An answer of 0 does not
    // take that report back, so an action procedure may have seen a value that was not chosen.
    EXPECT_EQ(gReported.size(), 1u);
}

TEST_F(SliderMenuTest, PopUpNearTheCornerStaysOnTheScreen)
{
    Rect screen = (**GetMainDevice()).gdRect;
    Rect placed {};
    // The placement message carries the top in h and the left in v.
    Point hit { short(screen.right - 10), short(screen.bottom - 10) };
    short item = 1;
    SliderMDEFFunction(kMenuPopUpMsg, GetSliderMenuHandle(record), &placed, hit, &item);
    EXPECT_EQ(placed.right, screen.right - 4);
    EXPECT_EQ(placed.bottom, screen.bottom - 4);
    // 31 + 4 wide and 125 + 8 high.
    EXPECT_EQ(placed.right - placed.left, 35);
    EXPECT_EQ(placed.bottom - placed.top, 133);

    // The answer comes back through the item argument, so it starts at 0 to show that the message
    // was answered.
    short savvy = 0;
    SliderMDEFFunction(kMenuThemeSavvyMsg, GetSliderMenuHandle(record), &placed, hit, &savvy);
    EXPECT_EQ(savvy, 0x7473);
}

TEST_F(SliderMenuTest, ValueTextIsDrawnOnlyWhenAsked)
{
    SetSliderValue(record, 42);
    // Top, left, bottom, right: 125 high and 31 wide, the menu's default size.
    Rect box { 50, 50, 175, 81 };
    auto darkUnderTrack = [&box] {
        int dark = 0;
        // Looks at the lowest 14 rows, inside the 15 that the track gives up for the text.
        for (short v = short(box.bottom - 14); v < box.bottom; ++v)
            for (short h = box.left; h < box.right; ++h)
                dark += (toolbox::ScreenPixel(h, v) & 0xFF) < 0x80;
        return dark;
    };
    DrawSliderMenu(record, &box, false);
    EXPECT_GT(darkUnderTrack(), 0);
    ThemeTrackDrawInfo info;
    FillInSliderTrackInfo(record, &box, &info, true);
    EXPECT_EQ(info.bounds.bottom, box.bottom - 15);
    EXPECT_EQ(info.trackInfo.slider.pressState, kThemeThumbPressed);

    // The replacement goes into the same field, so TearDown disposes of the new record and not of
    // the old one twice.
    DisposeSliderMenu(record);
    record = NewSliderMenu(kMenuID, 0, 0);
    SetSliderValue(record, 42);
    DrawSliderMenu(record, &box, false);
    FillInSliderTrackInfo(record, &box, &info, false);
    EXPECT_EQ(info.bounds.bottom, box.bottom) << "the track uses the full height";
}

} // namespace
