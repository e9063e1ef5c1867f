/*
 * Tests the 256 by 256 table that turns a numerator and a denominator into a result byte, and the
 * routines that apply it to images. A table needs IRatioTable first and SetRange second; after
 * that it can be read by cell, used on 8-bit, 16-bit and 32-bit images, or bypassed by the deep
 * grey routine, which maps at the images' own depth. Expected values come from hand-worked cells
 * and from the numpy reference, compared as hex text so that whole tables fit in one string. The
 * image tests start from the linear range 0.1 to 3.0.
 */
#include "CRatioTable.h"
#include "RatioImages.h"

#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "toolbox/base/PixelComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace ratio_test;

namespace {

// Gives 0 when nothing is thrown. Exceptions of other types pass through and fail the test by
// themselves.
long ErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const CException& failure) {
        return failure.error;
    }
    return 0;
}

// Python's print ends its output with a newline that Hex does not produce.
std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Copies 256 * 256 cells, so that a later SetRange can be compared with the earlier state. The
// table must have been through IRatioTable, since Cells is null before that.
std::vector<UInt8> CellsOf(const CRatioTable& table)
{
    return std::vector<UInt8>(table.Cells(), table.Cells() + 65536);
}

struct RangeCase {
    const char* name;
    tMappingType mapping;
    double minimum;
    double maximum;
    UInt16 tn;
    UInt16 td;
};

// Writes the arguments as Python source, in the order SetRange takes them. Seventeen significant
// digits bring a double back exactly, so both sides work with the same ends.
std::string Args(const RangeCase& c)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s, %.17g, %.17g, %u, %u", c.mapping ? "True" : "False", c.minimum, c.maximum,
        unsigned(c.tn), unsigned(c.td));
    return text;
}

class RatioTableTest : public testing::Test {
protected:
    void SetUp() override { table.IRatioTable(); }
    CRatioTable table;
};

TEST_F(RatioTableTest, EveryCellFollowsTheRulesOfItsRange)
{
    SKIP_WITHOUT_NUMPY();
    // Besides plain ranges these cover the special rules: ends outside what bytes can give, equal
    // ends, a threshold at the top value, and 256, whose low byte is 0 and which therefore clears
    // no more than 0 does.
    const RangeCase cases[] = {
        { "linear 0.1-3", 0, 0.1, 3.0, 0, 0 },
        { "logarithmic 0.1-3", 1, 0.1, 3.0, 0, 0 },
        { "thresholds 20 and 30", 0, 0.1, 3.0, 20, 30 },
        { "threshold 256 counts its low byte", 1, 0.5, 2.0, 256, 0 },
        { "ends beyond the table's ratios", 0, 0.001, 1000.0, 0, 0 },
        { "equal ends", 0, 1.0, 1.0, 0, 0 },
        { "equal ends, logarithmic", 1, 2.0, 2.0, 3, 3 },
        { "numerator threshold 255", 0, 0.2, 4.0, 255, 10 },
    };
    for (const RangeCase& c : cases) {
        table.SetRange(c.mapping, c.minimum, c.maximum, c.tn, c.td);
        EXPECT_EQ(Hex(CellsOf(table)), Trimmed(Reference(HexScript("ref.table(" + Args(c) + ")", 1), {})))
            << c.name;
    }
}

TEST_F(RatioTableTest, CellsOfTheLinearAndLogarithmicRanges)
{
    table.SetRange(0, 0.1, 3.0, 0, 0);
    // Ratios inside the range use 1 to 254, which leaves 0 for below the range or no ratio, and
    // 255 for above it.
    EXPECT_EQ(table.Cell(1, 10), 1) << "ratio 0.1, the lower end";
    EXPECT_EQ(table.Cell(30, 10), 254) << "ratio 3.0, the upper end";
    EXPECT_EQ(table.Cell(40, 10), 255) << "above the range";
    EXPECT_EQ(table.Cell(0, 10), 0);
    for (int n = 0; n < 256; ++n)
        EXPECT_EQ(table.Cell(n, 0), 0) << "column 0 never divides, n = " << n;
    // The rule for a full numerator beats the range: 255 / 255 is 1.0, well inside 0.1 to 3.0, and
    // still gives 255.
    for (int d = 1; d < 256; ++d)
        EXPECT_EQ(table.Cell(255, d), 255) << "a saturated numerator, d = " << d;

    table.SetRange(1, 0.1, 3.0, 0, 0);
    // ln(1.0 / 0.1) over ln(3.0 / 0.1) is about 0.677; times 253 plus 1.5 is about 172.78, cut to
    // 172.
    EXPECT_EQ(table.Cell(10, 10), 172) << "ratio 1.0: trunc(1.5 + 253 ln 10 / ln 30)";

    table.SetRange(0, 0.001, 1000.0, 0, 0);
    // Bytes cannot give ratios beyond these ends: the smallest above zero is 1 / 255, about
    // 0.00392, and the largest is 255 / 1.
    table.SetRange(0, 0.0039, 255.0, 0, 0);
    const std::vector<UInt8> clampedEnds = CellsOf(table);
    table.SetRange(0, 0.001, 1000.0, 0, 0);
    EXPECT_EQ(CellsOf(table), clampedEnds) << "0.001 works as 0.0039 and 1000 as 255";
}

TEST_F(RatioTableTest, ThresholdsClearTheirRowsAndColumns)
{
    table.SetRange(0, 0.1, 3.0, 20, 30);
    // A threshold includes its own value, so row 20 and column 30 are cleared too. ASSERT stops at
    // the first wrong cell and avoids thousands of messages.
    for (int n = 0; n <= 20; ++n)
        for (int d = 0; d < 256; ++d)
            ASSERT_EQ(table.Cell(n, d), 0) << n << ", " << d;
    // Row 255 is left out because thresholds and the full numerator meet there; this test makes no
    // claim about those cells.
    for (int d = 0; d <= 30; ++d)
        for (int n = 0; n < 255; ++n)
            ASSERT_EQ(table.Cell(n, d), 0) << n << ", " << d;
    for (int d = 31; d < 256; ++d)
        EXPECT_EQ(table.Cell(255, d), 255) << d;
    // A full denominator also gives 255, even where the ratio is below the range: 21 / 255 is
    // about 0.08, under the minimum of 0.1.
    for (int n = 21; n < 256; ++n)
        EXPECT_EQ(table.Cell(n, 255), 255) << n;
}

TEST_F(RatioTableTest, EqualEndsGiveNoRatioAtTheEndAndNoNumbers)
{
    // With equal ends the scale would divide by zero, so the table becomes a plain step: 0 up to
    // and including the end, 255 above it. For 5.0 that is 50 / 10 against 51 / 10.
    table.SetRange(0, 1.0, 1.0, 0, 0);
    EXPECT_EQ(table.Cell(10, 10), 0) << "a ratio equal to the end";
    EXPECT_EQ(table.Cell(9, 10), 0);
    EXPECT_EQ(table.Cell(11, 10), 255);
    table.SetRange(1, 5.0, 5.0, 0, 0);
    EXPECT_EQ(table.Cell(50, 10), 0);
    EXPECT_EQ(table.Cell(51, 10), 255);
}

TEST_F(RatioTableTest, RangesThatCannotBeTakenChangeNothing)
{
    table.SetRange(0, 0.1, 3.0, 0, 0);
    const std::vector<UInt8> cells = CellsOf(table);
    table.SetRange(0, -0.5, 3.0, 0, 0);
    table.SetRange(0, 0.1, -3.0, 0, 0);
    table.SetRange(0, 4.0, 3.0, 0, 0);
    // Comparisons with NaN are false, so a check for minimum above maximum would not catch this
    // one.
    table.SetRange(0, std::nan(""), 3.0, 0, 0);
    table.SetRange(0, 0.1, HUGE_VAL, 0, 0);
    EXPECT_EQ(CellsOf(table), cells);
    EXPECT_EQ(table.GetMinRatio(), 0.1);
    EXPECT_EQ(table.GetMaxRatio(), 3.0);
    // Negative, inverted and non-finite ends are ignored quietly, but an end of exactly zero
    // throws. Either way the earlier cells stay.
    EXPECT_EQ(ErrorOf([&] { table.SetRange(0, 0.0, 3.0, 0, 0); }), kAssertionFailure);
    EXPECT_EQ(ErrorOf([&] { table.SetRange(0, 0.1, 0.0, 0, 0); }), kAssertionFailure);
    EXPECT_EQ(CellsOf(table), cells);

    CRatioTable without;
    without.SetRange(0, 0.1, 3.0, 0, 0);
    EXPECT_EQ(without.Cells(), nullptr);
    EXPECT_EQ(without.GetMaxRatio(), 0.0) << "without a table nothing is stored";
}

TEST_F(RatioTableTest, DeepValuesAreMappedAtTheirOwnDepth)
{
    table.SetRange(0, 0.1, 3.0, 0, 0);
    auto a = MakeDeep(12, 5, 1);
    auto b = MakeDeep(12, 5, 1);
    auto out = MakeDeep(12, 5, 1);
    // Worked at 12 bits, where the range covers 1 to 4094: a full numerator gives 4095, 0 / 7
    // gives 0, 100 / 1000 is the lower end and gives 1, 300 / 100 is the upper end and gives 4094,
    // and 10 / 0 gives 0.
    SetValues<UInt16>(*a, { 4095, 0, 100, 300, 10 });
    SetValues<UInt16>(*b, { 1, 7, 1000, 100, 0 });
    ASSERT_EQ(table.RatioDeepGrayGWorlds(a.get(), b.get(), out.get(), 12), 0);
    EXPECT_EQ(ValuesOf<UInt16>(*out), (std::vector<UInt16> { 4095, 0, 1, 4094, 0 }));

    // One pixel narrower than the sources. The calls after it pass depths that do not fit the
    // 12-bit images, and then a null source.
    auto other = MakeDeep(12, 4, 1);
    EXPECT_EQ(table.RatioDeepGrayGWorlds(a.get(), b.get(), other.get(), 12), paramErr);
    EXPECT_EQ(table.RatioDeepGrayGWorlds(a.get(), b.get(), out.get(), 8), paramErr);
    EXPECT_EQ(table.RatioDeepGrayGWorlds(a.get(), b.get(), out.get(), 17), paramErr);
    EXPECT_EQ(table.RatioDeepGrayGWorlds(nullptr, b.get(), out.get(), 12), paramErr);
}

TEST_F(RatioTableTest, DeepRatiosMatchNumpy)
{
    SKIP_WITHOUT_NUMPY();
    const short width = 64, height = 48;
    struct DeepCase {
        short bits;
        RangeCase range;
    } cases[] = {
        { 12, { "12-bit linear", 0, 0.1, 3.0, 0, 0 } },
        { 12, { "12-bit logarithmic with thresholds", 1, 0.05, 20.0, 40, 300 } },
        { 16, { "16-bit logarithmic", 1, 0.5, 2.0, 0, 0 } },
        { 10, { "10-bit equal ends", 0, 1.0, 1.0, 0, 0 } },
        { 14, { "14-bit saturated threshold", 0, 0.1, 3.0, 16383, 5 } },
    };
    for (const DeepCase& c : cases) {
        // The largest value of the depth, 4095 for 12 bits; it bounds the noise and serves as the
        // saturated value.
        const UInt32 mask = (1u << c.bits) - 1;
        std::vector<UInt16> na = Noise<UInt16>(size_t(width) * height, 7, mask);
        std::vector<UInt16> nb = Noise<UInt16>(size_t(width) * height, 8, mask);
        // The ends of the range of values, where the saturation rules apply.
        na[0] = UInt16(mask), nb[1] = UInt16(mask), na[2] = 0, nb[3] = 0, na[4] = nb[4] = UInt16(mask);
        // Independent noise would seldom land on chosen ratios, so these numerators are quarters
        // of their denominators, from 1/4 to 7/4. With i = 5 and 1000 below, 1000 * 6 / 4 = 1500,
        // a ratio of 1.5. The mask wraps results that outgrow the depth.
        for (size_t i = 5; i < 200; ++i)
            na[i] = UInt16(nb[i] * (i % 7 + 1) / 4 & mask);
        auto a = MakeDeep(c.bits, width, height);
        auto b = MakeDeep(c.bits, width, height);
        auto out = MakeDeep(c.bits, width, height);
        SetValues(*a, na);
        SetValues(*b, nb);
        table.SetRange(c.range.mapping, c.range.minimum, c.range.maximum, c.range.tn, c.range.td);
        ASSERT_EQ(table.RatioDeepGrayGWorlds(a.get(), b.get(), out.get(), c.bits), 0);
        // Two bytes, thus four hex digits a value, to agree with Hex of UInt16.
        const std::string script = HexScript("ref.deep(a, b, " + std::to_string(c.bits) + ", " + Args(c.range) + ")", 2);
        EXPECT_EQ(Hex(ValuesOf<UInt16>(*out)),
            Trimmed(Reference(script, { quorvex_test::ArrayOf("a", "uint16", na), quorvex_test::ArrayOf("b", "uint16", nb) })))
            << c.range.name;
    }
}

class RatioImagesTest : public RatioTableTest {
protected:
    void SetUp() override
    {
        // The base must run first: without the table that it makes, SetRange stores nothing.
        RatioTableTest::SetUp();
        table.SetRange(0, 0.1, 3.0, 0, 0);
    }
    static constexpr short kWidth = 32, kHeight = 16;
};

TEST_F(RatioImagesTest, EightBitPairsAreLookedUpByTheirIndices)
{
    auto a = MakeImage(8, kWidth, kHeight);
    auto b = MakeImage(8, kWidth, kHeight);
    auto out = MakeImage(8, kWidth, kHeight);
    const std::vector<UInt8> na = Noise<UInt8>(kWidth * kHeight, 1, 0xFF);
    const std::vector<UInt8> nb = Noise<UInt8>(kWidth * kHeight, 2, 0xFF);
    SetValues(*a, na);
    SetValues(*b, nb);
    ASSERT_EQ(table.RatioGWorlds(a.get(), b.get(), out.get()), 0);
    EXPECT_EQ(table.GetRatioMode(), CRatioTable::kMode8Bit);
    const std::vector<UInt8> got = ValuesOf<UInt8>(*out);
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], table.Cell(na[i], nb[i])) << i;

    // Through 32-bit copies the grey table's indices become intensities (255 - index), and back.
    ASSERT_EQ(table.RatioGWorlds2(a.get(), b.get(), out.get()), 0);
    const std::vector<UInt8> viaCopies = ValuesOf<UInt8>(*out);
    // Indices 225 and 245 stand for intensities 30 and 10; their cell is 254, which comes back as
    // index 1.
    for (size_t i = 0; i < viaCopies.size(); ++i)
        ASSERT_EQ(viaCopies[i], 255 - table.Cell(255 - na[i], 255 - nb[i])) << i;
}

TEST_F(RatioImagesTest, ColourPairsAreLookedUpChannelByChannel)
{
    using namespace toolbox;
    const std::vector<UInt32> na = Noise<UInt32>(kWidth * kHeight, 3, 0xFFFFFF);
    const std::vector<UInt32> nb = Noise<UInt32>(kWidth * kHeight, 4, 0xFFFFFF);
    // Red, green and blue are looked up separately, with no mixing between channels.
    auto expected = [&](UInt32 a, UInt32 b) {
        return Pixel32(table.Cell(int(Red32(a)), int(Red32(b))), table.Cell(int(Green32(a)), int(Green32(b))),
            table.Cell(int(Blue32(a)), int(Blue32(b))));
    };
    auto a = MakeImage(32, kWidth, kHeight);
    auto b = MakeImage(32, kWidth, kHeight);
    auto out = MakeImage(32, kWidth, kHeight);
    SetValues(*a, na);
    SetValues(*b, nb);
    for (bool throughCopies : { false, true }) {
        // Refilled before each way of calling, so that the result of the first pass cannot stand
        // in for the second.
        SetValues(*out, std::vector<UInt32>(kWidth * kHeight, 0x123456));
        ASSERT_EQ(throughCopies ? table.RatioGWorlds2(a.get(), b.get(), out.get())
                                : table.RatioGWorlds(a.get(), b.get(), out.get()),
            0);
        const std::vector<UInt32> got = ValuesOf<UInt32>(*out);
        // The mask removes the bits that belong to no colour component before comparing.
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i] & ComponentsMask(32), expected(na[i], nb[i])) << i << (throughCopies ? " copies" : "");
    }

    // Two 16-bit colour images are ratioed too, through 32-bit copies.
    auto c = MakeImage(16, kWidth, kHeight);
    auto d = MakeImage(16, kWidth, kHeight);
    SetValues(*c, std::vector<UInt16>(kWidth * kHeight, UInt16(Pixel16(31, 4, 0))));
    SetValues(*d, std::vector<UInt16>(kWidth * kHeight, UInt16(Pixel16(16, 8, 31))));
    SetValues(*out, std::vector<UInt32>(kWidth * kHeight, 0x123456));
    ASSERT_EQ(table.RatioGWorlds(c.get(), d.get(), out.get()), 0);
    // The expected value widens the 5-bit components to 8 bits before the lookup, because the
    // table is indexed by bytes.
    EXPECT_EQ(ValuesOf<UInt32>(*out)[0] & ComponentsMask(32),
        expected(Pixel16To32(Pixel16(31, 4, 0)), Pixel16To32(Pixel16(16, 8, 31))));
}

TEST_F(RatioImagesTest, MismatchedImagesAreRefused)
{
    auto a = MakeImage(32, kWidth, kHeight);
    auto b = MakeImage(32, kWidth, kHeight);
    auto small = MakeImage(32, kWidth, short(kHeight - 1));
    auto deep16 = MakeImage(16, kWidth, kHeight);
    // A known pattern, to show below that a refused call has not written to its result.
    SetValues(*deep16, std::vector<UInt16>(kWidth * kHeight, 0x1234));
    EXPECT_EQ(table.RatioGWorlds(a.get(), small.get(), b.get()), paramErr);
    EXPECT_EQ(table.RatioGWorlds2(a.get(), b.get(), small.get()), paramErr);
    EXPECT_EQ(table.RatioGWorlds(a.get(), b.get(), deep16.get()), paramErr) << "a 32-bit pair needs a 32-bit result";
    EXPECT_EQ(ValuesOf<UInt16>(*deep16)[0], 0x1234);
    EXPECT_EQ(table.RatioGWorlds(nullptr, b.get(), a.get()), paramErr);

    CRatioTable unprepared;
    EXPECT_EQ(unprepared.RatioGWorlds2(a.get(), b.get(), b.get()), paramErr) << "no table, no ratio";
}

} // namespace
