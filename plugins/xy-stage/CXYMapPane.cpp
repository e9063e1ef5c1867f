/*
 * Scales stage coordinates into panorama pixels and paints the map in layers, from the background
 * up to the position marker. The mapping functions share itsScale, so the travel range, the bounds
 * and the margin together decide where everything lands. Draw asks the module for the point list
 * and the current position each time, whereas the travel range and working area are copies
 * refreshed by TakeTravelRange and TakeWorkingArea. UpdateCursorPosition scrolls first when
 * following, then redraws.
 */
#include "CXYMapPane.h"

#include "CXYStageAutoModule.h"
#include "XYPointIcons.h"
#include "XYPointInfoRec.h"
#include "controls/MUtils.h"
#include "documents/CCalibrationOverlay.h"
#include "foundation/CArray.h"
#include "plugin-host/CPlugLoader.h"
#include "views/CDrawingEnvironment.h"
#include "views/CPaneBuffer.h"
#include "views/CScrollPane.h"
#include "views/RedrawPane.h"

#include <memory>

namespace {

const RGBColor kWheat = { 0xD8D8, 0xD8D8, 0xBFBF };
const RGBColor kBlack = { 0, 0, 0 };
enum : short { kPanoramaSide = 1024, kGridStep = 10, kGridLine = 100 };
enum : short { kGeneva = 3, kTextSize = 9, kNameOffsetH = 6, kNameOffsetV = 3, kStartMark = 8 };
// Bounds of what a point draws around its centre: its marker, and its name of at most 31 characters in 9-point
// text.
enum : short { kMarkerReach = 5, kNameAbove = 12, kNameBelow = 8, kNameWidth = 31 * 16 };

// The module's resources while the map loads or draws them.
std::unique_ptr<CPlugLoader> OwnResources()
{
    return gStageModule ? std::make_unique<CPlugLoader>(gStageModule) : nullptr;
}

// Whether anything of a point's marker or name can fall inside the area: points wholly outside cost nothing.
bool Touches(Point p, const Rect& area)
{
    // For a point at h = 100, v = 100 the band runs from 91 to 111 vertically and from 95 to 602
    // horizontally.
    return p.v + kNameOffsetV - kNameAbove < area.bottom && p.v + kNameOffsetV + kNameBelow > area.top
        && p.h - kMarkerReach < area.right && p.h + kNameOffsetH + kNameWidth > area.left;
}

// Toward zero, as the grid's edges are cut.
long CutToStep(long value)
{
    // Integer division drops the remainder: 25 gives 20 and -25 gives -20.
    return value / kGridStep * kGridStep;
}

} // namespace

CXYMapPane::CXYMapPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
    SizingOption hSizing, SizingOption vSizing)
    : CPanorama(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
{
    LongRect whole = { 0, 0, kPanoramaSide, kPanoramaSide };
    SetBounds(&whole);
    // The scale works in the panorama's own bounds, so mapped points can be used directly for
    // drawing and scrolling.
    itsScale.bounds = whole;
    // Has to be in place before the icons are built, since their pictures come from the module's
    // resources.
    auto own = OwnResources();
    itsIcons = std::make_unique<XYPointIcons>();
    SetWantsClicks(true);
}

CXYMapPane::~CXYMapPane() = default;

void CXYMapPane::SetMapRectangle(LongRect* range)
{
    itsScale.mapRect = *range;
}

void CXYMapPane::MapPointToMap(long x, long y, Point* out)
{
    *out = itsScale.MapPointToMap(x, y);
}

void CXYMapPane::MapCalibratedPointToMap(double x, double y, Point* out)
{
    *out = itsScale.MapCalibratedPointToMap(x, y, gStageModule ? gStageModule->GetCoordinateUnits() : 0.1);
}

void CXYMapPane::SetGridVisible(bool visible)
{
    if (visible == itsGridVisible)
        return;
    itsGridVisible = visible;
    Redraw();
}

void CXYMapPane::UpdateCursorPosition(XYStagePoint* position)
{
    // The position passed in serves only the scrolling; DrawPosition asks the module where the
    // stage is.
    if (itsFollowStage) {
        ScrollToPoint(position);
        if (itsScrollPane)
            itsScrollPane->Calibrate();
    }
    // Needed even when nothing scrolled, as the marker may have moved within the visible part.
    Redraw();
}

void CXYMapPane::Redraw()
{
    RedrawPane(this);
}

namespace {

// The side's limits, or both at their midpoint when the margin leaves nothing between them.
void KeepOrdered(SInt32& low, SInt32& high)
{
    // With low = 60 and high = 40 both become 50, so Shift still gets a valid range and brings the
    // position to the middle.
    if (high < low)
        low = high = low + (high - low) / 2;
}

// The signed distance beyond the nearer limit: for limits 20 and 180, a position of 190 gives 10,
// 5 gives -15 and 100 gives 0.
long Shift(long at, SInt32 low, SInt32 high)
{
    if (at < low)
        return at - low;
    if (at > high)
        return at - high;
    return 0;
}

} // namespace

void CXYMapPane::ScrollToPoint(XYStagePoint* position)
{
    Point q;
    MapPointToMap(position->x, position->y, &q);
    LongRect shown;
    GetFrame(&shown);
    const SInt32 margin = itsScale.margin;
    shown.left += margin;
    shown.top += margin;
    shown.right -= margin;
    shown.bottom -= margin;
    KeepOrdered(shown.left, shown.right);
    KeepOrdered(shown.top, shown.bottom);
    const long dh = Shift(q.h, shown.left, shown.right);
    const long dv = Shift(q.v, shown.top, shown.bottom);
    if (dh == 0 && dv == 0)
        return;
    Scroll(dh, dv, false);
    Redraw();
}

void CXYMapPane::PlotNthIcon(short n, Point centre)
{
    itsIcons->Plot(n, centre);
}

void CXYMapPane::SetupThemeState()
{
    // The base sets up first, so the white pattern set here is the one that stays.
    CPanorama::SetupThemeState();
    Pattern white;
    BackPat(GetQDGlobalsWhite(&white));
}

// The map itself does nothing with a click.
void CXYMapPane::DoClick(Point, short, long)
{
}

void CXYMapPane::TakeTravelRange()
{
    // Without a module the earlier range is kept. Nothing is redrawn here; that is left to the
    // caller.
    if (!gStageModule)
        return;
    XYStagePoint minimum, maximum;
    gStageModule->GetStageLimits(&minimum, &maximum);
    // LongRect runs top, left, bottom, right, so y comes before x.
    LongRect range = { minimum.y, minimum.x, maximum.y, maximum.x };
    SetMapRectangle(&range);
}

void CXYMapPane::TakeWorkingArea()
{
    if (!gStageModule)
        return;
    XYStagePoint topLeft, bottomRight;
    gStageModule->GetWorkingArea(&topLeft, &bottomRight);
    itsWorkArea = { topLeft.y, topLeft.x, bottomRight.y, bottomRight.x };
}

void CXYMapPane::Draw(const Rect* area)
{
    CDrawingEnvironment saved;
    // Stays alive through the whole drawing, because the patterns and the position marker are
    // fetched from resources on the way.
    auto own = OwnResources();
    Rect r = *area;
    CPaneBuffer buffer(this, &r);
    DrawBackground(r);
    const Rect travel = DrawTravelRange(r);
    DrawWorkingArea();
    if (itsGridVisible)
        DrawGrid(r, travel);
    TextFont(kGeneva);
    TextSize(kTextSize);
    TextFace(normal);
    // Names are laid over the map without erasing what is under the letters.
    TextMode(srcOr);
    DrawPoints(r);
    DrawPosition();
}

Rect CXYMapPane::MappedRange(const LongRect& range)
{
    Point topLeft, bottomRight;
    MapPointToMap(range.left, range.top, &topLeft);
    MapPointToMap(range.right, range.bottom, &bottomRight);
    Rect r = { topLeft.v, topLeft.h, bottomRight.v, bottomRight.h };
    // One pixel larger on each side: corners mapped to 10 and 50 give 9 and 51. A range without
    // extent therefore still shows as a two-pixel square.
    InsetRect(&r, -1, -1);
    return r;
}

void CXYMapPane::DrawBackground(const Rect& area)
{
    if (PixPatHandle pattern = GetPixPat(kBackgroundPattern)) {
        FillCRect(&area, pattern);
        // GetPixPat makes a new pattern on each call, so it is disposed of here on each draw.
        DisposePixPat(pattern);
        return;
    }
    BackColor(whiteColor);
    EraseRect(&area);
}

Rect CXYMapPane::DrawTravelRange(const Rect& area)
{
    const Rect travel = MappedRange(itsScale.mapRect);
    Rect inside;
    // Only the part inside the area is erased, and SectRect leaves an empty rectangle if there is
    // none. The frame below uses the full range, as framing the clipped part would draw false
    // edges along the area's border.
    SectRect(&travel, &area, &inside);
    RGBBackColor(&LCD_GRAYBACKLIGHT);
    EraseRect(&inside);
    RGBForeColor(&kBlack);
    FrameRect(&travel);
    return travel;
}

void CXYMapPane::DrawWorkingArea()
{
    PixPatHandle pattern = GetPixPat(kWorkingAreaPattern);
    // Without the pattern the working area is left out altogether, its wheat fill included.
    if (!pattern)
        return;
    const Rect area = MappedRange(itsWorkArea);
    RGBBackColor(&kWheat);
    EraseRect(&area);
    PenPixPat(pattern);
    PenSize(2, 2);
    FrameRect(&area);
    // The pen lets go of the pattern before it is disposed of.
    PenNormal();
    DisposePixPat(pattern);
}

// Dots every 10 pixels along lines every 100, counted from the inset bounds, only inside the travel range.
void CXYMapPane::DrawGrid(const Rect& area, const Rect& travel)
{
    Rect inside;
    if (!SectRect(&travel, &area, &inside))
        return;
    const long margin = itsScale.margin;
    // The margin is taken off before cutting and added back for each dot, which ties the grid to
    // the inset bounds and not to the area being redrawn. With a margin of 12 and an area top of
    // 45, 33 is cut to 30 and the first row lies at 42.
    const long top = CutToStep(area.top - margin);
    const long left = CutToStep(area.left - margin);
    // The extra step makes up for the cut, so the last row and column reach the area's edge;
    // PtInRect drops dots that overshoot.
    const long bottom = CutToStep(area.bottom - margin) + kGridStep;
    const long right = CutToStep(area.right - margin) + kGridStep;
    for (long v = top; v <= bottom; v += kGridStep) {
        // A row at a multiple of 100 gets a dot in each column, while other rows get dots only in
        // columns at multiples of 100.
        const bool line = v % kGridLine == 0;
        for (long h = left; h <= right; h += kGridStep) {
            if (!line && h % kGridLine != 0)
                continue;
            const Point dot = { short(v + margin), short(h + margin) };
            if (PtInRect(dot, &inside))
                SetCPixel(dot.h, dot.v, &kBlack);
        }
    }
}

void CXYMapPane::DrawPoints(const Rect& area)
{
    CArray* points = gStageModule ? gStageModule->GetPointsList() : nullptr;
    if (!points)
        return;
    const double units = gStageModule->GetCoordinateUnits();
    const long count = points->GetNumItems();
    Point previous = { 0, 0 };
    // CArray counts its items from 1.
    for (long i = 1; i <= count; ++i) {
        XYPointInfoRec point;
        points->GetArrayItem(&point, i);
        const Point p = itsScale.MapCalibratedPointToMap(point.x, point.y, units);
        // A hidden or distant point loses its marker and name but still goes on to the route code,
        // so the route keeps its corners.
        if (!(point.flags & XYPointInfoRec::kHiddenFlag) && Touches(p, area)) {
            RGBForeColor(&point.colour);
            PlotNthIcon(point.style, p);
            // The point's colour is for the marker alone; the name and the route are drawn in
            // black.
            RGBForeColor(&kBlack);
            MoveTo(short(p.h + kNameOffsetH), short(p.v + kNameOffsetV));
            MUtils::DrawThemeText(CBetterString(point.name), kThemeStateActive, false);
        }
        if (!itsShowPath)
            continue;
        if (i == 1) {
            // The first point has no predecessor, so the route starts from the point itself. Its
            // square spans 8 pixels either side of the centre pixel, 17 in all.
            previous = p;
            const Rect start = { short(p.v - kStartMark), short(p.h - kStartMark), short(p.v + kStartMark + 1),
                short(p.h + kStartMark + 1) };
            FrameRect(&start);
        }
        MoveTo(previous.h, previous.v);
        LineTo(p.h, p.v);
        previous = p;
    }
}

void CXYMapPane::DrawPosition()
{
    if (!gStageModule)
        return;
    XYStagePoint position;
    gStageModule->GetAbsoluteLocation(&position);
    Point p;
    MapPointToMap(position.x, position.y, &p);
    XYPointIcons::PlotColourIcon(kPositionMarker, p, true);
}
