#pragma once

// Turns QuickDraw's shapes into the regions of the pixels they cover, in the coordinates they are given in.
//
// An oval covers the pixels whose centres lie inside the ellipse inscribed in its rectangle; a round
// rectangle has quarters of its corner oval at its corners. A wedge is the part of an oval whose pixel
// centres lie at angles in [start, start + arc) (see Angle). A line covers the pen rectangle (the pen
// below and to the right of each point) at every point of the line from one end to the other. A frame is
// the shape less the same shape inset by the pen size (a round rectangle's corners shrink by twice the
// pen), so the outline stays inside the shape's rectangle.
//
// A rasterizer made with a window gives only the part of each shape inside it, so that shapes far larger
// than what can be drawn still make small regions.

#include "toolbox/quickdraw/EdgeList.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <vector>

namespace toolbox {

class ShapeRasterizer {
public:
    explicit ShapeRasterizer(const Rect& window = kWholePlane)
        : mWindow(window)
    {
    }

    OSErr Rectangle(const Rect& r, RgnHandle rgn) const;
    OSErr Oval(const Rect& r, RgnHandle rgn) const;
    OSErr RoundRect(const Rect& r, int ovalWidth, int ovalHeight, RgnHandle rgn) const;
    OSErr Wedge(const Rect& r, int startAngle, int arcAngle, RgnHandle rgn) const;
    OSErr PenLine(Point from, Point to, Point penSize, RgnHandle rgn) const;
    // The polygon closed and filled (pixels enclosed an odd number of times).
    OSErr Polygon(const std::vector<Point>& points, RgnHandle rgn) const;
    // The pen lines between successive points (not closed).
    OSErr PolyLines(const std::vector<Point>& points, Point penSize, RgnHandle rgn) const;

    OSErr FrameRect(const Rect& r, Point penSize, RgnHandle rgn) const;
    OSErr FrameOval(const Rect& r, Point penSize, RgnHandle rgn) const;
    OSErr FrameRoundRect(const Rect& r, int ovalWidth, int ovalHeight, Point penSize, RgnHandle rgn) const;
    OSErr FrameArc(const Rect& r, int startAngle, int arcAngle, Point penSize, RgnHandle rgn) const;
    OSErr FrameRegion(RgnHandle shape, Point penSize, RgnHandle rgn) const;

    // The angle of (h, v) around r's centre in degrees, 0 .. 360: 0 up, clockwise, scaled to r so that
    // 45 points at its top-right corner. The centre itself is at 0.
    static double Angle(const Rect& r, double h, double v);

    // The points of a polygon record; false when the record is malformed.
    static bool ReadPolygon(PolyHandle poly, std::vector<Point>* points);

private:
    static int OvalCut(long long row, long long width, long long height);
    OSErr Rows(const Rect& r, int ovalWidth, int ovalHeight, RgnHandle rgn) const;
    // The rows first .. end - 1 of top + i that lie in the window.
    int FirstRow(int top) const;
    int EndRow(int top, int count) const;

    Rect mWindow;
};

} // namespace toolbox
