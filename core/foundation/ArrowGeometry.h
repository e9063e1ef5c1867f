#pragma once

// The geometry of arrows: the angle of a line, an arrow head, a thick arrow with 0, 1 or 2 heads. Points are
// QuickDraw points; results go into a region the caller owns.

#include "toolbox/quickdraw/QuickDrawTypes.h"

// pi/2 for a vertical line, else atan(dv / dh), in radians.
double LineAngle(Point a, Point b);
// The triangular head at tip of the line from `from`, its barbs 20 degrees either side pointing back.
void MakeArrowHeadRgn(Point from, Point tip, short length, RgnHandle rgn);
// A line of the given thickness from a to b (the path of a square pen 2 * thickness + 1 wide) with heads at b
// (heads >= 1) and at a (heads >= 2).
void CalcArrowRgn(Point a, Point b, short thickness, short heads, short headLength, RgnHandle rgn);
// The bounding box of the arrow of thickness 0; bounds is unchanged when no region can be made.
void CalcArrowRect(Point a, Point b, short heads, short headLength, Rect* bounds);
