/*
 * Checks the arithmetic of CColourBalancer and MWhiteBalanceTool on small images, without a
 * dialog. Pixels are written into an image, the balancer changes them in place or the tool derives
 * a factor for each channel, and the outcome is compared with values worked out by hand or with a
 * numpy reference. The numpy comparisons are skipped where numpy is not available, so the
 * hand-worked cases cover the clamping, the pivot and the empty channels on their own.
 */
#include "ImageOpsTestSupport.h"
#include "imageops/CColourBalancer.h"
#include "imageops/MWhiteBalanceTool.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

using namespace imageops_test;
using quorvex_test::FailureOf;

namespace {

UInt32 Rgb(UInt32 r, UInt32 g, UInt32 b)
{
    return (r << 16) | (g << 8) | b;
}

TEST(ColourBalance, SettingsChangeEachChannel)
{
    struct Case {
        const char* what;
        SInt32 brightness, red;
        double contrast;
        UInt32 pixel, expected;
    };
    // The first case has a non-zero top byte, which must survive. With contrast 2 about 128, red
    // becomes (100 - 128) * 2 + 128 = 72, green reaches 272 and is clamped to 255, and blue stays
    // at the pivot. A brightness of -10 takes 5 below zero, so it is clamped to 0.
    const Case cases[] = {
        { "defaults", 0, 0, 1.0, 0xAB123456, 0xAB123456 },
        { "red clamps", 0, 20, 1.0, Rgb(250, 100, 0), Rgb(255, 100, 0) },
        { "contrast about 128", 0, 0, 2.0, Rgb(100, 200, 128), Rgb(72, 255, 128) },
        { "brightness on every channel", -10, 0, 1.0, Rgb(5, 100, 200), Rgb(0, 90, 190) },
    };
    Rect bounds = Bounds(1, 1);
    for (const Case& c : cases) {
        // Image and balancer are made anew for each case, so no setting carries over to the next.
        CGWorld image(&bounds, 32, nullptr, 0);
        SetValues<UInt32>(image, { c.pixel });
        CColourBalancer balancer;
        balancer.pivot = 128;
        balancer.brightness = c.brightness;
        balancer.redOffset = c.red;
        balancer.contrast = c.contrast;
        balancer.Adjust(&image, nullptr);
        EXPECT_EQ(ValuesOf<UInt32>(image), std::vector<UInt32> { c.expected }) << c.what;
    }
    // 16-bit pixels: five bits per channel.
    CGWorld image(&bounds, 16, nullptr, 0);
    SetValues<UInt16>(image, { UInt16((31 << 10) | (8 << 5) | 0) });
    CColourBalancer balancer;
    // The offset is on the 0 to 255 scale, where one five-bit level is about 8 wide: 66 is 8
    // levels, so green goes from 8 to 16.
    balancer.greenOffset = 66;
    balancer.Adjust(&image, nullptr);
    EXPECT_EQ(ValuesOf<UInt16>(image), std::vector<UInt16> { UInt16((31 << 10) | (16 << 5) | 0) });
    // A null image is reported as a failure with memFullErr.
    EXPECT_EQ(FailureOf([&] { balancer.Adjust(nullptr, nullptr); }), memFullErr);
}

// Pure red, green and blue pixels among noise, each kind of colour pixel, against numpy.
TEST(ColourBalance, SettingsChangeEachChannelLikeNumpy)
{
    SKIP_WITHOUT_NUMPY();
    const struct {
        SInt32 red, green, blue, brightness, pivot;
        double contrast;
    } cases[] = {
        { 40, 0, 0, 0, 128, 1.0 },
        { 0, -40, 0, 0, 128, 1.0 },
        { 0, 0, 90, -20, 128, 1.0 },
        { 10, 20, -30, 5, 100, 1.7 },
        { 0, 0, 0, 0, 60, 0.4 },
    };
    constexpr short kWidth = 24, kHeight = 5;
    const Rect bounds = Bounds(kWidth, kHeight);
    for (const auto& c : cases) {
        // The reference script gets the settings as one string in the order red, green, blue,
        // brightness, pivot, contrast.
        const std::string arguments = std::to_string(c.red) + " " + std::to_string(c.green) + " "
            + std::to_string(c.blue) + " " + std::to_string(c.brightness) + " " + std::to_string(c.pivot) + " "
            + std::to_string(c.contrast);
        CColourBalancer balancer;
        balancer.redOffset = c.red;
        balancer.greenOffset = c.green;
        balancer.blueOffset = c.blue;
        balancer.brightness = c.brightness;
        balancer.pivot = c.pivot;
        balancer.contrast = c.contrast;

        CGWorld words(&bounds, 32, nullptr, 0);
        const auto before32 = NoiseWithPureColours<UInt32>(size_t(kWidth) * kHeight, 3, 0x00FFFFFF);
        SetValues(words, before32);
        balancer.Adjust(&words, nullptr);
        // The extra parentheses round the reference keep its template and brace commas from
        // splitting the macro's arguments.
        EXPECT_EQ(ValuesOf<UInt32>(words),
            (Reference<UInt32, UInt32>("balance", { before32 }, "uint32", kWidth, kHeight, arguments)))
            << "32-bit " << arguments;

        // The same settings run on 16-bit pixels, whose channels have five bits each, so they need
        // a reference of their own.
        CGWorld fields(&bounds, 16, nullptr, 0);
        const auto before16 = NoiseWithPureColours<UInt16>(size_t(kWidth) * kHeight, 4, 0x7FFF);
        SetValues(fields, before16);
        balancer.Adjust(&fields, nullptr);
        EXPECT_EQ(ValuesOf<UInt16>(fields),
            (Reference<UInt16, UInt16>("balance", { before16 }, "uint16", kWidth, kHeight, arguments)))
            << "16-bit " << arguments;
    }
}

// Each channel's maximum from pure pixels only (the unused top byte set on some), against numpy.
TEST(ColourBalance, WhiteBalanceOfPureColoursLikeNumpy)
{
    SKIP_WITHOUT_NUMPY();
    // The fourth row has no red and no blue at all, so those channels have a maximum of 0.
    const UInt32 levels[][3] = { { 200, 100, 50 }, { 50, 100, 200 }, { 90, 180, 30 }, { 0, 77, 0 }, { 255, 255, 128 } };
    const Rect bounds = Bounds(3, 2);
    for (const auto& l : levels) {
        // No pixel has more than one channel, so each maximum must be found separately. The half
        // and third levels must not win over the full ones, and the last pixel is black with its
        // top byte set, which must not count as a level.
        const std::vector<UInt32> pixels
            = { toolbox::Pixel32(l[0], 0, 0), toolbox::Pixel32(0, l[1], 0), toolbox::Pixel32(0, 0, l[2]) | 0xFF000000,
                  toolbox::Pixel32(l[0] / 2, 0, 0) | 0x7F000000, toolbox::Pixel32(0, l[1] / 3, 0), 0xFF000000 };
        CGWorld image(&bounds, 32, nullptr, 0);
        SetValues(image, pixels);
        MWhiteBalanceTool tool;
        tool.CalculateBalance(image);
        EXPECT_EQ((std::vector<double> { tool.red, tool.green, tool.blue }),
            (Reference<double, UInt32>("white_balance", { pixels }, "uint32", 3, 2)))
            << l[0] << " " << l[1] << " " << l[2];
    }
}

TEST(ColourBalance, WhiteBalanceScalesToTheReferenceChannel)
{
    struct Case {
        UInt32 maxima;
        double red, green, blue;
    };
    // In the second case blue keeps 1.0 and the others come down to it, 100 / 200 = 0.5. A channel
    // whose maximum is 0 keeps the factor 1.0 rather than being divided by.
    const Case cases[] = {
        { Rgb(200, 100, 50), 1.0, 2.0, 4.0 },
        { Rgb(200, 200, 100), 0.5, 0.5, 1.0 },
        { Rgb(100, 0, 50), 1.0, 1.0, 2.0 },
        { Rgb(0, 0, 0), 1.0, 1.0, 1.0 },
    };
    Rect bounds = Bounds(2, 1);
    for (const Case& c : cases) {
        CGWorld image(&bounds, 32, nullptr, 0);
        // Red and blue go into one pixel and green into the other, so the maxima have to be
        // gathered over the image and not read from a single pixel.
        SetValues<UInt32>(image, { c.maxima & 0x00FF00FF, c.maxima & 0x0000FF00 });
        MWhiteBalanceTool tool;
        tool.CalculateBalance(image);
        EXPECT_EQ(tool.red, c.red) << std::hex << c.maxima;
        EXPECT_EQ(tool.green, c.green) << std::hex << c.maxima;
        EXPECT_EQ(tool.blue, c.blue) << std::hex << c.maxima;
    }
    // The offset is (factor - 1) * 128, so 4.0 gives 384 and 0.5 gives -64; it is not held to the
    // sliders' range of 255.
    EXPECT_EQ(MWhiteBalanceTool::OffsetOf(2.0), 128);
    EXPECT_EQ(MWhiteBalanceTool::OffsetOf(4.0), 384);
    EXPECT_EQ(MWhiteBalanceTool::OffsetOf(0.5), -64);
    EXPECT_EQ(MWhiteBalanceTool::OffsetOf(1.5), 64);
}

} // namespace
