/*
 * Checks a number scale's tick arithmetic against both its getters and the pixels it draws, for
 * lying and upright panes and for one set up from template bytes. Each drawing check calls Refresh
 * and then Redraw before it reads pixels. The last test drives an animated icon by calling Do by
 * hand, and looks at a drag receiver that has seen no drag.
 */
#include "WidgetTestSupport.h"

#include "controls/CNumberScalePane.h"
#include "controls/CPaletteDragReceiver.h"
#include "controls/CThreadAnimatedIconPane.h"
#include "toolbox/base/BigEndian.h"

namespace {

using namespace widgettest;

constexpr short kLeft = 20, kTop = 30;

using NumberScaleTest = Fixture;

TEST_F(NumberScaleTest, TicksAreEvenlySpacedWithTruncatedLabels)
{
    auto* scale = new CNumberScalePane(window, director, 200, 30, kLeft, kTop, sizFIXEDLEFT, sizFIXEDTOP, 0, 100, 3, 0);
    EXPECT_EQ(scale->TickPosition(1), 50);
    EXPECT_EQ(scale->TickPosition(2), 100);
    EXPECT_EQ(scale->TickPosition(3), 150);
    // Three ticks cut the range into four parts, so tick 1 is 0 + 100 / 4 = 25, as its position is
    // 200 / 4 = 50.
    EXPECT_EQ(scale->TickValue(1), 25);
    EXPECT_EQ(scale->TickValue(3), 75);
    scale->Refresh();
    Redraw();
    for (short x : { 0, 50, 100, 150, 199 })
        EXPECT_EQ(RGBOf(Pixel(short(kLeft + x), short(kTop + 3))), 0u) << x;
    EXPECT_EQ(RGBOf(Pixel(short(kLeft + 75), short(kTop + 3))), 0xFFFFFFu);

    scale->SetMaxValue(10);
    scale->SetTicks(2);
    // 10 / 3 and 20 / 3 lose their fractions and give 3 and 6.
    EXPECT_EQ(scale->TickValue(1), 3);
    EXPECT_EQ(scale->TickValue(2), 6);
    scale->SetTicks(4);
    // The index one past the last tick stands for the far end of the scale, the maximum.
    EXPECT_EQ(scale->TickValue(5), 10);
}

TEST_F(NumberScaleTest, IndentsMoveTheBracketEnds)
{
    auto* scale = new CNumberScalePane(window, director, 230, 30, kLeft, kTop, sizFIXEDLEFT, sizFIXEDTOP, 0, 100, 1, 0);
    scale->SetStartIndent(10);
    scale->SetEndIndent(20);
    // The indents leave 230 - 10 - 20 = 200 pixels, so the middle tick is at 10 + 100 = 110 and
    // the bracket covers 10 to 209.
    EXPECT_EQ(scale->TickPosition(1), 110);
    scale->Refresh();
    Redraw();
    EXPECT_EQ(RGBOf(Pixel(short(kLeft + 9), kTop)), 0xFFFFFFu);
    EXPECT_EQ(RGBOf(Pixel(short(kLeft + 10), kTop)), 0u);
    EXPECT_EQ(RGBOf(Pixel(short(kLeft + 209), kTop)), 0u);
    EXPECT_EQ(RGBOf(Pixel(short(kLeft + 210), kTop)), 0xFFFFFFu);

    // Upright, the minimum is at the bottom.
    auto* upright = new CNumberScalePane(window, director, 40, 200, 300, 10, sizFIXEDLEFT, sizFIXEDTOP, 0, 100, 1, 1);
    EXPECT_EQ(upright->TickPosition(1), 100);
    upright->Refresh();
    Redraw();
    EXPECT_EQ(RGBOf(Pixel(300 + 39, 10 + 150)), 0u);
    EXPECT_EQ(RGBOf(Pixel(300 + 36, 10 + 100)), 0u);
}

TEST_F(NumberScaleTest, TheTemplateGivesEveryValue)
{
    char bytes[43] = {};
    toolbox::StoreBE16(bytes + 6, 100);
    toolbox::StoreBE16(bytes + 8, 20);
    const SInt32 values[] = { -5, 500, 4, 7, 9 };
    for (int i = 0; i < 5; ++i)
        toolbox::StoreBE32(bytes + 22 + 4 * i, UInt32(values[i]));
    bytes[42] = 1;
    auto* scale = new CNumberScalePane;
    scale->IViewTemp(window, director, bytes);
    EXPECT_EQ(scale->TickValue(0), -5);
    EXPECT_EQ(scale->TickValue(5), 500);
    // Index 5 is the maximum's end: upright, it lies at the top, below the end indent of 9.
    EXPECT_EQ(scale->TickPosition(5), 9);
}

// Opens the inherited polling period to the test.
class ThreadedIcon : public CThreadAnimatedIconPane {
public:
    using CThreadAnimatedIconPane::CThreadAnimatedIconPane;
    long Period() const { return itsDoPeriod; }
};

// The thread polls at a tenth of the frame delay; the frame still changes only when the delay has passed.
TEST_F(NumberScaleTest, AnAnimatedIconsThreadPollsFasterThanItsFrames)
{
    toolbox::UseVirtualClock(true);
    ResFileRefNum icons = OpenWidgetIcons();
    ASSERT_NE(icons, kResFileNotOpened);
    auto* icon = new ThreadedIcon(window, director, 16, 16, 10, 10, sizFIXEDLEFT, sizFIXEDTOP, kGreenIcon, 3, 300);
    EXPECT_EQ(icon->Period(), 3);
    EXPECT_EQ(icon->GetDelay(), 18);
    icon->SetDelay(50);
    EXPECT_EQ(icon->Period(), 0);
    EXPECT_EQ(icon->GetDelay(), 3);
    const unsigned long first = icon->GetFrame();
    icon->Do();
    EXPECT_EQ(icon->GetFrame(), first);
    // Four ticks outlast the delay of 3, so the next Do may change the frame.
    Delay(4, nullptr);
    icon->Do();
    EXPECT_NE(icon->GetFrame(), first);
    CloseResFile(icons);
    toolbox::UseVirtualClock(false);

    CPaletteDragReceiver receiver(window);
    EXPECT_EQ(receiver.GetDragTarget(), -1);
}

} // namespace
