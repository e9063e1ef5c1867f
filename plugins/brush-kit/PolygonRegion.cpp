/*
 * Traces the points as connected lines between OpenRgn and CloseRgn, which gathers them into the
 * caller's region.
 */
#include "PolygonRegion.h"

#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"

void RecordPolygonRegion(RgnHandle region, const Point* points, size_t count)
{
    if (count == 0) {
        SetEmptyRgn(region);
        return;
    }
    OpenRgn();
    MoveTo(points[0].h, points[0].v);
    for (size_t i = 1; i < count; ++i)
        LineTo(points[i].h, points[i].v);
    CloseRgn(region);
}
