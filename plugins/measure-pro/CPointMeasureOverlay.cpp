/*
 * Draws a point's box and number, then joins it to the previous point of its track when the style
 * asks for that. DrawTrack obtains that point from the table's list, maps both recorded positions,
 * pulls the ends in and passes them on to the arrow and label drawing. Places on screen come from
 * the records, while the label's speed and bearing come from the list's calibrated values. A
 * CException raised inside a step stops at DrawTrack.
 */
#include "CPointMeasureOverlay.h"

#include "CMeasureDirector.h"
#include "CMeasureTable.h"
#include "CPointMeasure.h"
#include "CPointMeasureList.h"

#include "documents/CLayerPanorama.h"
#include "foundation/ArrowGeometry.h"
#include "foundation/CBetterString.h"
#include "foundation/CException.h"
#include "foundation/CRegion.h"
#include "foundation/Failure.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Larger than the 2 pixels a point's box reaches from its centre, so the line starts outside the
// box.
constexpr short kShortenBy = 4;
constexpr short kArrowHeadSize = 12;
constexpr short kLabelHeight = 13, kLabelAbove = 6;
constexpr UInt8 kDegreeSign = 0xA1; // in the Mac Roman character set

void AppendText(Str255 text, const char* more)
{
    // The length byte text[0] caps the Pascal string at 255 characters; the rest is dropped.
    for (const char* c = more; *c && text[0] < 255; ++c)
        text[++text[0]] = UInt8(*c);
}

} // namespace

void CPointMeasureOverlay::Draw1Measure(CMeasure* measure, const Rect*)
{
    auto* point = MeasureAs<CPointMeasure>(measure);
    if (!point)
        Failure(memFullErr, 0);
    const UInt32 style = Options().pointStyle;
    SetupColours(false);
    Point p = point->GetPointRec().where;
    Map(&p);
    const Rect box = { short(p.v - 2), short(p.h - 2), short(p.v + 2), short(p.h + 2) };
    PenMode(patOr);
    FrameRect(&box);
    PenMode(patCopy);
    SetupText(srcOr);
    if (!(style & kNoNumbers)) {
        char digits[16];
        const int length = std::snprintf(digits, sizeof digits, "%d", int(point->GetPointRec().counter));
        MoveTo(short(box.right + 1), short(box.bottom + 8));
        DrawText(digits, 0, short(length));
    }
    if (style & kDrawTracks)
        DrawTrack(point, style);
}

void CPointMeasureOverlay::ShortenLine(Point* a, Point* b, short d)
{
    const int dh = b->h - a->h, dv = b->v - a->v;
    const int sh = dh < 0 ? -1 : 1, sv = dv < 0 ? -1 : 1;
    // The longer axis moves by d and the other in proportion, rounded towards zero. From h 0, v 0
    // to h 30, v 10 with d 4, across is 4 * 10 / 30 = 1, giving ends at h 4, v 1 and h 26, v 9.
    if (std::abs(dh) >= std::abs(dv)) {
        const int along = d * sh;
        // In this branch dh is 0 only when both ends coincide; the test avoids a division by zero.
        const int across = dh == 0 ? 0 : d * std::abs(dv) / std::abs(dh) * sv;
        a->h = short(a->h + along);
        b->h = short(b->h - along);
        a->v = short(a->v + across);
        b->v = short(b->v - across);
    } else {
        const int along = d * sv;
        const int across = d * std::abs(dh) / std::abs(dv) * sh;
        a->v = short(a->v + along);
        b->v = short(b->v - along);
        a->h = short(a->h + across);
        b->h = short(b->h - across);
    }
}

void CPointMeasureOverlay::DrawTrack(CPointMeasure* point, UInt32 style)
{
    auto* list = table ? dynamic_cast<CPointMeasureList*>(table->GetList()) : nullptr;
    CPointMeasure* previous = list ? list->FindPreviousPoint(point) : nullptr;
    if (!previous)
        return;
    // A step that cannot be finished is simply not drawn further.
    try {
        Point p0 = previous->GetPointRec().where, p1 = point->GetPointRec().where;
        Map(&p0);
        Map(&p1);
        ShortenLine(&p0, &p1, kShortenBy);
        // DrawArrow draws the line as well as the head, so the other branch needs just the line.
        if (style & kArrowHeads) {
            DrawArrow(p0, p1);
        } else {
            MoveTo(p0.h, p0.v);
            LineTo(p1.h, p1.v);
        }
        if (style & kSpeedLabels)
            DrawVelocity(point, previous, p0, p1);
    } catch (const CException&) {
    }
}

void CPointMeasureOverlay::DrawArrow(Point from, Point to)
{
    MoveTo(from.h, from.v);
    LineTo(to.h, to.v);
    CRegion head;
    MakeArrowHeadRgn(from, to, kArrowHeadSize, head);
    // The panorama draws its overlays into its off-screen buffer, so the head reaches the screen in one copy.
    PaintRgn(head);
}

void CPointMeasureOverlay::DrawVelocity(CPointMeasure* point, CPointMeasure* previous, Point from, Point to)
{
    // The table is not tested here: DrawTrack gets this far only with a list taken from it.
    auto* list = dynamic_cast<CPointMeasureList*>(table->GetList());
    const double speed = list ? list->CalculateSpeed(point, previous) : NAN;
    const double angle = list ? list->CalculateAngle(point, previous) : NAN;
    // An unknown speed, such as one without time stamps, gives up the label; the line is already
    // drawn by then.
    if (std::isnan(speed) || std::isnan(angle))
        Failure(paramErr, 0);
    char number[64];
    // The pieces join to a text such as 12.5 mm/s, 90 followed by the degree sign.
    std::snprintf(number, sizeof number, "%g ", speed);
    Str255 text = { 0 };
    AppendText(text, number);
    CBetterString units;
    point->GetUnits(units, director ? director->GetDocument() : nullptr);
    Str255 unitText;
    units.GetPStr(unitText);
    for (short n = 1; n <= unitText[0] && text[0] < 255; ++n)
        text[++text[0]] = unitText[n];
    std::snprintf(number, sizeof number, "/s, %.0f", angle);
    AppendText(text, number);
    if (text[0] < 255)
        text[++text[0]] = kDegreeSign;
    const short width = LabelWidth(text);
    const short middleH = short((from.h + to.h) / 2), middleV = short((from.v + to.v) / 2);
    const short left = short(middleH - width / 2);
    // The label runs from 6 pixels above the line's middle to 7 below: a middle at v 100 gives 94
    // to 107.
    DrawLabel(text, Rect { short(middleV - kLabelAbove), left, short(middleV - kLabelAbove + kLabelHeight),
                        short(left + width) });
}
