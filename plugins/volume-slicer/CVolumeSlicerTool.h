#pragma once

// Makes one oblique slice through a stack of images: row k of the slice holds the pixels of image k along a line
// moved sideways from the drawn one by an offset. Sampling is nearest-pixel by truncation; points outside an
// image give the blank value. Column 0 samples the line's end (moved by the offset), and the samples step toward
// its start, W of them for a slice W pixels wide. A slice's sample points are worked out once and shared by its
// rows, which are filled on every processor.

#include "X2Vector.h"

#include "foundation/CPtrArray.h"
#include "foundation/CRect.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <memory>
#include <vector>

class CGWLocker;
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

    const X2Vector<double>& GetStart() const { return itsStart; }
    const X2Vector<double>& GetEnd() const { return itsEnd; }
    UInt32 GetBlankPixel() const { return itsBlankPixel; }
    UInt16 GetBlankGrey() const { return itsBlankGrey; }

private:
    // One source as a row of the slice reads it: its pixels (locked by lock), their row length in values, its
    // bounds, the size of a value (1, 2 or 4 bytes), and the row of the slice it fills.
    struct Row {
        std::unique_ptr<CGWLocker> lock;
        const UInt8* pixels = nullptr;
        long stride = 0;
        Rect bounds {};
        int bytes = 0;
        UInt8* target = nullptr;
    };
    // The row of slice that source fills at row row, the two checked to be of one kind and the row inside the
    // slice. slice must be locked by the caller.
    Row RowOf(const CGWorld& source, const CGWorld& slice, long row) const;
    // Fills each row's target from its source at the samples of a slice offset by offset and width wide.
    void Fill(std::vector<Row>& rows, long width, double offset) const;

    X2Vector<double> itsStart;
    X2Vector<double> itsEnd;
    X2Vector<double> itsNormal;
    UInt32 itsBlankPixel;
    UInt16 itsBlankGrey;
};
