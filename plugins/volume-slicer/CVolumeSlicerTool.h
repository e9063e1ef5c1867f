#pragma once

// Makes one oblique slice through a stack of images: row k of the slice holds the pixels of image k along a line
// moved sideways from the drawn one by an offset. Sampling is nearest-pixel by truncation; points outside an
// image give the blank value. Column 0 samples the line's end (moved by the offset), and the samples step toward
// its start, W of them for a slice W pixels wide.

#include "X2Vector.h"

#include "foundation/CPtrArray.h"
#include "foundation/CRect.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

class CGWorld;

class CVolumeSlicerTool {
public:
    // normal: the unit vector along which slices move away from the line.
    CVolumeSlicerTool(const X2Vector<double>& start, const X2Vector<double>& end, const X2Vector<double>& normal,
        const RGBColor& blankColour);

    // The line's ends from the coordinates of rectangle from into those of rectangle to (the normal is kept).
    void MapCoordinates(const CRect& from, const CRect& to);
    // Fills row row of the slice from one source of the slice's kind (8-bit, deep grey or 32-bit).
    void BuildSlice(const CGWorld& source, double offset, CGWorld& slice, long row);
    // Source k into row k.
    void BuildSlice(CPtrArray<CGWorld>& sources, double offset, CGWorld& slice);

    void Scan8BitPixels(const CGWorld& source, double offset, CGWorld& slice, long row);
    void ScanDeepGreyPixels(const CGWorld& source, double offset, CGWorld& slice, long row);
    void Scan32BitPixels(const CGWorld& source, double offset, CGWorld& slice, long row);

    const X2Vector<double>& GetStart() const { return itsStart; }
    const X2Vector<double>& GetEnd() const { return itsEnd; }
    UInt32 GetBlankPixel() const { return itsBlankPixel; }
    UInt16 GetBlankGrey() const { return itsBlankGrey; }

private:
    // Source and slice of one depth (8 or 32 bits), addressed through their own buffers.
    template <class Value>
    void ScanDirect(const CGWorld& srcGW, double offset, CGWorld& destGW, long row, Value blank) const;
    template <class Value>
    void Scan(const Value* source, long sourceStride, const Rect& sourceBounds, Value* row, long width, double offset,
        Value blank) const;

    X2Vector<double> itsStart;
    X2Vector<double> itsEnd;
    X2Vector<double> itsNormal;
    UInt32 itsBlankPixel;
    UInt16 itsBlankGrey;
};
