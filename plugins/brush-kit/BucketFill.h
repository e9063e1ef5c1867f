#pragma once

// The area the paint bucket fills: the pixels of the seed's value reached from it through horizontal and vertical
// neighbours, as a region of the layer's coordinates.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <memory>

// A cleared 1-bit bit map as wide and high as r, bounds (0, 0, height, width), rows of whole 16-bit words. The
// caller frees baseAddr with DisposePtr; false, with nothing allocated, when it cannot be had.
bool MakeBitMap(const Rect* r, BitMap* bits);

// The seed's area of the map's pixels into rgn; false when the seed lies outside bounds, the mask cannot be
// allocated or the region cannot be made (rgn then empty).
bool SeedFillRegion(const BitMap* pixels, const Rect* bounds, Point seed, RgnHandle rgn);
