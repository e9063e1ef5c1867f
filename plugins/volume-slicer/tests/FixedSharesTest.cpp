// Sums of fixed shares (whole numbers over a power of two) against the double sums they stand in for: which tables
// have them, and the same pixels from both along rows and along columns over grey, deep and colour noise and
// extreme values.

#include "FixedShares.h"
#include "CImageResampleTool.h"
#include "HalfStep.h"
#include "QuarterHalving.h"
#include "ResampleColumns.h"
#include "ResampleRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

FlatContributions TableOf(CFilterMode mode, long from, long to)
{
    CImageResampleTool tool;
    tool.SetFilter(mode, nullptr);
    CContributionTable table;
    tool.CalculateFilterContributions((unsigned long)from, (unsigned long)to, 0, table);
    return FlattenContributions(table, to);
}

// Values up to most: noise, all 0 or all most.
enum class Fill { kNoise, kZero, kMost };

template <class Value> std::vector<Value> Values(Fill fill, size_t count, UInt32 most, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<Value> values(count);
    for (Value& v : values)
        v = Value(fill == Fill::kNoise ? random() % (most + 1) : fill == Fill::kZero ? 0 : most);
    return values;
}

struct Ratio {
    CFilterMode mode;
    long from, to;
    int bits; // -1: no fixed shares
};

// Halving, doubling and scale 1 give the box, triangle and bell fixed shares; the other kernels and ratios none.
const Ratio kRatios[] = { { kSimpleFilter, 44, 22, 2 }, { kTriangleFilter, 44, 22, 2 }, { kBellFilter, 58, 29, 4 },
    { kTriangleFilter, 45, 90, 1 }, { kSimpleFilter, 23, 46, 1 }, { kBellFilter, 23, 46, 3 },
    { kBellFilter, 45, 45, 3 }, { kTriangleFilter, 45, 45, 0 }, { kTriangleFilter, 45, 22, -1 },
    { kTriangleFilter, 45, 30, -1 }, { kSimpleFilter, 30, 45, -1 }, { kBSplineFilter, 44, 22, -1 },
    { kMitchellFilter, 44, 22, -1 }, { kLanczos3Filter, 45, 45, -1 }, { kLanczos3Filter, 44, 22, -1 } };

// Both row forms over eight rows: the double lanes' sums and the fixed lanes' sums, from destination pixel first on.
template <class Value, class Lane>
void CompareRows(const FlatContributions& table, const FixedShares& shares, long width, long first, SInt32 top,
    const std::vector<Value>& values)
{
    const long count = long(table.count.size()) - first;
    std::vector<std::vector<Value>> ours(kGreyRows, std::vector<Value>(size_t(count))), theirs = ours;
    const Value* in[kGreyRows];
    Value *fixedOut[kGreyRows], *doubleOut[kGreyRows];
    for (long r = 0; r < kGreyRows; ++r) {
        in[r] = values.data() + r * width;
        fixedOut[r] = ours[size_t(r)].data();
        doubleOut[r] = theirs[size_t(r)].data();
    }
    std::vector<double> lanes(size_t(width * kGreyLanes)), sums(size_t(count * kGreyLanes));
    std::vector<Lane> fixedLanes(size_t(width * kGreyLanes));
    if constexpr (sizeof(Value) == 1) {
        GreyRowsToLanes(in, width, lanes.data());
        GatherLaneSums(lanes.data(), kGreyLanes, table, first, count, sums.data());
        StoreGreyLanes(sums.data(), count, doubleOut);
        GreyRowsToFixedLanes(in, width, fixedLanes.data());
        StoreFixedGreyLanes(fixedLanes.data(), table, shares, first, count, fixedOut);
    } else {
        DeepRowsToLanes(in, width, lanes.data());
        GatherLaneSums(lanes.data(), kGreyLanes, table, first, count, sums.data());
        StoreDeepLanes(sums.data(), count, double(top), doubleOut);
        DeepRowsToFixedLanes(in, width, fixedLanes.data());
        StoreFixedDeepLanes(fixedLanes.data(), table, shares, first, count, top, fixedOut);
    }
    EXPECT_EQ(ours, theirs);
}

// Both column forms: each destination row from the source rows of its list, width pixels wide.
template <class Value>
void CompareColumns(
    const FlatContributions& table, const FixedShares& shares, long width, SInt32 top, const std::vector<Value>& values)
{
    for (size_t d = 0; d < table.count.size(); ++d) {
        std::vector<const Value*> rows;
        for (UInt32 k = 0; k < table.count[d]; ++k)
            rows.push_back(values.data() + long(table.pixel[table.start[d] + k]) * width);
        std::vector<Value> ours(static_cast<size_t>(width)), theirs(static_cast<size_t>(width));
        const long count = long(rows.size());
        const SInt32* k = shares.weight.data() + table.start[d];
        const double* w = table.weight.data() + table.start[d];
        if constexpr (sizeof(Value) == 1) {
            SumGreyRows(rows.data(), w, count, width, theirs.data());
            SumFixedGreyRows(rows.data(), k, count, shares.bits, width, ours.data());
        } else {
            SumDeepRows(rows.data(), w, count, width, double(top), theirs.data());
            SumFixedDeepRows(rows.data(), k, count, shares.bits, width, top, ours.data());
        }
        ASSERT_EQ(ours, theirs) << "row " << d;
    }
}

// Colour words: noise over all 32 bits (the top byte too, which the sums drop), all 0 or all 0xFFFFFF.
std::vector<UInt32> ColourValues(Fill fill, size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<UInt32> values(count);
    for (UInt32& v : values)
        v = fill == Fill::kNoise ? UInt32(random()) : fill == Fill::kZero ? 0 : 0xFFFFFFu;
    return values;
}

// Both colour row forms over four rows, as CompareRows.
void CompareColourRows(const FlatContributions& table, const FixedShares& shares, long width, long first,
    const std::vector<UInt32>& values)
{
    const long count = long(table.count.size()) - first;
    std::vector<std::vector<UInt32>> ours(kColourRows, std::vector<UInt32>(size_t(count))), theirs = ours;
    const UInt32* in[kColourRows];
    UInt32 *fixedOut[kColourRows], *doubleOut[kColourRows];
    for (long r = 0; r < kColourRows; ++r) {
        in[r] = values.data() + r * width;
        fixedOut[r] = ours[size_t(r)].data();
        doubleOut[r] = theirs[size_t(r)].data();
    }
    std::vector<double> lanes(size_t(width * kColourLanes)), sums(size_t(count * kColourLanes));
    ColourRowsToLanes(in, width, lanes.data());
    GatherLaneSums(lanes.data(), kColourLanes, table, first, count, sums.data());
    StoreColourLanes(sums.data(), count, doubleOut);
    std::vector<SInt16> fixedLanes(size_t(width * kColourFixedLanes));
    ColourRowsToFixedLanes(in, width, fixedLanes.data());
    StoreFixedColourLanes(fixedLanes.data(), table, shares, first, count, fixedOut);
    EXPECT_EQ(ours, theirs);
}

void CompareColourColumns(
    const FlatContributions& table, const FixedShares& shares, long width, const std::vector<UInt32>& values)
{
    for (size_t d = 0; d < table.count.size(); ++d) {
        std::vector<const UInt32*> rows;
        for (UInt32 k = 0; k < table.count[d]; ++k)
            rows.push_back(values.data() + long(table.pixel[table.start[d] + k]) * width);
        std::vector<UInt32> ours(static_cast<size_t>(width)), theirs(static_cast<size_t>(width));
        const long count = long(rows.size());
        SumColourRows(rows.data(), table.weight.data() + table.start[d], count, width, theirs.data());
        SumFixedColourRows(rows.data(), shares.weight.data() + table.start[d], count, shares.bits, width, ours.data());
        ASSERT_EQ(ours, theirs) << "row " << d;
    }
}

} // namespace

TEST(FixedShares, OnlyTablesOfWholeNumbersOverAPowerOfTwoHaveThem)
{
    for (const Ratio& ratio : kRatios) {
        const FixedShares shares = FixedSharesOf(TableOf(ratio.mode, ratio.from, ratio.to));
        EXPECT_EQ(shares.bits, ratio.bits) << ratio.mode << " " << ratio.from << " to " << ratio.to;
        EXPECT_EQ(FitsLanes(shares, 255.0, 16), ratio.bits >= 0) << ratio.mode;
    }
}

// Shares too large for 16-bit sums of grey but not for 32-bit sums of deep grey; NaN and infinite shares have none.
TEST(FixedShares, LargeSharesNeedWideLanesAndOthersHaveNone)
{
    FlatContributions table;
    table.start = { 0 };
    table.count = { 3 };
    table.pixel = { 0, 1, 2 };
    table.weight = { 64.0, -128.0, 0.5 };
    FixedShares shares = FixedSharesOf(table);
    EXPECT_EQ(shares.bits, 1);
    EXPECT_EQ(shares.weight, (std::vector<SInt32> { 128, -256, 1 }));
    EXPECT_FALSE(FitsLanes(shares, 255.0, 16));
    EXPECT_TRUE(FitsLanes(shares, 65535.0, 32));
    // 0x1p20 is a whole number of its own, but one over 2^20 once the halves make every share twice itself.
    for (double odd : { std::nan(""), HUGE_VAL, 1.0 / 3.0, 0x1p-13, 0x1p21, 0x1p20 }) {
        table.weight = { 0.5, odd, 0.5 };
        EXPECT_EQ(FixedSharesOf(table).bits, -1) << odd;
        EXPECT_FALSE(FitsLanes(FixedSharesOf(table), 255.0, 16)) << odd;
    }
    // One share each: the finest bits and the largest whole parts taken, those just past them refused.
    const struct {
        double weight;
        int bits;
    } kShares[] = { { 0.0, 0 }, { -0.0, 0 }, { 1.0, 0 }, { -0.375, 3 }, { 0x1p-12, 12 }, { 0xfffp-12, 12 },
        { 0x1p-13, -1 }, { 0x1p20, 0 }, { -0x1p20, 0 }, { 0x1p20 + 1.0, -1 }, { 524287.5, 1 }, { 1048575.5, -1 },
        { 0x1p-1074, -1 }, { 0x1p-1022, -1 }, { -HUGE_VAL, -1 } };
    table.count = { 1 };
    table.pixel = { 0 };
    for (const auto& one : kShares) {
        table.weight = { one.weight };
        EXPECT_EQ(FixedSharesOf(table).bits, one.bits) << one.weight;
    }
}

// Every fixed table, from its first destination pixel and from the third (the vector loops' steps and tails), over
// grey rows and deep rows under their top and over it.
TEST(FixedShares, RowSumsEqualTheDoubleSums)
{
    unsigned seed = 0;
    for (const Ratio& ratio : kRatios) {
        if (ratio.bits < 0)
            continue;
        const FlatContributions table = TableOf(ratio.mode, ratio.from, ratio.to);
        const FixedShares shares = FixedSharesOf(table);
        const size_t values = size_t(ratio.from * kGreyRows);
        for (Fill fill : { Fill::kNoise, Fill::kZero, Fill::kMost })
            for (long first : { 0L, 3L }) {
                SCOPED_TRACE(testing::Message() << ratio.mode << " " << ratio.from << " to " << ratio.to << " fill "
                                                << int(fill) << " from " << first);
                CompareRows<UInt8, SInt16>(
                    table, shares, ratio.from, first, 255, Values<UInt8>(fill, values, 255, ++seed));
                CompareRows<UInt16, SInt32>(
                    table, shares, ratio.from, first, 4095, Values<UInt16>(fill, values, 4095, ++seed));
                CompareRows<UInt16, SInt32>(
                    table, shares, ratio.from, first, 4095, Values<UInt16>(fill, values, 65535, ++seed));
                CompareRows<UInt16, SInt32>(
                    table, shares, ratio.from, first, 65535, Values<UInt16>(fill, values, 65535, ++seed));
                CompareColourRows(table, shares, ratio.from, first, ColourValues(fill, values, ++seed));
            }
    }
}

// Rows wider than a few vector steps with some pixels left over.
TEST(FixedShares, ColumnSumsEqualTheDoubleSums)
{
    constexpr long kWidth = 77;
    unsigned seed = 100;
    for (const Ratio& ratio : kRatios) {
        if (ratio.bits < 0)
            continue;
        const FlatContributions table = TableOf(ratio.mode, ratio.from, ratio.to);
        const FixedShares shares = FixedSharesOf(table);
        const size_t values = size_t(ratio.from * kWidth);
        for (Fill fill : { Fill::kNoise, Fill::kZero, Fill::kMost }) {
            SCOPED_TRACE(
                testing::Message() << ratio.mode << " " << ratio.from << " to " << ratio.to << " fill " << int(fill));
            CompareColumns<UInt8>(table, shares, kWidth, 255, Values<UInt8>(fill, values, 255, ++seed));
            CompareColumns<UInt16>(table, shares, kWidth, 4095, Values<UInt16>(fill, values, 65535, ++seed));
            CompareColumns<UInt16>(table, shares, kWidth, 65535, Values<UInt16>(fill, values, 65535, ++seed));
            CompareColourColumns(table, shares, kWidth, ColourValues(fill, values, ++seed));
        }
    }
}

// Negative shares: sums below 0 give 0 and sums over the top give the top along rows and along columns.
TEST(FixedShares, NegativeSharesClipAsTheDoublesDo)
{
    FlatContributions table;
    const std::vector<double> weights = { -0.5, 1.75, -0.25 };
    for (UInt32 d = 0; d < 20; ++d) {
        table.start.push_back(UInt32(table.pixel.size()));
        table.count.push_back(3);
        for (UInt32 k = 0; k < 3; ++k) {
            table.pixel.push_back(std::min<UInt32>(d + k, 19));
            table.weight.push_back(weights[k]);
        }
    }
    table.shares = 3;
    table.paddedPixel = table.pixel;
    table.paddedWeight = table.weight;
    const FixedShares shares = FixedSharesOf(table);
    ASSERT_EQ(shares.bits, 2);
    for (unsigned seed = 1; seed <= 4; ++seed) {
        CompareRows<UInt8, SInt16>(table, shares, 20, 0, 255, Values<UInt8>(Fill::kNoise, 160, 255, seed));
        CompareRows<UInt16, SInt32>(table, shares, 20, 0, 4095, Values<UInt16>(Fill::kNoise, 160, 4095, seed));
        CompareColumns<UInt8>(table, shares, 40, 255, Values<UInt8>(Fill::kNoise, 800, 255, seed));
        CompareColumns<UInt16>(table, shares, 40, 4095, Values<UInt16>(Fill::kNoise, 800, 4095, seed));
        CompareColourRows(table, shares, 20, 0, ColourValues(Fill::kNoise, 80, seed));
        CompareColourColumns(table, shares, 40, ColourValues(Fill::kNoise, 800, seed));
    }
}

namespace {

// One kind's rows summed on their own against its lanes of eight rows, from destination pixel first on.
template <class Value, class Lane>
void CompareHalfSteps(const FlatContributions& table, const FixedShares& shares, const HalfStep& step, long width,
    long first, SInt32 top, const std::vector<Value>& values)
{
    const long count = long(table.count.size()) - first;
    const Value* in[kGreyRows];
    std::vector<std::vector<Value>> lanesOut(kGreyRows, std::vector<Value>(size_t(count))), rowsOut = lanesOut;
    Value* out[kGreyRows];
    for (long r = 0; r < kGreyRows; ++r) {
        in[r] = values.data() + r * width;
        out[r] = lanesOut[size_t(r)].data();
        if constexpr (sizeof(Value) == 1)
            StoreHalfStepGrey(in[r], step, table, shares, first, count, rowsOut[size_t(r)].data());
        else
            StoreHalfStepDeep(in[r], step, table, shares, first, count, top, rowsOut[size_t(r)].data());
    }
    std::vector<Lane> lanes(size_t(width * kGreyLanes));
    if constexpr (sizeof(Value) == 1) {
        GreyRowsToFixedLanes(in, width, lanes.data());
        StoreFixedGreyLanes(lanes.data(), table, shares, first, count, out);
    } else {
        DeepRowsToFixedLanes(in, width, lanes.data());
        StoreFixedDeepLanes(lanes.data(), table, shares, first, count, top, out);
    }
    EXPECT_EQ(rowsOut, lanesOut);
}

} // namespace

// Halving tables of the box, triangle and bell (three and five shares, the bell's last pair reading one pixel past
// its list) are summed along each row on its own: the same pixels as the lanes of eight rows, from any first
// destination pixel, over grey and deep noise and extreme values, deep under its top and over it. Other fixed tables
// and short ones are not.
TEST(FixedShares, HalvingRowsSummedOnTheirOwnEqualTheLanes)
{
    struct Case {
        CFilterMode mode;
        long from, to;
        bool halves;
    };
    const Case cases[] = { { kSimpleFilter, 200, 100, true }, { kTriangleFilter, 202, 101, true },
        { kBellFilter, 130, 65, true }, { kTriangleFilter, 24, 12, false }, { kTriangleFilter, 45, 90, false },
        { kBellFilter, 90, 90, false }, { kBSplineFilter, 200, 100, false } };
    unsigned seed = 300;
    for (const Case& c : cases) {
        const FlatContributions table = TableOf(c.mode, c.from, c.to);
        const FixedShares shares = FixedSharesOf(table);
        HalfStep grey, deep;
        ASSERT_EQ(HalfStepOf(table, shares, c.from, 255.0, grey), c.halves) << c.mode << " " << c.from;
        ASSERT_EQ(HalfStepOf(table, shares, c.from, 65535.0, deep), c.halves) << c.mode << " " << c.from;
        if (!c.halves)
            continue;
        EXPECT_LE(grey.first, 2);
        EXPECT_GE(grey.end, c.to - 3);
        const size_t count = size_t(c.from * kGreyRows);
        for (Fill fill : { Fill::kNoise, Fill::kZero, Fill::kMost })
            for (long first : { 0L, 5L, 37L }) {
                SCOPED_TRACE(testing::Message() << c.mode << " fill " << int(fill) << " from " << first);
                CompareHalfSteps<UInt8, SInt16>(
                    table, shares, grey, c.from, first, 255, Values<UInt8>(fill, count, 255, ++seed));
                CompareHalfSteps<UInt16, SInt32>(
                    table, shares, deep, c.from, first, 4095, Values<UInt16>(fill, count, 65535, ++seed));
                CompareHalfSteps<UInt16, SInt32>(
                    table, shares, deep, c.from, first, 65535, Values<UInt16>(fill, count, 65535, ++seed));
            }
    }
}

namespace {

// The double passes of one kind: rows of lanes, lane sums and stored rows along rows; rows summed along columns.
struct GreyPasses {
    using Value = UInt8;
    static constexpr long kRows = kGreyRows, kLanes = kGreyLanes;
    static constexpr SInt32 kClip = 255;
    static std::vector<UInt8> Noise(Fill fill, size_t count, unsigned seed)
    {
        return Values<UInt8>(fill, count, 255, seed);
    }
    static void ToLanes(const UInt8* const* in, long width, double* lanes) { GreyRowsToLanes(in, width, lanes); }
    static void Store(const double* sums, long count, UInt8* const* out) { StoreGreyLanes(sums, count, out); }
    static void Sum(const UInt8* const* rows, const double* w, long count, long width, UInt8* out)
    {
        SumGreyRows(rows, w, count, width, out);
    }
};

// Deep grey from values up to 65535 under a top of kTop and over it.
template <SInt32 kTop> struct DeepPasses {
    using Value = UInt16;
    static constexpr long kRows = kGreyRows, kLanes = kGreyLanes;
    static constexpr SInt32 kClip = kTop;
    static std::vector<UInt16> Noise(Fill fill, size_t count, unsigned seed)
    {
        return Values<UInt16>(fill, count, 65535, seed);
    }
    static void ToLanes(const UInt16* const* in, long width, double* lanes) { DeepRowsToLanes(in, width, lanes); }
    static void Store(const double* sums, long count, UInt16* const* out)
    {
        StoreDeepLanes(sums, count, double(kTop), out);
    }
    static void Sum(const UInt16* const* rows, const double* w, long count, long width, UInt16* out)
    {
        SumDeepRows(rows, w, count, width, double(kTop), out);
    }
};

struct ColourPasses {
    using Value = UInt32;
    static constexpr long kRows = kColourRows, kLanes = kColourLanes;
    static constexpr SInt32 kClip = 255;
    static std::vector<UInt32> Noise(Fill fill, size_t count, unsigned seed) { return ColourValues(fill, count, seed); }
    static void ToLanes(const UInt32* const* in, long width, double* lanes) { ColourRowsToLanes(in, width, lanes); }
    static void Store(const double* sums, long count, UInt32* const* out) { StoreColourLanes(sums, count, out); }
    static void Sum(const UInt32* const* rows, const double* w, long count, long width, UInt32* out)
    {
        SumColourRows(rows, w, count, width, out);
    }
};

// The halving's rows against the double row pass followed by the double column pass, over noise, all 0 and all
// most, for odd and even sizes, and for colour rows made in several pieces, the last shorter than a vector step.
template <class Passes> void CompareHalvingWithDoublePasses(unsigned seed)
{
    using Value = typename Passes::Value;
    const struct {
        long w, h, W, H;
    } sizes[] = { { 74, 66, 37, 33 }, { 64, 130, 32, 65 }, { 98, 80, 49, 40 }, { 166, 70, 83, 35 },
        { 2060, 66, 1030, 33 }, { 2114, 64, 1057, 32 } };
    for (const auto& size : sizes) {
        const FlatContributions rowTable = TableOf(kTriangleFilter, size.w, size.W);
        const FlatContributions columnTable = TableOf(kTriangleFilter, size.h, size.H);
        const FixedShares rowShares = FixedSharesOf(rowTable), columnShares = FixedSharesOf(columnTable);
        QuarterHalving<Value> halving;
        ASSERT_TRUE(QuarterHalving<Value>::Of(
            rowTable, rowShares, columnTable, columnShares, size.w, size.h, halving, Passes::kClip));
        EXPECT_LE(halving.FirstRow(), 1);
        EXPECT_GE(halving.EndRow(), size.H - 2);
        for (Fill fill : { Fill::kNoise, Fill::kZero, Fill::kMost }) {
            SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << " fill " << int(fill));
            const std::vector<Value> values = Passes::Noise(fill, size_t(size.w * size.h), ++seed);
            std::vector<Value> middle(size_t(size.W * size.h));
            std::vector<double> lanes(size_t(size.w * Passes::kLanes)), sums(size_t(size.W * Passes::kLanes));
            for (long y = 0; y < size.h; y += Passes::kRows) {
                const Value* in[Passes::kRows];
                Value* out[Passes::kRows];
                for (long r = 0; r < Passes::kRows; ++r) {
                    const long row = std::min(y + r, size.h - 1);
                    in[r] = values.data() + row * size.w;
                    out[r] = middle.data() + row * size.W;
                }
                Passes::ToLanes(in, size.w, lanes.data());
                GatherLaneSums(lanes.data(), Passes::kLanes, rowTable, 0, size.W, sums.data());
                Passes::Store(sums.data(), size.W, out);
            }
            typename QuarterHalving<Value>::Band band(halving, values.data(), size.w, size.W);
            for (long y = halving.FirstRow(); y < halving.EndRow(); ++y) {
                std::vector<const Value*> rows;
                for (UInt32 k = 0; k < columnTable.count[size_t(y)]; ++k)
                    rows.push_back(middle.data() + long(columnTable.pixel[columnTable.start[size_t(y)] + k]) * size.W);
                std::vector<Value> ours(size_t(size.W)), theirs(size_t(size.W));
                Passes::Sum(rows.data(), columnTable.weight.data() + columnTable.start[size_t(y)], long(rows.size()),
                    size.W, theirs.data());
                band.Row(y, ours.data());
                ASSERT_EQ(ours, theirs) << "row " << y;
            }
        }
    }
}

// Tables that do not halve by quarters along both axes are left to the two passes.
template <class Value> void ExpectHalvingRefused()
{
    QuarterHalving<Value> halving;
    const FlatContributions bell = TableOf(kBellFilter, 66, 33), triangle = TableOf(kTriangleFilter, 66, 33);
    const FlatContributions same = TableOf(kTriangleFilter, 66, 66);
    EXPECT_FALSE(
        QuarterHalving<Value>::Of(bell, FixedSharesOf(bell), triangle, FixedSharesOf(triangle), 66, 66, halving));
    EXPECT_FALSE(
        QuarterHalving<Value>::Of(triangle, FixedSharesOf(triangle), bell, FixedSharesOf(bell), 66, 66, halving));
    EXPECT_FALSE(
        QuarterHalving<Value>::Of(triangle, FixedSharesOf(triangle), same, FixedSharesOf(same), 66, 66, halving));
}

} // namespace

// Colour, 8-bit grey and deep grey (under a top and over it) halved with the triangle's quarters along both axes at
// once give the pixels of the double row pass followed by the double column pass, at the edges too, over noise (in all
// 32 bits of colour) and all 0 and all 255 or 0xFFFFFF, for odd and even sizes; tables that do not halve by quarters
// along both axes are left to the two passes.
TEST(FixedShares, HalvedBothWaysAtOnceEqualsTheDoublePasses)
{
    ExpectHalvingRefused<UInt8>();
    ExpectHalvingRefused<UInt16>();
    ExpectHalvingRefused<UInt32>();
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "the processor has no AVX2";
    CompareHalvingWithDoublePasses<ColourPasses>(500);
    CompareHalvingWithDoublePasses<GreyPasses>(700);
    CompareHalvingWithDoublePasses<DeepPasses<4095>>(900);
    CompareHalvingWithDoublePasses<DeepPasses<65535>>(1100);
}

// A table made by hand, not padded by PadContributions, knows nothing of the size of its sums: grey lane sums far
// beyond 32-bit integers are still clipped to 255.
TEST(FixedShares, HandMadeTablesClipTheirLaneSums)
{
    FlatContributions table;
    table.start = { 0, 1, 2, 3 };
    table.count = { 1, 1, 1, 1 };
    table.pixel = { 0, 1, 2, 3 };
    table.weight = { 1e8, 1e8, 1e8, 1e8 };
    table.shares = 1;
    table.paddedPixel = table.pixel;
    table.paddedWeight = table.weight;
    std::vector<std::vector<UInt8>> rows(kGreyRows, std::vector<UInt8>(4, 200)), got(kGreyRows, std::vector<UInt8>(4));
    const UInt8* in[kGreyRows];
    UInt8* out[kGreyRows];
    for (long r = 0; r < kGreyRows; ++r) {
        in[r] = rows[size_t(r)].data();
        out[r] = got[size_t(r)].data();
    }
    std::vector<double> lanes(4 * kGreyLanes);
    GreyRowsToLanes(in, 4, lanes.data());
    const long made = StoreGreyLaneSums(lanes.data(), table, 0, 4, out);
    for (long r = 0; r < kGreyRows; ++r)
        EXPECT_EQ(std::vector<UInt8>(got[size_t(r)].begin(), got[size_t(r)].begin() + made),
            std::vector<UInt8>(size_t(made), 255))
            << r;
}
