#pragma once

// The pixel values of an image inside a region: minimum, maximum, mean, mode, a histogram with one bin per
// possible value and, on request, the sample variance. 8-bit images are measured by index, 32-bit colour images
// by the mean of the three colour bytes, deep grey images by their 16-bit values (clamped to their bit depth);
// other depths are refused.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <vector>

class CDeepGrayGWorld;
class CGWorld;
class CRunArray;

class CGWStats {
public:
    CGWStats();
    virtual ~CGWStats();
    CGWStats(const CGWStats&) = delete;
    CGWStats& operator=(const CGWStats&) = delete;

    // A null region measures the whole image. Other depths than 8, 32 and deep grey fail with -50.
    virtual void CalcStats(CGWorld& image, RgnHandle region, bool withVariance);
    // -1 before a calculation and after one that saw no pixel.
    virtual SInt32 GetMin() const { return min; }
    virtual SInt32 GetMax() const { return max; }
    // The integer mean, rounded toward zero.
    virtual SInt32 GetMean() const { return mean; }
    // The lowest of the most frequent values.
    virtual SInt32 GetMode() const { return mode; }
    // One count per value, the count of value v at position v + 1. Owned by this object.
    virtual CRunArray* GetHistogram() const { return histogram; }
    // The sample variance; 0 for a single pixel, NaN until a calculation asked for it.
    virtual double GetVariance() const { return variance; }
    virtual double GetStandardDeviation() const;

    static short CalcIndexStatsProc(void* pixel, long stats);
    // The inverted index (255 - byte), for images whose table runs from white to black.
    static short CalcIntensityStatsProc(void* pixel, long stats);
    static short CalcDeepStatsProc(void* pixel, long stats);
    static short Calc32BitStatsProc(void* pixel, long stats);
    static short CalcIntensityVarianceProc(void* pixel, long stats);
    static short CalcDeepVarianceProc(void* pixel, long stats);
    static short Calc32BitVarianceProc(void* pixel, long stats);

private:
    void Count(SInt32 value);
    void CountValues(CGWorld& image, CDeepGrayGWorld* deep, RgnHandle region);
    void AddSquare(SInt32 value) { sumOfSquares += double(value - mean) * double(value - mean); }
    void Reset();
    SInt32 Clamped(long value) const { return SInt32(value > maxValue ? maxValue : value); }

    CRunArray* histogram = nullptr;
    SInt32 min = -1;
    SInt32 max = -1;
    SInt32 mean = -1;
    SInt32 mode = -1;
    std::vector<SInt32> counts;
    SInt64 sum = 0;
    SInt32 count = 0;
    SInt32 maxValue = 0;
    double variance;
    double sumOfSquares = 0;
};
