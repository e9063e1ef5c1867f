#pragma once

#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <vector>

class CGWorld;
class CImageSampleLinear;
class CImageSampleList;

// Takes the histograms of the pixels of an image inside a region: one sample for indexed and grey images, a
// luminance one for deep grey images, and luminance, red, green and blue for colour images.
class CImageHistogramSample {
public:
    CImageHistogramSample();
    // Keeps a copy of the region when it is not empty.
    explicit CImageHistogramSample(RgnHandle region);
    // Samples inside the rectangle when it is not empty; no memory for its region fails -108.
    explicit CImageHistogramSample(const Rect& area);
    virtual ~CImageHistogramSample();
    CImageHistogramSample(const CImageHistogramSample&) = delete;
    CImageHistogramSample& operator=(const CImageHistogramSample&) = delete;

    // Samples inside a copy of region from now on (nowhere when it is null or empty).
    virtual void SampleThis(RgnHandle region);
    // A new list of the image's histograms inside the region, owned by the caller; empty without a region or
    // for an image type that has no histogram.
    virtual CImageSampleList* Sample(const CGWorld* image);
    // True when there is no region to sample.
    virtual bool Empty() const;

private:
    enum { kMaxSamples = 4 };
    using Bins = std::vector<UInt32>;

    // Makes sample i with 2^bits cleared bins; it joins the list, which owns it.
    void AddSample(CImageSampleList* list, int i, int bits, const RGBColor& colour, const char* name);
    bool SetUpSamples(CImageSampleList* list, short type);
    void Count(const CGWorld* image, short type);
    void FinishSamples(int samples);

    CImageSampleLinear* samples[kMaxSamples];
    Bins bins[kMaxSamples];
    toolbox::OwnedRegion sampleRgn;
};
