/*
 * Runs a small pane with a four-row list of line-end choices above a sample arrow with a drag
 * handle, and turns a line and its heads into a region. It all hangs on one shared value,
 * itsHeads: clicks and drags write it, drawing and MakeArrowLine read it. Draw and DrawSampleArrow
 * also overwrite it for a moment, because ArrowHead takes its ends and sizes from there, and put
 * the user's values back before they return.
 */
#include "CArrowHeadsPane.h"

#include "PolygonRegion.h"

#include "foundation/ScopeGuard.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Fonts.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/quickdraw/Regions.h"
#include "views/CPaneBuffer.h"

#include <algorithm>
#include <memory>

namespace {

constexpr RGBColor kBlack { 0, 0, 0 };
constexpr RGBColor kWhite { 65535, 65535, 65535 };
// The system font has no glyph at the check mark's code 18: the square-root sign stands in, as in menus.
constexpr unsigned char kCheckMark = 0xC3;
constexpr short kRowHeight = 8;
constexpr short kSeparatorTop = 40;
constexpr short kHandleSize = 5;
// A Point lists v first, so the tip of the sample is at v 56, h 4. The literals 57 and 5 in
// DoClick and DragSizeHandle are this point plus one and must move with it.
constexpr Point kSampleAt { 56, 4 };
constexpr Pattern kDottedGrey { { 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55 } };

// The pixels of a one-pixel line from q to p with its head triangles, through a 1-bit image.
void ThinArrowRegion(RgnHandle region, const ArrowLineOutline& outline, short margin)
{
    toolbox::OwnedRegion heads;
    toolbox::OwnedRegion triangle;
    RecordPolygonRegion(heads.get(), outline.headAtQ.data(), outline.headAtQ.size());
    RecordPolygonRegion(triangle.get(), outline.headAtP.data(), outline.headAtP.size());
    UnionRgn(heads.get(), triangle.get(), heads.get());
    // For a level or upright line Pt2Rect gives a rectangle without height or width; widening it
    // by margin, the half width of a head, makes room for the line and for the heads beside it.
    Rect bounds;
    Pt2Rect(outline.q, outline.p, &bounds);
    InsetRect(&bounds, short(-margin), short(-margin));
    std::unique_ptr<CGWorld> image;
    try {
        image = std::make_unique<CGWorld>(&bounds, 1, nullptr, 0);
        image->Clear();
        {
            CGWLocker drawing(image.get(), true);
            RGBForeColor(&kBlack);
            PenNormal();
            PaintRgn(heads.get());
            MoveTo(outline.q.h, outline.q.v);
            LineTo(outline.p.h, outline.p.v);
        }
        image->GetBitsRgn(region);
    } catch (...) {
        SetEmptyRgn(region);
    }
}

} // namespace

CArrowHeadsPane::CArrowHeadsPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
{
    SetWantsClicks(true);
}

// When no corners can be worked out, the other three points collapse onto tip, so the caller still
// gets four defined points.
void CArrowHeadsPane::TransformArrowPoints(Point* tip, Point* other, Point* c, Point* d, short pen)
{
    ArrowHeadCorners corners;
    if (!TransformArrowCorners(*tip, *other, pen, itsHeads, &corners)) {
        *c = *d = *other = *tip;
        return;
    }
    *tip = corners.a;
    *other = corners.b;
    *c = corners.c;
    *d = corners.d;
}

// The caller owns the region and must dispose of it; null means that NewRgn failed. The pen's
// width is ignored and only its height reaches the corner calculation.
RgnHandle CArrowHeadsPane::GetArrowHead(Point tip, Point other, short, short penHeight)
{
    RgnHandle region = NewRgn();
    if (!region)
        return nullptr;
    ArrowHeadCorners corners;
    if (TransformArrowCorners(tip, other, penHeight, itsHeads, &corners)) {
        const Point polygon[] = { corners.d, corners.b, corners.a, corners.c, corners.d };
        RecordPolygonRegion(region, polygon, std::size(polygon));
    }
    return region;
}

void CArrowHeadsPane::ArrowHead(Point p1, Point p2)
{
    if (itsHeads.ends == ArrowHeadSize::kNoHeads)
        return;
    PenState pen;
    GetPenState(&pen);
    // GetArrowHead puts the head at its first point, so the second entry swaps the points to get a
    // head at p2. ends is tested as bits, so both entries can apply.
    const std::pair<short, std::pair<Point, Point>> heads[]
        = { { ArrowHeadSize::kHeadAtFirst, { p1, p2 } }, { ArrowHeadSize::kHeadAtSecond, { p2, p1 } } };
    for (const auto& [bit, points] : heads) {
        if (!(itsHeads.ends & bit))
            continue;
        RgnHandle head = GetArrowHead(points.first, points.second, pen.pnSize.h, pen.pnSize.v);
        if (!head)
            continue;
        PaintRgn(head);
        DisposeRgn(head);
    }
}

void CArrowHeadsPane::MakeArrowLine(RgnHandle region, Point a, Point b, short thickness)
{
    const ArrowLineOutline outline = MakeArrowOutline(a, b, thickness, itsHeads);
    if (outline.thin) {
        ThinArrowRegion(region, outline, itsHeads.halfWidth);
        return;
    }
    if (outline.polygon.empty()) {
        SetEmptyRgn(region);
        return;
    }
    RecordPolygonRegion(region, outline.polygon.data(), outline.polygon.size());
}

Rect CArrowHeadsPane::SampleArea() const
{
    return Rect { kSeparatorTop + 1, 1, short(height - 1), short(width - 1) };
}

void CArrowHeadsPane::DrawSampleArrow(Point at)
{
    MoveTo(at.h, at.v);
    LineTo(short(width - 4), at.v);
    const short ends = itsHeads.ends;
    // ArrowHead obeys itsHeads.ends, so the sample forces one head at its left end, even when the
    // user has chosen none.
    itsHeads.ends = ArrowHeadSize::kHeadAtFirst;
    ArrowHead(at, Point { at.v, short(at.h + width - 4) });
    itsHeads.ends = ends;
    const short left = short(at.h + itsHeads.length + 1);
    const short top = short(at.v + itsHeads.halfWidth + 1);
    const Rect handle { top, left, short(top + kHandleSize), short(left + kHandleSize) };
    PaintRect(&handle);
}

void CArrowHeadsPane::DrawCheckMark(short row)
{
    TextFont(systemFont);
    TextSize(12);
    TextMode(srcOr);
    MoveTo(1, short(kRowHeight * row + 12));
    DrawChar(kCheckMark);
}

void CArrowHeadsPane::Draw(const Rect* area)
{
    Rect buffered = *area;
    CPaneBuffer buffer(this, &buffered);
    // The list rows are drawn with default head sizes, so the user's own are set aside; the guard
    // restores them even if the drawing throws.
    const ArrowHeadSize user = itsHeads;
    ScopeGuard restore([&] { itsHeads = user; });
    itsHeads = ArrowHeadSize {};
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
    const Rect all { 0, 0, height, width };
    EraseRect(&all);
    PenNormal();
    for (short row = 0; row < 4; ++row) {
        const short v = short(kRowHeight * (row + 1));
        const Point left { v, 12 };
        const Point right { v, short(12 + width - 17) };
        MoveTo(left.h, left.v);
        LineTo(right.h, right.v);
        if (row == 0)
            continue;
        // The row number is itself the ends value, which is why row 0 stops at the bare line.
        itsHeads.ends = row;
        ArrowHead(left, right);
    }
    itsHeads.ends = user.ends;
    DrawCheckMark(itsHeads.ends);
    PenPat(&kDottedGrey);
    MoveTo(4, kSeparatorTop);
    Line(short(width - 8), 0);
    PenNormal();
    itsHeads = user;
    DrawSampleArrow(kSampleAt);
}

void CArrowHeadsPane::DoClick(Point hitPt, short, long)
{
    Prepare(true);
    RGBBackColor(&kWhite);
    RGBForeColor(&kBlack);
    if (hitPt.v < kSeparatorTop) {
        ChooseEnds();
        return;
    }
    const short left = short(itsHeads.length + 5);
    const short top = short(itsHeads.halfWidth + 57);
    const Rect handle { top, left, short(top + kHandleSize), short(left + kHandleSize) };
    if (PtInRect(hitPt, &handle))
        DragSizeHandle(hitPt);
}

void CArrowHeadsPane::ChooseEnds()
{
    while (StillDown()) {
        Point mouse;
        GetMouse(&mouse);
        // Row r covers v 8r + 4 to 8r + 11, around its line at 8r + 8: v 21 gives 17 / 8 = 2. A
        // mouse that leaves the list stays on the first or last row.
        const short row = std::clamp(short((mouse.v - 4) / kRowHeight), short(0), short(3));
        if (row == itsHeads.ends)
            continue;
        const Rect old { short(kRowHeight * itsHeads.ends), 0, short(kRowHeight * itsHeads.ends + 12), 11 };
        // The erased strip is 12 high but the rows are 8 apart, so it reaches into the next row;
        // the old mark must go before the new one is drawn. It ends short of h 12, where the lines
        // begin.
        EraseRect(&old);
        itsHeads.ends = row;
        DrawCheckMark(row);
    }
}

void CArrowHeadsPane::DragSizeHandle(Point start)
{
    const Rect sample = SampleArea();
    Point last = start;
    while (StillDown()) {
        Point mouse;
        GetMouse(&mouse);
        // The handle's top-left stays inside the sample area, never left of x 5 or above y 57.
        const short handleLeft = std::clamp(
            short(itsHeads.length + 5 + mouse.h - last.h), short(5), short(std::max(5, sample.right - kHandleSize)));
        // std::max keeps the upper bound from falling below the lower one in a small pane, as
        // std::clamp requires.
        const short handleTop = std::clamp(short(itsHeads.halfWidth + 57 + mouse.v - last.v), short(57),
            short(std::max(57, sample.bottom - kHandleSize)));
        // Movement counts from the previous pass, so it does not matter where in the handle the
        // drag began: with length 10, going from h 17 to h 21 gives handleLeft 19 and length 14.
        const short length = short(handleLeft - 5);
        const short halfWidth = short(handleTop - 57);
        last = mouse;
        if (length == itsHeads.length && halfWidth == itsHeads.halfWidth)
            continue;
        itsHeads.length = length;
        itsHeads.halfWidth = halfWidth;
        EraseRect(&sample);
        DrawSampleArrow(kSampleAt);
    }
}
