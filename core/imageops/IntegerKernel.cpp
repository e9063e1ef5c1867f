#include "imageops/IntegerKernel.h"

#include "imageops/ImagePixels.h"
#include "toolbox/base/ParallelFor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace imageops {
namespace {

constexpr double kMaxDivisor = double(1L << 22);
// Totals stay below this, with room for the running sums of a box.
constexpr double kMaxTotal = double(1L << 30);
// How far a weight may lie from its fraction: a few roundings of a division or of a scaling.
constexpr double kWeightTolerance = 0x1p-50;

// The denominator of the fraction nearest |x| (by continued fractions) among those with denominators up to
// kMaxDivisor, when it lies within kWeightTolerance of x; else 0.
long DenominatorOf(double x)
{
    const double target = std::fabs(x);
    if (!std::isfinite(target) || target > kMaxTotal)
        return 0;
    if (target == 0)
        return 1;
    double rest = target;
    double h0 = 0, h1 = 1, k0 = 1, k1 = 0;
    for (int step = 0; step < 64; ++step) {
        const double whole = std::floor(rest);
        const double h = whole * h1 + h0, k = whole * k1 + k0;
        if (k > kMaxDivisor || h > kMaxTotal * kMaxDivisor)
            return 0;
        h0 = h1, h1 = h, k0 = k1, k1 = k;
        if (std::fabs(target - h1 / k1) <= target * kWeightTolerance)
            return long(k1);
        const double fraction = rest - whole;
        if (fraction <= 0)
            return 0;
        rest = 1 / fraction;
    }
    return 0;
}

// The least common divisor of every value's fraction; 0 when there is none up to kMaxDivisor.
long CommonDivisor(const std::vector<double>& values)
{
    long divisor = 1;
    for (double value : values) {
        const long denominator = DenominatorOf(value);
        if (denominator == 0)
            return 0;
        divisor = std::lcm(divisor, denominator);
        if (double(divisor) > kMaxDivisor)
            return 0;
    }
    return divisor;
}

// The source rows of the window's rows, kept in a ring of one slot per kernel row.
class RowRing {
public:
    RowRing(long rows, long length)
        : mRows(rows)
        , mLength(length)
        , mValues(size_t(rows * length))
    {
    }
    SInt32* operator[](long y) { return mValues.data() + (y % mRows) * mLength; }

private:
    long mRows, mLength;
    std::vector<SInt32> mValues;
};

QX_VECTOR_CLONES void AddMultiple(SInt32* __restrict sums, const SInt32* __restrict row, SInt32 factor, long count)
{
    long i = 0;
    for (; i + kPixelBlock <= count; i += kPixelBlock)
        for (long n = 0; n < kPixelBlock; ++n)
            sums[i + n] += factor * row[i + n];
    for (; i < count; ++i)
        sums[i] += factor * row[i];
}

QX_VECTOR_CLONES void AddRow(SInt32* __restrict sums, const SInt32* __restrict row, long count)
{
    long i = 0;
    for (; i + kPixelBlock <= count; i += kPixelBlock)
        for (long n = 0; n < kPixelBlock; ++n)
            sums[i + n] += row[i + n];
    for (; i < count; ++i)
        sums[i] += row[i];
}

QX_VECTOR_CLONES void SubtractRow(SInt32* __restrict sums, const SInt32* __restrict row, long count)
{
    long i = 0;
    for (; i + kPixelBlock <= count; i += kPixelBlock)
        for (long n = 0; n < kPixelBlock; ++n)
            sums[i + n] -= row[i + n];
    for (; i < count; ++i)
        sums[i] -= row[i];
}

QX_VECTOR_CLONES void ScaleAndOffset(const SInt32* sums, SInt32 factor, SInt32 offset, long count, SInt32* totals)
{
    SetPixels(totals, count, [&](long i) { return offset + factor * sums[i]; });
}

// sums[i] = the sum of row[i .. i + width - 1]: for narrow windows as shifted rows added, for wide ones as a
// running sum.
void WindowSums(const SInt32* row, long width, long count, SInt32* sums)
{
    constexpr long kWideWindow = 8;
    if (width <= kWideWindow) {
        std::copy_n(row, count, sums);
        for (long c = 1; c < width; ++c)
            AddRow(sums, row + c, count);
        return;
    }
    SInt32 sum = std::accumulate(row, row + width, SInt32(0));
    sums[0] = sum;
    for (long i = 1; i < count; ++i) {
        sum += row[i + width - 1] - row[i - 1];
        sums[i] = sum;
    }
}

} // namespace

std::optional<IntegerKernel> IntegerKernel::Of(
    const std::vector<double>& kernel, long width, long height, double bias, long maximum)
{
    if (kernel.empty() || long(kernel.size()) != width * height)
        return std::nullopt;
    std::vector<double> values(kernel);
    values.push_back(bias);
    const long divisor = CommonDivisor(values);
    if (divisor == 0)
        return std::nullopt;
    IntegerKernel form;
    form.mWidth = width;
    form.mHeight = height;
    form.mDivisor = divisor;
    form.mReciprocal = 1.0 / double(divisor);
    // How far the sums of doubles may lie from the exact ones: the weights' own distance and the roundings of
    // every product and addition.
    double distance = 0, magnitude = std::fabs(bias), total = 0;
    for (double weight : kernel) {
        const double numerator = std::nearbyint(weight * double(divisor));
        distance += std::fabs(weight - numerator / double(divisor)) * double(maximum);
        magnitude += std::fabs(weight) * double(maximum);
        total += std::fabs(numerator) * double(maximum);
        form.mNumerators.push_back(SInt32(numerator));
    }
    const double offset = std::nearbyint(bias * double(divisor));
    distance += std::fabs(bias - offset / double(divisor));
    total += std::fabs(offset);
    distance += double(kernel.size() + 2) * 0x1p-52 * magnitude;
    if (total >= kMaxTotal || distance >= 0.25 / double(divisor))
        return std::nullopt;
    form.mOffset = SInt32(offset);
    // Indices in floats: 255 x divisor - total + 1/2 exact, and the quotient's roundings (2^-23 of at most 256
    // where it matters) well inside the 1/2 divisor that parts it from a whole number.
    form.mFloatIndices = 255.0 * double(divisor) + total + 1 < double(1L << 23) && divisor < (1L << 14);

    const std::vector<SInt32>& n = form.mNumerators;
    if (n[0] != 0 && std::all_of(n.begin(), n.end(), [&](SInt32 v) { return v == n[0]; })) {
        form.mShape = Shape::kBox;
        return form;
    }
    // Separable: every row a whole multiple of the first row that is not all zeros, divided by its common factor.
    const auto firstNonZero = std::find_if(n.begin(), n.end(), [](SInt32 v) { return v != 0; });
    if (firstNonZero == n.end())
        return form;
    const long r0 = (firstNonZero - n.begin()) / width, c0 = (firstNonZero - n.begin()) % width;
    SInt32 factor = 0;
    for (long c = 0; c < width; ++c)
        factor = std::gcd(factor, n[size_t(r0 * width + c)]);
    for (long c = 0; c < width; ++c)
        form.mColumnFactors.push_back(n[size_t(r0 * width + c)] / factor);
    const SInt32 pivot = form.mColumnFactors[size_t(c0)];
    for (long r = 0; r < height; ++r) {
        const SInt32 v = n[size_t(r * width + c0)];
        if (v % pivot != 0)
            return form;
        form.mRowFactors.push_back(v / pivot);
    }
    for (long r = 0; r < height; ++r)
        for (long c = 0; c < width; ++c)
            if (long(n[size_t(r * width + c)]) != long(form.mRowFactors[size_t(r)]) * form.mColumnFactors[size_t(c)])
                return form;
    form.mShape = Shape::kSeparable;
    return form;
}

// Bands of rows go to several threads; each band reads the kernel's height less one rows more than it writes,
// so a band is several times the kernel's height, and large enough to pay for waking a thread.
void IntegerKernel::Correlate(long left, long top, long right, long bottom, const Load& load, const Store& store) const
{
    if (left >= right || top >= bottom)
        return;
    constexpr long kBandPixels = 1L << 16;
    const long grain = std::max({ 4 * mHeight, 16L, kBandPixels / (right - left) });
    toolbox::ParallelFor(bottom - top, grain, [&](long begin, long end) {
        switch (mShape) {
        case Shape::kBox:
            return CorrelateBox(left, top + begin, right, top + end, load, store);
        case Shape::kSeparable:
            return CorrelateSeparable(left, top + begin, right, top + end, load, store);
        case Shape::kGeneral:
            return CorrelateGeneral(left, top + begin, right, top + end, load, store);
        }
    });
}

// The window sums of the rows are kept in a ring and added into running column sums: each row enters once
// and leaves once.
void IntegerKernel::CorrelateBox(long left, long top, long right, long bottom, const Load& load, const Store& store) const
{
    const long hw = (mWidth - 1) / 2, hh = (mHeight - 1) / 2;
    const long count = right - left, first = left - hw, span = count + mWidth - 1;
    std::vector<SInt32> row(static_cast<size_t>(span)), columns(static_cast<size_t>(count)), totals(static_cast<size_t>(count));
    RowRing sums(mHeight, count);
    auto enter = [&](long y) {
        load(y, first, span, row.data());
        WindowSums(row.data(), mWidth, count, sums[y]);
        AddRow(columns.data(), sums[y], count);
    };
    for (long y = top - hh; y < top - hh + mHeight - 1; ++y)
        enter(y);
    for (long y = top; y < bottom; ++y) {
        enter(y - hh + mHeight - 1);
        ScaleAndOffset(columns.data(), mNumerators[0], mOffset, count, totals.data());
        store(y, left, count, totals.data());
        SubtractRow(columns.data(), sums[y - hh], count);
    }
}

void IntegerKernel::CorrelateSeparable(
    long left, long top, long right, long bottom, const Load& load, const Store& store) const
{
    const long hw = (mWidth - 1) / 2, hh = (mHeight - 1) / 2;
    const long count = right - left, first = left - hw, span = count + mWidth - 1;
    std::vector<SInt32> row(static_cast<size_t>(span)), totals(static_cast<size_t>(count));
    RowRing sums(mHeight, count);
    auto enter = [&](long y) {
        load(y, first, span, row.data());
        SInt32* out = sums[y];
        std::fill_n(out, count, 0);
        for (long c = 0; c < mWidth; ++c)
            if (SInt32 factor = mColumnFactors[size_t(c)])
                AddMultiple(out, row.data() + c, factor, count);
    };
    for (long y = top - hh; y < top - hh + mHeight - 1; ++y)
        enter(y);
    for (long y = top; y < bottom; ++y) {
        enter(y - hh + mHeight - 1);
        std::fill(totals.begin(), totals.end(), mOffset);
        for (long r = 0; r < mHeight; ++r)
            if (SInt32 factor = mRowFactors[size_t(r)])
                AddMultiple(totals.data(), sums[y - hh + r], factor, count);
        store(y, left, count, totals.data());
    }
}

void IntegerKernel::CorrelateGeneral(
    long left, long top, long right, long bottom, const Load& load, const Store& store) const
{
    const long hw = (mWidth - 1) / 2, hh = (mHeight - 1) / 2;
    const long count = right - left, first = left - hw, span = count + mWidth - 1;
    std::vector<SInt32> totals(static_cast<size_t>(count));
    RowRing rows(mHeight, span);
    for (long y = top - hh; y < top - hh + mHeight - 1; ++y)
        load(y, first, span, rows[y]);
    for (long y = top; y < bottom; ++y) {
        const long newest = y - hh + mHeight - 1;
        load(newest, first, span, rows[newest]);
        std::fill(totals.begin(), totals.end(), mOffset);
        for (long r = 0; r < mHeight; ++r)
            for (long c = 0; c < mWidth; ++c)
                if (SInt32 factor = mNumerators[size_t(r * mWidth + c)])
                    AddMultiple(totals.data(), rows[y - hh + r] + c, factor, count);
        store(y, left, count, totals.data());
    }
}

// total / divisor is k + (r + 1/2) / divisor away from any whole number k after adding a half, far more than
// the roundings of the product: its integer part is the exact quotient's.
long IntegerKernel::Level(SInt32 total, long maximum) const
{
    return std::clamp(long((double(total) + 0.5) * mReciprocal), 0L, maximum);
}

long IntegerKernel::Index(SInt32 total) const
{
    return std::clamp(long((255.0 * double(mDivisor) - double(total) + 0.5) * mReciprocal), 0L, 255L);
}

QX_VECTOR_CLONES void IntegerKernel::Levels(const SInt32* totals, long count, UInt16* out) const
{
    const double reciprocal = mReciprocal;
    SetPixels(out, count,
        [&](long i) { return UInt16(std::clamp(SInt32((double(totals[i]) + 0.5) * reciprocal), 0, 65535)); });
}

QX_VECTOR_CLONES void IntegerKernel::Indices(const SInt32* totals, long count, UInt8* out) const
{
    if (mFloatIndices) {
        const float reciprocal = float(mReciprocal), white = float(255 * mDivisor) + 0.5f;
        SetPixels(out, count,
            [&](long i) { return UInt8(std::clamp(SInt32((white - float(totals[i])) * reciprocal), 0, 255)); });
        return;
    }
    const double reciprocal = mReciprocal, white = 255.0 * double(mDivisor) + 0.5;
    SetPixels(
        out, count, [&](long i) { return UInt8(std::clamp(SInt32((white - double(totals[i])) * reciprocal), 0, 255)); });
}

} // namespace imageops
