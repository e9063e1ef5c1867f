#pragma once

// Copies a rectangle of one off-screen image into a rectangle of another of the same type, changing its size with
// a reconstruction kernel in two separable passes: along rows into an intermediate image, then along columns into
// the destination. 8-bit grey, deep grey and 32-bit colour images. The weights are not normalised: a destination
// pixel is exactly the sum of its shares, clipped to the pixel's range and truncated, in each pass.

#include "CContribution.h"
#include "ResampleRows.h"

#include "foundation/CRect.h"
#include "foundation/CRegion.h"

#include <memory>

class CGWorld;
class CResampleFilter;
class CResampleTables;

enum CFilterMode : SInt32 {
    kAutoFilter = 0, // Lanczos3 for a pass that enlarges or keeps the size, the Hermite curve for one that shrinks
    kSimpleFilter = 1,
    kTriangleFilter = 2,
    kBellFilter = 3,
    kBSplineFilter = 4,
    kMitchellFilter = 5,
    kLanczos3Filter = 6,
    kCustomFilter = 7
};

class CImageResampleTool {
public:
    CImageResampleTool();
    virtual ~CImageResampleTool();
    CImageResampleTool(const CImageResampleTool&) = delete;
    CImageResampleTool& operator=(const CImageResampleTool&) = delete;

    // Modes 1-6 make their kernel, mode 7 adopts custom (which must not be null); any other leaves none, as mode 0.
    virtual void SetFilter(CFilterMode mode, CResampleFilter* custom);
    // Resamples sourceRect of source onto destinationRect of destination, writing only the pixels inside region
    // (when given) and the destination's bounds. Equal rectangles copy, region or not.
    virtual void ApplyTool(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
        const CRect& destinationRect, const CRegion* region);
    virtual void ApplyTool8BitGrey(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
        const CRect& destinationRect, const CRegion& region);
    virtual void ApplyToolDeepGrey(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
        const CRect& destinationRect, const CRegion& region);
    virtual void ApplyTool32BitColour(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
        const CRect& destinationRect, const CRegion& region);
    // The row passes (equal heights) and the column passes (equal widths).
    virtual void HResample8BitGrey(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
        const CRect& destinationRect, const CRegion& region);
    virtual void VResample8BitGrey(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
        const CRect& destinationRect, const CRegion& region);
    virtual void HResampleDeepGrey(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
        const CRect& destinationRect, const CRegion& region, double maxValue);
    virtual void VResampleDeepGrey(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
        const CRect& destinationRect, const CRegion& region, double maxValue);
    virtual void HResample32BitColour(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
        const CRect& destinationRect, const CRegion& region);
    virtual void VResample32BitColour(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
        const CRect& destinationRect, const CRegion& region);
    virtual void CalculateXFilterContributions(
        unsigned long sourceSize, unsigned long destinationSize, unsigned long offset, CContributionTable& table);
    virtual void CalculateYFilterContributions(
        unsigned long sourceSize, unsigned long destinationSize, unsigned long offset, CContributionTable& table);
    // One list per destination pixel: the kernel centred on i / scale (stretched by 1 / scale when shrinking),
    // source indices mirrored at the edges.
    virtual void CalculateFilterContributions(
        unsigned long sourceSize, unsigned long destinationSize, unsigned long offset, CContributionTable& table);
    // CalculateFilterContributions' shares (from offset 0) made straight into their flat form.
    FlatContributions FlatFilterContributions(unsigned long sourceSize, unsigned long destinationSize);

    double GetFilterSize() const;
    double CalcFilterValue(double x) const;
    CFilterMode GetFilterMode() const { return itsFilterMode; }

    // The tables of both passes of a resize when they run at once: the last call's where they are for the same
    // sizes and were made by the tool's own calculations with one of its own kernels, else new ones.
    CResampleTables& TablesFor(long sourceWidth, long sourceHeight, long width, long height);

private:
    // The automatic kernel for a resize of sourceSize pixels into destinationSize, made the tool's kernel.
    void ChooseAutoFilter(unsigned long sourceSize, unsigned long destinationSize);
    // How far from its centre a destination pixel's kernel reaches into the source, in source pixels.
    double KernelReach(unsigned long sourceSize, unsigned long destinationSize) const;
    // The shares of destination pixels from .. to - 1 of destinationSize in turn: list(i, most) before those of
    // pixel i (most: how many it may have, at the most), then share(source pixel, weight) for each in increasing
    // source order. Asks the kernel only.
    template <class List, class Share>
    void EachShare(unsigned long sourceSize, unsigned long destinationSize, unsigned long offset, unsigned long from,
        unsigned long to, const List& list, const Share& share) const;

    // Both passes; through an intermediate image of intermediateKind (as IntermediateImage's) where they do not
    // run at once.
    void ApplyTwoPasses(const CGWorld& source, CGWorld& destination, const CRect& sourceRect,
        const CRect& destinationRect, const CRegion& region, short intermediateKind, double maxValue);

    // The image between the passes, kept for the next call of the same size: the row pass writes all of it, and a
    // fresh one would have every page of it cleared by the system first. kind: the depth, or minus a deep type.
    CGWorld& IntermediateImage(const Rect& bounds, short kind);

    CFilterMode itsFilterMode = kAutoFilter;
    std::unique_ptr<CResampleFilter> itsFilter;
    std::unique_ptr<CResampleTables> itsTables;
    std::unique_ptr<CGWorld> itsIntermediate;
    short itsIntermediateKind = 0;
    Rect itsIntermediateBounds {};
};
