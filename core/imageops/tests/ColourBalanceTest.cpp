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
    const Case cases[] = {
        { "defaults", 0, 0, 1.0, 0xAB123456, 0xAB123456 },
        { "red clamps", 0, 20, 1.0, Rgb(250, 100, 0), Rgb(255, 100, 0) },
        { "contrast about 128", 0, 0, 2.0, Rgb(100, 200, 128), Rgb(72, 255, 128) },
        { "brightness on every channel", -10, 0, 1.0, Rgb(5, 100, 200), Rgb(0, 90, 190) },
    };
    Rect bounds = Bounds(1, 1);
    for (const Case& c : cases) {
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
    balancer.greenOffset = 66;
    balancer.Adjust(&image, nullptr);
    EXPECT_EQ(ValuesOf<UInt16>(image), std::vector<UInt16> { UInt16((31 << 10) | (16 << 5) | 0) });
    EXPECT_EQ(FailureOf([&] { balancer.Adjust(nullptr, nullptr); }), memFullErr);
}

TEST(ColourBalance, WhiteBalanceScalesToTheReferenceChannel)
{
    struct Case {
        UInt32 maxima;
        double red, green, blue;
    };
    const Case cases[] = {
        { Rgb(200, 100, 50), 1.0, 2.0, 4.0 },
        { Rgb(200, 200, 100), 0.5, 0.5, 1.0 },
        { Rgb(100, 0, 50), 1.0, 1.0, 2.0 },
        { Rgb(0, 0, 0), 1.0, 1.0, 1.0 },
    };
    Rect bounds = Bounds(2, 1);
    for (const Case& c : cases) {
        CGWorld image(&bounds, 32, nullptr, 0);
        SetValues<UInt32>(image, { c.maxima & 0x00FF00FF, c.maxima & 0x0000FF00 });
        MWhiteBalanceTool tool;
        tool.CalculateBalance(image);
        EXPECT_EQ(tool.red, c.red) << std::hex << c.maxima;
        EXPECT_EQ(tool.green, c.green) << std::hex << c.maxima;
        EXPECT_EQ(tool.blue, c.blue) << std::hex << c.maxima;
    }
    EXPECT_EQ(MWhiteBalanceTool::OffsetOf(2.0), 128);
    EXPECT_EQ(MWhiteBalanceTool::OffsetOf(4.0), 384);
    EXPECT_EQ(MWhiteBalanceTool::OffsetOf(0.5), -64);
    EXPECT_EQ(MWhiteBalanceTool::OffsetOf(1.5), 64);
}

} // namespace
