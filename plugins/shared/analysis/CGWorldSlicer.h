#pragma once

// Decides pixel by pixel whether an image's colours or grey values lie inside a set of ranges and writes the
// answer into a 1-bit image: set inside, clear outside. Mode 0 compares red, green and blue; mode 1 hue,
// saturation and intensity (the HSV value), where a grey (saturation 0) is inside when the saturation range starts
// below 0x100 and its intensity is in range; the hue range does not wrap. For 8-bit and 32-bit images the bounds
// are on the 16-bit colour scale and only their high bytes count; for deep-grey images they are the image's own
// grey values, compared in full. The slicer also carries the tint in which callers show what it selects, and
// writes its settings as a 32-byte record.
//
// Source and destination rectangles are of one size (else -50); only what lies within both images is written.

#include "foundation/CCollaborator.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

class CDeepGrayGWorld;
class CGWorld;
class CLayer;
class CStream;

class CGWorldSlicer : public CCollaborator {
public:
    enum : long { kSettingsSize = 32 };

    CGWorldSlicer();

    virtual void SetMode(short mode) { mode_ = mode; }
    virtual short GetMode() const { return mode_; }
    virtual void SetRedRange(unsigned short min, unsigned short max) { SetRange(kRed, min, max); }
    virtual void SetGreenRange(unsigned short min, unsigned short max) { SetRange(kGreen, min, max); }
    virtual void SetBlueRange(unsigned short min, unsigned short max) { SetRange(kBlue, min, max); }
    virtual void SetHueRange(unsigned short min, unsigned short max) { SetRange(kHue, min, max); }
    virtual void SetSatRange(unsigned short min, unsigned short max) { SetRange(kSaturation, min, max); }
    virtual void SetIntRange(unsigned short min, unsigned short max) { SetRange(kIntensity, min, max); }
    // One range for red, green and blue.
    virtual void SetGreyRange(unsigned short min, unsigned short max);
    virtual void SetTint(const RGBColor* tint) { tint_ = *tint; }
    virtual const RGBColor* GetTint() const { return &tint_; }
    virtual void SetForeColourToTint() const;
    virtual void SaveSettingsTo(CStream& stream) const;
    // Reads the whole record before it changes anything: a short stream fails and leaves the slicer as it was.
    virtual void LoadSettingsFrom(CStream& stream);
    // Sets the destination pixels of the destination rectangle (within the mask region, when there is one)
    // whose source pixel in the source rectangle lies inside every range of the mode, clears the others. A
    // deep-grey source goes to SliceCopyDeep.
    virtual void SliceCopy(const CGWorld* source, CGWorld* destination, const Rect* sourceRect,
        const Rect* destinationRect, RgnHandle mask);
    // Attaches the current mode's six bounds, shifted right by the low byte of shift, as number variables.
    virtual void AddSettingsAsUserDataToLayer(CLayer& layer, unsigned long shift) const;
    virtual void SliceCopyDeep(const CDeepGrayGWorld* source, CGWorld* destination, const Rect* sourceRect,
        const Rect* destinationRect, RgnHandle mask);

    // Whether a colour of an 8-bit or 32-bit image lies inside the ranges of the current mode.
    bool Inside(const RGBColor& colour) const;
    // Whether a deep-grey value lies inside the ranges of the current mode.
    bool InsideDeep(unsigned short value) const;

    unsigned short GetRedMin() const { return minimum[kRed]; }
    unsigned short GetRedMax() const { return maximum[kRed]; }
    unsigned short GetGreenMin() const { return minimum[kGreen]; }
    unsigned short GetGreenMax() const { return maximum[kGreen]; }
    unsigned short GetBlueMin() const { return minimum[kBlue]; }
    unsigned short GetBlueMax() const { return maximum[kBlue]; }
    unsigned short GetHueMin() const { return minimum[kHue]; }
    unsigned short GetHueMax() const { return maximum[kHue]; }
    unsigned short GetSatMin() const { return minimum[kSaturation]; }
    unsigned short GetSatMax() const { return maximum[kSaturation]; }
    unsigned short GetIntMin() const { return minimum[kIntensity]; }
    unsigned short GetIntMax() const { return maximum[kIntensity]; }

private:
    // Inside for a 32-bit pixel in HSI mode, worked out from its 8-bit components as FastRGB2HSV works on the
    // widened colour, the value and saturation tested before the hue is divided out.
    bool InsideHSI32(UInt32 pixel) const;
    // The values a deep-grey pixel is inside for, both ends included; empty when low is above high.
    struct DeepWindow {
        int low, high;
    };
    DeepWindow GetDeepWindow() const;

    enum Range { kRed, kGreen, kBlue, kHue, kSaturation, kIntensity, kRanges };
    void SetRange(Range range, unsigned short min, unsigned short max)
    {
        minimum[range] = min;
        maximum[range] = max;
    }
    bool InRange(Range range, unsigned short value) const;
    bool InFullRange(Range range, unsigned short value) const
    {
        return value >= minimum[range] && value <= maximum[range];
    }

    RGBColor tint_ = { 0xFFFF, 0xFFFF, 0x0000 };
    short mode_ = 0;
    unsigned short minimum[kRanges];
    unsigned short maximum[kRanges];
};
