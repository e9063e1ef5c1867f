/*
 * Checks how the clock pane turns an elapsed time into hand angles and how it moves between its
 * digital and analogue faces. The fixture opens the clock's resources, then builds a silent clock
 * in its digital face, 100 by 20 at (30, 40) in the window. The tests then switch faces by mouse
 * or by direct call and look at size, pixels and border.
 */
#include "WidgetTestSupport.h"

#include "controls/CAnalogueClock.h"
#include "support/CoreResources.h"
#include "views/C3DPaneBorder.h"

#include <numbers>

namespace {

using namespace widgettest;

constexpr short kLeft = 30, kTop = 40;
constexpr double kTurn = 2 * std::numbers::pi;

class AnalogueClockTest : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        resources = std::make_unique<CoreResources>("DigitalDisplay");
        ASSERT_TRUE(resources->IsOpen());
        clock = new CAnalogueClock(
            window, director, 100, 20, kLeft, kTop, sizFIXEDLEFT, sizFIXEDTOP, 0, CAnalogueClock::kStandardFace);
        clock->SetChime(false);
        clock->Refresh();
        Redraw();
    }
    void TearDown() override
    {
        resources.reset();
        Fixture::TearDown();
    }
    void Lengths(short* w, short* h) const { clock->GetLengths(w, h); }
    std::unique_ptr<CoreResources> resources;
    CAnalogueClock* clock = nullptr;
};

TEST(AnalogueClockHands, AnElapsedTimeSetsEveryHand)
{
    // 1 h 30 min 15.25 s in microseconds is 5,415,250,000, too large for 32 bits, hence the LL.
    const long long t = ((1 * 60 + 30) * 60 + 15) * 1000000LL + 250000;
    CAnalogueClock::HandAngles angles = CAnalogueClock::ElapsedAngles(t);
    // The hour hand creeps with the minutes, 30 + 15 = 45 degrees here, but ignores the seconds.
    // The minute hand likewise stands at exactly 180 degrees despite the 15 seconds.
    EXPECT_DOUBLE_EQ(angles.hour, kTurn / 12 + kTurn * 30 / 60 / 12);
    EXPECT_DOUBLE_EQ(angles.minute, kTurn * 30 / 60);
    EXPECT_DOUBLE_EQ(angles.second, kTurn * 15 / 60);
    EXPECT_DOUBLE_EQ(angles.hundredths, kTurn * 25 / 100);
}

// A completed click switches faces and the pane takes the face's size; a click let go outside does not.
TEST_F(AnalogueClockTest, ClicksSwitchBetweenTheFaces)
{
    // The press lands inside the 100 by 20 pane and the release 200 across and 60 down, outside
    // it.
    Drag({ Point { short(kTop + 10), short(kLeft + 50) }, Point { short(kTop + 60), short(kLeft + 200) } });
    EXPECT_FALSE(clock->ShowsAnalogueFace());

    Click(short(kLeft + 50), short(kTop + 10));
    ASSERT_TRUE(clock->ShowsAnalogueFace());
    short w, h;
    Lengths(&w, &h);
    EXPECT_EQ(w, 80);
    EXPECT_EQ(h, 80);
    Redraw();
    // The face's ring at the top, and the hub left clear of hands.
    EXPECT_EQ(RGBOf(Pixel(short(kLeft + 40), short(kTop + 3))), 0u);
    EXPECT_EQ(RGBOf(Pixel(short(kLeft + 40), short(kTop + 40))), 0xFFFFFFu);

    // This point is 40 down, below the 20 of the digital face, so it hits the pane only because
    // the pane has grown to 80 by 80.
    Click(short(kLeft + 40), short(kTop + 40));
    EXPECT_FALSE(clock->ShowsAnalogueFace());
    Lengths(&w, &h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 20);
}

TEST_F(AnalogueClockTest, HiddenBordersComeBackWithTheDigitalFace)
{
    auto* border = new C3DPaneBorder(128);
    clock->SetBorder(border);
    clock->SetBorderHiding(true);
    clock->SwitchClockMode();
    EXPECT_EQ(clock->GetBorder(), nullptr);
    clock->SwitchClockMode();
    // The same object must come back, so hiding has to keep the border and not delete it.
    EXPECT_EQ(clock->GetBorder(), border);
}

} // namespace
