#include "imageops/CGWStats.h"

#include "foundation/Failure.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWorld.h"
#include "toolbox/base/PixelComponents.h"
#include "views/CRunArray.h"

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
long Intensity(void* pixel)
{
    const UInt32 word = toolbox::LoadPixel32(pixel);
    return long(toolbox::Red32(word) + toolbox::Green32(word) + toolbox::Blue32(word)) / 3;
}

} // namespace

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
    min = std::numeric_limits<SInt32>::max();
    max = mean = mode = -1;
}

void CGWStats::CalcStats(CGWorld& image, RgnHandle region, bool withVariance)
{
    Reset();
    auto* deep = dynamic_cast<CDeepGrayGWorld*>(&image);
    const short depth = image.GetDepth();
    long bins = 0;
    ScanPixelProc statsProc = nullptr;
    ScanPixelProc varianceProc = nullptr;
    if (deep) {
        bins = 1L << deep->GetBitsDepth();
        statsProc = CalcDeepStatsProc;
        varianceProc = CalcDeepVarianceProc;
    } else if (depth == 8) {
        bins = 256;
        statsProc = CalcIndexStatsProc;
        varianceProc = CalcIntensityVarianceProc;
    } else if (depth == 32) {
        bins = 256;
        statsProc = Calc32BitStatsProc;
        varianceProc = Calc32BitVarianceProc;
    }
    maxValue = SInt32(bins - 1);
    delete histogram;
    histogram = nullptr;
    histogram = new CRunArray;

    counts.assign(size_t(bins), 0);
    if (!statsProc)
        Failure(paramErr, 0);
    const long self = reinterpret_cast<long>(this);
    image.ScanPixels(statsProc, region, self);

    histogram->InsertValue(1, 0, bins);
    SInt32 most = 0;
    for (long v = 0; v < bins; ++v) {
        if (counts[size_t(v)] == 0)
            continue;
        histogram->SetValue(v + 1, counts[size_t(v)]);
        if (counts[size_t(v)] > most) {
            most = counts[size_t(v)];
            mode = SInt32(v);
        }
    }
    std::vector<SInt32>().swap(counts);
    if (count == 0) {
        min = max = mean = mode = -1;
        return;
    }
    mean = SInt32(sum / count);
    if (withVariance) {
        image.ScanPixels(varianceProc, region, self);
        // One pixel has no spread: its variance is 0, not a division by zero.
        variance = count > 1 ? sumOfSquares / double(count - 1) : 0;
    }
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
    ++counts[size_t(value)];
}

short CGWStats::CalcIndexStatsProc(void* pixel, long stats)
{
    Of(stats).Count(Byte(pixel));
    return noErr;
}

short CGWStats::CalcIntensityStatsProc(void* pixel, long stats)
{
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
    self.AddSquare(self.Clamped(Intensity(pixel)));
    return noErr;
}
