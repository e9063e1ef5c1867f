#pragma once

// A kernel of doubles read as whole numbers over one divisor: weight e is numerator e / divisor and the bias is
// offset / divisor, as a kernel of integers normalised (or weights of a few decimals) gives them. Its weighted
// sums are then added exactly in 32-bit integers, for kernels of equal weights (boxes) as running sums and for
// kernels whose rows are multiples of one row (separable) a row and a column at a time. The integer part is
// taken of the exact value: a sum of doubles may fall just short of a whole number and lose a level.

#include "toolbox/base/MacTypes.h"

#include <functional>
#include <optional>
#include <vector>

namespace imageops {

class IntegerKernel {
public:
    // count source values of image row y from column first: load(y, first, count, row).
    using Load = std::function<void(long y, long first, long count, SInt32* row)>;
    // The totals (offset plus the weighted sum of the numerators) of count outputs of image row y from column
    // left: store(y, left, count, totals).
    using Store = std::function<void(long y, long left, long count, const SInt32* totals)>;

    // The integer form of a width x height kernel and bias for source values 0..maximum; none when a weight is
    // no such fraction, a total might not fit 32 bits, or the sums of doubles could stray across a whole
    // number other than the exact value itself (the results then differ from the sums of doubles only where
    // the exact value is whole).
    static std::optional<IntegerKernel> Of(
        const std::vector<double>& kernel, long width, long height, double bias, long maximum);

    long Divisor() const { return mDivisor; }

    // Outputs for columns [left, right) and rows [top, bottom) of the image; the source rows around them
    // must exist. Bands of rows are summed on several threads at once: load and store are called from each,
    // for rows of its own band.
    void Correlate(long left, long top, long right, long bottom, const Load& load, const Store& store) const;

    // The integer part of total / divisor clamped to 0..maximum.
    long Level(SInt32 total, long maximum) const;
    void Levels(const SInt32* totals, long count, UInt16* out) const; // maximum 65535
    // The integer part of 255 - total / divisor clamped to 0..255: the 8-bit index of an intensity.
    long Index(SInt32 total) const;
    void Indices(const SInt32* totals, long count, UInt8* out) const;

private:
    enum class Shape { kBox, kSeparable, kGeneral };

    void CorrelateBox(long left, long top, long right, long bottom, const Load& load, const Store& store) const;
    void CorrelateSeparable(long left, long top, long right, long bottom, const Load& load, const Store& store) const;
    void CorrelateGeneral(long left, long top, long right, long bottom, const Load& load, const Store& store) const;

    std::vector<SInt32> mNumerators;
    std::vector<SInt32> mRowFactors, mColumnFactors; // separable: numerator (r, c) = row r's x column c's
    long mWidth = 0, mHeight = 0;
    long mDivisor = 1;
    SInt32 mOffset = 0;
    double mReciprocal = 1;
    bool mFloatIndices = false; // Indices may divide in floats
    Shape mShape = Shape::kGeneral;
};

} // namespace imageops
