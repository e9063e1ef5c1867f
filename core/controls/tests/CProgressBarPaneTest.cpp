/*
 * Tests a progress bar pane in a window on the virtual clock, both through its values and through
 * the pixels it leaves on the screen. SetValue clamps, shows or hides the pane and redraws; a
 * staged process can call the tune instead by broadcasting its total. CountingBar tells a redraw
 * from a skipped one, and WindowPixel reads what was drawn. Bars put in the window belong to it,
 * so the tests do not delete them.
 */
#include "controls/CProgressBarPane.h"
#include "controls/CStagedProcess.h"
#include "foundation/TCL_CClassInfo.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/Gestalt.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/Controls.h"
#include "views/tests/WindowWorld.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts its drawings.
class CountingBar : public CProgressBarPane {
public:
    using CProgressBarPane::CProgressBarPane;
    // Passes on to the real drawing after counting, so that one bar serves both the draw counts
    // and the pixel checks.
    void Draw(const Rect* area) override
    {
        ++draws;
        CProgressBarPane::Draw(area);
    }
    int draws = 0;
};

class CProgressBarPaneTest : public WindowWorld {
protected:
    void SetUp() override
    {
        WindowWorld::SetUp();
        toolbox::UseVirtualClock(true);
        director = NewFrontDocument("bar", Rect { 100, 100, 300, 400 });
        window = director->GetWindow();
        window->Update();
    }
    void TearDown() override
    {
        // One test replaces a Gestalt value, which would otherwise carry over into later tests.
        // The virtual clock is switched off last, after the window world has been taken down.
        toolbox::ResetGestalt();
        WindowWorld::TearDown();
        toolbox::UseVirtualClock(false);
    }

    // A bar 200 wide at (10, 10) in the window.
    CountingBar* MakeBar(short height = 16, long maximum = 100)
    {
        // The three zeros name no patterns, so this bar draws without them. The stripe test passes
        // a pattern ID as the last argument.
        return new CountingBar(window, director, 200, height, 10, 10, maximum, 0, 0, 0);
    }

    // The window's content starts at (100, 100) on the screen, so WindowPixel(150, 18) reads the
    // screen at (250, 118).
    static UInt32 WindowPixel(short h, short v) { return toolbox::ScreenPixel(short(100 + h), short(100 + v)); }

    LoggingDirector* director = nullptr;
    CWindow* window = nullptr;
};

constexpr UInt32 kWhite = 0xFFFFFF;
constexpr UInt32 kBlack = 0x000000;

TEST_F(CProgressBarPaneTest, ClampsToTheMaximumAndRedrawsOnlyOnAChange)
{
    CountingBar* bar = MakeBar();
    bar->SetValue(150);
    EXPECT_EQ(bar->GetValue(), 100);
    int draws = bar->draws;
    EXPECT_GT(draws, 0);
    // Neither call changes anything: 100 is the current value, and 400 is clamped to 100 before it
    // is compared.
    bar->SetValue(100);
    bar->SetValue(400);
    EXPECT_EQ(bar->draws, draws);
    // Lowering the maximum below the current value pulls the value down with it, from 100 to 50.
    bar->SetMaxValue(50);
    EXPECT_EQ(bar->GetValue(), 50);
    // There is no clamp at the lower end: a negative value is kept, since it stands for an unknown
    // amount.
    bar->SetValue(-20);
    EXPECT_EQ(bar->GetValue(), -20);
}

TEST_F(CProgressBarPaneTest, HidesWhileIdleWithAutoHide)
{
    CountingBar* bar = MakeBar();
    // With auto-hide on, the bar shows between its ends: hidden at 0, visible at 50, hidden again
    // at the maximum. Switching it off brings the bar back at once, and then even 0 leaves it
    // visible.
    bar->SetAutoHide(true);
    EXPECT_FALSE(bar->IsVisible());
    bar->SetValue(50);
    EXPECT_TRUE(bar->IsVisible());
    bar->SetValue(100);
    EXPECT_FALSE(bar->IsVisible());
    bar->SetAutoHide(false);
    EXPECT_TRUE(bar->IsVisible());
    bar->SetValue(0);
    EXPECT_TRUE(bar->IsVisible());
}

TEST_F(CProgressBarPaneTest, FollowsAStagedProcess)
{
    CountingBar* bar = MakeBar(16, 1000);
    CStagedProcess process;
    process.AddStages(2);
    // Following a process replaces the maximum of 1000 by 100, because the process sends its total
    // as a percentage.
    bar->SetStageProcess(&process);
    EXPECT_EQ(bar->GetMaxValue(), 100);
    // Two stages cover 0 to 50 and 50 to 100, so half of the second is 50 + 25 = 75.
    process.SetStageProgress(2, 50, false);
    EXPECT_EQ(bar->GetValue(), 75);
    CStagedProcess other;
    other.AddStages(1);
    // The bar now hears this process too, but its total of 10 must not replace the 75 of the
    // process set with SetStageProcess.
    bar->DependUpon(&other);
    other.SetStageProgress(1, 10, false);
    EXPECT_EQ(bar->GetValue(), 75);
    process.Complete();
    EXPECT_EQ(bar->GetValue(), 100);
}

// Without the Appearance Manager: a black frame, the part done painted, the rest erased.
TEST_F(CProgressBarPaneTest, DrawsPlainlyWithoutPatternsOrAppearance)
{
    // Has to come before the bar draws, so that the drawing finds no Appearance Manager.
    ASSERT_EQ(ReplaceGestaltValue(gestaltAppearanceAttr, 0), noErr);
    CountingBar* bar = MakeBar();
    bar->SetValue(50);
    EXPECT_EQ(WindowPixel(10, 10), kBlack); // frame
    // The bar spans 10 to 210 across, so at 50 of 100 the painted part ends near 110: 20 lies
    // inside it and 150 beyond.
    EXPECT_EQ(WindowPixel(20, 18), kBlack); // done
    EXPECT_EQ(WindowPixel(150, 18), kWhite); // still to do
}

// While the amount is unknown, the bar is inverted (no stripe pattern), and each call draws it again.
TEST_F(CProgressBarPaneTest, AnUnknownAmountRedrawsOnEveryCall)
{
    CountingBar* bar = MakeBar(20);
    bar->SetValue(-1);
    int draws = bar->draws;
    EXPECT_EQ(WindowPixel(100, 20), kBlack);
    // The same value again still redraws, unlike a known amount. The pixel must stay black:
    // inverting the previous result without repainting it first would turn it white.
    bar->SetValue(-1);
    EXPECT_GT(bar->draws, draws);
    EXPECT_EQ(WindowPixel(100, 20), kBlack);
}

// The Appearance bar is drawn by a control that exists only while it draws.
TEST_F(CProgressBarPaneTest, DrawsThroughATemporaryAppearanceControl)
{
    CountingBar* bar = MakeBar(16);
    bar->SetValue(60);
    // Both start out empty, so the count is also 0 when the window has no root control at all.
    ControlRef root = nullptr;
    UInt16 controls = 0;
    if (GetRootControl(window->GetMacWindow(), &root) == noErr)
        CountSubControls(root, &controls);
    EXPECT_EQ(controls, 0);
    // At 60 of 100 the filled part ends near 10 + 120 = 130, so the two samples lie on either side
    // of that edge.
    EXPECT_NE(WindowPixel(40, 18), WindowPixel(180, 18));
}

// A 32-bit pattern 8 pixels wide with one colour per row, as 'ppat' source text.
std::string StripePatternSource(short id, const std::vector<UInt32>& rowColours)
{
    // The pattern record takes 28 bytes and the pixel map 50, which puts the first pixel at 78,
    // the offset stored at byte 6.
    std::vector<UInt8> bytes(78, 0);
    auto put16 = [&](size_t at, UInt16 v) { toolbox::StoreBE16(&bytes[at], v); };
    auto put32 = [&](size_t at, UInt32 v) { toolbox::StoreBE32(&bytes[at], v); };
    put16(0, kPixPatTypeFull);
    put32(2, 28); // the pixel map
    put32(6, 78); // the pixels
    // The high bit marks a pixel map rather than a bitmap; 8 pixels of 4 bytes make 32 bytes a
    // row.
    put16(28 + 4, 0x8000 | 32); // row bytes
    put16(28 + 6 + 4, UInt16(rowColours.size())); // bounds: bottom
    put16(28 + 6 + 6, 8); // right
    put16(28 + 30, 16); // direct pixels
    put16(28 + 32, 32);
    put16(28 + 34, 3);
    put16(28 + 36, 8);
    for (UInt32 colour : rowColours) {
        for (int pixel = 0; pixel < 8; ++pixel) {
            // Writes the four bytes from the highest down, so 0xFF0000 goes out as 00 FF 00 00.
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes.push_back(UInt8(colour >> shift));
        }
    }
    std::string hex;
    // Two hex digits and the terminating zero that snprintf adds.
    char digits[3];
    for (UInt8 byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        hex += digits;
    }
    return "resource 'ppat' (" + std::to_string(id) + ") $\"" + hex + "\";\n";
}

// The stripe moves by two rows when drawn, at most every 3 ticks however often the bar is drawn.
TEST_F(CProgressBarPaneTest, TheStripeMovesAtMostEveryThreeTicks)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("stripe");
    // Three rows and a step of two rows: the step is no multiple of the height, so each move
    // changes the colour at a fixed pixel.
    ResFileRefNum file
        = OpenCompiledResources(folder, "stripe", StripePatternSource(300, { 0xFF0000, 0x00FF00, 0x0000FF }));
    ASSERT_NE(file, kResFileNotOpened);
    // The bar is made while the file is open and draws after it is closed, so it must have its
    // pattern by then.
    CountingBar* bar = new CountingBar(window, director, 200, 20, 10, 10, 100, 0, 0, 300);
    CloseResFile(file);
    Delay(4, nullptr);
    bar->SetValue(-1);
    UInt32 first = WindowPixel(100, 15);
    // No ticks have passed since the last drawing, so the stripe stays where it is even though the
    // bar is drawn again.
    bar->SetValue(-1);
    EXPECT_EQ(WindowPixel(100, 15), first);
    Delay(4, nullptr);
    bar->SetValue(-1);
    EXPECT_NE(WindowPixel(100, 15), first);
}

TEST_F(CProgressBarPaneTest, IsMadeByNameFromAViewTemplate)
{
    _TCLForceReferenceCProgressBarPane();
    // Held by the unique_ptr until IViewTemp has put the bar in the window, so a failed check
    // before that does not leak it. Releasing it at the end keeps it from being deleted twice.
    std::unique_ptr<CProgressBarPane> bar(
        static_cast<CProgressBarPane*>(TCL_CClassInfo::NewByName("CProgressBarPane")));
    ASSERT_NE(bar, nullptr);
    char bytes[32] = {};
    toolbox::StoreBE16(bytes + 0, 1); // visible
    toolbox::StoreBE16(bytes + 6, 120); // width
    toolbox::StoreBE16(bytes + 8, 14); // height
    toolbox::StoreBE16(bytes + 22, 0x7F00); // patterns that do not exist
    toolbox::StoreBE16(bytes + 24, 0x7F01);
    toolbox::StoreBE16(bytes + 26, 0x7F02);
    // The maximum takes four bytes, since 70000 does not fit in a short.
    toolbox::StoreBE32(bytes + 28, 70000);
    bar->IViewTemp(window, director, bytes);
    EXPECT_EQ(bar->GetMaxValue(), 70000);
    EXPECT_EQ(bar->GetValue(), 0);
    bar->SetValue(35000);
    EXPECT_EQ(bar->GetValue(), 35000);
    bar.release(); // the window owns it now
}

} // namespace
