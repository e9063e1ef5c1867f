/*
 * Tests icon controls under simulated clicks, drags and timed holds, reading back their commands,
 * broadcasts and pixels. Commands arrive at the fixture's director and broadcasts in a change log,
 * so a test can tell a completed press from one merely begun and ended. The animated pane is
 * stepped by hand, one tick at a time. Icons that cannot be loaded are expected to make the
 * constructors fail with an error code.
 */
#include "WidgetTestSupport.h"

#include "controls/CAnimatedIconPane.h"
#include "controls/CBetterCheckBox.h"
#include "controls/CIconCheckBox.h"
#include "controls/CIconKey.h"
#include "foundation/Failure.h"

namespace {

using namespace widgettest;

constexpr long kPressed = 601;

using IconKeysTest = HoldFixture;

// The changes a key broadcast, in order.
std::vector<long> Reasons(const ChangeLog& log)
{
    std::vector<long> reasons;
    for (const Change& c : log.changes)
        reasons.push_back(c.reason);
    return reasons;
}

TEST_F(IconKeysTest, TheBetterCheckBoxIsTheFrameworkCheckBox)
{
    _TCLForceReferenceCBetterCheckBox();
    auto* box = new CBetterCheckBox(100, 18, 20, 20, PStr("Show"), true, checkBoxProc, window, director);
    box->SetClickCmd(kPressed);
    Redraw();
    Click(30, 28);
    EXPECT_EQ(box->GetValue(), 1);
    Click(30, 28);
    EXPECT_EQ(box->GetValue(), 0);
    EXPECT_EQ(director->commands, (std::vector<long> { kPressed, kPressed }));
}

TEST_F(IconKeysTest, AnIconCheckBoxDrawsItsIconAtTheRightEdgeDimmedWhileDisabled)
{
    auto* box = new CIconCheckBox(window, director, 60, 20, 20, 20, true, checkBoxProc, kMagentaIcon);
    // Drawn straight into the window: the Control Manager draws a control into its window's own port.
    Rect all { 0, 0, 300, 400 };
    box->Draw(&all);
    // The 16 × 16 icon sits at the right edge, centred from top to bottom: columns 64-79, rows 22-37.
    EXPECT_EQ(RGBOf(Pixel(72, 30)), 0xFF00FFu);
    // Column 62 is inside the control but two columns left of the icon, so it stays white.
    EXPECT_EQ(RGBOf(Pixel(62, 30)), 0xFFFFFFu);
    box->Disable();
    box->Draw(&all);
    UInt32 dimmed = RGBOf(Pixel(72, 30));
    EXPECT_NE(dimmed, 0xFF00FFu);
    // Magenta has no green, so any green in the pixel shows that it was lightened and not merely
    // changed.
    EXPECT_GT(dimmed & 0x00FF00, 0u) << "lightened toward white";

    EXPECT_EQ(
        FailureOf([&] { new CIconCheckBox(window, director, 60, 20, 20, 60, true, checkBoxProc, 999); }), resNotFound);
}

TEST_F(IconKeysTest, AClickedKeySendsOnceAtTheReleaseOnTheKey)
{
    auto* key = new CIconKey(window, director, 20, 20, kGreenIcon, kYellowIcon, false);
    key->SetClickCmd(kPressed);
    ChangeLog log;
    log.DependUpon(key);
    Redraw();

    // Point takes v before h. The key notes the modifiers first, then the click, and last the end
    // of tracking.
    Drag({ Point { 28, 28 }, Point { 29, 28 }, Point { 29, 28 } }, shiftKey);
    EXPECT_EQ(director->commands, std::vector<long> { kPressed });
    EXPECT_EQ(Reasons(log), (std::vector<long> { 'IcKM', 'IcKC', 'IcKD' }));
    EXPECT_EQ(log.Values('IcKM'), std::vector<double> { double(shiftKey) }) << "the modifiers as the data itself";
    EXPECT_FALSE(key->IsPressed());

    log.changes.clear();
    director->commands.clear();
    Drag({ Point { 28, 28 }, Point { 28, 80 }, Point { 28, 80 } });
    EXPECT_TRUE(director->commands.empty()) << "released off the key";
    // With the release at h 80, off the key, 'IcKC' is missing along with the command, but 'IcKD'
    // still closes the sequence.
    EXPECT_EQ(Reasons(log), (std::vector<long> { 'IcKM', 'IcKD' }));
}

TEST_F(IconKeysTest, AHeldKeyRepeatsUnlessMadeNotTo)
{
    auto* key = new CIconKey(window, director, 20, 20, kGreenIcon, kYellowIcon, false);
    key->SetClickCmd(kPressed);
    Point on { 28, 28 };
    Hold(on, { { kThreshold + 3 * kRate + 2, on, true } });
    // One command at kThreshold and one after each of three kRate steps make four; the extra 2
    // puts the end just past the last of them. The release adds no fifth.
    EXPECT_EQ(director->commands.size(), 4u);

    // Repeats go on while the mouse has left the key.
    director->commands.clear();
    // The mouse leaves 4 short of kThreshold, before the first repeat is due. A release off the
    // key sends nothing, so these four must all be repeats.
    Hold(on, { { kThreshold - 4, Point { 28, 80 }, false }, { kThreshold + 3 * kRate + 2, Point { 28, 80 }, true } });
    EXPECT_EQ(director->commands.size(), 4u);

    auto* once = new CIconKey(window, director, 60, 20, kGreenIcon, kYellowIcon, true);
    once->SetClickCmd(kPressed);
    director->commands.clear();
    Point onOnce { 28, 68 };
    Hold(onOnce, { { kThreshold + 3 * kRate + 2, onOnce, true } });
    // The true passed last at construction turns repeating off, so the same long hold gives just
    // the one command of a plain click.
    EXPECT_EQ(director->commands, std::vector<long> { kPressed });
}

TEST_F(IconKeysTest, AnAnimatedPaneShowsEachFrameForItsDelay)
{
    auto* pane = new CAnimatedIconPane(window, director, 16, 16, 20, 20, sizFIXEDLEFT, sizFIXEDTOP, kGreenIcon, 4, 500);
    // The delay is given in milliseconds but kept in ticks, 60 to the second: 500 * 60 / 1000 =
    // 30.
    EXPECT_EQ(pane->GetDelay(), 30);
    std::vector<unsigned long> shown { pane->GetFrame() };
    // Frames change at ticks 30, 60, 90 and 120, so the loop ends right on the wrap back to frame
    // 0, which the pixel check below relies on.
    for (int tick = 1; tick <= 4 * 30; ++tick) {
        Delay(1, nullptr);
        pane->Animate();
        if (pane->GetFrame() != shown.back())
            shown.push_back(pane->GetFrame());
    }
    EXPECT_EQ(shown, (std::vector<unsigned long> { 0, 1, 2, 3, 0 }));
    EXPECT_EQ(RGBOf(Pixel(28, 28)), 0x00FF00u) << "frame 0 is the green icon";

    pane->SetFrame(10);
    // A number past the end is pinned to the last frame; wrapping round would have given 10 % 4 =
    // 2.
    EXPECT_EQ(pane->GetFrame(), 3u);
    pane->SetDelay(100);
    EXPECT_EQ(pane->GetDelay(), 6);

    EXPECT_EQ(FailureOf([&] {
        new CAnimatedIconPane(window, director, 16, 16, 60, 20, sizFIXEDLEFT, sizFIXEDTOP, kGreenIcon, 0, 500);
    }),
        paramErr);
    EXPECT_EQ(FailureOf([&] {
        new CAnimatedIconPane(window, director, 16, 16, 60, 20, sizFIXEDLEFT, sizFIXEDTOP, kGreenIcon, 5, 500);
    }),
        resNotFound)
        << "one icon past the four there are";
}

} // namespace
