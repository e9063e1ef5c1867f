/*
 * Gathers the count, sum, range, mean, mode and histogram of an image's values inside a region,
 * and the variance on request. CalcStats counts the values into bins in one pass and derives the
 * rest from the bins, so its cost after the scan depends on the depth and not on the image size.
 * The variance takes a second pass through a static procedure, once the mean is known. These
 * procedures get the object itself through the scan's long argument.
 */
#include "imageops/CGWStats.h"

#include "foundation/Failure.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/RegionSpans.h"
#include "toolbox/base/PixelComponents.h"
#include "views/CRunArray.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

CGWStats& Of(long stats)
{
    return *reinterpret_cast<CGWStats*>(stats);
}

UInt8 Byte(void* pixel)
{
    return *static_cast<UInt8*>(pixel);
}

UInt16 Deep(void* pixel)
{
    return *static_cast<UInt16*>(pixel);
}

// The mean of the red, green and blue components.
long Intensity(const void* pixel)
{
    const UInt32 word = toolbox::LoadPixel32(pixel);
    // The division drops the remainder: pure red gives 255 / 3 = 85, and components 10, 20 and 31
    // give 20.
    return long(toolbox::Red32(word) + toolbox::Green32(word) + toolbox::Blue32(word)) / 3;
}

// Counts 8-bit values run by run. Two tables take turns, so that a run of one value does not wait on one
// counter at every pixel; they are added up once at the end.
class ByteCounter {
public:
    void Add(const UInt8* first, const UInt8* end)
    {
        const UInt8* value = first;
        // Even and odd mean the position in the run, not the value: five pixels make two pairs,
        // and the fifth goes to the even table.
        for (; end - value >= 2; value += 2) {
            ++even[value[0]];
            ++odd[value[1]];
        }
        if (value < end)
            ++even[*value];
    }
    void AddTo(SInt32* counts) const
    {
        for (size_t v = 0; v < 256; ++v)
            counts[v] += even[v] + odd[v];
    }

private:
    std::array<SInt32, 256> even {};
    std::array<SInt32, 256> odd {};
};

} // namespace

// The variance is not a number until the first CalcStats, so it cannot be taken for a real 0;
// Reset sets it to 0 from then on.
CGWStats::CGWStats()
    : variance(std::numeric_limits<double>::quiet_NaN())
{
}

CGWStats::~CGWStats()
{
    delete histogram;
}

void CGWStats::Reset()
{
    count = 0;
    sum = 0;
    variance = 0;
    sumOfSquares = 0;
    // The starting bounds lie the wrong way round, so the first value counted replaces both.
    min = std::numeric_limits<SInt32>::max();
    max = mean = mode = -1;
}

void CGWStats::CalcStats(CGWorld& image, RgnHandle region, bool withVariance)
{
    Reset();
    auto* deep = dynamic_cast<CDeepGrayGWorld*>(&image);
    const short depth = image.GetDepth();
    long bins = 0;
    ScanPixelProc varianceProc = nullptr;
    if (deep) {
        bins = 1L << deep->GetBitsDepth();
        varianceProc = CalcDeepVarianceProc;
    } else if (depth == 8) {
        bins = 256;
        varianceProc = CalcIntensityVarianceProc;
    } else if (depth == 32) {
        bins = 256;
        varianceProc = Calc32BitVarianceProc;
    }
    maxValue = SInt32(bins - 1);
    delete histogram;
    // Cleared between delete and new: if the allocation throws, the destructor must not delete the
    // old histogram again.
    histogram = nullptr;
    histogram = new CRunArray;

    counts.assign(size_t(bins), 0);
    // Other depths fail only here, after the reset, so the results of an earlier image do not
    // survive the failure.
    if (!varianceProc)
        Failure(paramErr, 0);
    CountValues(image, deep, region);

    // The list is 1-based and starts as zeros, so value v lives at v + 1 and only values that
    // occur need setting.
    histogram->InsertValue(1, 0, bins);
    SInt32 most = 0;
    for (long v = 0; v < bins; ++v) {
        const SInt32 seen = counts[size_t(v)];
        if (seen == 0)
            continue;
        min = std::min(min, SInt32(v));
        max = SInt32(v);
        // Widened before multiplying: ten million pixels of value 255 already pass the 32-bit
        // range.
        sum += SInt64(v) * seen;
        count += seen;
        histogram->SetValue(v + 1, seen);
        // Strictly greater, so among equally frequent values the lowest is the mode.
        if (seen > most) {
            most = seen;
            mode = SInt32(v);
        }
    }
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<SInt32>().swap(counts);
    // Nothing lay inside the region, so -1 marks the results as absent, and the division by count
    // is avoided.
    if (count == 0) {
        min = max = mean = mode = -1;
        return;
    }
    mean = SInt32(sum / count);
    if (withVariance) {
        image.ScanPixels(varianceProc, region, reinterpret_cast<long>(this));
        // One pixel has no spread: its variance is 0, not a division by zero.
        variance = count > 1 ? sumOfSquares / double(count - 1) : 0;
    }
}

// The histogram of the values inside the region, a run of a row at a time; the values as the stats procedures
// take them.
void CGWStats::CountValues(CGWorld& image, CDeepGrayGWorld* deep, RgnHandle region)
{
    Rect bounds;
    image.GetSize(&bounds);
    SInt32* bins = counts.data();
    if (deep) {
        CGWLocker locker(deep, false);
        const auto* values = reinterpret_cast<const UInt16*>(*deep->GetPixels());
        const long rowValues = deep->GetDeepRowBytes() / 2;
        ForEachSpanWithin(region, bounds, [&](int v, int left, int right) {
            const UInt16* row = values + long(v - bounds.top) * rowValues;
            for (const UInt16* value = row + (left - bounds.left); value < row + (right - bounds.left); ++value)
                ++bins[Clamped(*value)];
        });
        return;
    }
    CGWLocker locker(&image, false);
    const auto* base = reinterpret_cast<const UInt8*>(image.GetBaseAddress());
    const long rowBytes = image.GetRowBytes();
    if (image.GetDepth() == 32) {
        ForEachSpanWithin(region, bounds, [&](int v, int left, int right) {
            const UInt8* row = base + long(v - bounds.top) * rowBytes;
            for (const UInt8* pixel = row + 4L * (left - bounds.left); pixel < row + 4L * (right - bounds.left);
                 pixel += 4)
                ++bins[Clamped(Intensity(pixel))];
        });
        return;
    }
    ByteCounter bytes;
    ForEachSpanWithin(region, bounds, [&](int v, int left, int right) {
        const UInt8* row = base + long(v - bounds.top) * rowBytes;
        bytes.Add(row + (left - bounds.left), row + (right - bounds.left));
    });
    bytes.AddTo(bins);
}

double CGWStats::GetStandardDeviation() const
{
    return std::sqrt(GetVariance());
}

void CGWStats::Count(SInt32 value)
{
    if (value < min)
        min = value;
    if (value > max)
        max = value;
    sum += value;
    ++count;
    // The value is used as an index, so it must lie within the bins, and counts must be sized
    // beforehand; CalcStats leaves it empty at its end.
    ++counts[size_t(value)];
}

short CGWStats::CalcIndexStatsProc(void* pixel, long stats)
{
    Of(stats).Count(Byte(pixel));
    return noErr;
}

short CGWStats::CalcIntensityStatsProc(void* pixel, long stats)
{
    // Counts the reverse of the stored byte: 0 is taken as 255, and 255 as 0.
    Of(stats).Count(255 - Byte(pixel));
    return noErr;
}

short CGWStats::CalcDeepStatsProc(void* pixel, long stats)
{
    CGWStats& self = Of(stats);
    self.Count(self.Clamped(Deep(pixel)));
    return noErr;
}

short CGWStats::Calc32BitStatsProc(void* pixel, long stats)
{
    CGWStats& self = Of(stats);
    self.Count(self.Clamped(Intensity(pixel)));
    return noErr;
}

short CGWStats::CalcIntensityVarianceProc(void* pixel, long stats)
{
    // Takes the byte as stored, as CountValues does for 8-bit images, so the squares and the mean
    // speak of the same values.
    Of(stats).AddSquare(Byte(pixel));
    return noErr;
}

short CGWStats::CalcDeepVarianceProc(void* pixel, long stats)
{
    CGWStats& self = Of(stats);
    self.AddSquare(self.Clamped(Deep(pixel)));
    return noErr;
}

short CGWStats::Calc32BitVarianceProc(void* pixel, long stats)
{
    CGWStats& self = Of(stats);
    // The same clamped mean of the components that CountValues put into the bins.
    self.AddSquare(self.Clamped(Intensity(pixel)));
    return noErr;
}
