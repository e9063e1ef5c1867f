#include "CVolumeSlicerTool.h"

#include "foundation/FailureReporting.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/ImageKinds.h"
#include "toolbox/base/PixelComponents.h"

#include <cmath>

CVolumeSlicerTool::CVolumeSlicerTool(const X2Vector<double>& start, const X2Vector<double>& end,
    const X2Vector<double>& normal, const RGBColor& blankColour)
    : itsStart(start)
    , itsEnd(end)
    , itsNormal(normal)
    , itsBlankPixel(toolbox::Pixel32(blankColour.red >> 8, blankColour.green >> 8, blankColour.blue >> 8))
    , itsBlankGrey(UInt16(255 - (blankColour.red >> 8)))
{
}

void CVolumeSlicerTool::MapCoordinates(const CRect& from, const CRect& to)
{
    const auto map = [&](X2Vector<double>& p) {
        p = X2Vector<double>((p.X() - from.left) / from.Width() * to.Width() + to.left,
            (p.Y() - from.top) / from.Height() * to.Height() + to.top);
    };
    map(itsStart);
    map(itsEnd);
}

void CVolumeSlicerTool::BuildSlice(const CGWorld& source, double offset, CGWorld& slice, long row)
{
    if (IsDeepGrayGW(&source))
        ScanDeepGreyPixels(source, offset, slice, row);
    else if (source.GetDepth() == 8)
        Scan8BitPixels(source, offset, slice, row);
    else if (source.GetDepth() == 32)
        Scan32BitPixels(source, offset, slice, row);
    else
        QX_ASSERT(0);
}

void CVolumeSlicerTool::BuildSlice(CPtrArray<CGWorld>& sources, double offset, CGWorld& slice)
{
    for (long k = 1; k <= sources.GetNumItems(); ++k)
        BuildSlice(*sources.NthItem(k), offset, slice, k - 1);
}

template <class Value>
void CVolumeSlicerTool::Scan(const Value* source, long sourceStride, const Rect& sourceBounds, Value* row, long width,
    double offset, Value blank) const
{
    X2Vector<double> p = itsEnd + itsNormal * offset;
    const X2Vector<double> step = (itsStart - itsEnd) / double(width);
    for (long i = 0; i < width; ++i, p += step) {
        // Compared before the conversion, so that far points and NaN stay blank.
        const double x = std::trunc(p.X()), y = std::trunc(p.Y());
        const bool inside
            = x >= sourceBounds.left && x < sourceBounds.right && y >= sourceBounds.top && y < sourceBounds.bottom;
        row[i] = inside ? source[(long(y) - sourceBounds.top) * sourceStride + (long(x) - sourceBounds.left)] : blank;
    }
}

namespace {

// The slice's bounds, checked for the row to be written.
Rect SliceBounds(const CGWorld& slice, long destRow)
{
    Rect bounds;
    slice.GetSize(&bounds);
    const CRect destRect(bounds);
    QX_ASSERT(destRow < destRect.Height());
    QX_ASSERT(destRow >= 0);
    return bounds;
}

template <class Value> Value* RowOf(const CGWorld& image, long row)
{
    return reinterpret_cast<Value*>(image.GetBaseAddress() + row * image.GetRowBytes());
}

} // namespace

template <class Value>
void CVolumeSlicerTool::ScanDirect(const CGWorld& srcGW, double offset, CGWorld& destGW, long row, Value blank) const
{
    CGWLocker sourceLock(srcGW, false);
    CGWLocker sliceLock(destGW, false);
    Rect sourceBounds;
    srcGW.GetSize(&sourceBounds);
    const Rect bounds = SliceBounds(destGW, row);
    Scan(reinterpret_cast<const Value*>(srcGW.GetBaseAddress()), srcGW.GetRowBytes() / long(sizeof(Value)),
        sourceBounds, RowOf<Value>(destGW, row), bounds.right - bounds.left, offset, blank);
}

void CVolumeSlicerTool::Scan8BitPixels(const CGWorld& srcGW, double offset, CGWorld& destGW, long row)
{
    QX_ASSERT(srcGW.GetDepth() == 8);
    QX_ASSERT(destGW.GetDepth() == 8);
    ScanDirect(srcGW, offset, destGW, row, UInt8(itsBlankGrey));
}

void CVolumeSlicerTool::Scan32BitPixels(const CGWorld& srcGW, double offset, CGWorld& destGW, long row)
{
    QX_ASSERT(srcGW.GetDepth() == 32);
    QX_ASSERT(destGW.GetDepth() == 32);
    ScanDirect(srcGW, offset, destGW, row, itsBlankPixel);
}

void CVolumeSlicerTool::ScanDeepGreyPixels(const CGWorld& source, double offset, CGWorld& slice, long row)
{
    const auto& srcGW = dynamic_cast<const CDeepGrayGWorld&>(source);
    auto& destGW = dynamic_cast<CDeepGrayGWorld&>(slice);
    CGWLocker sourceLock(srcGW, false);
    CGWLocker sliceLock(destGW, false);
    Rect sourceBounds;
    srcGW.GetSize(&sourceBounds);
    const Rect bounds = SliceBounds(destGW, row);
    const auto* from = reinterpret_cast<const UInt16*>(*srcGW.GetPixels());
    auto* to = reinterpret_cast<UInt16*>(*destGW.GetPixels() + row * destGW.GetDeepRowBytes());
    Scan(from, srcGW.GetDeepRowBytes() / 2, sourceBounds, to, bounds.right - bounds.left, offset, itsBlankGrey);
}
