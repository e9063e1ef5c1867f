/*
 * Checks the shutter and iris drawings by their state and timing, and by comparing rendered pixels
 * with stored pictures. Render draws into an offscreen world and copies it out as RGB bytes. The
 * fixture switches to a virtual clock that Delay moves on, so an animation stands at a known tick
 * whenever it is looked at.
 */
#include "CIrisGraphic.h"
#include "CShutterGraphic.h"
#include "support/FailureOf.h"
#include "support/ScreenPictures.h"
#include "toolbox/base/Clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using quorvex_test::FailureOf;

namespace {

// What the drawing leaves in a 32-bit world of that size.
quorvex_test::Picture Render(short width, short height, const std::function<void()>& draw)
{
    // A Rect runs top, left, bottom, right, so the height comes before the width.
    Rect bounds = { 0, 0, height, width };
    GWorldPtr world = nullptr;
    EXPECT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    // The port and device are put back before the world is disposed of; otherwise the current port
    // would be one that no longer exists.
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    // Gives the pixels that the drawing leaves alone a defined background, so that they compare
    // equal from run to run.
    EraseRect(&bounds);
    // A failure is caught here and reported without leaving the function, so the port is still
    // restored and the world released.
    EXPECT_EQ(FailureOf(draw), 0);
    quorvex_test::Picture picture;
    picture.width = width;
    picture.height = height;
    for (short v = 0; v < height; ++v) {
        for (short h = 0; h < width; ++h) {
            RGBColor colour;
            GetCPixel(h, v, &colour);
            // Colour components have 16 bits; the high byte is kept, so 0xFFFF becomes 0xFF.
            picture.rgb.insert(picture.rgb.end(), { UInt8(colour.red >> 8), UInt8(colour.green >> 8), UInt8(colour.blue >> 8) });
        }
    }
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
    return picture;
}

class FilterGraphicsTest : public testing::Test {
protected:
    void SetUp() override { toolbox::UseVirtualClock(true); }
    // Switched back after each test, so that later tests do not run on the virtual clock.
    void TearDown() override { toolbox::UseVirtualClock(false); }
};

// Counts its drawings.
class CountedIris : public CIrisGraphic {
public:
    using CIrisGraphic::CIrisGraphic;
    void DrawIris(unsigned char hilite) override
    {
        ++drawings;
        CIrisGraphic::DrawIris(hilite);
    }
    int drawings = 0;
};

} // namespace

TEST_F(FilterGraphicsTest, TheShutterAnimatesOverItsTimeAndRefusesNoTime)
{
    Rect none = { 0, 0, 0, 0 };
    CShutterGraphic shutter(nullptr, &none, false);
    EXPECT_FALSE(shutter.Animate()) << "at rest";
    // Neither 0 nor -3 is accepted as a time, so the default of 6 ticks stays in force. After 3 of
    // them the animation is at frame 5 of 10.
    shutter.SetAnimationTime(0);
    shutter.SetAnimationTime(-3);
    shutter.SetState(0, false);
    EXPECT_TRUE(shutter.ShutterStatePending());
    Delay(3, nullptr);
    EXPECT_TRUE(shutter.Animate());
    EXPECT_EQ(shutter.GetFrame(), 5) << "half of the 6 ticks that stayed the time";
    Delay(3, nullptr);
    // The step that reaches the last frame still answers true; the next call, with nothing left to
    // do, answers false.
    EXPECT_TRUE(shutter.Animate());
    EXPECT_EQ(shutter.GetFrame(), 10);
    EXPECT_FALSE(shutter.Animate());
    EXPECT_EQ(shutter.GetState(), 0);
    shutter.SetState(0, false);
    EXPECT_FALSE(shutter.ShutterStatePending()) << "the same state starts nothing";
}

TEST_F(FilterGraphicsTest, ShutterDrawingsMatchTheirPictures)
{
    struct Case {
        const char* name;
        unsigned char large;
        unsigned char state;
        long ticks; // after the change of state, of 10
    };
    const Case cases[] = {
        { "shutter-open", false, 1, -1 },
        { "shutter-closed", false, 0, 10 },
        { "shutter-closing", false, 0, 3 },
        { "shutter-opening-large", true, 1, 6 },
        { "shutter-closed-large", true, 0, 10 },
    };
    for (const Case& c : cases) {
        Rect where = { 4, 4, 44, 44 };
        quorvex_test::Picture drawn = Render(48, 48, [&] {
            CShutterGraphic shutter(nullptr, &where, c.large);
            shutter.SetAnimationTime(10);
            if (c.ticks >= 0) {
                // The opposite state is set first and run past its 10 ticks, so that the change to
                // be pictured starts from rest. The closing case is then drawn 3 of 10 ticks on. A
                // case with -1 ticks skips this and draws the shutter as constructed.
                shutter.SetState(c.state ? 0 : 1, false);
                Delay(20, nullptr);
                shutter.Animate();
                shutter.SetState(c.state, false);
                Delay(UInt32(c.ticks), nullptr);
                shutter.Animate();
            } else {
                shutter.DrawShutter();
            }
        });
        // HasFailure covers the whole test, so a failure in an earlier case ends the loop here
        // too.
        ASSERT_FALSE(HasFailure()) << c.name;
        quorvex_test::ExpectGoldenPicture(drawn, c.name);
    }
}

TEST_F(FilterGraphicsTest, TheIrisHoldsItsValueToItsRange)
{
    Rect where = { 0, 0, 50, 60 };
    CountedIris iris(&where, false);
    EXPECT_EQ(iris.GetValue(), 50);
    // The second argument asks for a redraw. 150 is held to the maximum of 100 and drawn once; the
    // later -20 is held to 0 without drawing.
    iris.SetValue(150, true, false);
    EXPECT_EQ(iris.GetValue(), 100);
    EXPECT_EQ(iris.drawings, 1);
    iris.SetValue(100, true, false);
    EXPECT_EQ(iris.drawings, 1) << "the value it has already is not drawn again";
    iris.SetValue(-20, false, false);
    EXPECT_EQ(iris.GetValue(), 0);
    EXPECT_EQ(iris.drawings, 1);
    // An empty range is drawn fixed.
    iris.SetMaximum(0);
    EXPECT_EQ(FailureOf([&] { Render(60, 50, [&] { iris.DrawIris(false); }); }), 0);
}

TEST_F(FilterGraphicsTest, IrisDrawingsMatchTheirPictures)
{
    struct Case {
        const char* name;
        unsigned char large;
        short value;
    };
    const Case cases[] = {
        { "iris-open", false, 0 },
        { "iris-half", false, 50 },
        { "iris-closed", false, 100 },
        { "iris-half-large", true, 50 },
    };
    for (const Case& c : cases) {
        Rect where = { 2, 2, 62, 72 };
        // Render takes width then height: the iris, 70 wide and 60 high, lies inside a picture of
        // 76 by 64.
        quorvex_test::Picture drawn = Render(76, 64, [&] {
            CIrisGraphic iris(&where, c.large);
            iris.SetValue(c.value, false, false);
            iris.DrawIris(false);
        });
        quorvex_test::ExpectGoldenPicture(drawn, c.name);
    }
}
