/*
 * Keeps the current port's pen state and draws lines with it. LineTo sends its line through the
 * port's lineProc bottleneck, with StdLine as the default, and moves the pen only afterwards,
 * because StdLine takes the line's start from the pen location. StdLine first feeds an open region
 * or polygon, then a picture being recorded, and last turns the line into a region and paints it
 * if the pen is visible.
 */
#include "toolbox/quickdraw/QuickDraw.h"

#include "toolbox/quickdraw/Bottlenecks.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/PictureRecording.h"
#include "toolbox/quickdraw/RegionRecorder.h"
#include "toolbox/quickdraw/ShapePainter.h"
#include "toolbox/quickdraw/ShapeRasterizer.h"
#include "toolbox/storage/MacMemory.h"

#include <cstring>

// The pen and lines.

namespace {

GrafPtr Port()
{
    return toolbox::CurrentPort();
}

// Adds pt to the polygon open in the port (its first line also adds where the line starts).
void AddPolygonPoint(GrafPtr port, Point from, Point pt)
{
    auto poly = reinterpret_cast<PolyHandle>(port->polySave);
    Size size = GetHandleSize(port->polySave);
    // A polygon with no points yet holds just its size word and bounding rectangle, 10 bytes. The
    // first line takes it to 18 with both its ends, and a later one adds 4 for its end alone.
    bool first = size <= Size(sizeof(SInt16) + sizeof(Rect));
    Size grown = size + Size(sizeof(Point)) * (first ? 2 : 1);
    // polySize is a signed 16-bit field, so a point that would take the polygon past 32767 bytes
    // is dropped.
    if (grown > 0x7FFF)
        return;
    SetHandleSize(port->polySave, grown);
    if (MemError() != noErr)
        return;
    // The handle is dereferenced only now, because growing it may have moved the block.
    Point* end = reinterpret_cast<Point*>(reinterpret_cast<char*>(*poly) + size);
    if (first)
        *end++ = from;
    *end = pt;
    (**poly).polySize = SInt16(grown);
}

} // namespace

void HidePen()
{
    // Hiding nests: StdLine paints nothing while pnVis is below 0, so two calls here need two of
    // ShowPen.
    --Port()->pnVis;
}

void ShowPen()
{
    ++Port()->pnVis;
}

void GetPen(Point* pt)
{
    if (pt)
        *pt = Port()->pnLoc;
}

void GetPenState(PenState* pnState)
{
    if (!pnState)
        return;
    GrafPtr port = Port();
    *pnState = PenState { port->pnLoc, port->pnSize, port->pnMode, port->pnPat };
}

void SetPenState(const PenState* pnState)
{
    if (!pnState)
        return;
    GrafPtr port = Port();
    port->pnLoc = pnState->pnLoc;
    PenSize(pnState->pnSize.h, pnState->pnSize.v);
    port->pnMode = pnState->pnMode;
    PenPat(&pnState->pnPat);
}

void PenSize(short width, short height)
{
    // A Point holds v before h, so the height comes first; a negative side becomes 0.
    Port()->pnSize = Point { SInt16(height < 0 ? 0 : height), SInt16(width < 0 ? 0 : width) };
}

void PenMode(short mode)
{
    Port()->pnMode = mode;
}

void PenPat(const Pattern* pat)
{
    if (!pat)
        return;
    GrafPtr port = Port();
    port->pnPat = *pat;
    port->pnPixPat = nullptr;
}

void PenNormal()
{
    GrafPtr port = Port();
    port->pnSize = Point { 1, 1 };
    port->pnMode = patCopy;
    std::memset(port->pnPat.pat, 0xFF, sizeof port->pnPat.pat);
    port->pnPixPat = nullptr;
}

void MoveTo(short h, short v)
{
    Port()->pnLoc = Point { v, h };
}

void Move(short dh, short dv)
{
    Point& loc = Port()->pnLoc;
    MoveTo(SInt16(loc.h + dh), SInt16(loc.v + dv));
}

void LineTo(short h, short v)
{
    Point pt { v, h };
    // The pen must still be at the line's start here; moved earlier, it would give StdLine a line
    // of no length.
    toolbox::Bottleneck(&CQDProcs::lineProc, StdLine)(pt);
    Port()->pnLoc = pt;
}

void Line(short dh, short dv)
{
    Point& loc = Port()->pnLoc;
    LineTo(SInt16(loc.h + dh), SInt16(loc.v + dv));
}

void StdLine(Point newPt)
{
    GrafPtr port = Port();
    Point from = port->pnLoc;
    // A line that defines an open region or polygon is not part of the picture being recorded.
    toolbox::RegionRecorder* regionRecorder = toolbox::RegionRecorder::Of(port);
    if (regionRecorder)
        regionRecorder->AddLine(from, newPt);
    if (port->polySave)
        AddPolygonPoint(port, from, newPt);
    toolbox::PictureRecorder* pictureRecorder = toolbox::RecordingPicture(port);
    if (pictureRecorder && !regionRecorder && !port->polySave)
        toolbox::RecordLine(pictureRecorder, from, newPt);
    // Tested after the recorders, so lines drawn with a hidden pen still reach regions, polygons
    // and pictures.
    if (port->pnVis < 0)
        return;
    toolbox::OwnedRegion rgn;
    if (!rgn) {
        toolbox::SetQDError(memFullErr);
        return;
    }
    toolbox::ShapeRasterizer raster(toolbox::ShapePainter::Window(port));
    OSErr err = raster.PenLine(from, newPt, port->pnSize, rgn.get());
    if (err == noErr)
        err = toolbox::ShapePainter::Draw(port, kQDGrafVerbFrame, rgn.get());
    toolbox::SetQDError(err);
}
