#pragma once

// The gradient renderer of the fill pane: a PaintParamRec, a rectangle, a region and a click point become a new
// 32-bit image of the rectangle's size. Types 1-4 are linear from one edge, 5 linear at an angle, 6 an angular
// sweep around the click, 7 circles around it, 8 rings that follow the region's outline, 9 a sweep of random
// hues and 10 a hue/lightness map.

#include "PaintParamRec.h"

class CGWorld;

// Null for type 0 or a record that cannot be drawn (a type beyond 10 or a colour count outside 2..5). r is used
// by types 1-5, rgn and where by types 6-10, all in the same coordinates. The caller owns the image.
CGWorld* CalcFillImage(const Rect* r, const PaintParamRec& params, RgnHandle rgn, Point where);

// A square around bounds' centre, or around where when where lies inside bounds, covering bounds.
void MakeEnclosingSquare(const Rect* bounds, Rect* square, Point where);
