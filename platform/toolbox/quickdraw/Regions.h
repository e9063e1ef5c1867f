#pragma once

// QuickDraw regions: arbitrary sets of pixels with full set algebra.
//
// A region is a Memory Manager handle whose bytes start with MacRegion (size, bounding box). An empty
// region is just that header with a zero bounding box; a rectangle is just the header. Any other region
// continues with its scan lines, top to bottom: the row v where the inside/outside pattern changes, the
// h coordinates where it changes on that row in ascending order, 0x7FFF; after the last scan line a
// final 0x7FFF. In memory the words are in the processor's byte order; flattened (RgnToHandle,
// HandleToRgn, files, the clipboard) the same layout is big-endian.
//
// A region's size is that of its handle; the 16-bit size field holds it too when it fits, else
// kLargeRegionSize. A region holds at most kMaxRegionBytes. An operation whose result would be larger
// leaves its destination empty and QDError() reports rgnTooBigErr (-500); memory shortage reports memFullErr and
// leaves the destination unchanged. Results that would reach beyond the coordinate range are clamped to
// it (kMinRegionCoordinate .. kMaxRegionCoordinate). Every operation allows its destination to be one
// of its sources.

#include "toolbox/quickdraw/QuickDrawTypes.h"
#include "toolbox/quickdraw/RegionBuilder.h"

#include <cstddef>
#include <initializer_list>

RgnHandle NewRgn();
void DisposeRgn(RgnHandle rgn);
void CopyRgn(RgnHandle srcRgn, RgnHandle dstRgn);
void SetEmptyRgn(RgnHandle rgn);
void SetRectRgn(RgnHandle rgn, short left, short top, short right, short bottom);
void RectRgn(RgnHandle rgn, const Rect* r);

void UnionRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn);
void SectRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn);
void DiffRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn);
void XorRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn);

// Shrinks the region by dh pixels on the left and right and dv on the top and bottom of every part
// (negative values grow it): horizontally first, then vertically. Shrinking it away leaves it empty.
void InsetRgn(RgnHandle rgn, short dh, short dv);
void OffsetRgn(RgnHandle rgn, short dh, short dv);
// Scales and moves the region from srcRect's frame into dstRect's: each boundary coordinate c becomes
// dst.left + floor((c - src.left) * dstWidth / srcWidth), and likewise vertically. An empty srcRect or
// an inverted dstRect is refused (paramErr, the region unchanged).
void MapRgn(RgnHandle rgn, const Rect* srcRect, const Rect* dstRect);

Boolean PtInRgn(Point pt, RgnHandle rgn);
// True when some pixel of r lies in the region.
Boolean RectInRgn(const Rect* r, RgnHandle rgn);
Boolean EqualRgn(RgnHandle rgnA, RgnHandle rgnB);
Boolean EmptyRgn(RgnHandle rgn);
Rect* GetRegionBounds(RgnHandle region, Rect* bounds);
// True for a rectangle and for the empty region (a region of header only).
Boolean IsRegionRectangular(RgnHandle region);

// The set pixels of a 1-bit bit map (most significant bit first) become the region, in the bit map's
// coordinates: noErr, paramErr for a missing bit map or bits, rgnTooBigErr (the region becomes empty).
OSErr BitMapToRegion(RgnHandle region, const BitMap* bMap);

// The region flattened, big-endian, into the handle, which is resized to hold it.
OSStatus RgnToHandle(RgnHandle region, Handle flattenedRgnDataHdl);
// A flattened region read back. Data that is not a well-formed region is refused and the region left
// unchanged: see toolbox::RegionFromFlattened.
OSStatus HandleToRgn(Handle oldRegion, RgnHandle region);

namespace toolbox {

// Reads flattened (big-endian) region data into region. The data must be exactly one region: its size
// field equal to length (kLargeRegionSize when length does not fit in it), scan lines in strictly ascending rows, each
// with an even, non-zero number of strictly ascending points, every point balanced so that the region closes, the
// bounding box equal to the extent of the scan lines, the end marks in place. Data longer than kMaxRegionBytes gives
// rgnTooBigErr; any other fault paramErr. On error the region is left unchanged.
OSErr RegionFromFlattened(const void* bytes, size_t length, RgnHandle region);

// Whether bytes (in the processor's byte order, as a region handle holds them) form a well-formed region
// by the rules of RegionFromFlattened.
bool IsValidRegionData(const void* bytes, size_t length);

// result becomes the pixels of within that lie in every one of regions (null ones left out; result must be none of
// them): the regions that are rectangles only narrow within, so that only the others are intersected as regions,
// and one that within encloses is taken as it is. noErr, or the error of the region operation that failed.
OSErr SectRgnsInRect(Rect within, std::initializer_list<RgnHandle> regions, RgnHandle result);

// result becomes the union of count rectangles (empty ones left out), made through builder, whose memory is kept
// for the next: a few rectangles (each band between the edges looks at them all) without a region for each.
// noErr, or the error of storing the region.
OSErr UnionOfRects(const Rect* rects, size_t count, RegionBuilder& builder, RgnHandle result);

} // namespace toolbox
