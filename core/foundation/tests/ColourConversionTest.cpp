/*
 * Tests the RGB and HSV conversions and the allocation of offscreen bitmaps and worlds. The
 * conversions are compared with Python's colorsys module: sample colours go through a text file to
 * a python3 process, and its answers are read back and matched row by row, so those tests need
 * python3 on the path. Exact values for pure colours, greys and ties are checked without Python.
 * The allocation tests cover row sizes, cleared memory, repeated disposal and refused requests.
 */
#include "foundation/ColourConversions.h"
#include "image/OffscreenAllocation.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/MacErrors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Colours that cover every hue sector, greys, ties between maximal components and the extremes.
std::vector<RGBColor> SampleColours()
{
    std::vector<RGBColor> colours = {
        { 0, 0, 0 },
        { 65535, 65535, 65535 },
        { 32768, 32768, 32768 },
        { 65535, 0, 0 },
        { 0, 65535, 0 },
        { 0, 0, 65535 },
        { 65535, 65535, 0 },
        { 0, 65535, 65535 },
        { 65535, 0, 65535 },
        { 1, 0, 0 },
        { 65535, 65534, 65535 },
    };
    // A fixed start gives the same 400 colours on each run, so a mismatch can be repeated.
    unsigned seed = 12345;
    for (int i = 0; i < 400; i++) {
        auto next = [&] {
            // The multiplication wraps in unsigned arithmetic, which is well defined. The upper 16
            // bits are used because the low bits of such a generator repeat after short periods.
            seed = seed * 1103515245u + 12345u;
            return UInt16(seed >> 16);
        };
        // Braces evaluate their items from left to right, so the three draws fill red, green and
        // blue in a fixed order.
        colours.push_back(RGBColor { next(), next(), next() });
    }
    return colours;
}

// Runs python3 on a script that reads one line of numbers per case and prints one line of results per case.
std::vector<std::vector<long>> RunPython(const std::string& script, const std::vector<std::vector<long>>& input)
{
    // The folder is named after the number of cases, which keeps the two callers apart: 411 rows
    // (11 fixed and 400 generated) and 414 rows.
    std::string folder = quorvex_test::TestHome().MakeFolder("colorsys-" + std::to_string(input.size()));
    {
        // Both streams live in this inner block so that they are flushed and closed before python3
        // reads the files.
        std::ofstream py(folder + "/check.py");
        py << script;
        std::ofstream in(folder + "/in.txt");
        for (const auto& row : input) {
            for (long v : row)
                in << v << ' ';
            in << '\n';
        }
    }
    std::string command = "python3 '" + folder + "/check.py' < '" + folder + "/in.txt' > '" + folder + "/out.txt'";
    std::vector<std::vector<long>> output;
    // A failing command gives an empty result, which callers recognise by its size differing from
    // the input's.
    if (std::system(command.c_str()) != 0)
        return output;
    std::ifstream out(folder + "/out.txt");
    for (size_t i = 0; i < input.size(); i++) {
        // Rows start as zeros and one is added per input row, so output that is too short shows up
        // as wrong numbers, not as a wrong size.
        std::vector<long> row(3);
        out >> row[0] >> row[1] >> row[2];
        output.push_back(row);
    }
    return output;
}

TEST(ColourConversions, RgbToHsvAgreesWithPythonsColorsys)
{
    // Hue and saturation are scaled back from 0..1 and cut to integers, while the value is printed
    // straight from the largest component. That is why only the value is compared exactly below.
    const char* script = "import sys, colorsys\n"
                         "for line in sys.stdin:\n"
                         "    r, g, b = (int(x) for x in line.split())\n"
                         "    h, s, v = colorsys.rgb_to_hsv(r / 65535.0, g / 65535.0, b / 65535.0)\n"
                         "    print(int(h * 65535.0), int(s * 65535.0), max(r, g, b))\n";
    std::vector<RGBColor> colours = SampleColours();
    std::vector<std::vector<long>> input;
    for (const RGBColor& c : colours)
        input.push_back({ c.red, c.green, c.blue });
    std::vector<std::vector<long>> expected = RunPython(script, input);
    ASSERT_EQ(expected.size(), colours.size()) << "python3 did not run";
    for (size_t i = 0; i < colours.size(); i++) {
        RGBColor in = colours[i];
        HSVColor out;
        FastRGB2HSV(&in, &out);
        SCOPED_TRACE(testing::Message() << in.red << "," << in.green << "," << in.blue);
        // Both truncate after different but equivalent double arithmetic: one unit apart at most, and
        // a hue just below a full turn may come out as 0 on either side.
        long hueDifference = std::labs(long(out.hue) - expected[i][0]);
        EXPECT_TRUE(hueDifference <= 1 || hueDifference >= 65534) << out.hue << " vs " << expected[i][0];
        EXPECT_NEAR(out.saturation, expected[i][1], 1);
        EXPECT_EQ(out.value, expected[i][2]);
    }
}

TEST(ColourConversions, HsvToRgbAgreesWithPythonsColorsys)
{
    // The script maps a hue of 65535 to 0, as a full turn is red again. The value is passed
    // unscaled, so the results already lie in 0..65535.
    const char* script = "import sys, colorsys\n"
                         "for line in sys.stdin:\n"
                         "    h, s, v = (int(x) for x in line.split())\n"
                         "    hh = h / 65535.0\n"
                         "    if hh >= 1.0: hh = 0.0\n"
                         "    r, g, b = colorsys.hsv_to_rgb(hh, s / 65535.0, float(v))\n"
                         "    print(int(r), int(g), int(b))\n";
    // A grey, a full turn and a third of a turn (65535 / 3 = 21845) come first; the sample colours
    // follow, with their components reused as hue, saturation and value.
    std::vector<HSVColor> colours = { { 0, 0, 40000 }, { 65535, 65535, 65535 }, { 21845, 65535, 65535 } };
    for (const RGBColor& c : SampleColours())
        colours.push_back(HSVColor { c.red, c.green, c.blue });
    std::vector<std::vector<long>> input;
    for (const HSVColor& c : colours)
        input.push_back({ c.hue, c.saturation, c.value });
    std::vector<std::vector<long>> expected = RunPython(script, input);
    ASSERT_EQ(expected.size(), colours.size()) << "python3 did not run";
    for (size_t i = 0; i < colours.size(); i++) {
        HSVColor in = colours[i];
        RGBColor out;
        FastHSV2RGB(&in, &out);
        SCOPED_TRACE(testing::Message() << in.hue << "," << in.saturation << "," << in.value);
        EXPECT_NEAR(out.red, expected[i][0], 1);
        EXPECT_NEAR(out.green, expected[i][1], 1);
        EXPECT_NEAR(out.blue, expected[i][2], 1);
    }
}

TEST(ColourConversions, KnownColoursAndTies)
{
    struct Case {
        RGBColor rgb;
        HSVColor hsv;
    };
    // The hues are fractions of 65535: green is a third, 21845, and yellow a sixth, 10922.5, cut
    // to 10922. Greys and black have no hue of their own and must report 0.
    const Case cases[] = {
        { { 65535, 0, 0 }, { 0, 65535, 65535 } },
        { { 0, 65535, 0 }, { 21845, 65535, 65535 } },
        { { 32768, 32768, 32768 }, { 0, 0, 32768 } },
        { { 0, 0, 0 }, { 0, 0, 0 } },
        // Red and green both maximal: treated as red-maximal, so the hue is a sixth of a turn.
        { { 65535, 65535, 0 }, { 10922, 65535, 65535 } },
    };
    for (const Case& c : cases) {
        RGBColor in = c.rgb;
        HSVColor out;
        FastRGB2HSV(&in, &out);
        EXPECT_EQ(out.hue, c.hsv.hue);
        EXPECT_EQ(out.saturation, c.hsv.saturation);
        EXPECT_EQ(out.value, c.hsv.value);
    }
    // With zero saturation the hue must have no influence, and all three components equal the
    // value, 777.
    HSVColor grey = { 12345, 0, 777 };
    RGBColor rgb;
    FastHSV2RGB(&grey, &rgb);
    EXPECT_EQ(rgb.red, 777);
    EXPECT_EQ(rgb.green, 777);
    EXPECT_EQ(rgb.blue, 777);
    // The highest hue must wrap round to pure red and not fall outside the last sector.
    HSVColor fullTurn = { 65535, 65535, 65535 };
    FastHSV2RGB(&fullTurn, &rgb);
    EXPECT_EQ(rgb.red, 65535);
    EXPECT_EQ(rgb.green, 0);
    EXPECT_EQ(rgb.blue, 0);
}

TEST(OffscreenAllocation, BitMapsAreWholeWordsAndFreeCleanly)
{
    struct Case {
        short width;
        short rowBytes;
    };
    // Rows are rounded up to 16-bit words: 17 pixels need two words, or 4 bytes, while 16 pixels
    // and 1 pixel both fit in one word of 2 bytes.
    for (Case c : { Case { 17, 4 }, Case { 16, 2 }, Case { 1, 2 } }) {
        Rect bounds = { 0, 0, 3, c.width };
        BitMap bits {};
        ASSERT_EQ(MakeBitMap(&bits, &bounds), noErr);
        EXPECT_EQ(bits.rowBytes, c.rowBytes);
        EXPECT_NE(bits.baseAddr, nullptr);
        // All three rows must start out cleared, the padding bits included.
        for (int i = 0; i < 3 * c.rowBytes; i++)
            EXPECT_EQ(bits.baseAddr[i], 0);
        DisposeBitMap(&bits);
        EXPECT_EQ(bits.baseAddr, nullptr);
        // The first call set the base address to null, and disposing again in that state must do
        // no harm.
        DisposeBitMap(&bits);
    }
}

TEST(OffscreenAllocation, SafeWorldsRefuseBadRequests)
{
    struct Case {
        Rect bounds;
        short depth;
        OSErr result;
    };
    // Rect lists top, left, bottom, right. The refusals are, in order: too wide, too high, right
    // edge left of the left edge, no height, and depths of 33 and -1. The last row shows that an
    // ordinary request succeeds.
    const Case cases[] = {
        { { 0, 0, 10, 8001 }, 8, paramErr },
        { { 0, 0, 8001, 10 }, 8, paramErr },
        { { 0, 10, 10, 0 }, 8, paramErr },
        { { 0, 0, 0, 10 }, 8, paramErr },
        { { 0, 0, 10, 10 }, 33, paramErr },
        { { 0, 0, 10, 10 }, -1, paramErr },
        { { 0, 0, 10, 10 }, 32, noErr },
    };
    for (const Case& c : cases) {
        GWorldPtr world = nullptr;
        Rect bounds = c.bounds;
        EXPECT_EQ(MakeSafeGWorld(&world, &bounds, c.depth, nullptr, true), c.result);
        // Only a request that succeeded leaves a world behind, and the caller has to dispose of
        // it.
        if (world)
            DisposeGWorld(world);
    }
}

} // namespace
