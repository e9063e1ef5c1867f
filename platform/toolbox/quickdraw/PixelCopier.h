#pragma once

// The engine under CopyBits, CopyMask, CopyDeepMask and ScrollRect: copies a rectangle of one map onto
// a rectangle of another (nearest-neighbour scaling when the sizes differ), converting pixels and
// combining them with the destination by a transfer mode, through an optional mask map and mask region,
// within the destination port's clip and visible regions when asked to.
//
// Scaling maps destination column x to source column srcRect.left + floor((x - dstRect.left) * srcWidth
// / dstWidth), and rows likewise. Only destination pixels whose source (and mask) pixel lies inside its
// map are touched.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <vector>

namespace toolbox {

// The port colours a copy takes: fore and back colour a boolean mode's source, back, hilite and op colour
// the modes that use them.
struct CopyColors {
    RGBColor fore {};
    RGBColor back {};
    RGBColor op {};
    RGBColor hilite {};
};

struct CopyRequest {
    const BitMap* src = nullptr;
    const BitMap* mask = nullptr; // null: no mask map
    const BitMap* dst = nullptr;
    Rect srcRect {};
    Rect maskRect {};
    Rect dstRect {};
    short mode = 0;
    RgnHandle maskRgn = nullptr;
    GrafPtr colorPort = nullptr; // fore, back, op and hilite colours
    GrafPtr clipPort = nullptr; // null: no port clipping
    const CopyColors* colors = nullptr; // null: colorPort's
};

class PixelCopier {
public:
    // noErr; paramErr for missing or malformed maps or rectangles; memFullErr.
    static OSErr Copy(const CopyRequest& request);
    // Copies of several sources onto one destination, bottom first: the pixels come out as the copies made
    // one after the other leave them, but each destination row is finished by all of them before the next
    // is begun, so that a row stays in the cache while the sources are laid on it. Copies that cannot
    // share rows (different destinations, rectangles, clipping or reach of the sources, masks, a source in
    // the destination's memory) are simply made one after the other.
    static OSErr CopyStack(const std::vector<CopyRequest>& requests);
    // Sets every pixel of rgn inside the map (and the port's clip and visible regions) to value.
    static OSErr Fill(const BitMap* dst, RgnHandle rgn, UInt32 value, GrafPtr clipPort);
    // Lays color over the pixels of dstRect in a 16- or 32-bit map (and the port's clip and visible
    // regions), each weighed by its coverage value (0: left as it is, 255: the colour), coverage holding
    // one byte a pixel of dstRect, row by row. paramErr for an indexed map.
    static OSErr Blend(
        const BitMap* dst, const Rect& dstRect, const UInt8* coverage, const RGBColor& color, GrafPtr clipPort);
};

} // namespace toolbox
