#pragma once

// The corner points of arrow lines and arrow heads, in single precision as the line tool draws them: a line
// of some thickness with heads at its ends becomes one polygon, a one-pixel line two head triangles.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <array>
#include <vector>

struct ArrowHeadSize {
    enum : short { kNoHeads = 0, kHeadAtFirst = 1, kHeadAtSecond = 2, kBothHeads = 3 };
    short ends = kHeadAtFirst;
    // Along the line, from the tip to the head's base.
    short length = 7;
    // From the axis to a back corner.
    short halfWidth = 3;
};

struct ArrowLineOutline {
    // The tip end (Q) and the far end (P) the corners were computed for.
    Point q {};
    Point p {};
    // Thickness above 1: the closed polygon of the whole line, first point repeated at the end.
    std::vector<Point> polygon;
    // Thickness 1: the head triangles at Q and at P, each closed; the line itself runs from q to p.
    std::array<Point, 4> headAtQ {};
    std::array<Point, 4> headAtP {};
    bool thin = false;
};

// The head polygon's corners for TransformArrowPoints: d is the tip, b and a the back corners, c the pen's
// offset from the tip.
struct ArrowHeadCorners {
    Point a {};
    Point b {};
    Point c {};
    Point d {};
};

// The outline of the line from a to b with the heads size.ends asks for; thickness below 1 counts as 1.
// Points that coincide give an empty polygon; a head of length and half-width 0 is left out.
ArrowLineOutline MakeArrowOutline(Point a, Point b, short thickness, const ArrowHeadSize& size);
// The head at tip for a line towards other, drawn with a pen of the size; false when the two points coincide
// or the head has no size.
bool TransformArrowCorners(Point tip, Point other, short pen, const ArrowHeadSize& size, ArrowHeadCorners* corners);
