/*
 * Draws the line table's measures over the image. Draw1Measure sets the colours and picks the
 * straight or the free-hand form by the record's kind. Both forms map image points to the drawing
 * first, then place a label made by LabelText unless the document's line style turns labels off.
 */
#include "CLineMeasureOverlay.h"

#include "CLineMeasure.h"
#include "CMeasureDirector.h"

#include "documents/CCalibrationOverlay.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CBetterString.h"
#include "foundation/CRegion.h"
#include "foundation/Failure.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"

#include <cmath>

namespace {

constexpr float kBarHalfLength = 16;
constexpr float kArrowLength = 12;
constexpr float kArrowAngle = 0.785f;
constexpr short kLabelHeight = 13, kLabelAbove = 6, kLabelBelow = 7, kLabelGap = 4;
constexpr short kRimZoom = 200; // per cent: above it a free line shows only its rim
enum : UInt8 { kLabelLeft = 1, kDrawLabel = 2 };

void LineBetween(Point from, int toH, int toV)
{
    MoveTo(from.h, from.v);
    LineTo(short(toH), short(toV));
}

} // namespace

void CLineMeasureOverlay::Draw1Measure(CMeasure* measure, const Rect* area)
{
    auto* line = MeasureAs<CLineMeasure>(measure);
    if (!line)
        Failure(memFullErr, 0);
    SetupColours(false);
    RGBBackColor(&LCD_GRAYBACKLIGHT);
    if (line->GetLineRec().kind == 0)
        DrawStraightLine(line, area);
    else
        DrawCurvedLine(line, area);
}

void CLineMeasureOverlay::LabelText(CLineMeasure* line, Str255 text) const
{
    CBetterString label;
    label.SetFromDouble(line->GetLineRec().length, CBetterString::kFixedFormat, 3);
    label += " ";
    CBetterString units;
    // Without a director there is no document, and the unit then comes from the fixed list of
    // names.
    line->GetUnits(units, director ? director->GetDocument() : nullptr);
    label += units;
    label.GetPStr(text);
}

Rect CLineMeasureOverlay::StraightLabelBox(Point start, Point end, short width)
{
    const double drawn = std::hypot(double(end.h - start.h), double(end.v - start.v)) - 1;
    // A label that fits is centred on the line, else it goes right of the right end. From h 100 to
    // 200 at v 50 with a width of 40, 99 > 40, so the box runs from h 130 to 170 and v 44 to 57.
    if (drawn > width) {
        const short middleH = short((start.h + end.h) / 2), middleV = short((start.v + end.v) / 2);
        const short left = short(middleH - width / 2);
        return { short(middleV - kLabelAbove), left, short(middleV - kLabelAbove + kLabelHeight), short(left + width) };
    }
    const short left = short(end.h + kLabelGap);
    return { short(end.v - kLabelAbove), left, short(end.v - kLabelAbove + kLabelHeight), short(left + width) };
}

void CLineMeasureOverlay::DrawStraightLine(CLineMeasure* line, const Rect* area)
{
    Point a = line->GetLineRec().start, b = line->GetLineRec().end;
    Map(&a);
    Map(&b);
    if (!PtInRect(a, area) && !PtInRect(b, area))
        return;
    // The left end comes first: the angle below then lies within a quarter turn either way, and
    // StraightLabelBox expects that order.
    const Point start = a.h <= b.h ? a : b;
    const Point end = a.h <= b.h ? b : a;
    MoveTo(start.h, start.v);
    LineTo(end.h, end.v);
    const float angle = std::atan(float(end.v - start.v) / float(end.h - start.h));
    // A vertical line divides by zero to an angle of a quarter turn, as it should; a line of no length has none.
    const float a0 = std::isnan(angle) ? 0.0f : angle;
    // The bar stands at right angles to the line. A level line has dx 0 and dy 16, so its bars run
    // from 16 below each end to 16 above.
    const int dx = int(std::sin(a0) * kBarHalfLength);
    const int dy = int(std::cos(a0) * kBarHalfLength);
    for (Point p : { start, end })
        LineBetween(Point { short(p.v + dy), short(p.h - dx) }, p.h + dx, p.v - dy);
    // Two strokes at about 45 degrees to either side of the line run inwards from each end, so
    // both heads point outwards. On a level line each stroke goes 8 along and 8 up or down.
    for (float turn : { a0 + kArrowAngle, a0 - kArrowAngle }) {
        const int c = int(std::cos(turn) * kArrowLength);
        const int s = int(std::sin(turn) * kArrowLength);
        LineBetween(start, start.h + c, start.v + s);
        LineBetween(end, end.h - c, end.v - s);
    }
    if (Options().lineStyle & kNoLengthLabels)
        return;
    Str255 text;
    LabelText(line, text);
    DrawLabel(text, StraightLabelBox(start, end, LabelWidth(text)));
}

void CLineMeasureOverlay::DrawCurvedLine(CLineMeasure* line, const Rect* area)
{
    const LineMeasureRecord& record = line->GetLineRec();
    if (!record.path)
        return;
    CRegion path(record.path);
    Map(path);
    if (onScreen && itsOwner && itsOwner->GetZoom() > kRimZoom)
        path.MakeOutline(1);
    const Boolean leftward = (record.flags & kLabelLeft) != 0;
    // The gap is added before mapping, so it scales with the image, while the box below is laid
    // out in drawing units.
    Point anchor = { record.end.v, short(record.end.h + (leftward ? -kLabelGap : kLabelGap)) };
    Map(&anchor);
    Str255 text;
    LabelText(line, text);
    const short width = LabelWidth(text);
    const Rect box = { short(anchor.v - kLabelAbove), short(leftward ? anchor.h - width : anchor.h),
        short(anchor.v + kLabelBelow), short(leftward ? anchor.h : anchor.h + width) };
    Rect bounds;
    path.GetBounds(&bounds);
    // A negative inset widens the bounds by the label's width on both sides, so that a line whose
    // path lies just outside the area still draws a label that reaches into it.
    InsetRect(&bounds, short(-width), 0);
    Rect common;
    if (!SectRect(&bounds, area, &common))
        return;
    const RGBColor colour = Options().overlayColour;
    RGBForeColor(&colour);
    PaintRgn(path);
    // The label needs both the record's own flag and a document style that allows labels.
    if ((record.flags & kDrawLabel) && !(Options().lineStyle & kNoLengthLabels))
        DrawLabel(text, box);
}
