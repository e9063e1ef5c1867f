/*
 * Does plain arithmetic on 16-bit rectangles and points, with no state between calls. A rectangle
 * includes its left and top edges but not its right and bottom ones, so it is empty when either
 * side is zero or negative. Insetting and intersecting share that test and turn an empty result
 * into all zeros. Sums are cut back to 16 bits, not clamped.
 */
#include "toolbox/quickdraw/PointMapping.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <algorithm>

void SetRect(Rect* r, short left, short top, short right, short bottom)
{
    r->left = left;
    r->top = top;
    r->right = right;
    r->bottom = bottom;
}

void OffsetRect(Rect* r, short dh, short dv)
{
    r->left = short(r->left + dh);
    r->right = short(r->right + dh);
    r->top = short(r->top + dv);
    r->bottom = short(r->bottom + dv);
}

void InsetRect(Rect* r, short dh, short dv)
{
    r->left = short(r->left + dh);
    r->right = short(r->right - dh);
    r->top = short(r->top + dv);
    r->bottom = short(r->bottom - dv);
    if (EmptyRect(r))
        SetRect(r, 0, 0, 0, 0);
}

Boolean SectRect(const Rect* a, const Rect* b, Rect* result)
{
    Rect overlap;
    // The overlap is built in a local, so result may be the same rectangle as a or b.
    SetRect(&overlap, std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
        std::min(a->bottom, b->bottom));
    if (EmptyRect(&overlap)) {
        SetRect(result, 0, 0, 0, 0);
        return false;
    }
    *result = overlap;
    return true;
}

void UnionRect(const Rect* a, const Rect* b, Rect* result)
{
    // Empty rectangles are not skipped: joining 0, 0, 0, 0 with one spanning 10 to 20 gives 0 to
    // 20.
    Rect both;
    SetRect(&both, std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
        std::max(a->bottom, b->bottom));
    *result = both;
}

Boolean PtInRect(Point pt, const Rect* r)
{
    return pt.h >= r->left && pt.h < r->right && pt.v >= r->top && pt.v < r->bottom;
}

namespace {

short MapCoordinate(short c, short srcFrom, short srcTo, short dstFrom, short dstTo)
{
    const long srcSide = long(srcTo) - srcFrom;
    const long offset = long(c) - srcFrom;
    // Multiplying before dividing keeps the precision: 30 in 10..50 mapped to 100..200 gives 20 *
    // 100 / 40 = 50, so 150. A source side of zero or less cannot be divided by, so the point is
    // only shifted.
    const long scaled = srcSide > 0 ? offset * (long(dstTo) - dstFrom) / srcSide : offset;
    return short(dstFrom + scaled);
}

} // namespace

void MapPt(Point* pt, const Rect* srcRect, const Rect* dstRect)
{
    pt->h = MapCoordinate(pt->h, srcRect->left, srcRect->right, dstRect->left, dstRect->right);
    pt->v = MapCoordinate(pt->v, srcRect->top, srcRect->bottom, dstRect->top, dstRect->bottom);
}

void Pt2Rect(Point a, Point b, Rect* result)
{
    SetRect(result, std::min(a.h, b.h), std::min(a.v, b.v), std::max(a.h, b.h), std::max(a.v, b.v));
}

Boolean EqualRect(const Rect* a, const Rect* b)
{
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

Boolean EmptyRect(const Rect* r)
{
    return r->right <= r->left || r->bottom <= r->top;
}

void SetPt(Point* pt, short h, short v)
{
    pt->h = h;
    pt->v = v;
}

Boolean EqualPt(Point a, Point b)
{
    return a.h == b.h && a.v == b.v;
}

void AddPt(Point src, Point* dst)
{
    dst->h = short(dst->h + src.h);
    dst->v = short(dst->v + src.v);
}

void SubPt(Point src, Point* dst)
{
    dst->h = short(dst->h - src.h);
    dst->v = short(dst->v - src.v);
}
