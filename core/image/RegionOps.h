#pragma once

// Operations that make a new selection region out of the current one, in image coordinates: grow and
// shrink by a pixel, closing and opening, the complement within the image, and filling the holes of every
// part. Growing and shrinking use a square neighbourhood (InsetRgn works horizontally, then vertically), so
// they match a morphological dilation and erosion with a (2d + 1) by (2d + 1) square.

#include "toolbox/quickdraw/QuickDraw.h"

// How far closing and opening reach: gaps, notches, spurs and necks narrower than twice this go.
constexpr short kRefinementRadius = 4;

// Grows every part of the region by distance pixels on every side (a negative distance shrinks it).
void GrowRegion(RgnHandle region, short distance);
// Grows by radius and shrinks back: fills gaps and notches narrower than 2 radius.
void CloseRegion(RgnHandle region, short radius);
// Shrinks by radius and, when something is left, grows back: removes spurs and necks thinner than 2 radius.
void OpenRegion(RgnHandle region, short radius);
// The image frame minus the region, into result.
void ComplementRegion(const Rect* frame, RgnHandle region, RgnHandle result);
// The region with every hole inside its parts filled, as a new region; each part is traced around its outer
// boundary, so parts touching only at a corner count as one and a hole is background that does not reach
// the outside through horizontal and vertical neighbours. -108 when memory runs out or a trace fails.
RgnHandle FillRegionHoles(RgnHandle region);
