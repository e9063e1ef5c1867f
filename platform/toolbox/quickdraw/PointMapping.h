#pragma once

// Moving points between two frames, as the shape-drawing code scales from one rectangle into another.

#include "toolbox/quickdraw/QuickDrawTypes.h"

// Moves pt from srcRect's frame into dstRect's, scaling by the ratio of their sides (quotients truncated toward
// zero); an empty srcRect side leaves that coordinate unscaled, only moved.
void MapPt(Point* pt, const Rect* srcRect, const Rect* dstRect);
