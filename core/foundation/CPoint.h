#pragma once

#include "toolbox/base/MacTypes.h"

// A QuickDraw point (v, then h) usable wherever a Point is expected.
struct CPoint : Point {
    CPoint()
        : Point { 0, 0 }
    {
    }
    CPoint(short h, short v)
        : Point { v, h }
    {
    }
    CPoint(const Point& p)
        : Point(p)
    {
    }
    CPoint(const Point* p)
        : Point(*p)
    {
    }
};
