/*
 * Draws colour scales in the fixture's window and compares the pixels with levels worked out from
 * their position. The scales start at 10 or 300 across and are mostly 256 pixels long, so that an
 * offset along the scale is also the level expected there. Other tests cover ranges, colour tables
 * and their error codes, and mode and direction read from a template. The hue, saturation and
 * value ramps are compared with a Python script's output and skipped where python3 is missing.
 */
#include "WidgetTestSupport.h"

#include "controls/CColourScalePane.h"
#include "support/ExternalTools.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"

#include <sstream>

namespace {

using namespace widgettest;

// A pixel is read as 0xRRGGBB: 0x123456 gives 0x12 here, 0x34 for green and 0x56 for blue. The
// mask drops whatever lies above the red byte.
UInt32 Red(UInt32 pixel)
{
    return (pixel >> 16) & 0xFF;
}

UInt32 Green(UInt32 pixel)
{
    return (pixel >> 8) & 0xFF;
}

UInt32 Blue(UInt32 pixel)
{
    return pixel & 0xFF;
}

// A table of n entries, entry i the grey i × 4369, the caller owns it.
CTabHandle GreyTable(int n)
{
    // The size is the header up to ctTable plus n entries, because ColorTable itself already
    // declares room for one. The handle is cleared, so fields not set below are zero.
    auto table = reinterpret_cast<CTabHandle>(
        NewHandleClear(Size(offsetof(ColorTable, ctTable) + size_t(n) * sizeof(ColorSpec))));
    (**table).ctSeed = GetCTSeed();
    (**table).ctSize = SInt16(n - 1);
    for (int i = 0; i < n; ++i) {
        // 4369 is 0x1111, so entry 15 reaches 0xFFFF exactly. From entry 16 on the value would
        // wrap, 69904 becoming 4368, so n should stay within 16.
        auto grey = UInt16(i * 4369);
        (**table).ctTable[i] = ColorSpec { SInt16(i), RGBColor { grey, grey, grey } };
    }
    return table;
}

using ColourScaleTest = Fixture;

// 256 levels down 256 rows: bars 2 pixels high, each overlapping the next by one, from black to white.
TEST_F(ColourScaleTest, AGreyRampRunsDownItsHeight)
{
    auto* scale = new CColourScalePane(window, director, CColourScalePane::kGreyMode, CColourScalePane::kTopToBottom,
        20, 256, 10, 10, sizFIXEDLEFT, sizFIXEDTOP);
    scale->Refresh();
    Redraw();
    // The bar at row 128 must read 0x808080. An assertion is used so that one wrong row does not
    // report all the rows after it.
    for (short row = 0; row < 256; ++row)
        ASSERT_EQ(RGBOf(Pixel(20, short(10 + row))), UInt32(row * 0x010101)) << row;

    // Reversed, the row at offset 128 shows level 128, where an exact mirror would give 255 - 128
    // = 127. Bars overlap by one pixel, so a row can show its neighbour's level. That is also why
    // the bottom row may be 0 or 1.
    scale->SetDirection(CColourScalePane::kBottomToTop);
    scale->Refresh();
    Redraw();
    EXPECT_EQ(RGBOf(Pixel(20, 10)), 0xFFFFFFu);
    EXPECT_EQ(RGBOf(Pixel(20, 10 + 128)), 128 * 0x010101u);
    EXPECT_LE(Red(Pixel(20, 10 + 255)), 1u);
}

TEST_F(ColourScaleTest, TheRGBModesSplitEachBarAcrossTheScale)
{
    // The 30 rows split into three bands of 10: red from 10, green from 20 and blue from 30. The
    // samples at 15, 25 and 35 sit mid-band, and column 77 must give 0x4D in one component only.
    auto* rgb = new CColourScalePane(window, director, CColourScalePane::kRGBMode, CColourScalePane::kLeftToRight, 256,
        30, 10, 10, sizFIXEDLEFT, sizFIXEDTOP);
    rgb->Refresh();
    Redraw();
    for (short column : { 0, 77, 200, 255 }) {
        short h = short(10 + column);
        EXPECT_EQ(RGBOf(Pixel(h, 15)), UInt32(column) << 16) << column;
        EXPECT_EQ(RGBOf(Pixel(h, 25)), UInt32(column) << 8) << column;
        EXPECT_EQ(RGBOf(Pixel(h, 35)), UInt32(column)) << column;
    }

    // Four parts across a vertical scale: red, green, blue and grey side by side, 5 pixels each.
    auto* four = new CColourScalePane(window, director, CColourScalePane::kRGBGreyMode, CColourScalePane::kTopToBottom,
        20, 256, 300, 10, sizFIXEDLEFT, sizFIXEDTOP);
    four->Refresh();
    Redraw();
    // Row 110 is offset 100, so level 100. The parts start at 300, 305, 310 and 315, and each
    // sample is 2 pixels in.
    EXPECT_EQ(RGBOf(Pixel(302, 110)), 100u << 16);
    EXPECT_EQ(RGBOf(Pixel(307, 110)), 100u << 8);
    EXPECT_EQ(RGBOf(Pixel(312, 110)), 100u);
    EXPECT_EQ(RGBOf(Pixel(317, 110)), 100 * 0x010101u);
}

TEST_F(ColourScaleTest, AnEmptyRangeDrawsNothing)
{
    auto* scale = new CColourScalePane(window, director, CColourScalePane::kRedMode, CColourScalePane::kLeftToRight, 64,
        20, 10, 10, sizFIXEDLEFT, sizFIXEDTOP);
    Redraw();
    UInt32 before = RGBOf(Pixel(40, 20));
    // The minimum is above the maximum, so there is no level to draw. Comparing with the pixel
    // read beforehand avoids assuming what colour was there.
    scale->SetRange(10, 5);
    scale->Refresh();
    Redraw();
    EXPECT_EQ(RGBOf(Pixel(40, 20)), before);
}

TEST_F(ColourScaleTest, TablesGiveTheRangeAndTheBarColours)
{
    auto* scale = new CColourScalePane(window, director, CColourScalePane::kTableMode, CColourScalePane::kLeftToRight,
        64, 20, 10, 10, sizFIXEDLEFT, sizFIXEDTOP);
    // The cast names the overload that takes a handle; the long 4321L further down picks the one
    // that takes a resource id.
    EXPECT_EQ(FailureOf([&] { scale->SetColourTable(CTabHandle(nullptr)); }), 0) << "none when none is held";
    CTabHandle four = GreyTable(4);
    scale->SetColourTable(four);
    long minimum, maximum;
    scale->GetRange(&minimum, &maximum);
    EXPECT_EQ(minimum, 0);
    // The range comes from the table: 0 up to ctSize, which is 3 for four entries.
    EXPECT_EQ(maximum, 3);
    scale->Refresh();
    Redraw();
    // Level L of 0-3 shows entry (L × 3) / 255: the levels of a table this small all fall on entry 0.
    EXPECT_EQ(RGBOf(Pixel(12, 20)), 0u);
    // Pixel 70 is offset 60 of 64, in the last bar. Level 3 gives 9 / 255, which is 0 in integer
    // division.
    EXPECT_EQ(RGBOf(Pixel(70, 20)), 0u);
    // The same call that passed with no table held fails once one is held.
    EXPECT_EQ(FailureOf([&] { scale->SetColourTable(CTabHandle(nullptr)); }), memFullErr);

    CTabHandle one = GreyTable(1);
    // A table of one entry is refused, and the refusal also drops the table held before: the null
    // handle is accepted again on the next line.
    EXPECT_EQ(FailureOf([&] { scale->SetColourTable(one); }), paramErr);
    EXPECT_EQ(FailureOf([&] { scale->SetColourTable(CTabHandle(nullptr)); }), 0) << "the pane then holds none";
    EXPECT_EQ(FailureOf([&] { scale->SetColourTable(4321L); }), 0) << "a missing resource is no table";
    // Both tables are still the test's to dispose of, whether the pane took them or refused them.
    DisposeCTable(four);
    DisposeCTable(one);
}

// The hue, saturation and value ramps about a base colour, against Python's own HSV conversion.
TEST_F(ColourScaleTest, TheHSVRampsAgreeWithPython)
{
    if (!quorvex_test::HaveTool("python3"))
        GTEST_SKIP() << "python3 is not available";
    auto* scale = new CColourScalePane(window, director, CColourScalePane::kHueMode, CColourScalePane::kLeftToRight,
        256, 20, 10, 10, sizFIXEDLEFT, sizFIXEDTOP);
    scale->Refresh();
    Redraw();
    // A colour mode and the Python expression for the same ramp, with x running from 0 to 1 along
    // it.
    struct Ramp {
        short mode;
        const char* python;
    };
    for (Ramp ramp : { Ramp { CColourScalePane::kHueMode, "colorsys.hsv_to_rgb(x, 1.0, 32768 / 65535)" },
             Ramp { CColourScalePane::kSaturationMode, "colorsys.hsv_to_rgb(16384 / 65535, x, 49152 / 65535)" },
             Ramp { CColourScalePane::kValueMode, "colorsys.hsv_to_rgb(16384 / 65535, 1.0, x)" } }) {
        // The base must match the constants in the ramp's expression, so a change to one needs the
        // same change in the other.
        scale->SetColourMode(ramp.mode);
        // The base: hue a quarter turn, saturation full, value half (hue ramp) or three quarters.
        scale->SetHSVBase(16384, 65535, ramp.mode == CColourScalePane::kHueMode ? 32768 : 49152);
        Redraw();
        // Multiplying by 257 widens a byte to 16 bits, so column 255 becomes 65535 and x exactly
        // 1; column 15 becomes 3855. The shift by 8 brings the result back to the byte a pixel
        // holds.
        std::string script = std::string("import colorsys\nfor c in range(0, 256, 15):\n    x = c * 257 / 65535\n")
            + "    print(*[int(v * 65535) >> 8 for v in " + ramp.python + "])\n";
        std::istringstream expected(quorvex_test::CommandOutput("python3 -c '" + script + "'"));
        // The step and limit repeat those of the script, 18 columns from 0 to 255, or the lines
        // would pair with the wrong pixels.
        for (short column = 0; column < 256; column += 15) {
            long r, g, b;
            ASSERT_TRUE(expected >> r >> g >> b) << column;
            UInt32 pixel = Pixel(short(10 + column), 20);
            EXPECT_NEAR(long(Red(pixel)), r, 1) << ramp.mode << " at " << column;
            EXPECT_NEAR(long(Green(pixel)), g, 1) << ramp.mode << " at " << column;
            EXPECT_NEAR(long(Blue(pixel)), b, 1) << ramp.mode << " at " << column;
        }
    }
}

TEST_F(ColourScaleTest, TheTemplateGivesModeAndDirection)
{
    char bytes[26] = {};
    auto word = [&](int offset, SInt16 value) { toolbox::StoreBE16(bytes + offset, UInt16(value)); };
    word(0, 1);
    word(6, 30);
    word(8, 30);
    // The words at 22 and 24 are the ones this class reads for itself, the mode and then the
    // direction.
    word(22, CColourScalePane::kBlueMode);
    word(24, CColourScalePane::kRightToLeft);
    _TCLForceReferenceCColourScalePane();
    auto* scale = new CColourScalePane;
    scale->IViewTemp(window, director, bytes);
    EXPECT_EQ(scale->GetColourMode(), CColourScalePane::kBlueMode);
    EXPECT_EQ(scale->GetDirection(), CColourScalePane::kRightToLeft);
}

} // namespace
