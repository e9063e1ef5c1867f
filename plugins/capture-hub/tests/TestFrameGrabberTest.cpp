#include "CTestFrameGrabber.h"
#include "foundation/CThread.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/base/Clock.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

enum : long { kExposure = 6 };

class TestFrameGrabberTest : public ::testing::Test {
protected:
    void SetUp() override { toolbox::UseVirtualClock(true); }
    void TearDown() override { toolbox::UseVirtualClock(false); }

    // Moves the clock on to the next tick t with t mod 300 = tick: counter tick / 30, ring when tick / 15 is odd.
    static void GoToTick(UInt32 tick)
    {
        do
            Delay(1, nullptr);
        while (TickCount() % 300 != tick);
    }

    CTestFrameGrabber grabber;
};

// The display's pixels row by row, then a deep image's values.
std::vector<UInt16> Pixels(CGWorld& image)
{
    CGWLocker lock(image, false);
    Rect bounds;
    image.GetSize(&bounds);
    std::vector<UInt16> out;
    const auto* base = reinterpret_cast<const UInt8*>(image.GetBaseAddress());
    const long rowBytes = (bounds.right - bounds.left) * image.GetDepth() / 8;
    for (long row = 0; row < bounds.bottom - bounds.top; ++row)
        out.insert(out.end(), base + row * image.GetRowBytes(), base + row * image.GetRowBytes() + rowBytes);
    if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(&image)) {
        const auto* values = reinterpret_cast<const UInt16*>(*deep->GetPixels());
        for (long row = 0; row < bounds.bottom - bounds.top; ++row) {
            const UInt16* start = values + row * (deep->GetDeepRowBytes() / 2);
            out.insert(out.end(), start, start + (bounds.right - bounds.left));
        }
    }
    return out;
}

// The frame as drawing it step by step makes it: the image erased black, the figure (on white) blended in at the
// exposure's weight, a deep image's values following the display.
void PlainFrame(CGWorld& image, CGWorld& figure, UInt16 level)
{
    Rect bounds;
    image.GetSize(&bounds);
    CGWLocker target(image, true);
    BackColor(blackColor);
    EraseRect(&bounds);
    BackColor(whiteColor);
    const RGBColor weight = { level, level, level };
    OpColor(&weight);
    CGWLocker source(figure, false);
    image.CopyIn(&figure, &bounds, &bounds, blend, nullptr);
    if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(&image))
        deep->GWorldToDeepBuffer();
}

struct Target {
    std::string name;
    std::function<std::unique_ptr<CGWorld>()> make;
    Rect part; // the part of the frame drawn
    Rect clip; // empty: the port's clip left wide open
};

std::unique_ptr<CGWorld> Made(const Rect& bounds, short depth, short table = 0)
{
    CTabHandle colours = table ? GetCTable(table) : nullptr;
    auto image = std::make_unique<CGWorld>(&bounds, depth, colours, 0);
    if (colours)
        DisposeCTable(colours);
    return image;
}

// A deep image whose look-up table shows only part of its range, holding a ramp of values: the values that its
// display still shows after a frame must stay as they are.
std::unique_ptr<CGWorld> DeepRamp(const Rect& bounds, short bits)
{
    auto image = std::make_unique<CDeepGrayGWorld>(&bounds, bits, nullptr, 0);
    image->SetLinearLUT(1000, 3000);
    {
        CGWLocker lock(*image, false);
        auto* values = reinterpret_cast<UInt16*>(*image->GetPixels());
        for (long i = 0; i < image->GetDeepBufSize() / 2; ++i)
            values[i] = UInt16((i * 7) & image->GetMaxValue());
    }
    image->DeepBufferToGWorld();
    return image;
}

// Every frame equals the frame drawn step by step, whatever the target, over stages, exposures and frames made
// one after another into the same images (which reuse what the grabber kept from the frame before).
TEST_F(TestFrameGrabberTest, FramesEqualTheFramesDrawnStepByStep)
{
    const Rect frame = { 0, 0, 512, 768 };
    const Rect big = { 0, 0, 1040, 1392 };
    const Rect small = { 0, 0, 250, 300 };
    const Target targets[] = {
        { "8-bit", [&] { return Made(frame, 8); }, frame, {} },
        { "8-bit grey", [&] { return Made(frame, 8, 40); }, frame, {} },
        { "4-bit", [&] { return Made(frame, 4); }, frame, {} },
        { "16-bit", [&] { return Made(frame, 16); }, frame, {} },
        { "32-bit", [&] { return Made(frame, 32); }, frame, {} },
        { "part of the frame", [&] { return Made(small, 8); }, { 50, 100, 300, 400 }, {} },
        { "16-bit deep", [&] { return std::make_unique<CDeepGrayGWorld>(&big, 16, nullptr, 0); }, big, {} },
        { "12-bit deep ramp", [&] { return DeepRamp(frame, 12); }, frame, {} },
        { "clipped deep ramp", [&] { return DeepRamp(frame, 16); }, frame, { 100, 200, 300, 500 } },
        { "clipped 8-bit", [&] { return Made(frame, 8); }, frame, { 33, 10, 480, 700 } },
    };
    const UInt32 ticks[] = { 7 * 30, 7 * 30 + 1, 7 * 30 + 15, 8 * 30, 9 * 30 };
    const long exposures[] = { 60000, 0, 65535, 12345 };
    for (const Target& target : targets) {
        std::unique_ptr<CGWorld> ours = target.make();
        std::unique_ptr<CGWorld> plain = target.make();
        Rect bounds;
        ours->GetSize(&bounds);
        CGWorld figure(&bounds, 32, nullptr, 0);
        if (!dynamic_cast<CDeepGrayGWorld*>(ours.get())) {
            for (CGWorld* image : { ours.get(), plain.get() }) {
                CGWLocker lock(*image, false);
                for (long i = 0; i < image->GetRowBytes() * (bounds.bottom - bounds.top); ++i)
                    image->GetBaseAddress()[i] = char(i * 13);
            }
        }
        if (!EmptyRect(&target.clip)) {
            for (CGWorld* image : { ours.get(), plain.get() }) {
                CGWLocker port(*image, true);
                ClipRect(&target.clip);
            }
        }
        for (UInt32 tick : ticks) {
            GoToTick(tick);
            for (long exposure : exposures) {
                Rect part = target.part;
                // At full exposure the blend gives the figure itself; a new grabber draws it afresh.
                CTestFrameGrabber fresh;
                fresh.SetControlValue(kExposure, 65535);
                fresh.MakeFrame(&figure, &part);
                grabber.SetControlValue(kExposure, double(exposure));
                grabber.MakeFrame(ours.get(), &part);
                PlainFrame(*plain, figure, UInt16(exposure));
                ASSERT_EQ(Pixels(*ours), Pixels(*plain))
                    << target.name << " at tick " << tick << ", exposure " << exposure;
            }
        }
    }
}

// The figure: the counter in red for 15 ticks, then the blue ring and cross for 15, the counter going on every 30
// ticks; exposure 0 leaves the frame black.
TEST_F(TestFrameGrabberTest, TheFigureFollowsTheClockAndTheExposure)
{
    const Rect frame = { 0, 0, 512, 768 };
    CGWorld image(&frame, 32, nullptr, 0);
    auto count = [&](UInt32 pixel) {
        CGWLocker lock(image, false);
        long found = 0;
        for (long row = 0; row < 512; ++row) {
            const auto* pixels = reinterpret_cast<const UInt32*>(image.GetBaseAddress() + row * image.GetRowBytes());
            found += long(std::count(pixels, pixels + 768, pixel));
        }
        return found;
    };
    Rect part = frame;
    const struct {
        UInt32 tick;
        int counter;
        int blink;
        UInt32 colour;
    } stages[] = { { 0, 0, 0, 0xFF0000 }, { 15, 0, 1, 0x0000FF }, { 30, 1, 0, 0xFF0000 }, { 9 * 30 + 15, 9, 1, 0x0000FF } };
    grabber.SetControlValue(kExposure, 65535);
    for (const auto& stage : stages) {
        GoToTick(stage.tick);
        grabber.MakeFrame(&image, &part);
        EXPECT_EQ(grabber.GetCounter(), stage.counter) << stage.tick;
        EXPECT_EQ(grabber.GetBlink(), stage.blink) << stage.tick;
        EXPECT_GT(count(stage.colour), 1000) << stage.tick;
        EXPECT_GT(count(0xFFFFFF), 300000) << stage.tick;
    }
    grabber.SetControlValue(kExposure, 0);
    grabber.MakeFrame(&image, &part);
    EXPECT_EQ(count(0), long(768 * 512));
}

} // namespace

namespace {

long SeedOf(CGWorld* image)
{
    return (**image->GetColours()).ctSeed;
}

// A preview frame of the rectangle asked for, in an 8-bit image with the standard colours, showing the frame; the
// image of the last frame serves again only while it still fits.
TEST_F(TestFrameGrabberTest, PreviewFramesFitTheRectangleAskedFor)
{
    CThread::Initialise();
    grabber.SetupPreview();
    Rect whole = { 0, 0, 512, 768 };
    CGWorld* frame = grabber.CapturePreview(&whole);
    ASSERT_NE(frame, nullptr);
    const long standard = SeedOf(frame);
    CGWorld expected(&whole, 8, nullptr, 0);
    Rect part = whole;
    grabber.MakeFrame(&expected, &part);
    EXPECT_EQ(Pixels(*frame), Pixels(expected));

    Rect smaller = { 10, 20, 110, 220 };
    frame = grabber.CapturePreview(&smaller);
    Rect bounds;
    frame->GetSize(&bounds);
    EXPECT_TRUE(EqualRect(&bounds, &smaller));

    // Colours a subscriber left on the frame do not stay for the next one.
    CTabHandle grey = GetCTable(40);
    frame->SetColours(grey, false);
    DisposeCTable(grey);
    ASSERT_NE(SeedOf(frame), standard);
    frame = grabber.CapturePreview(&smaller);
    EXPECT_EQ(SeedOf(frame), standard);
    grabber.TearDownPreview();
}

} // namespace
