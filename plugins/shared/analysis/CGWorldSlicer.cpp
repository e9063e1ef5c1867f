#include "shared/analysis/CGWorldSlicer.h"

#include "foundation/ColourConversions.h"
#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/RegionSpans.h"
#include "toolbox/base/PixelComponents.h"

namespace {

constexpr unsigned short kHighByte = 0xFF00;

// The colour of a pixel of an 8-bit or 32-bit image, by its value in memory.
class SourceColours {
public:
    explicit SourceColours(const CGWorld& image)
        : depth(image.GetDepth())
        , table(depth == 8 ? image.GetColours() : nullptr)
    {
        if (depth != 8 && depth != 32)
            Failure(paramErr, 0);
    }
    UInt32 Key(const UInt8* row, long x) const
    {
        return depth == 8 ? row[x] : reinterpret_cast<const UInt32*>(row)[x] & 0x00FFFFFF;
    }
    RGBColor Colour(UInt32 key) const
    {
        if (depth == 8)
            return table && long(key) <= (**table).ctSize ? (**table).ctTable[key].rgb : RGBColor { 0, 0, 0 };
        return RGBColor { UInt16(toolbox::Red32(key) * 257), UInt16(toolbox::Green32(key) * 257),
            UInt16(toolbox::Blue32(key) * 257) };
    }

private:
    short depth;
    CTabHandle table;
};

} // namespace

CGWorldSlicer::CGWorldSlicer()
{
    for (int range = 0; range < kRanges; ++range)
        SetRange(Range(range), 0, 0xFFFF);
}

bool CGWorldSlicer::InRange(Range range, unsigned short value) const
{
    const unsigned short v = value & kHighByte;
    return v >= (minimum[range] & kHighByte) && v <= (maximum[range] & kHighByte);
}

bool CGWorldSlicer::Inside(const RGBColor& colour) const
{
    if (mode_ == 0)
        return InRange(kRed, colour.red) && InRange(kGreen, colour.green) && InRange(kBlue, colour.blue);
    RGBColor in = colour;
    HSVColor hsv;
    FastRGB2HSV(&in, &hsv);
    if (hsv.saturation == 0)
        return (minimum[kSaturation] & kHighByte) == 0 && InRange(kIntensity, hsv.value);
    return InRange(kHue, hsv.hue) && InRange(kSaturation, hsv.saturation) && InRange(kIntensity, hsv.value);
}

void CGWorldSlicer::SliceCopy(
    const CGWorld* source, CGWorld* destination, const Rect* sourceRect, const Rect* destinationRect, RgnHandle mask)
{
    if (!source || !destination || !sourceRect || !destinationRect || destination->GetDepth() != 1)
        Failure(paramErr, 0);
    const SourceColours colours(*source);
    const short dh = destinationRect->left - sourceRect->left, dv = destinationRect->top - sourceRect->top;
    if (sourceRect->right + dh != destinationRect->right || sourceRect->bottom + dv != destinationRect->bottom)
        Failure(paramErr, 0);
    Rect sourceBounds, destinationBounds;
    source->GetSize(&sourceBounds);
    destination->GetSize(&destinationBounds);
    Rect area;
    SectRect(destinationRect, &destinationBounds, &area);
    OffsetRect(&area, short(-dh), short(-dv));
    SectRect(&area, &sourceBounds, &area);
    OffsetRect(&area, dh, dv);

    CGWLocker sourceLock(source, false);
    CGWLocker destinationLock(destination, false);
    const UInt8* sourceBase = reinterpret_cast<const UInt8*>(source->GetBaseAddress());
    const long sourceRowBytes = source->GetRowBytes();
    UInt8* destinationBase = reinterpret_cast<UInt8*>(destination->GetBaseAddress());
    const long destinationRowBytes = destination->GetRowBytes();
    // Most images hold few colours in long runs: the last answer is kept.
    UInt32 lastKey = 0;
    bool lastInside = Inside(colours.Colour(0));
    ForEachSpanWithin(mask, area, [&](int v, int left, int right) {
        const UInt8* from = sourceBase + long(v - dv - sourceBounds.top) * sourceRowBytes;
        UInt8* to = destinationBase + long(v - destinationBounds.top) * destinationRowBytes;
        for (int h = left; h < right; ++h) {
            const UInt32 key = colours.Key(from, h - dh - sourceBounds.left);
            if (key != lastKey) {
                lastKey = key;
                lastInside = Inside(colours.Colour(key));
            }
            const long x = h - destinationBounds.left;
            const UInt8 bit = UInt8(0x80 >> (x & 7));
            to[x >> 3] = lastInside ? to[x >> 3] | bit : to[x >> 3] & ~bit;
        }
    });
    destination->SetStatus(dirtyNotCached);
}
