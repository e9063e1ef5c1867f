/*
 * Arithmetic and tests on 16-bit rectangles, free of side effects, which the frame, stack and
 * window calls share.
 */
#pragma once

// Small rectangle helpers of the Window Manager.

#include "toolbox/base/MacTypes.h"

namespace toolbox {

// The right and bottom edges lie outside, so two adjoining rectangles do not both hold a point.
inline bool RectHolds(const Rect& r, Point pt)
{
    return pt.h >= r.left && pt.h < r.right && pt.v >= r.top && pt.v < r.bottom;
}

inline bool RectIsEmpty(const Rect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

inline Rect RectMoved(const Rect& r, int dh, int dv)
{
    return Rect { SInt16(r.top + dv), SInt16(r.left + dh), SInt16(r.bottom + dv), SInt16(r.right + dh) };
}

// Negative amounts grow the rectangle.
inline Rect RectInset(const Rect& r, int dh, int dv)
{
    return Rect { SInt16(r.top + dv), SInt16(r.left + dh), SInt16(r.bottom - dv), SInt16(r.right - dh) };
}

inline bool RectsEqual(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

} // namespace toolbox
