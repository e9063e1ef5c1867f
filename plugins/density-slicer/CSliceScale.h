#pragma once

// The scales a range bound lives on in density slicing. The slicer keeps 8-bit and 32-bit images' bounds on the
// 16-bit colour scale (the level in both bytes) and deep-grey images' as their own grey values; the user types
// and reads the image's own levels, 0 ... top; the range sliders always run 0 ... 255.

#include "toolbox/base/MacTypes.h"

class CGWorld;

class CSliceScale {
public:
    enum : short { kSliderTop = 255 };

    // The scale of 8-bit and 32-bit images.
    CSliceScale()
        : CSliceScale(8, 8, 255)
    {
    }
    // 8 bits, top 255 and shift 8 for any image but a deep-grey one (and for none), whose own bit count and
    // top 2^bits - 1 it takes with shift 0.
    static CSliceScale Of(const CGWorld* image);

    short Bits() const { return bits; }
    short Shift() const { return shift; }
    long Top() const { return top; }
    bool IsDeep() const { return shift == 0; }

    // A user value within 0 ... top on the slicer's scale.
    UInt16 ToSlicer(long value) const;
    // A slicer value as the user sees it.
    long ToUser(UInt16 value) const;
    // A slider position 0 ... 255 on the slicer's scale.
    UInt16 SliderToSlicer(short position) const;
    short SlicerToSlider(UInt16 value) const;
    // A range remembered from a deeper image, whose maximum lies above this deep-grey scale's top, is taken to
    // span the same part of the smallest depth that holds it (up to 16 bits) and is scaled to this one, so that
    // it stays a range; any other range is left as it is.
    void FitRange(UInt16& minimum, UInt16& maximum) const;

private:
    CSliceScale(short bits, short shift, long top);

    short bits;
    short shift;
    long top;
};
