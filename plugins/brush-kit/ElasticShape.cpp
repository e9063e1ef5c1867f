/*
 * Turns a drag's start and current points into the geometry of a rectangle or a regular polygon.
 * The functions keep no state, and ShapeRect does not apply Shift itself, so a caller wanting a
 * square passes it the point returned by Squared.
 */
#include "ElasticShape.h"

#include "toolbox/quickdraw/QuickDraw.h"

#include <cmath>
#include <numbers>

namespace elastic_shape {

Point Squared(Point start, Point point, short modifiers)
{
    if (modifiers & kShiftKey)
        point.h = short(start.h + (point.v - start.v));
    return point;
}

Rect ShapeRect(Point start, Point point, short modifiers)
{
    Point from = start;
    // Mirroring keeps the start in the middle: start 50 and point 70 span 30 to 70.
    if (modifiers & kControlKey)
        from = Point { short(2 * start.v - point.v), short(2 * start.h - point.h) };
    Rect r;
    Pt2Rect(from, point, &r);
    return r;
}

std::vector<Point> RegularPolygon(Point centre, Point point, short corners)
{
    std::vector<Point> polygon;
    const float dh = float(point.h - centre.h);
    const float dv = float(point.v - centre.v);
    if (corners < 3 || (dh == 0.0f && dv == 0.0f))
        return polygon;
    const float radius = std::sqrt(dh * dh + dv * dv);
    const float step = 2 * std::numbers::pi_v<float> / float(corners);
    float angle
        = dh == 0.0f ? (dv > 0 ? std::numbers::pi_v<float> / 2 : -std::numbers::pi_v<float> / 2) : std::atan(dv / dh);
    // The arctangent covers only the right half plane, so for a point on the left the angle is 180
    // degrees off. With an even count a corner lies there anyway; with an odd one half a step is
    // needed. For a triangle, 60 plus one step of 120 makes the 180.
    if (dh < 0 && corners % 2 == 1)
        angle -= step / 2;
    for (short i = 0; i < corners; ++i) {
        polygon.push_back(Point { short(std::trunc(std::sin(angle) * radius + float(centre.v))),
            short(std::trunc(std::cos(angle) * radius + float(centre.h))) });
        angle -= step;
    }
    polygon.push_back(polygon.front());
    return polygon;
}

} // namespace elastic_shape
