/*
 * Checks greyscale contrast measuring and contrast tables on small images whose pixels are written
 * by hand. The statistics tests fill an image, run CalcStats over it, with or without a region,
 * and read the extremes from the stats object or ask BestGuess for display limits. The table test
 * applies byte tables in three ways: to the colour table, to the pixels, and as the lookup table
 * of a deep image. The first and the last must leave the stored values as they were, so the pixels
 * are read back.
 */
#include "ImageOpsTestSupport.h"
#include "foundation/CRegion.h"
#include "imageops/ContrastTable.h"
#include "imageops/MContrastEnhancementStatsHelper.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

using namespace imageops_test;
using quorvex_test::FailureOf;

namespace {

TEST(ContrastStatistics, InnerValuesLeaveOutZeroAndSaturation)
{
    Rect bounds = Bounds(4, 1);
    MContrastEnhancementStatsHelper stats;
    EXPECT_EQ(stats.lowestInner, 0u);
    EXPECT_EQ(stats.highest, 0u);

    CGWorld ends(&bounds, 8 | 0x80, nullptr, 0);
    SetValues<UInt8>(ends, { 0, 255, 255, 0 });
    stats.CalcStats(ends);
    // With nothing but 0 and 255 there is no inner value, so the pair ends inverted: the lowest at
    // the largest UInt32 and the highest at 0. Code reading these fields has to expect that.
    EXPECT_EQ(stats.lowestInner, 4294967295u);
    EXPECT_EQ(stats.highestInner, 0u);
    EXPECT_EQ(stats.lowest, 0u);
    EXPECT_EQ(stats.highest, 255u);
    // 7 is a marker: a BestGuess that answers false must not write to low.
    UInt32 low = 7, high = 7;
    EXPECT_FALSE(stats.BestGuess(&low, &high)) << "the identity ramp stays";
    EXPECT_EQ(low, 7u);

    CDeepGrayGWorld deep(&bounds, 12, nullptr, 0);
    SetValues<UInt16>(deep, { 0, 100, 2000, 4095 });
    stats.CalcStats(deep);
    EXPECT_TRUE(stats.BestGuess(&low, &high));
    EXPECT_EQ(low, 100u);
    EXPECT_EQ(high, 2000u);
    EXPECT_EQ(stats.highest, 4095u);

    // Rows without inner values and rows with the largest inner value of 16 bits, merged over the image.
    Rect square = Bounds(2, 2);
    CDeepGrayGWorld full(&square, 16, nullptr, 0);
    SetValues<UInt16>(full, { 0, 65535, 65534, 1 });
    stats.CalcStats(full);
    EXPECT_EQ(stats.lowestInner, 1u);
    EXPECT_EQ(stats.highestInner, 65534u);
    EXPECT_EQ(stats.lowest, 0u);
    EXPECT_EQ(stats.highest, 65535u);

    // A region takes only its pixels.
    CRegion middle(Rect { 0, 2, 1, 3 });
    // Rect holds top, left, bottom, right, so the region is column 2 of row 0, the pixel of value
    // 2000. The extremes must start afresh too, or the 0 from the image before would remain the
    // lowest.
    stats.CalcStats(deep, &middle);
    EXPECT_EQ(stats.lowest, 2000u);
    EXPECT_EQ(stats.highestInner, 2000u);

    CGWorld colour(&bounds, 32, nullptr, 0);
    EXPECT_EQ(FailureOf([&] { stats.CalcStats(colour); }), paramErr);
}

// A whole image read sixteen values at a time gives what the pixel-by-pixel walk of a region covering it gives:
// rows of 37 values (two full steps and a tail), the extremes moved across every place of the steps, with zeros
// and saturated values among them.
TEST(ContrastStatistics, WholeRowsGiveWhatThePixelWalkGives)
{
    const Rect bounds = Bounds(37, 3);
    const CRegion everything(bounds);
    for (short bits : { 12, 16 }) {
        const UInt16 saturated = UInt16((1u << bits) - 1);
        for (int place = 0; place < 37; ++place) {
            SCOPED_TRACE(std::to_string(bits) + " bits, extremes at " + std::to_string(place));
            CDeepGrayGWorld deep(&bounds, bits, nullptr, 0);
            std::vector<UInt16> values(37 * 3);
            // The filler stays within 500 to 1499, clear of the planted extremes: 3 below it, 4094
            // or 65534 above it.
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = UInt16(500 + (i * 131) % 1000);
            values[size_t(place)] = 3;
            // As 7 and 37 share no factor, this column visits all 37 places over the loop, in
            // another order than the minimum does.
            values[size_t(37 + (place * 7) % 37)] = UInt16(saturated - 1);
            values[size_t(74 + place)] = 0;
            // The shift of 5 keeps the saturated value off the zero: at place 36 the zero is in
            // column 36 and this in column 4.
            values[size_t(74 + (place + 5) % 37)] = saturated;
            SetValues<UInt16>(deep, values);
            MContrastEnhancementStatsHelper whole, walked;
            whole.CalcStats(deep);
            walked.CalcStats(deep, &everything);
            EXPECT_EQ(whole.lowestInner, 3u);
            EXPECT_EQ(whole.highestInner, UInt32(saturated - 1));
            EXPECT_EQ(whole.lowest, walked.lowest);
            EXPECT_EQ(whole.highest, walked.highest);
            EXPECT_EQ(whole.lowestInner, walked.lowestInner);
            EXPECT_EQ(whole.highestInner, walked.highestInner);
        }
    }
}

TEST(ContrastTable, TablesChangeTheDisplayOrThePixels)
{
    Rect bounds = Bounds(3, 1);
    std::vector<UInt8> reversed(256);
    for (int i = 0; i < 256; ++i)
        reversed[size_t(i)] = UInt8(255 - i);
    {
        CGWorld grey(&bounds, 8 | 0x80, nullptr, 0);
        SetValues<UInt8>(grey, { 0, 10, 255 });
        RGBColor first = (**grey.GetColours()).ctTable[0].rgb;
        contrast_table::ApplyToColourTable(grey, reversed.data());
        EXPECT_EQ(ValuesOf<UInt8>(grey), (std::vector<UInt8> { 0, 10, 255 }));
        EXPECT_EQ((**grey.GetColours()).ctTable[255].rgb.red, first.red);
        EXPECT_NE((**grey.GetColours()).ctTable[0].rgb.red, first.red);
    }
    {
        CGWorld grey(&bounds, 8 | 0x80, nullptr, 0);
        SetValues<UInt8>(grey, { 0, 10, 255 });
        contrast_table::ApplyToPixels(grey, reversed.data());
        EXPECT_EQ(ValuesOf<UInt8>(grey), (std::vector<UInt8> { 255, 245, 0 }));
    }
    {
        // Rows of whole words of pixels and some after them: every pixel through its own entry, in place.
        Rect wide = Bounds(21, 3);
        CGWorld grey(&wide, 8 | 0x80, nullptr, 0);
        auto values = Noise<UInt8>(21 * 3, 9, 0xFF);
        SetValues(grey, values);
        std::vector<UInt8> scrambled(256);
        // 37 is odd, so i * 37 + 11 modulo 256 gives each byte once, such as 48 for 1 and 14 for
        // 7; a pixel sent through a wrong entry therefore shows.
        for (int i = 0; i < 256; ++i)
            scrambled[size_t(i)] = UInt8(i * 37 + 11);
        contrast_table::ApplyToPixels(grey, scrambled.data());
        for (UInt8& v : values)
            v = scrambled[v];
        EXPECT_EQ(ValuesOf<UInt8>(grey), values);
    }
    {
        CDeepGrayGWorld deep(&bounds, 12, nullptr, 0);
        SetValues<UInt16>(deep, { 0, 100, 4095 });
        std::vector<UInt8> ramp(4096, 0);
        for (size_t v = 100; v < 4096; ++v)
            ramp[v] = 255;
        contrast_table::ApplyToDeep(deep, ramp.data(), long(ramp.size()));
        EXPECT_EQ(ValuesOf<UInt16>(deep), (std::vector<UInt16> { 0, 100, 4095 }));
        // The deep table reads back reversed: the ramp's 0 at 99 becomes 255, and its 255 at 100
        // becomes 0.
        EXPECT_EQ(deep.GetDeepLUTValue(99), 255);
        EXPECT_EQ(deep.GetDeepLUTValue(100), 0);
    }
}

} // namespace
