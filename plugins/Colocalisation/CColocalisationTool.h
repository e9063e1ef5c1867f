#pragma once

// Compares two grey images of one size, X and Y, pixel by pixel: the scatter histogram of their intensity pairs
// (which pairs occur, in the images' own display colours), the colocalisation statistics, a merged colour
// preview and the mask of the pixels whose pair lies inside a region drawn on the histogram. Each axis has an
// inclusive minimum and maximum threshold; a pixel takes part in an axis's sums only within them.
//
// 8-bit images hold colour-table indexes, whose intensity is 255 - index; deep grey images hold the intensity.
// The histogram has one bin per intensity for 8-bit images and 512 bins an axis for deep ones.

#include "foundation/CRegion.h"
#include "image/CRegionTester.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <array>
#include <memory>

class CDeepGrayGWorld;
class CGWorld;

class CColocalisationTool {
public:
    static constexpr UInt32 kMaxAxisSize = 512;

    CColocalisationTool();
    ~CColocalisationTool();
    CColocalisationTool(const CColocalisationTool&) = delete;
    CColocalisationTool& operator=(const CColocalisationTool&) = delete;

    // Keeps copies of both images; computes nothing. Two images of different sizes, or not a pair of 8-bit
    // images or of deep images of one depth, are refused with -50 and the previous images kept.
    void SetImages(const CGWorld& x, const CGWorld& y);
    // Histogram coordinates; clipped to the histogram square at the next Update.
    void SetROI(const CRegion& region);
    const CRegion& GetROI() const { return fROI; }

    // Ramps, histogram and statistics from the images and thresholds.
    void Update();

    UInt32 ImageToAxis(UInt32 value) const;
    UInt32 AxisToImage(UInt32 bin) const;
    RGBColor GetXColour(UInt32 bin) const;
    RGBColor GetYColour(UInt32 bin) const;

    // The merged preview with the pixels selected by the region of interest tinted half-way to overlay; null
    // without images. The caller owns it.
    CGWorld* MakePreview(const RGBColor& overlay);
    // The 8-bit mask (255 selected) of the pixels over threshold whose histogram position lies in region, and
    // Mx and My; null for an empty region or without images. The caller owns it.
    CGWorld* MakeOverlay(const CRegion& region);

    bool HasImages() const { return fX && fY; }
    const CGWorld& GetHistogram() const { return *fHistogram; }
    // The histogram scaled to width by height pixels for the graph. Each pixel is the channel-wise maximum of
    // the bins it covers, so no occupied bin is lost in shrinking, and an empty pixel next to an occupied one
    // takes its colour, so that a lone bin shows as a dot the eye finds. The caller owns it.
    std::unique_ptr<CGWorld> MakeGraph(long width, long height) const;
    const CGWorld* GetXImage() const { return fX.get(); }

    // Inclusive intensity limits, read and written directly by the window, its graph and the tasks.
    UInt32 fXMinThreshold = 1, fXMaxThreshold = 255, fYMinThreshold = 1, fYMaxThreshold = 255;

    struct Statistics {
        bool valid = false;
        UInt32 totalPixels = 0;
        UInt32 overThreshold = 0;
        double pearson = 0, overlapR = 0, overlapKx = 0, overlapKy = 0;
        UInt64 sumX = 0, sumY = 0, sumXY = 0, sumX2 = 0, sumY2 = 0;
        UInt32 selectedPixels = 0;
        double mx = 0, my = 0;
        UInt64 selectedSumX = 0, selectedSumY = 0;
    };
    const Statistics& GetStatistics() const { return fStats; }

    UInt32 GetAxisSize() const { return fAxisSize; }
    UInt32 GetFullRange() const { return fFullRange; }
    UInt32 GetBinShift() const { return fBinShift; }

private:
    bool XWithin(UInt32 x) const { return x >= fXMinThreshold && x <= fXMaxThreshold; }
    bool YWithin(UInt32 y) const { return y >= fYMinThreshold && y <= fYMaxThreshold; }
    // The thresholds as a pass holds them: copies, so that the pass's stores never make them be read again.
    struct Limits {
        UInt32 xMin, xMax, yMin, yMax;
        bool X(UInt32 x) const { return x >= xMin && x <= xMax; }
        bool Y(UInt32 y) const { return y >= yMin && y <= yMax; }
    };
    Limits CurrentLimits() const { return { fXMinThreshold, fXMaxThreshold, fYMinThreshold, fYMaxThreshold }; }
    void ResetStatistics();
    void GreyRamps();
    void SetUpAxes(UInt32 fullRange, UInt32 axisSize, UInt32 binShift, bool inverted);
    void FillRamps();
    UInt32 DisplayColour(const CGWorld& image, UInt32 intensity) const;
    template <typename Reader> void HistogramPass(const Reader& x, const Reader& y);
    template <typename Reader> CGWorld* MaskPass(const Reader& x, const Reader& y, const CRegion& region);
    // The merged preview; with a region, the pixels it selects are tinted and counted as MakeOverlay counts them,
    // in the same pass.
    template <typename Reader>
    CGWorld* PreviewPass(const Reader& x, const Reader& y, const CRegionTester* inside, const RGBColor& tint);
    CGWorld* MakePreviewImage(const CRegionTester* inside, const RGBColor& tint);
    void FinishSelection();
    // The pixels a region selects, counted in a pass and kept in the statistics at its end.
    struct Selection {
        UInt32 binShift;
        long topBin;
        UInt32 pixels = 0;
        UInt64 sumX = 0, sumY = 0;
        // Whether the pixel's histogram position lies in the region; counted when it does.
        bool Take(UInt32 x, UInt32 y, const CRegionTester& inside)
        {
            if (!inside.Contains(long(x >> binShift), topBin - long(y >> binShift)))
                return false;
            ++pixels;
            sumX += x;
            sumY += y;
            return true;
        }
    };
    Selection NewSelection() const { return { fBinShift, long(fAxisSize) - 1 }; }
    void Keep(const Selection& selection);
    static RGBColor Widened(UInt32 pixel);

    std::unique_ptr<CGWorld> fX, fY;
    CRegion fROI;
    std::unique_ptr<CGWorld> fHistogram;
    std::array<UInt32, kMaxAxisSize> fXRamp {}, fYRamp {};
    UInt32 fBinShift = 0;
    bool fIndexInverted = true;
    UInt32 fAxisSize = 256;
    UInt32 fFullRange = 256;
    Statistics fStats;
};
