/*
 * Checks the FRET calculators through the tool that runs them over whole images, both for the
 * pre-flight range of values and for the mapped 16-bit output. Noise images are compared with a
 * numpy reference for the four methods, linear and logarithmic, and small hand-made images cover
 * thresholds, divisions by zero and unusable ranges. The 8-bit images store intensities inverted,
 * 255 for intensity 0, while the 16-bit ones store them as they are, so the tests convert before
 * filling an image.
 */
#include "CFRETTool.h"
#include "FRETCalculators.h"
#include "FRETImages.h"

#include "support/FailureOf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace fret_test;

namespace {

// The numbers follow the order in which the reference prints its methods. Any number other than 1
// to 3 gives the nFI donor tool.
std::unique_ptr<CBaseFRETTool> ToolFor(int method)
{
    switch (method) {
    case 1:
        return std::make_unique<CFRETTool<CNetFRETCalculator>>();
    case 2:
        return std::make_unique<CFRETTool<CFRETNCalculator>>();
    case 3:
        return std::make_unique<CFRETTool<CNfretCalculator>>();
    default:
        return std::make_unique<CFRETTool<CnFIdonorCalculator>>();
    }
}

std::string Number(double value)
{
    char text[40];
    // Seventeen significant digits bring a double back unchanged, so the reference computes with
    // exactly the same constants.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The reference's arguments: the three images, bits, bleed-throughs, thresholds.
std::string Settings(int bits, const CFRETInfo& info)
{
    // The names d, a and f are those of the arrays from NoiseSet::Arrays. The acceptor's
    // bleed-through comes before the donor's, but the donor's threshold before the acceptor's.
    return "d, a, f, " + std::to_string(bits) + ", " + Number(info.acceptorBleedthrough) + ", "
        + Number(info.donorBleedthrough) + ", " + std::to_string(info.donorThreshold) + ", "
        + std::to_string(info.acceptorThreshold) + ", " + std::to_string(info.fretThreshold);
}

std::vector<UInt16> Outputs(const CDeepGrayGWorld& output)
{
    return imageops_test::ValuesOf<UInt16>(output);
}

std::vector<UInt16> Parse(const std::string& text)
{
    std::istringstream in(text);
    std::vector<UInt16> values;
    // Reading ends at the first thing that is not a number. A missing line therefore gives an
    // empty list, which differs from the output instead of passing.
    for (unsigned v; in >> v;)
        values.push_back(UInt16(v));
    return values;
}

// Three noise images of one bit depth, with some pixels at intensity 0 and at the top of the range.
struct NoiseSet {
    NoiseSet(int bits, short width, short height)
        : bits(bits)
        , width(width)
        , height(height)
    {
        const UInt32 mask = bits == 8 ? 0xFF : 0xFFFF;
        const size_t count = size_t(width) * height;
        // A different seed for each image, or the three would be identical and swapped roles would
        // go unnoticed.
        values[0] = imageops_test::Noise<UInt16>(count, 11, mask);
        values[1] = imageops_test::Noise<UInt16>(count, 12, mask);
        values[2] = imageops_test::Noise<UInt16>(count, 13, mask);
        // Intensity 0, which an 8-bit image stores as 255. The index modulo 3 spreads these pixels
        // over the images: pixel 0 goes to the donor, 17 to the FRET image and 34 to the acceptor.
        for (size_t i = 0; i < count; i += 17)
            values[i % 3][i] = bits == 8 ? 255 : 0;
        // The top of the range, with the stored values the other way round. Where both loops hit
        // the same pixel this one wins, as at pixel 51 of the donor image.
        for (size_t i = 5; i < count; i += 23)
            values[i % 3][i] = bits == 8 ? 0 : 65535;
        for (int n = 0; n < 3; ++n)
            images[n] = ImageOf(bits, width, height, values[n]);
    }

    std::vector<quorvex_test::NumpyArray> Arrays() const
    {
        return { ArrayOf("d", bits, values[0]), ArrayOf("a", bits, values[1]), ArrayOf("f", bits, values[2]) };
    }

    int bits;
    short width, height;
    std::vector<UInt16> values[3]; // donor, acceptor, FRET
    std::unique_ptr<CGWorld> images[3];
};

} // namespace

TEST(FRETToolTest, EachMethodAndMappingMatchesNumpyOn8And16BitImages)
{
    SKIP_WITHOUT_NUMPY();
    for (int bits : { 8, 16 }) {
        const NoiseSet set(bits, 41, 19);
        CFRETInfo info;
        info.acceptorBleedthrough = 0.3;
        info.donorBleedthrough = 0.45;
        info.donorThreshold = bits == 8 ? 10 : 300;
        info.acceptorThreshold = bits == 8 ? 5 : 100;
        info.fretThreshold = bits == 8 ? 20 : 700;
        // Per method: the pre-flight range, then the linear and the logarithmic output.
        std::istringstream reference(Reference("ref.every_method(" + Settings(bits, info) + ")\n", set.Arrays()));
        // The reference prints three lines per method, and they are read as a stream, so the loops
        // have to keep its order: range, linear, logarithmic.
        for (int method = 1; method <= 4; ++method) {
            SCOPED_TRACE("bits " + std::to_string(bits) + ", method " + std::to_string(method));
            auto tool = ToolFor(method);
            const auto range = tool->PreFlightAnalysis(info, *set.images[0], *set.images[1], *set.images[2]);
            std::string line;
            std::getline(reference, line);
            std::pair<double, double> expected;
            std::istringstream(line) >> expected.first >> expected.second;
            // Compared without tolerance, so a change in the order of the floating-point
            // operations on either side can make this fail.
            EXPECT_EQ(range, expected);
            for (bool logarithmic : { false, true }) {
                // Ranges inside the values found (as the reference makes them), so that every branch of the
                // mapping is taken.
                const double span = range.second - range.first;
                info.logarithmic = logarithmic;
                // Linear output keeps the middle three fifths: a range of -100 to 300 becomes -20
                // to 220. The logarithmic minimum is taken from the maximum instead, because the
                // lowest value found may be zero or negative.
                info.minimumOutput = logarithmic ? range.second * 1e-3 : range.first + 0.2 * span;
                info.maximumOutput = logarithmic ? range.second * 0.8 : range.first + 0.8 * span;
                auto output = MakeOutput(set.width, set.height);
                tool->ApplyTool(info, *set.images[0], *set.images[1], *set.images[2], *output);
                const std::vector<UInt16> values = Outputs(*output);
                std::getline(reference, line);
                EXPECT_EQ(values, Parse(line)) << (logarithmic ? "logarithmic" : "linear");
                // These three checks guard the test itself: some pixels must land at the bottom,
                // some at the top and some in between, or a branch of the mapping would go
                // untested.
                EXPECT_NE(std::count(values.begin(), values.end(), 0), 0);
                EXPECT_NE(std::count(values.begin(), values.end(), 65535), 0);
                EXPECT_NE(std::count_if(values.begin(), values.end(), [](UInt16 v) { return v > 0 && v < 65535; }), 0);
            }
        }
    }
}

TEST(FRETToolTest, PixelsAtTheirThresholdsAndZeroOverZeroGiveZero)
{
    struct Case {
        const char* name;
        int method;
        // Signed, so that a threshold of -1 lets a pixel of intensity 0 pass and reach the
        // division.
        SInt32 donorThreshold, acceptorThreshold, fretThreshold;
        UInt16 donor, acceptor, fret; // intensities
        UInt16 expected;
    };
    // Over the output range -1 to 1, a net FRET of 50 is held to 65535, while a net FRET of 0 lies
    // halfway, at 32767.5, and is stored as 32767. Zero over zero must give 0, not that midpoint,
    // and 9 over a zero donor must end at the top.
    const Case cases[] = {
        { "FRET at its threshold", 1, 0, 0, 50, 60, 70, 50, 0 },
        { "acceptor at its threshold", 1, 0, 70, 0, 60, 70, 50, 0 },
        { "donor at its threshold", 1, 60, 0, 0, 60, 70, 50, 0 },
        { "all one below their thresholds", 1, 59, 69, 49, 60, 70, 50, 65535 },
        { "FRET-N of zeros with negative thresholds", 2, -1, -1, -1, 0, 0, 0, 0 },
        { "Nfret of zeros with negative thresholds", 3, -1, -1, -1, 0, 0, 0, 0 },
        { "nFI donor of zeros with negative thresholds", 4, -1, -1, -1, 0, 0, 0, 0 },
        { "net FRET of zeros with negative thresholds", 1, -1, -1, -1, 0, 0, 0, 32767 },
        { "a positive value over a zero donor", 4, -1, 0, 0, 0, 5, 9, 65535 },
    };
    for (int bits : { 8, 16 }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(bits) + " bits");
            auto stored
                = [&](UInt16 intensity) { return std::vector<UInt16>(6, bits == 8 ? 255 - intensity : intensity); };
            auto donor = ImageOf(bits, 3, 2, stored(c.donor));
            auto acceptor = ImageOf(bits, 3, 2, stored(c.acceptor));
            auto fret = ImageOf(bits, 3, 2, stored(c.fret));
            CFRETInfo info;
            // Without bleed-through the numerator is the FRET intensity alone, which keeps the
            // expected values easy to follow.
            info.acceptorBleedthrough = info.donorBleedthrough = 0.0;
            info.donorThreshold = c.donorThreshold;
            info.acceptorThreshold = c.acceptorThreshold;
            info.fretThreshold = c.fretThreshold;
            info.minimumOutput = -1.0;
            info.maximumOutput = 1.0;
            auto output = MakeOutput(3, 2);
            ToolFor(c.method)->ApplyTool(info, *donor, *acceptor, *fret, *output);
            EXPECT_EQ(Outputs(*output), std::vector<UInt16>(6, c.expected));
        }
    }
}

TEST(FRETToolTest, NetFRETWithoutBleedthroughReproducesTheFRETIntensity)
{
    // The output range 0 to 65535 makes the mapping an identity, so each value must come back
    // exactly. The values next to both ends would reveal a rounding error of one step.
    const std::vector<UInt16> fretValues { 1, 2, 300, 40000, 65534, 65535 };
    auto donor = ImageOf(16, 3, 2, std::vector<UInt16>(6, 9));
    auto acceptor = ImageOf(16, 3, 2, std::vector<UInt16>(6, 9));
    auto fret = ImageOf(16, 3, 2, fretValues);
    CFRETInfo info;
    info.acceptorBleedthrough = info.donorBleedthrough = 0.0;
    info.minimumOutput = 0.0;
    info.maximumOutput = 65535.0;
    auto output = MakeOutput(3, 2);
    CFRETTool<CNetFRETCalculator>().ApplyTool(info, *donor, *acceptor, *fret, *output);
    EXPECT_EQ(Outputs(*output), fretValues);
}

TEST(FRETToolTest, PreFlightRanges)
{
    // No passing pixel gives the full range of the input depth; one passing pixel gives its value twice.
    for (int bits : { 8, 16 }) {
        const double top = bits == 8 ? 255.0 : 65535.0;
        auto stored = [&](std::vector<UInt16> intensities) {
            if (bits == 8)
                for (UInt16& v : intensities)
                    v = UInt16(255 - v);
            return ImageOf(bits, 2, 1, intensities);
        };
        // The first pixel fails by its donor intensity of 0 and the second by its acceptor
        // intensity of 0, so neither passes although the FRET image is bright enough in both.
        auto donor = stored({ 0, 4 });
        auto acceptor = stored({ 7, 0 });
        auto fret = stored({ 9, 9 });
        CFRETInfo info;
        EXPECT_EQ(
            CFRETTool<CNfretCalculator>().PreFlightAnalysis(info, *donor, *acceptor, *fret), std::make_pair(-top, top));
        auto passing = stored({ 4, 4 });
        info.acceptorBleedthrough = info.donorBleedthrough = 0.5;
        // Both pixels give (9 - 0.5 * 4 - 0.5 * 2) / 4 = 1.5, so the lowest and highest values
        // coincide.
        EXPECT_EQ(CFRETTool<CnFIdonorCalculator>().PreFlightAnalysis(info, *passing, *stored({ 2, 2 }), *fret),
            std::make_pair(1.5, 1.5));
    }
}

TEST(FRETToolTest, LogarithmicOutputFromZeroOrBelowIsRefusedAndLeavesTheOutput)
{
    auto donor = ImageOf(16, 2, 1, { 5, 6 });
    // The output starts with recognisable values, so that a pixel written before the refusal would
    // show.
    auto output = ImageOf(16, 2, 1, { 1234, 4321 });
    // The cast holds because MakeImage creates a CDeepGrayGWorld for any depth other than 8.
    auto& deepOutput = static_cast<CDeepGrayGWorld&>(*output);
    // Zero itself is the boundary case: it has no logarithm any more than a negative minimum has.
    for (double minimum : { 0.0, -2.0 }) {
        CFRETInfo info;
        info.logarithmic = true;
        info.minimumOutput = minimum;
        info.maximumOutput = 10.0;
        EXPECT_FALSE(FRETOutputRangeUsable(info));
        EXPECT_EQ(quorvex_test::FailureOf(
                      [&] { CFRETTool<CNetFRETCalculator>().ApplyTool(info, *donor, *donor, *donor, deepOutput); }),
            paramErr);
        EXPECT_EQ(Outputs(deepOutput), (std::vector<UInt16> { 1234, 4321 }));
    }
}
