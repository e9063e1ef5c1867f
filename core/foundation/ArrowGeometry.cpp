#include "foundation/ArrowGeometry.h"

#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"

#include <cmath>
#include <numbers>

namespace {

// The barbs lie 20 degrees either side of the line.
constexpr double kBarbAngle = std::numbers::pi / 9;

short BarbOffset(double projection, short length, int sign)
{
    return short(sign * int(std::trunc(projection * length)));
}

// Records the closed polygon through the points into rgn, in the current port.
void OutlinePolygon(const Point* points, int count, RgnHandle rgn)
{
    OpenRgn();
    MoveTo(points[0].h, points[0].v);
    for (int i = 1; i < count; ++i)
        LineTo(points[i].h, points[i].v);
    LineTo(points[0].h, points[0].v);
    CloseRgn(rgn);
}

Point Pt(int h, int v)
{
    return Point { short(v), short(h) };
}

void UniteHead(Point from, Point tip, short length, RgnHandle rgn)
{
    toolbox::OwnedRegion head;
    if (!head)
        return;
    MakeArrowHeadRgn(from, tip, length, head.get());
    UnionRgn(rgn, head.get(), rgn);
}

} // namespace

double LineAngle(Point a, Point b)
{
    if (a.h == b.h)
        return std::numbers::pi / 2;
    return std::atan(double(b.v - a.v) / double(b.h - a.h));
}

void MakeArrowHeadRgn(Point from, Point tip, short length, RgnHandle rgn)
{
    double angle = LineAngle(from, tip);
    int sign = (tip.h < from.h || (tip.h == from.h && tip.v <= from.v)) ? 1 : -1;
    Point triangle[3] = { tip };
    for (int i = 0; i < 2; ++i) {
        double a = i == 0 ? angle - kBarbAngle : angle + kBarbAngle;
        triangle[i + 1] = Pt(
            short(tip.h + BarbOffset(std::cos(a), length, sign)), short(tip.v + BarbOffset(std::sin(a), length, sign)));
    }
    OutlinePolygon(triangle, 3, rgn);
}

void CalcArrowRgn(Point a, Point b, short thickness, short heads, short headLength, RgnHandle rgn)
{
    bool aFirst = a.v < b.v || (a.v == b.v && a.h <= b.h);
    Point start = aFirst ? a : b;
    Point end = aFirst ? b : a;
    int hs = start.h, vs = start.v, he = end.h, ve = end.v;
    int w = 1;
    if (thickness > 0) {
        hs -= thickness;
        vs -= thickness;
        he -= thickness;
        ve -= thickness;
        w = 2 * thickness + 1;
    }
    if (hs == he || vs == ve) {
        Point body[] = { Pt(hs, vs), Pt(he + w, vs), Pt(he + w, ve + w), Pt(hs, ve + w) };
        OutlinePolygon(body, 4, rgn);
    } else if (hs < he) {
        Point body[]
            = { Pt(hs, vs), Pt(hs + w, vs), Pt(he + w, ve), Pt(he + w, ve + w), Pt(he, ve + w), Pt(hs, vs + w) };
        OutlinePolygon(body, 6, rgn);
    } else {
        Point body[]
            = { Pt(hs, vs), Pt(hs + w, vs), Pt(hs + w, vs + w), Pt(he + w, ve + w), Pt(he, ve + w), Pt(he, ve) };
        OutlinePolygon(body, 6, rgn);
    }
    if (heads >= 1)
        UniteHead(a, b, headLength, rgn);
    if (heads >= 2)
        UniteHead(b, a, headLength, rgn);
}

void CalcArrowRect(Point a, Point b, short heads, short headLength, Rect* bounds)
{
    toolbox::OwnedRegion arrow;
    if (!arrow)
        return;
    CalcArrowRgn(a, b, 0, heads, headLength, arrow.get());
    GetRegionBounds(arrow.get(), bounds);
}
