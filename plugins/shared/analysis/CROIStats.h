#pragma once

// The statistics of one region of interest on one layer: a histogram with one bin per possible value, pixel count
// and calibrated area, minimum, maximum, truncated mean, lowest mode and standard deviation, the calibrated
// perimeter of the region's objects and their number, and a depth code that tells how to read the values (the
// layer's depth, plus 128 for grey levels). 8-bit images are measured by index, 32-bit colour by the integer mean
// of the three components, deep grey by their values held to the layer's bit depth; other images through a 32-bit
// copy of the region.

#include "foundation/CRegion.h"
#include "image/CentreOfGravitySums.h"
#include "image/MeasureRecords.h"

#include <array>
#include <limits>
#include <optional>
#include <span>
#include <vector>

class CCalibration;
class CGWorld;
class CLayer;

class CROIStats {
public:
    // Reads the region, which must outlive this, through a copy cut to the layer's bounds where it leaves them;
    // nothing is computed yet.
    CROIStats(RgnHandle region, CLayer* layer, CCalibration* calibration);
    // A region that goes when the statement ends is read through a copy.
    CROIStats(CRegion&& region, CLayer* layer, CCalibration* calibration);
    virtual ~CROIStats();
    CROIStats(const CROIStats&) = delete;
    CROIStats& operator=(const CROIStats&) = delete;

    // Histogram, count, minimum, maximum, mean, mode, deviation, area and depth code. Black and white pixels are
    // skipped on request (in 8-bit images 255 is black and 0 white; elsewhere 0 is black). -108 for a layer
    // without an image.
    virtual void CalcStats(unsigned char excludeBlack, unsigned char excludeWhite);
    // The number of objects and their outer perimeter: the length of the pixel edges, or with diagonal the
    // boundary with its corners cut, an estimate that holds on average over orientations (a disc measures its
    // circumference; a rectangle measures its edges exactly, other boundaries along the axes about 5 % short).
    virtual void CalcPerimeter(unsigned char diagonal);
    // Writes the results into the record's statistics part; bounds, shape, size and region stay.
    virtual void FillAreaRec(AreaMeasureRecord* record);
    // A perimeter worked out before (on another layer of the same region) stands for this one's.
    void UsePerimeter(double value) { perimeter = value; }

    // NaN before they are computed.
    virtual double GetArea() const { return area; }
    virtual double GetPerimeter() const { return perimeter; }
    // All ones (-1) before they are computed.
    virtual UInt32 GetMin() const { return minimum; }
    virtual UInt32 GetMax() const { return maximum; }
    virtual UInt32 GetMean() const { return mean; }
    virtual UInt32 GetMode() const { return mode; }
    virtual UInt16 GetStandardDeviation() const { return deviation; }
    // The mean with its fraction, which GetMean and the area record truncate: NaN before it is computed, 0
    // without pixels.
    double GetExactMean() const { return exactMean; }
    // The population deviation about the exact mean, with its fraction, which GetStandardDeviation and the area
    // record give as a whole number about the truncated mean: NaN before it is computed, 0 without pixels.
    double GetExactDeviation() const { return exactDeviation; }
    virtual SInt32 GetObjectCount() const { return objectCount; }
    virtual std::vector<UInt32> GetHistogram() const;
    virtual SInt16 GetDepth() const { return depthCode; }
    UInt32 GetPixelCount() const { return pixelCount; }
    // The centre of gravity of the caller's region, as FindCentreOfGravity gives it, when the statistics walked
    // the whole region (a small region of a deep layer, inside it); false otherwise or without pixels.
    bool GetCentreOfGravity(Point* centre) const { return centreSums && centreSums->Centre(centre); }

    // A new 32-bit image of the region's bounds holding the layer's pixels inside the region.
    virtual CGWorld* MakeStatsBuffer(CLayer* layer, RgnHandle region);

    // Walks the outer boundary of one object and adds its unit steps and diagonal turns to the counters.
    static void CalcPerimeter(RgnHandle region, SInt32& horizontal, SInt32& vertical, SInt32& diagonal);

private:
    // One object's calibrated perimeter from the counts of its walk.
    static double BoundaryLength(
        SInt32 horizontal, SInt32 vertical, SInt32 corners, double sx, double sy, bool diagonal);
    // Reads the region through a copy cut to the layer's bounds where it leaves them.
    void CutToLayer();
    void WorkOutDepth(long& bins);
    // The values of a small region of a deep image, sorted instead of binned; false for any other.
    bool ScanSparse(long bins);
    void Scan();
    // eachCount(each) calls each(value, count) for every value counted, in ascending order.
    template <typename EachCount> void Summarise(EachCount eachCount);

    RgnHandle region;
    // The region cut to the layer's bounds, when it leaves them, or an empty one for none.
    std::optional<CRegion> clipped;
    // The bounds of the region read.
    Rect extent;
    CLayer* layer;
    CCalibration* calibration;
    std::vector<UInt32> histogram;
    // Instead of the histogram, for a sparse scan: a region at most one pixel for so many bins, and no larger than
    // the values' room, which is kept in place so that measuring many small objects allocates nothing for them.
    static constexpr long kBinsPerPixel = 16;
    static constexpr long kMostSparse = 65536 / kBinsPerPixel;
    std::span<const UInt16> SortedValues() const { return { sortedValues.data(), sortedCount }; }
    std::array<UInt16, kMostSparse> sortedValues;
    size_t sortedCount = 0;
    bool sparse = false;
    std::optional<CentreOfGravitySums> centreSums;
    double perimeter;
    double area;
    UInt32 minimum = UInt32(-1);
    UInt32 maximum = UInt32(-1);
    UInt32 mean = UInt32(-1);
    double exactMean = std::numeric_limits<double>::quiet_NaN();
    UInt32 mode = UInt32(-1);
    UInt16 deviation = 0;
    double exactDeviation = std::numeric_limits<double>::quiet_NaN();
    SInt32 objectCount = -1;
    SInt16 depthCode = -1;
    UInt64 sum = 0;
    UInt32 pixelCount = 0;
    UInt32 maxValue = 0;
    unsigned char excludeBlack = 0;
    unsigned char excludeWhite = 0;
};

// The calibration's pixel size in units, 1 by 1 without a calibration in force.
void PixelSizeOf(const CCalibration* calibration, double* x, double* y);
