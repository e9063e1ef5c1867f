#pragma once

// A closed polygon recorded as a region in the current port.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <cstddef>

// Sets region to the pixels the polygon through the points encloses; nothing for no points.
void RecordPolygonRegion(RgnHandle region, const Point* points, size_t count);
