#pragma once

// The geometry of the rubber-band shapes: the rectangle a drag spans, with Shift squaring it and Control
// centring it on the start, and the corners of a regular polygon with one corner under the mouse.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <vector>

namespace elastic_shape {

constexpr short kShiftKey = 0x200;
constexpr short kControlKey = 0x1000;

// The point with Shift's rule applied: its h at start.h + (point.v - start.v).
Point Squared(Point start, Point point, short modifiers);
// The rectangle from the start to the point, or with Control from the point's mirror through the start.
Rect ShapeRect(Point start, Point point, short modifiers);
// The n corners of the regular polygon centred on centre with a corner at point, the first one repeated at the
// end; none when fewer than 3 corners are asked for or the point lies on the centre.
std::vector<Point> RegularPolygon(Point centre, Point point, short corners);

} // namespace elastic_shape
