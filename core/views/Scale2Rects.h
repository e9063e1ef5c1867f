#pragma once

// Proportional scaling of one rectangle onto another, as the dialogs and previews draw pictures.

#include "toolbox/quickdraw/QuickDrawTypes.h"

// Moves r to (0, 0) and gives it frame's width (when r is at least as wide as high) or height (otherwise),
// keeping r's proportions, placed at frame's left or top and centred the other way. Only the side taken from
// frame is sure to fit: a square scaled onto a wide frame overhangs it above and below.
void Scale2Rects(Rect* r, Rect* frame);

// Moves r into frame as the largest rectangle of r's proportions that fits it whole, centred both ways; a
// smaller r is enlarged. An empty r becomes the empty rectangle at frame's top left.
void BetterScale2Rects(Rect* r, const Rect* frame);
