/*
 * Checks the tool that multiplies each colour component of a ratio image by the modulating pixel's
 * intensity, divided by the span between that image's darkest and brightest intensities, and
 * saturates at 255. Small one-row images pin the arithmetic with values worked by hand, and a
 * noise image is compared with a NumPy reference. The last test covers inputs of another depth and
 * destinations that must be refused.
 */
#include "RatioImages.h"
#include "shared/analysis/CIMRModulatorTool.h"

#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "toolbox/base/PixelComponents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ratio_test;
using namespace toolbox;

namespace {

// Bits outside the colour components are masked off, so that a difference there cannot fail a
// comparison with expected words.
std::vector<UInt32> Colours(const CGWorld& image)
{
    std::vector<UInt32> words = ValuesOf<UInt32>(image);
    for (UInt32& w : words)
        w &= ComponentsMask(32);
    return words;
}

std::unique_ptr<CGWorld> Image32(const std::vector<UInt32>& words)
{
    auto image = MakeImage(32, short(words.size()), 1);
    SetValues(*image, words);
    return image;
}

// The darkest intensity sets only the span and is not subtracted from the pixel. In the first case
// 255 * 100 / 200 gives 127, cut down from 127.5. A flat modulator has a span of 0, which counts
// as 1, so 10 becomes 10 * 20 = 200 and 200 saturates. In the last case 200 * 200 / 100 = 400 is
// held at 255.
TEST(IMRModulatorTest, BrightnessFollowsTheModulatingImageOverItsIntensityRange)
{
    CIMRModulatorTool tool;
    struct Case {
        const char* name;
        std::vector<UInt32> ratio;
        std::vector<UInt32> modulating;
        std::vector<UInt32> expected;
    } cases[] = {
        { "intensities 0 to 200", { Pixel32(255, 255, 255), Pixel32(255, 0, 10), Pixel32(9, 9, 9) },
            { GreyPixel32(200), GreyPixel32(100), GreyPixel32(0) },
            { Pixel32(255, 255, 255), Pixel32(127, 0, 5), 0 } },
        { "a flat modulator scales by 1", { Pixel32(10, 200, 255), Pixel32(1, 2, 3) },
            { GreyPixel32(20), GreyPixel32(20) }, { Pixel32(200, 255, 255), Pixel32(20, 40, 60) } },
        { "intensities 100 to 200 saturate", { GreyPixel32(200), GreyPixel32(1) }, { GreyPixel32(200), GreyPixel32(100) },
            { GreyPixel32(255), GreyPixel32(1) } },
    };
    for (const Case& c : cases) {
        auto ratio = Image32(c.ratio);
        auto modulating = Image32(c.modulating);
        auto out = MakeImage(32, short(c.ratio.size()), 1);
        tool.MakeModulatedGWorld(*ratio, *modulating, *out);
        EXPECT_EQ(Colours(*out), c.expected) << c.name;
    }
}

TEST(IMRModulatorTest, NoiseMatchesNumpy)
{
    SKIP_WITHOUT_NUMPY();
    const short width = 48, height = 40;
    const std::vector<UInt32> ratio = Noise<UInt32>(size_t(width) * height, 11, 0xFFFFFF);
    std::vector<UInt32> modulating = Noise<UInt32>(size_t(width) * height, 12, 0x7F7F7F);
    // A component of at most 127 becomes at most 167, so adding the whole word carries nothing
    // into the neighbouring component.
    for (UInt32& m : modulating)
        m += GreyPixel32(40); // a darkest pixel above 0 drives the brightest ones to saturation
    auto r = MakeImage(32, width, height);
    auto m = MakeImage(32, width, height);
    auto out = MakeImage(32, width, height);
    SetValues(*r, ratio);
    SetValues(*m, modulating);
    CIMRModulatorTool().MakeModulatedGWorld(*r, *m, *out);
    const std::string expected = Reference(HexScript("ref.modulate(r, m)", 4),
        { quorvex_test::ArrayOf("r", "uint32", ratio), quorvex_test::ArrayOf("m", "uint32", modulating) });
    EXPECT_EQ(Hex(Colours(*out)) + "\n", expected);
}

TEST(IMRModulatorTest, InputsOfOtherDepthsAreConvertedAndTheDestinationMustBe32Bit)
{
    auto ratio = MakeImage(8, 2, 1);
    auto modulating = MakeImage(8, 2, 1);
    // Grey-table indices: 0 is white (intensity 255), 155 is intensity 100.
    SetValues<UInt8>(*ratio, { 0, 0 });
    // These indices are intensities 200 and 100. With white as the ratio the products are 510,
    // which saturates, and exactly 255.
    SetValues<UInt8>(*modulating, { 55, 155 });
    auto out = MakeImage(32, 2, 1);
    CIMRModulatorTool tool;
    tool.MakeModulatedGWorld(*ratio, *modulating, *out);
    EXPECT_EQ(Colours(*out), (std::vector<UInt32> { GreyPixel32(255), GreyPixel32(255) }))
        << "200 and 100 over a range of 100 saturate";

    auto wrong = MakeImage(16, 2, 1);
    // Zero stands for no failure, so a call that returns normally fails the check below just as a
    // wrong error code does.
    long error = 0;
    try {
        tool.MakeModulatedGWorld(*ratio, *modulating, *wrong);
    } catch (const CException& failure) {
        error = failure.error;
    }
    EXPECT_EQ(error, kAssertionFailure);
    auto small = MakeImage(32, 1, 1);
    error = 0;
    try {
        tool.MakeModulatedGWorldSelf(*out, *out, *small);
    } catch (const CException& failure) {
        error = failure.error;
    }
    EXPECT_EQ(error, kAssertionFailure) << "sizes differ";
}

} // namespace
