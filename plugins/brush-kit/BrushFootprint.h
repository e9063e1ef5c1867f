#pragma once

// The paintbrush's footprints: a w x h oval, rectangle or 2-pixel slanting line centred on a point, and the
// digital line along which a stroke segment lays them.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <cstdlib>

enum : short { kRoundBrush = 0, kSquareBrush = 1, kSlantRightBrush = 2, kSlantLeftBrush = 3 };

// Calls visit(point) for every point of the line from from up to, not including, to; nothing when the points
// are equal.
template <typename Visit> void Bresenham(Point from, Point to, Visit visit)
{
    const int dh = to.h - from.h;
    const int dv = to.v - from.v;
    const int adh = std::abs(dh);
    const int adv = std::abs(dv);
    const short sh = short(dh < 0 ? -1 : 1);
    const short sv = short(dv < 0 ? -1 : 1);
    Point p = from;
    if (2 * adh < 2 * adv) {
        int error = 2 * adh - adv;
        for (; p.v != to.v; p.v = short(p.v + sv)) {
            visit(p);
            if (error >= 0) {
                error -= 2 * adv;
                p.h = short(p.h + sh);
            }
            error += 2 * adh;
        }
        return;
    }
    int error = 2 * adv - adh;
    for (; p.h != to.h; p.h = short(p.h + sh)) {
        visit(p);
        if (error >= 0) {
            error -= 2 * adh;
            p.v = short(p.v + sv);
        }
        error += 2 * adv;
    }
}

// Draws one footprint of the brush type at p in the current port; the slanting types draw with the current pen.
// An unknown type draws nothing.
void PaintFootprint(short type, Point p, short width, short height);

// A stroke segment: footprints along the line from from to to, to excluded, or one footprint when they are
// equal. The slanting types set a 2 x 2 pen.
void PaintBrushLine(short type, Point from, Point to, short width, short height);
