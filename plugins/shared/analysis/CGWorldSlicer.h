#pragma once

// Decides pixel by pixel whether an image's colours lie inside a set of ranges and writes the answer into a
// 1-bit image: set inside, clear outside. Mode 0 compares red, green and blue; mode 1 hue, saturation and
// intensity (the HSV value), where a grey (saturation 0) is inside when the saturation range starts below 0x100
// and its intensity is in range. Bounds are on the 16-bit colour scale and only their high bytes count.
//
// This holds what the binary-morphology tools need: 8-bit and 32-bit sources copied unscaled; other depths and
// rectangles of different sizes fail with -50.

#include "foundation/CCollaborator.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

class CGWorld;

class CGWorldSlicer : public CCollaborator {
public:
    CGWorldSlicer();

    virtual void SetMode(short mode) { mode_ = mode; }
    virtual short GetMode() const { return mode_; }
    virtual void SetRedRange(unsigned short min, unsigned short max) { SetRange(kRed, min, max); }
    virtual void SetGreenRange(unsigned short min, unsigned short max) { SetRange(kGreen, min, max); }
    virtual void SetBlueRange(unsigned short min, unsigned short max) { SetRange(kBlue, min, max); }
    virtual void SetHueRange(unsigned short min, unsigned short max) { SetRange(kHue, min, max); }
    virtual void SetSatRange(unsigned short min, unsigned short max) { SetRange(kSaturation, min, max); }
    virtual void SetIntRange(unsigned short min, unsigned short max) { SetRange(kIntensity, min, max); }
    // Sets the destination pixels of the destination rectangle (within the mask region, when there is one)
    // whose source pixel in the source rectangle lies inside every range of the mode, clears the others.
    virtual void SliceCopy(const CGWorld* source, CGWorld* destination, const Rect* sourceRect,
        const Rect* destinationRect, RgnHandle mask);

    // Whether a colour lies inside the ranges of the current mode.
    bool Inside(const RGBColor& colour) const;

private:
    enum Range { kRed, kGreen, kBlue, kHue, kSaturation, kIntensity, kRanges };
    void SetRange(Range range, unsigned short min, unsigned short max)
    {
        minimum[range] = min;
        maximum[range] = max;
    }
    bool InRange(Range range, unsigned short value) const;

    short mode_ = 0;
    unsigned short minimum[kRanges];
    unsigned short maximum[kRanges];
};
