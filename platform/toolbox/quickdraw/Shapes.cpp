/*
 * Carries QuickDraw's shape calls from the verb functions down to the pixels of the current port.
 * A call picks its verb and goes through a bottleneck; the standard procedure records the shape
 * into an open region or picture and then, if the pen is visible, rasterizes it into a temporary
 * region and has it painted. Rectangles that are not framed skip the temporary region. Fills wrap
 * the call in WithFillPattern, because the bottlenecks take no pattern. Between OpenPoly and
 * ClosePoly the port's polySave holds the polygon being built and the pen is hidden.
 */
#include "toolbox/quickdraw/QuickDraw.h"

#include "toolbox/quickdraw/Bottlenecks.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/PictureRecording.h"
#include "toolbox/quickdraw/RegionRecorder.h"
#include "toolbox/quickdraw/ShapePainter.h"
#include "toolbox/quickdraw/ShapeRasterizer.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

// Rectangles, ovals, round rectangles, arcs and polygons, and their standard bottlenecks.

using toolbox::ShapeRasterizer;

namespace {

GrafPtr Port()
{
    return toolbox::CurrentPort();
}

// How a shape is recorded: into the open picture, and (framed) into the open region. A framed shape
// that defines the outline of an open region is not recorded into the picture.
struct Recording {
    // Called without a test for an empty function, so it must be set for each shape.
    std::function<void(toolbox::PictureRecorder*)> picture;
    // May be empty, as for arcs; a framed shape then goes to the picture even while a region is
    // open.
    std::function<void(toolbox::RegionRecorder*)> region;
};

// Records a shape drawn by verb into the open region or picture; whether its pixels are to be drawn.
bool RecordShape(GrafPtr port, GrafVerb verb, const Recording& recording)
{
    // Recording comes before the visibility test, so a shape drawn with a hidden pen is still
    // recorded. Only frames go to the region; other verbs go to the picture even while a region is
    // open.
    toolbox::RegionRecorder* regionRecorder = toolbox::RegionRecorder::Of(port);
    if (verb == kQDGrafVerbFrame && regionRecorder && recording.region)
        recording.region(regionRecorder);
    else if (toolbox::PictureRecorder* pictureRecorder = toolbox::RecordingPicture(port))
        recording.picture(pictureRecorder);
    return port->pnVis >= 0;
}

// Draws a shape by verb: shape(raster, rgn) makes its pixels, outline(raster, rgn, penSize) its frame.
template <typename Shape, typename Outline>
void DrawShape(GrafVerb verb, const Recording& recording, Shape shape, Outline outline)
{
    GrafPtr port = Port();
    if (!RecordShape(port, verb, recording))
        return;
    toolbox::OwnedRegion rgn;
    if (!rgn) {
        toolbox::SetQDError(memFullErr);
        return;
    }
    ShapeRasterizer raster(toolbox::ShapePainter::Window(port));
    OSErr err = verb == kQDGrafVerbFrame ? outline(raster, rgn.get(), port->pnSize) : shape(raster, rgn.get());
    if (err == noErr)
        err = toolbox::ShapePainter::Draw(port, verb, rgn.get());
    // Set last, so that the result of the whole drawing replaces what the region calls left there.
    // A hidden pen returns earlier and does not come here.
    toolbox::SetQDError(err);
}

// Records the whole shape made by shape(raster, rgn) into a region recorder.
template <typename Shape> std::function<void(toolbox::RegionRecorder*)> AsRegion(Shape shape)
{
    // The rasterizer covers the whole plane, so the recorded region does not depend on the port's
    // clip. shape is copied into the function, but whatever it points to must still exist when the
    // recorder runs. On failure nothing is added and no error is set here.
    return [shape](toolbox::RegionRecorder* recorder) {
        toolbox::OwnedRegion rgn;
        if (rgn && shape(ShapeRasterizer(), rgn.get()) == noErr)
            recorder->AddShape(rgn.get());
    };
}

void CallRect(GrafVerb verb, const Rect* r)
{
    if (r)
        toolbox::Bottleneck(&CQDProcs::rectProc, StdRect)(verb, r);
}

void CallOval(GrafVerb verb, const Rect* r)
{
    if (r)
        toolbox::Bottleneck(&CQDProcs::ovalProc, StdOval)(verb, r);
}

void CallRRect(GrafVerb verb, const Rect* r, short ovalWidth, short ovalHeight)
{
    if (r)
        toolbox::Bottleneck(&CQDProcs::rRectProc, StdRRect)(verb, r, ovalWidth, ovalHeight);
}

void CallArc(GrafVerb verb, const Rect* r, short startAngle, short arcAngle)
{
    if (r)
        toolbox::Bottleneck(&CQDProcs::arcProc, StdArc)(verb, r, startAngle, arcAngle);
}

void CallPoly(GrafVerb verb, PolyHandle poly)
{
    if (poly)
        toolbox::Bottleneck(&CQDProcs::polyProc, StdPoly)(verb, poly);
}

} // namespace

// ---- Standard bottlenecks ----------------------------------------------------------------------------

void StdRect(GrafVerb verb, const Rect* r)
{
    if (!r)
        return;
    auto shape = [r](const ShapeRasterizer& raster, RgnHandle rgn) { return raster.Rectangle(*r, rgn); };
    const Recording recording { [&](auto recorder) { toolbox::RecordRect(recorder, verb, *r); }, AsRegion(shape) };
    if (verb == kQDGrafVerbFrame) {
        DrawShape(verb, recording, shape,
            [&](const ShapeRasterizer& raster, RgnHandle rgn, Point pen) { return raster.FrameRect(*r, pen, rgn); });
        return;
    }
    // A rectangle's pixels need no region of their own (a drag paints a few through its changed area per move).
    GrafPtr port = Port();
    // Keeps DrawShape's order: record first, draw only if the pen is visible. The region half of
    // the recording goes unused, since the verb is not frame.
    if (RecordShape(port, verb, recording))
        toolbox::SetQDError(toolbox::ShapePainter::DrawRect(port, verb, *r));
}

void StdOval(GrafVerb verb, const Rect* r)
{
    if (!r)
        return;
    auto shape = [r](const ShapeRasterizer& raster, RgnHandle rgn) { return raster.Oval(*r, rgn); };
    DrawShape(verb, { [&](auto recorder) { toolbox::RecordOval(recorder, verb, *r); }, AsRegion(shape) }, shape,
        [&](const ShapeRasterizer& raster, RgnHandle rgn, Point pen) { return raster.FrameOval(*r, pen, rgn); });
}

void StdRRect(GrafVerb verb, const Rect* r, short ovalWidth, short ovalHeight)
{
    if (!r)
        return;
    auto shape = [=](const ShapeRasterizer& raster, RgnHandle rgn) {
        return raster.RoundRect(*r, ovalWidth, ovalHeight, rgn);
    };
    DrawShape(verb,
        { [&](auto recorder) { toolbox::RecordRRect(recorder, verb, *r, ovalWidth, ovalHeight); }, AsRegion(shape) },
        shape, [&](const ShapeRasterizer& raster, RgnHandle rgn, Point pen) {
            return raster.FrameRoundRect(*r, ovalWidth, ovalHeight, pen, rgn);
        });
}

void StdArc(GrafVerb verb, const Rect* r, short startAngle, short arcAngle)
{
    if (!r)
        return;
    // Arcs are not recorded into regions.
    DrawShape(
        verb, { [&](auto recorder) { toolbox::RecordArc(recorder, verb, *r, startAngle, arcAngle); }, nullptr },
        [&](const ShapeRasterizer& raster, RgnHandle rgn) { return raster.Wedge(*r, startAngle, arcAngle, rgn); },
        [&](const ShapeRasterizer& raster, RgnHandle rgn, Point pen) {
            return raster.FrameArc(*r, startAngle, arcAngle, pen, rgn);
        });
}

void StdPoly(GrafVerb verb, PolyHandle poly)
{
    std::vector<Point> points;
    // Checked before any recording, so a null or malformed polygon reaches neither the picture nor
    // the region.
    if (!ShapeRasterizer::ReadPolygon(poly, &points)) {
        toolbox::SetQDError(paramErr);
        return;
    }
    // A framed polygon is recorded into a region as its lines.
    auto lines = [&points](toolbox::RegionRecorder* recorder) {
        // Written as i + 1 < size() because size() - 1 would wrap round to a huge count for a
        // polygon without points.
        for (size_t i = 0; i + 1 < points.size(); ++i)
            recorder->AddLine(points[i], points[i + 1]);
    };
    // Filling closes the polygon and framing does not: three points paint a full triangle, but
    // their frame has two sides unless the first point is repeated at the end.
    DrawShape(
        verb, { [&](auto recorder) { toolbox::RecordPoly(recorder, verb, poly); }, lines },
        [&](const ShapeRasterizer& raster, RgnHandle rgn) { return raster.Polygon(points, rgn); },
        [&](const ShapeRasterizer& raster, RgnHandle rgn, Point pen) { return raster.PolyLines(points, pen, rgn); });
}

void StdRgn(GrafVerb verb, RgnHandle rgn)
{
    if (!rgn)
        return;
    // The rasterizer is ignored, and its window with it; ShapePainter::Draw cuts the copy to the
    // port.
    auto shape = [rgn](const ShapeRasterizer&, RgnHandle out) {
        CopyRgn(rgn, out);
        return QDError();
    };
    DrawShape(verb, { [&](auto recorder) { toolbox::RecordRgn(recorder, verb, rgn); }, AsRegion(shape) }, shape,
        [&](const ShapeRasterizer& raster, RgnHandle out, Point pen) { return raster.FrameRegion(rgn, pen, out); });
}

// ---- Rectangles, ovals, round rectangles, arcs ----------------------------------------------------------

void FrameRect(const Rect* r)
{
    CallRect(kQDGrafVerbFrame, r);
}

void PaintRect(const Rect* r)
{
    CallRect(kQDGrafVerbPaint, r);
}

void EraseRect(const Rect* r)
{
    CallRect(kQDGrafVerbErase, r);
}

void InvertRect(const Rect* r)
{
    CallRect(kQDGrafVerbInvert, r);
}

void FillRect(const Rect* r, const Pattern* pat)
{
    // The bottleneck receives only the verb and the rectangle, so the pattern travels beside the
    // call: WithFillPattern gets it together with the lambda that draws. The Fill functions pass a
    // Pattern and a null PixPatHandle, the FillC functions the reverse.
    toolbox::WithFillPattern(pat, nullptr, [&] { CallRect(kQDGrafVerbFill, r); });
}

void FillCRect(const Rect* r, PixPatHandle ppat)
{
    toolbox::WithFillPattern(nullptr, ppat, [&] { CallRect(kQDGrafVerbFill, r); });
}

void FrameOval(const Rect* r)
{
    CallOval(kQDGrafVerbFrame, r);
}

void PaintOval(const Rect* r)
{
    CallOval(kQDGrafVerbPaint, r);
}

void EraseOval(const Rect* r)
{
    CallOval(kQDGrafVerbErase, r);
}

void InvertOval(const Rect* r)
{
    CallOval(kQDGrafVerbInvert, r);
}

void FillOval(const Rect* r, const Pattern* pat)
{
    toolbox::WithFillPattern(pat, nullptr, [&] { CallOval(kQDGrafVerbFill, r); });
}

void FillCOval(const Rect* r, PixPatHandle ppat)
{
    toolbox::WithFillPattern(nullptr, ppat, [&] { CallOval(kQDGrafVerbFill, r); });
}

// The oval sizes are full widths and heights, not radii: 16 by 16 rounds the first and last 8 rows
// of a rectangle at least that large.
void FrameRoundRect(const Rect* r, short ovalWidth, short ovalHeight)
{
    CallRRect(kQDGrafVerbFrame, r, ovalWidth, ovalHeight);
}

void PaintRoundRect(const Rect* r, short ovalWidth, short ovalHeight)
{
    CallRRect(kQDGrafVerbPaint, r, ovalWidth, ovalHeight);
}

void EraseRoundRect(const Rect* r, short ovalWidth, short ovalHeight)
{
    CallRRect(kQDGrafVerbErase, r, ovalWidth, ovalHeight);
}

void InvertRoundRect(const Rect* r, short ovalWidth, short ovalHeight)
{
    CallRRect(kQDGrafVerbInvert, r, ovalWidth, ovalHeight);
}

void FillRoundRect(const Rect* r, short ovalWidth, short ovalHeight, const Pattern* pat)
{
    toolbox::WithFillPattern(pat, nullptr, [&] { CallRRect(kQDGrafVerbFill, r, ovalWidth, ovalHeight); });
}

void FillCRoundRect(const Rect* r, short ovalWidth, short ovalHeight, PixPatHandle ppat)
{
    toolbox::WithFillPattern(nullptr, ppat, [&] { CallRRect(kQDGrafVerbFill, r, ovalWidth, ovalHeight); });
}

void FrameArc(const Rect* r, short startAngle, short arcAngle)
{
    CallArc(kQDGrafVerbFrame, r, startAngle, arcAngle);
}

// Angles run clockwise from the top, so 0 and 90 paint the top-right quarter; a negative arcAngle
// runs counterclockwise from startAngle.
void PaintArc(const Rect* r, short startAngle, short arcAngle)
{
    CallArc(kQDGrafVerbPaint, r, startAngle, arcAngle);
}

void EraseArc(const Rect* r, short startAngle, short arcAngle)
{
    CallArc(kQDGrafVerbErase, r, startAngle, arcAngle);
}

void InvertArc(const Rect* r, short startAngle, short arcAngle)
{
    CallArc(kQDGrafVerbInvert, r, startAngle, arcAngle);
}

void FillArc(const Rect* r, short startAngle, short arcAngle, const Pattern* pat)
{
    toolbox::WithFillPattern(pat, nullptr, [&] { CallArc(kQDGrafVerbFill, r, startAngle, arcAngle); });
}

void FillCArc(const Rect* r, short startAngle, short arcAngle, PixPatHandle ppat)
{
    toolbox::WithFillPattern(nullptr, ppat, [&] { CallArc(kQDGrafVerbFill, r, startAngle, arcAngle); });
}

// Measures the point itself, without the half-pixel shift used for pixel centres. Rounding comes
// before the remainder, so 359.7 becomes 360 and then 0. With a null argument nothing is written.
void PtToAngle(const Rect* r, Point pt, short* angle)
{
    if (!r || !angle)
        return;
    *angle = SInt16(std::lround(ShapeRasterizer::Angle(*r, pt.h, pt.v)) % 360);
}

// ---- Polygons ----------------------------------------------------------------------------------------

PolyHandle OpenPoly()
{
    GrafPtr port = Port();
    // Begins as a bare header with a zeroed box, which ReadPolygon accepts as a polygon of no
    // points.
    auto poly = reinterpret_cast<PolyHandle>(NewHandleClear(sizeof(SInt16) + sizeof(Rect)));
    if (!poly) {
        toolbox::SetQDError(memFullErr);
        return nullptr;
    }
    (**poly).polySize = SInt16(sizeof(SInt16) + sizeof(Rect));
    // The pen is hidden only if no polygon was open, because ClosePoly shows it just once.
    if (!port->polySave)
        HidePen();
    port->polySave = reinterpret_cast<Handle>(poly);
    return poly;
}

void ClosePoly()
{
    GrafPtr port = Port();
    auto poly = reinterpret_cast<PolyHandle>(port->polySave);
    if (!poly)
        return;
    // The port is released and the pen shown before the points are examined, so an empty or
    // malformed polygon still ends the recording.
    port->polySave = nullptr;
    ShowPen();
    std::vector<Point> points;
    if (!ShapeRasterizer::ReadPolygon(poly, &points) || points.empty())
        return;
    // Starts at the first point and grows. Points (10, 20), (30, 5) and (15, 40), horizontal
    // first, give top 5, left 10, bottom 40 and right 30: the edges are the extreme coordinates
    // themselves, not one beyond.
    Rect box { points[0].v, points[0].h, points[0].v, points[0].h };
    for (Point p : points) {
        box.top = std::min(box.top, p.v);
        box.left = std::min(box.left, p.h);
        box.bottom = std::max(box.bottom, p.v);
        box.right = std::max(box.right, p.h);
    }
    (**poly).polyBBox = box;
}

void KillPoly(PolyHandle poly)
{
    GrafPtr port = Port();
    // Closing first takes the handle out of polySave and shows the pen; otherwise the port would
    // keep a disposed polygon and the pen would stay hidden.
    if (poly && port->polySave == reinterpret_cast<Handle>(poly))
        ClosePoly();
    DisposeHandle(reinterpret_cast<Handle>(poly));
}

void OffsetPoly(PolyHandle poly, short dh, short dv)
{
    // Serves as a validity check and a point count; the record itself is changed in place through
    // p.
    std::vector<Point> points;
    if (!ShapeRasterizer::ReadPolygon(poly, &points))
        return;
    Point* p = (**poly).polyPoints;
    for (size_t i = 0; i < points.size(); ++i)
        p[i] = Point { SInt16(p[i].v + dv), SInt16(p[i].h + dh) };
    // All points move by the same amount, so the box is shifted with them instead of being
    // measured again.
    Rect& box = (**poly).polyBBox;
    box = Rect { SInt16(box.top + dv), SInt16(box.left + dh), SInt16(box.bottom + dv), SInt16(box.right + dh) };
}

void FramePoly(PolyHandle poly)
{
    CallPoly(kQDGrafVerbFrame, poly);
}

// An area enclosed twice, such as the middle of a five-pointed star drawn in one stroke, stays
// unpainted; the same holds for erasing, inverting and filling.
void PaintPoly(PolyHandle poly)
{
    CallPoly(kQDGrafVerbPaint, poly);
}

void ErasePoly(PolyHandle poly)
{
    CallPoly(kQDGrafVerbErase, poly);
}

void InvertPoly(PolyHandle poly)
{
    CallPoly(kQDGrafVerbInvert, poly);
}

void FillPoly(PolyHandle poly, const Pattern* pat)
{
    toolbox::WithFillPattern(pat, nullptr, [&] { CallPoly(kQDGrafVerbFill, poly); });
}

void FillCPoly(PolyHandle poly, PixPatHandle ppat)
{
    // A null poly still enters WithFillPattern, and CallPoly then draws nothing.
    toolbox::WithFillPattern(nullptr, ppat, [&] { CallPoly(kQDGrafVerbFill, poly); });
}
