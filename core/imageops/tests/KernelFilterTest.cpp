/*
 * Checks a kernel filter on 8-bit grey, deep grey, 32-bit colour and floating-point images.
 * Expected values come from two sides: scipy's correlation for kernels with exact sums, and
 * PixelByPixel, a plain loop that states the arithmetic the filter has to match bit for bit. Each
 * test sets the kernel first, then the bias where it needs one, and calls ApplyFilter with a
 * source, an optional destination and an optional region. Throughout, pixels nearer to an edge
 * than half the kernel are not computed and keep the source's value. Floating-point results are
 * compared within a rounding tolerance where their sums are not exact.
 */
#include "ImageOpsTestSupport.h"
#include "foundation/CHandleStream.h"
#include "foundation/CRegion.h"
#include "image/CFPImage.h"
#include "imageops/CKernelFilter.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

using namespace imageops_test;
using quorvex_test::FailureOf;

namespace {

constexpr short kWidth = 23, kHeight = 13;

// Kernels of halves and quarters, so that every sum is exact and the truncation cannot differ from scipy's.
struct KernelCase {
    // The weights are listed row after row, width x height of them.
    long width, height;
    std::vector<double> values;
    double bias;
};

// The first kernel's weights add up to 0.5, so a flat deep grey area of 100 gives 50 + 3.5 = 53.5,
// stored as 53. The last one is a single column and has no edge band at the left and right.
const KernelCase kKernels[] = {
    { 3, 3, { 0, -1, 0, -1, 4.5, -1, 0, -1, 0 }, 3.5 },
    { 5, 3, { 0.25, 0.5, 1, 0.5, 0.25, -0.5, -1, 2, -1, -0.5, 0.25, 0.5, -1, 0.5, 0.25 }, -20 },
    { 1, 3, { -1, 2.5, -1 }, 0 },
};

// The reference reads these by position: width, height, the weights row after row, the bias, then
// the kind of pixel. The stream's default of six significant digits is enough to write these
// halves and quarters exactly.
std::string ArgumentsOf(const KernelCase& k, const char* kind)
{
    std::ostringstream text;
    text << k.width << " " << k.height;
    for (double v : k.values)
        text << " " << v;
    text << " " << k.bias << " " << kind;
    return text.str();
}

// Takes the case by value because SetKernel wants a pointer to non-const weights. That copy is
// gone when the function returns, so the filter has to hold weights of its own.
CKernelFilter FilterOf(KernelCase k)
{
    CKernelFilter filter;
    filter.SetKernel(k.values.data(), k.width, k.height);
    filter.SetBias(k.bias);
    return filter;
}

// Filters noise in image in place (destination none, or the image itself) and compares with scipy.
template <typename Value>
void ExpectFilterLikeScipy(
    const KernelCase& k, CGWorld&& image, UInt32 mask, const char* dtype, const char* kind, bool destinationIsSource)
{
    auto values = NoiseWithPureColours<Value>(size_t(kWidth) * kHeight, 11, mask);
    SetValues(image, values);
    // A null destination and the image itself both mean filtering in place. The filter must still
    // compute each pixel from the unfiltered neighbours, as scipy does.
    FilterOf(k).ApplyFilter(&image, destinationIsSource ? &image : nullptr, nullptr);
    EXPECT_EQ(ValuesOf<Value>(image),
        (Reference<Value, Value>("correlate", { values }, dtype, kWidth, kHeight, ArgumentsOf(k, kind))))
        << k.width << "x" << k.height << " " << kind;
}

// The filter written out pixel by pixel: each output the bias plus the products added from 0 in the kernel's
// row order, as doubles, then stored by kind. The filter must give these results bit for bit for any kernel,
// also where the weights are not exact binary fractions and the order of the additions shows. Kernels whose
// weights and bias are fractions of one divisor are summed exactly: their whole sums lose no level.
struct PixelByPixel {
    long width, height;
    std::vector<double> kernel;
    double bias;
    // It has to make the bias whole as well as the weights: the 7 x 7 box with bias 0.5 needs 98,
    // since 1/49 is 2/98 and 0.5 is 49/98.
    long divisor = 0; // the common divisor of the weights and the bias; 0: none

    // The bias plus the weighted sum of the window whose top-left value is at window (rows w values apart).
    template <typename Value, typename Read> double Sum(const Value* window, long w, Read read) const
    {
        // Weights, bias and pixel values become whole numbers here, so nothing is rounded on the
        // way. A 3 x 3 box on a flat 255 adds up to 9 x 255 = 2295, and 2295 / 9 is exactly 255,
        // where a sum of rounded ninths may end just below it and lose a level when it is cut.
        if (divisor) {
            long long total = std::llround(bias * double(divisor));
            for (long r = 0; r < height; ++r)
                for (long c = 0; c < width; ++c)
                    total += std::llround(kernel[size_t(r * width + c)] * double(divisor))
                        * std::llround(read(window[r * w + c]));
            // Rounds down for negative totals too, so that the remainder is never negative. With
            // divisor 9 a total of -5 gives -(13 / 9) = -1 and a remainder of 4, which is -1 +
            // 4/9.
            long long whole = total >= 0 ? total / divisor : -((-total + divisor - 1) / divisor);
            return double(whole) + double(total - whole * divisor) / double(divisor);
        }
        // The order is part of the expected result: the products are added row by row from 0 and
        // the bias comes last. In doubles (0.1 + 0.2) + 0.3 and 0.1 + (0.2 + 0.3) differ in their
        // last bit, and that can decide which level is stored.
        double sum = 0;
        for (long r = 0; r < height; ++r)
            for (long c = 0; c < width; ++c)
                sum += kernel[size_t(r * width + c)] * read(window[r * w + c]);
        return sum + bias;
    }

    // Reads values; out starts as base, and store(v, pixel) gives a written pixel.
    template <typename Value, typename Read, typename Store>
    std::vector<Value> Filter(const std::vector<Value>& values, const std::vector<Value>& base, long w, long h,
        const std::vector<bool>& inside, Read read, Store store) const
    {
        // Pixels the loops don't reach keep their value from base. Windows are read from values
        // and never from out, so a finished pixel doesn't feed into its neighbours.
        std::vector<Value> out = base;
        // A 5 x 3 kernel leaves out two columns at each side and one row at top and bottom. If the
        // image is smaller than the kernel, the loops don't run at all: width 1 with a kernel of 3
        // would go from 1 up to, but not including, 0.
        long hw = (width - 1) / 2, hh = (height - 1) / 2;
        for (long y = hh; y < h - hh; ++y)
            for (long x = hw; x < w - hw; ++x) {
                // An empty mask means no limit, not that every pixel is excluded.
                if (!inside.empty() && !inside[size_t(y * w + x)])
                    continue;
                double v = Sum(values.data() + (y - hh) * w + x - hw, w, read);
                out[size_t(y * w + x)] = store(v, out[size_t(y * w + x)]);
            }
        return out;
    }
    // The sum is made of intensities, 255 less the index, and turned back when it is stored.
    // Cutting happens on the index: a sum of 100.5 gives 154.5 and so index 154. The first
    // comparison is negated so that a NaN gives index 0, just as a sum above 255 does.
    std::vector<UInt8> Grey(const std::vector<UInt8>& values, long w, long h, const std::vector<bool>& inside) const
    {
        return Filter(
            values, values, w, h, inside, [](UInt8 p) { return 255.0 - p; },
            [](double v, UInt8) { return !(v <= 255) ? UInt8(0) : v < 0 ? UInt8(255) : UInt8(255.0 - v); });
    }
    // Here the sum itself is cut, 53.5 to 53. The negated comparison sends a NaN to 0 together
    // with the sums that are not positive.
    std::vector<UInt16> Deep(const std::vector<UInt16>& values, long w, long h, const std::vector<bool>& inside) const
    {
        return Filter(values, values, w, h, inside, [](UInt16 p) { return double(p); },
            [](double v, UInt16) { return !(v > 0) ? UInt16(0) : v >= 65535 ? UInt16(65535) : UInt16(v); });
    }
    std::vector<UInt32> Direct(const std::vector<UInt32>& values, long w, long h, const std::vector<bool>& inside) const
    {
        // Each pass writes one channel into the result of the pass before, while reading goes on
        // from the original values. The top byte belongs to no pass and stays as it was.
        std::vector<UInt32> out = values;
        for (int shift : { 16, 8, 0 })
            out = Filter(
                values, out, w, h, inside, [shift](UInt32 p) { return double((p >> shift) & 0xFF); },
                [shift](double v, UInt32 pixel) {
                    // With a NaN, std::min returns its first argument, so v stays a NaN; the test
                    // for v > 0 then fails and the channel becomes 0.
                    v = std::min(v, 255.0);
                    return (pixel & ~(UInt32(0xFF) << shift)) | ((v > 0 ? UInt32(v) : 0) << shift);
                });
        return out;
    }
};

std::vector<double> Box(long side)
{
    return std::vector<double>(size_t(side * side), 1.0 / double(side * side));
}

std::vector<double> Weights(size_t count, unsigned seed, double scale)
{
    std::vector<double> weights;
    UInt32 state = seed;
    for (size_t i = 0; i < count; ++i) {
        state = state * 1103515245 + 12345;
        weights.push_back((double(state >> 8) / double(1 << 24) - 0.4) * scale);
    }
    return weights;
}

// Whole numbers divided by divisor, as normalising a kernel of them gives.
std::vector<double> Scaled(std::vector<double> values, double divisor)
{
    for (double& v : values)
        v /= divisor;
    return values;
}

// Infinite weights bring NaN into the sums, since infinity times 0 and infinity minus infinity are
// both NaN. The filter has to store the same pixel for them as PixelByPixel does.
const double kHuge = 1e300, kInfinity = std::numeric_limits<double>::infinity();

// Sizes around the blocks the filter works in, images narrower or lower than the kernel, weights that are no
// binary fractions, biases that saturate every output, and weights so large that the sums overflow.
const PixelByPixel kExactCases[] = {
    { 3, 3, Box(3), 0, 9 },
    { 7, 7, Box(7), 0.5, 98 },
    { 5, 3, Weights(15, 3, 1.3), 7.25 },
    { 1, 5, Weights(5, 4, 0.7), -3 },
    { 3, 3, Box(3), 400, 9 },
    { 3, 3, Box(3), -400, 9 },
    { 3, 3, Scaled({ 1, 2, 1, 2, 4, 2, 1, 2, 1 }, 16), 0, 16 },
    { 5, 3, Scaled({ 0, 1, 0, 1, 0, 1, 2, -3, 2, 1, 0, 1, 0, 1, 0 }, 7), 2, 7 },
    { 3, 1, { 0.1, 0.3, 0.6 }, 0, 10 },
    { 3, 3, Weights(9, 5, 3000), 0 },
    { 3, 3, { 0, 0, 0, 0, kHuge, 0, 0, 0, 0 }, -1 },
    { 3, 1, { kHuge, 0, -kHuge }, 0 },
    { 3, 1, { kInfinity, 1, -kInfinity }, 0 },
    { 1, 1, { 1 }, kInfinity },
};

struct ImageShape {
    short width, height;
};

// A width or height of 1 leaves nothing to compute for a kernel that is larger in that direction,
// and 7 x 7 leaves exactly one pixel for the 7 x 7 box.
const ImageShape kShapes[] = { { 37, 6 }, { 53, 9 }, { 16, 16 }, { 1, 9 }, { 40, 1 }, { 7, 7 }, { 109, 4 } };

// A region with a hole, so that the pixel mask decides pixel by pixel.
std::vector<bool> Ring(CRegion& region, short width, short height)
{
    // Rect lists top, left, bottom, right. For 37 x 6 the outer rectangle covers columns 2 to 34
    // and rows 1 to 4, and the hole columns 5 to 30 and rows 2 to 3. The mask is worked out from
    // the same two rectangles without using the region, so it can serve as a check on it.
    Rect outer { 1, 2, short(height - 1), short(width - 2) }, inner { 2, 5, short(height - 2), short(width - 6) };
    region = CRegion(outer);
    region.DiffWith(CRegion(inner));
    auto within = [](const Rect& r, short x, short y) {
        // Right and bottom are the first column and row outside the rectangle, as QuickDraw counts
        // them.
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    };
    std::vector<bool> inside(size_t(width) * height);
    for (short y = 0; y < height; ++y)
        for (short x = 0; x < width; ++x)
            inside[size_t(y * width + x)] = within(outer, x, y) && !within(inner, x, y);
    return inside;
}

TEST(KernelFilter, EveryKindMatchesTheSumsOfAPixelByPixelLoopBitForBit)
{
    for (const PixelByPixel& k : kExactCases)
        for (ImageShape shape : kShapes)
            for (bool withRegion : { false, true }) {
                Rect bounds = Bounds(shape.width, shape.height);
                size_t count = size_t(shape.width) * shape.height;
                CKernelFilter filter;
                filter.SetKernel(const_cast<double*>(k.kernel.data()), k.width, k.height);
                filter.SetBias(k.bias);
                CRegion region;
                std::vector<bool> inside;
                // Smaller shapes have no room for the ring and its hole. For them the mask stays
                // empty, limit stays null, and the second round repeats the one without a region.
                if (withRegion && shape.width > 8 && shape.height > 4)
                    inside = Ring(region, shape.width, shape.height);
                CRegion* limit = inside.empty() ? nullptr : &region;
                std::string label = std::to_string(k.width) + "x" + std::to_string(k.height) + " bias "
                    + std::to_string(k.bias) + " on " + std::to_string(shape.width) + "x"
                    + std::to_string(shape.height) + (limit ? " in a region" : "");

                // The three kinds also go through the three ways of naming a destination: a
                // separate image for grey, none for deep grey and the source itself for colour.
                // The separate image starts with the source's values, so unwritten pixels have one
                // expected value whichever way is used.
                CGWorld grey(&bounds, 8 | 0x80, nullptr, 0), greyOut(&bounds, 8 | 0x80, nullptr, 0);
                auto greyValues = Noise<UInt8>(count, 5, 0xFF);
                SetValues(grey, greyValues);
                SetValues(greyOut, greyValues);
                filter.ApplyFilter(&grey, &greyOut, limit);
                EXPECT_EQ(ValuesOf<UInt8>(greyOut), k.Grey(greyValues, shape.width, shape.height, inside))
                    << "grey " << label;

                CDeepGrayGWorld deep(&bounds, 16, nullptr, 0);
                auto deepValues = Noise<UInt16>(count, 6, 0xFFFF);
                SetValues(deep, deepValues);
                filter.ApplyFilter(&deep, nullptr, limit);
                EXPECT_EQ(ValuesOf<UInt16>(deep), k.Deep(deepValues, shape.width, shape.height, inside))
                    << "deep " << label;

                CGWorld direct(&bounds, 32, nullptr, 0);
                auto directValues = NoiseWithPureColours<UInt32>(count, 7, 0x00FFFFFF);
                SetValues(direct, directValues);
                filter.ApplyFilter(&direct, &direct, limit);
                EXPECT_EQ(ValuesOf<UInt32>(direct), k.Direct(directValues, shape.width, shape.height, inside))
                    << "direct " << label;
            }
}

// The weights of these kernels add up to 1, but their sums as doubles fall just short of a flat image's level
// for some levels; the exact sum keeps every level.
TEST(KernelFilter, AFlatImageThroughAKernelAddingUpToOneKeepsItsLevel)
{
    // The divisor is left at 0 because these entries only carry kernels: the expected level is
    // known, and PixelByPixel's own sums are not used.
    const PixelByPixel kernels[] = {
        { 3, 3, Box(3), 0 },
        { 5, 5, Box(5), 0 },
        { 21, 21, Box(21), 0 },
        { 3, 3, Scaled({ 1, 2, 1, 2, 4, 2, 1, 2, 1 }, 16), 0 },
        { 3, 3, Scaled({ 1, 1, 1, 1, 3, 1, 1, 1, 1 }, 11), 0 },
    };
    for (const PixelByPixel& k : kernels) {
        CKernelFilter filter;
        filter.SetKernel(const_cast<double*>(k.kernel.data()), k.width, k.height);
        // Four more than the kernel leaves a 5 x 5 area that is computed, and the odd side puts
        // count / 2 on the centre pixel: for side 7 it is 24, row 3 and column 3.
        const short side = short(k.width + 4);
        const Rect bounds = Bounds(side, side);
        const size_t count = size_t(side) * side;
        // Values are cut, not rounded, so a sum that falls short of 65535 by the smallest fraction
        // would be stored as 65534.
        for (UInt16 level : { 65535, 65533, 40000, 1 }) {
            CDeepGrayGWorld deep(&bounds, 16, nullptr, 0);
            SetValues(deep, std::vector<UInt16>(count, level));
            filter.ApplyFilter(&deep, nullptr, nullptr);
            EXPECT_EQ(ValuesOf<UInt16>(deep)[count / 2], level) << k.width << " deep " << level;
        }
        // Grey cuts 255 less the sum, so here it is an excess that would show: a sum slightly
        // above 127 would turn index 128 into 127.
        for (UInt8 index : { 0, 1, 128, 254 }) {
            CGWorld grey(&bounds, 8 | 0x80, nullptr, 0);
            SetValues(grey, std::vector<UInt8>(count, index));
            filter.ApplyFilter(&grey, nullptr, nullptr);
            EXPECT_EQ(ValuesOf<UInt8>(grey)[count / 2], index) << k.width << " grey " << int(index);
        }
        for (UInt32 pixel : { 0x00FFFFFFU, 0x00FEFDFCU, 0x00010203U }) {
            CGWorld direct(&bounds, 32, nullptr, 0);
            SetValues(direct, std::vector<UInt32>(count, pixel));
            filter.ApplyFilter(&direct, nullptr, nullptr);
            EXPECT_EQ(ValuesOf<UInt32>(direct)[count / 2] & 0x00FFFFFF, pixel) << k.width << " direct " << pixel;
        }
    }
}

TEST(KernelFilter, InPlaceFilteringMatchesScipyCorrelationAndLeavesTheEdgeBand)
{
    SKIP_WITHOUT_NUMPY();
    Rect bounds = Bounds(kWidth, kHeight);
    for (const KernelCase& k : kKernels) {
        ExpectFilterLikeScipy<UInt8>(k, CGWorld(&bounds, 8 | 0x80, nullptr, 0), 0xFF, "uint8", "grey", false);
        // The mask lets noise into the top byte as well, so the comparison also covers what
        // happens to it. With this mask NoiseWithPureColours adds no pure colours.
        ExpectFilterLikeScipy<UInt32>(k, CGWorld(&bounds, 32, nullptr, 0), 0xFFFFFFFF, "uint32", "direct", true);
        ExpectFilterLikeScipy<UInt16>(k, CDeepGrayGWorld(&bounds, 16, nullptr, 0), 0xFFFF, "uint16", "deep", false);
    }
}

TEST(KernelFilter, ARegionLimitsThePixelsWritten)
{
    Rect bounds = Bounds(6, 6);
    CGWorld source(&bounds, 8 | 0x80, nullptr, 0), destination(&bounds, 8 | 0x80, nullptr, 0);
    SetValues(source, Noise<UInt8>(36, 21, 0xFF));
    SetValues(destination, std::vector<UInt8>(36, 77));
    // With every weight 0 the sum is just the bias: a computed pixel gets intensity 255, index 0,
    // whatever the source holds there.
    double identity[] = { 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    CKernelFilter filter;
    filter.SetKernel(identity, 3, 3);
    filter.SetBias(255);
    // A region reaching outside the image is clipped to it, in place.
    Rect inside { 2, -4, 4, 3 };
    // The rectangle covers columns -4 to 2 and rows 2 to 3. Clipping makes the left edge 0, and
    // the caller's own region is changed by it, as the bounds below show.
    CRegion region(inside);
    filter.ApplyFilter(&source, &destination, &region);
    Rect clipped;
    region.GetBounds(&clipped);
    EXPECT_EQ(clipped.left, 0);
    EXPECT_EQ(clipped.bottom, 4);
    auto before = ValuesOf<UInt8>(source), after = ValuesOf<UInt8>(destination);
    for (long y = 0; y < 6; ++y)
        for (long x = 0; x < 6; ++x) {
            // Column 0 lies in the clipped region but also in the edge band of a 3 x 3 kernel, so
            // only columns 1 and 2 are computed. The other pixels of a separate destination
            // receive the source's values and do not keep the 77 they started with.
            bool written = x >= 1 && x <= 2 && y >= 2 && y <= 3;
            EXPECT_EQ(after[size_t(y * 6 + x)], written ? 0 : before[size_t(y * 6 + x)]) << x << "," << y;
        }
}

TEST(KernelFilter, KernelsAreKeptNormalisedAndWritten)
{
    struct Case {
        std::vector<double> values, normalised;
    };
    // The divisor is the absolute value of the sum: 1 + 2 + 1 = 4 gives quarters, and a sum of -4
    // also divides by 4, so the weights keep their signs. A sum of 0 can't be divided by and
    // leaves the kernel as it is.
    const Case cases[] = {
        { { 1, 2, 1 }, { 0.25, 0.5, 0.25 } },
        { { -1, -1, -2 }, { -0.25, -0.25, -0.5 } },
        { { -1, 2, -1 }, { -1, 2, -1 } },
    };
    for (Case c : cases) {
        CKernelFilter filter;
        filter.SetKernel(c.values.data(), 3, 1);
        filter.Normalise();
        EXPECT_EQ(filter.GetKernel(), c.normalised);
    }
    CKernelFilter filter;
    // A filter that was never given a kernel has nothing to normalise and fails with memFullErr
    // instead of doing nothing.
    EXPECT_EQ(FailureOf([&] { filter.Normalise(); }), memFullErr);
    double four[] = { 1, 2, 3, 4 };
    // An even side has no middle weight to place on the pixel, so both sizes must be odd; 4 x 1
    // fails on its width alone.
    EXPECT_EQ(FailureOf([&] { filter.SetKernel(four, 2, 2); }), paramErr) << "even sizes";
    EXPECT_EQ(FailureOf([&] { filter.SetKernel(four, 4, 1); }), paramErr);

    double column[] = { 0.5, -1, 2 };
    // One column of three rows shows the layout of the text: a comma and a line end between rows,
    // and an empty line after the last.
    filter.SetKernel(column, 1, 3);
    CHandleStream stream(nullptr, 64, false);
    stream.Open(kStreamWrite);
    filter.DumpAsText(stream);
    stream.Close();
    Handle text = stream.GetStreamHandle();
    // The handle holds bare characters, so its size gives the string's length.
    EXPECT_EQ(std::string(*text, size_t(GetHandleSize(text))),
        "0.5000000000000000,\n-1.0000000000000000,\n2.0000000000000000\n\n");
    DisposeHandle(text);
}

TEST(KernelFilter, UnsuitableImagesAreRefused)
{
    Rect bounds = Bounds(8, 8), other = Bounds(9, 8);
    double kernel[] = { 0, 0, 0, 0, 1, 0, 0, 0, 0 };
    CKernelFilter filter;
    CGWorld image(&bounds, 8 | 0x80, nullptr, 0);
    EXPECT_EQ(FailureOf([&] { filter.ApplyFilter(&image, nullptr, nullptr); }), memFullErr) << "no kernel";
    filter.SetKernel(kernel, 3, 3);
    // One image for each reason to refuse: a depth of 1 bit, a destination of another width, and a
    // destination of another depth.
    CGWorld bits(&bounds, 1, nullptr, 0), wider(&other, 8 | 0x80, nullptr, 0), colour(&bounds, 32, nullptr, 0);
    EXPECT_EQ(FailureOf([&] { filter.ApplyFilter(&bits, nullptr, nullptr); }), paramErr);
    EXPECT_EQ(FailureOf([&] { filter.ApplyFilter(&image, &wider, nullptr); }), paramErr);
    EXPECT_EQ(FailureOf([&] { filter.ApplyFilter(&image, &colour, nullptr); }), paramErr);
    // ApplyFilter also takes floating-point images, so a bare nullptr would not say which overload
    // is meant.
    EXPECT_EQ(FailureOf([&] { filter.ApplyFilter(static_cast<CGWorld*>(nullptr), nullptr, nullptr); }), memFullErr);

    // A kernel larger than the image writes nothing.
    std::vector<double> large(81, 1.0);
    // Half of 9 is 4, so the rows to compute would run from 4 up to, but not including, 8 - 4 = 4.
    // If a pixel were computed, the sum of 81 intensities of 215 would saturate to index 0 and
    // show against the 40.
    filter.SetKernel(large.data(), 9, 9);
    CGWorld small(&bounds, 8 | 0x80, nullptr, 0);
    SetValues(small, std::vector<UInt8>(64, 40));
    filter.ApplyFilter(&small, nullptr, nullptr);
    EXPECT_EQ(ValuesOf<UInt8>(small), std::vector<UInt8>(64, 40));
}

TEST(KernelFilter, FloatingPointImagesAreNotClamped)
{
    Rect bounds = Bounds(3, 3);
    CDeepGrayGWorld deep(&bounds, 16, nullptr, 0);
    SetValues<UInt16>(deep, { 1, 2, 3, 4, 60000, 6, 7, 8, 9 });
    CFPImage image;
    image.CopyFromGWorld(&deep, 0);
    // Only the centre of a 3 x 3 image is computed: 60000 x 2 - 0.5 = 119999.5, which is above the
    // 16-bit limit and keeps its fraction. The eight values around it are edge band.
    double kernel[] = { 0, 0, 0, 0, 2, 0, 0, 0, 0 };
    CKernelFilter filter;
    filter.SetKernel(kernel, 3, 3);
    filter.SetBias(-0.5);
    filter.ApplyFilter(&image, nullptr, nullptr);
    image.Lock();
    std::vector<float> values(image.GetBaseAddress(), image.GetBaseAddress() + 9);
    image.Unlock();
    EXPECT_EQ(values, (std::vector<float> { 1, 2, 3, 4, 119999.5f, 6, 7, 8, 9 }));
}

} // namespace

TEST(KernelFilter, AFloatingPointImageNoLargerThanTheKernelKeepsEveryValue)
{
    std::vector<double> box(15 * 15, 1.0 / 225);
    CKernelFilter filter;
    filter.SetKernel(box.data(), 15, 15);
    // The base address is used only while the image is locked, so the values are copied out before
    // Unlock.
    auto valuesOf = [](CFPImage& image, size_t count) {
        image.Lock();
        std::vector<float> values(image.GetBaseAddress(), image.GetBaseAddress() + count);
        image.Unlock();
        return values;
    };
    // 14 is one less than the kernel's 15: with 7 values kept at each side, no column, or in the
    // second shape no row, is left to compute. The other shapes are too small in both directions.
    for (ImageShape shape :
        { ImageShape { 14, 40 }, ImageShape { 40, 14 }, ImageShape { 1, 1 }, ImageShape { 8, 8 } }) {
        const Rect bounds = Bounds(shape.width, shape.height);
        const size_t count = size_t(shape.width) * shape.height;
        CDeepGrayGWorld deep(&bounds, 16, nullptr, 0);
        SetValues(deep, Noise<UInt16>(count, 3, 0xFFFF));
        CFPImage image, other;
        image.CopyFromGWorld(&deep, 0);
        other.CopyFromGWorld(&deep, 0);
        const std::vector<float> before = valuesOf(image, count);
        const std::string label = std::to_string(shape.width) + "x" + std::to_string(shape.height);
        // The separate destination comes first, while image still holds its original values; the
        // second call then filters image in place. Both must equal the values read before either
        // call.
        filter.ApplyFilter(&image, &other, nullptr);
        filter.ApplyFilter(&image, nullptr, nullptr);
        EXPECT_EQ(valuesOf(image, count), before) << label;
        EXPECT_EQ(valuesOf(other, count), before) << label;
    }
}

// Widths that leave every kind of tail after the vector steps (none, under eight, between eight and sixty-four)
// and kernels up to the haze's 15 x 15: each value is the double-precision sum within float rounding, and the
// values nearer an edge than half the kernel stay as they were.
TEST(KernelFilter, FloatingPointSumsAreSinglePrecisionWithTheEdgesKept)
{
    struct Case {
        long width, height, kernelWidth, kernelHeight;
        double bias;
    };
    // Less the edge band, the widths to compute are 64, 128, 89, 64 and 1378. Here 89 is 64 + 3 x
    // 8 + 1, so it passes through both step sizes and a single value at the end. The 1 x 1 kernel
    // has no edge band.
    const Case cases[] = { { 78, 20, 15, 15, 0 }, { 142, 17, 15, 15, 0.25 }, { 93, 9, 5, 3, -7 }, { 64, 3, 1, 1, 0 },
        { 1392, 16, 15, 15, 0 } };
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height) + " kernel "
            + std::to_string(c.kernelWidth) + "x" + std::to_string(c.kernelHeight);
        std::vector<double> kernel;
        // Every fifth weight is lowered by 0.03, which makes some negative: the first is 1/97 -
        // 0.03, about -0.02. In the larger kernels the first and last weights differ, so a kernel
        // applied back to front would give other sums.
        for (long e = 0; e < c.kernelWidth * c.kernelHeight; ++e)
            kernel.push_back(double(e % 7 + 1) / 97.0 - (e % 5 == 0 ? 0.03 : 0.0));
        CKernelFilter filter;
        filter.SetKernel(kernel.data(), c.kernelWidth, c.kernelHeight);
        filter.SetBias(c.bias);
        const Rect bounds = Bounds(short(c.width), short(c.height));
        CDeepGrayGWorld deep(&bounds, 16, nullptr, 0);
        SetValues(deep, Noise<UInt16>(size_t(c.width * c.height), 5, 0xFFFF));
        CFPImage image, blurred;
        image.CopyFromGWorld(&deep, 0);
        // The destination begins as a copy of the source, so its edge values are known before the
        // filter runs.
        blurred.CopyFromGWorld(&deep, 0);
        filter.ApplyFilter(&image, &blurred, nullptr);
        image.Lock();
        blurred.Lock();
        const float* in = image.GetBaseAddress();
        const float* out = blurred.GetBaseAddress();
        const long hw = (c.kernelWidth - 1) / 2, hh = (c.kernelHeight - 1) / 2;
        // Wrong values are counted and reported once for each case, so a failure doesn't print a
        // message for every pixel.
        long wrong = 0;
        for (long y = 0; y < c.height; ++y)
            for (long x = 0; x < c.width; ++x) {
                const float value = out[y * c.width + x];
                if (x < hw || x >= c.width - hw || y < hh || y >= c.height - hh) {
                    // Edge values are not computed, so they must be equal exactly and not just
                    // within the tolerance.
                    wrong += value != in[y * c.width + x];
                    continue;
                }
                double sum = 0, magnitude = 0;
                for (long r = 0; r < c.kernelHeight; ++r)
                    for (long k = 0; k < c.kernelWidth; ++k) {
                        const double term
                            = kernel[size_t(r * c.kernelWidth + k)] * double(in[(y - hh + r) * c.width + x - hw + k]);
                        sum += term;
                        // The tolerance follows the sizes of the terms and not their sum, because
                        // rounding does too. Terms of 50000 and -49999 add up to 1, but their
                        // rounding errors belong to a magnitude of 99999; the limit is then about
                        // 1, where the sum alone would allow only 0.00001.
                        magnitude += std::fabs(term);
                    }
                wrong += std::fabs(double(value) - (sum + c.bias)) > 1e-5 * (magnitude + std::fabs(c.bias));
            }
        blurred.Unlock();
        image.Unlock();
        EXPECT_EQ(wrong, 0) << label;
    }
}
