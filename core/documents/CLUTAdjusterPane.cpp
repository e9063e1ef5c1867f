/*
 * Edits a look-up table of byte values as a graph whose control points the user adds, drags and
 * removes. The points and lutMap describe the same curve: PointsToLUT fills the table from the
 * points, and LUTToPoints finds points that closely fit a given table. Edits by mouse,
 * SetLinearMap and GetStateFrom all finish in LUTChanged, which rebuilds the table, redraws and
 * then broadcasts. SetXSize allocates the table and has to come before anything that fills or
 * reads it. Points must stay in order of x, since both filling and hit testing walk them as
 * neighbouring pairs.
 */
#include "documents/CLUTAdjusterPane.h"

#include "foundation/CStream.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "image/CGWorld.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Regions.h"
#include "views/CApplication.h"
#include "views/CDrawingEnvironment.h"
#include "views/CPaneBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

TCL_DEFINE_CLASS_INFO(CLUTAdjusterPane)

namespace {

constexpr long kChangeTable = 'LTAc';
constexpr long kDefaultInset = 3;
constexpr long kStandardSize = 256;
constexpr long kLargestTable = 65536;
// An inner point is taken out only when the mouse is more than this far outside the graph, so a
// small slip does not remove it.
constexpr short kRemovalSlop = 8;
constexpr short kCurveSlop = 2;
constexpr short kPointCursor = 139;
constexpr short kCurveCursor = 140;

// Byte offsets of the signed big-endian 16-bit fields that IViewTemp reads from the template.
enum TemplateOffset : short { kTemplateMode = 22, kTemplateXSize = 24, kTemplateYSize = 26, kTemplateInset = 28 };

void SetCursorFrom(short id)
{
    // Without the cursor resource the present cursor stays.
    if (CursHandle cursor = GetCursor(id))
        SetCursor(*cursor);
}

Point PinnedTo(Point pt, const Rect& r)
{
    // The last pixel inside is right - 1. For an empty rectangle that would be less than left, and
    // std::clamp needs its limits in order, so the inner max makes both limits left.
    pt.h = std::clamp<short>(pt.h, r.left, short(std::max<short>(r.left, short(r.right - 1))));
    pt.v = std::clamp<short>(pt.v, r.top, short(std::max<short>(r.top, short(r.bottom - 1))));
    return pt;
}

} // namespace

CLUTAdjusterPane::CLUTAdjusterPane()
{
    // No table exists after this constructor; IViewTemp has to follow and set the sizes.
    CommonInit();
}

CLUTAdjusterPane::CLUTAdjusterPane(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, SizingOption aHSizing, SizingOption aVSizing)
    : CPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing)
{
    CommonInit();
    // Both sizes come before the linear table, whose last point is (xSize - 1, ySize - 1), here
    // (255, 255).
    SetXSize(kStandardSize);
    SetYSize(kStandardSize);
    SetLinearTable(0, -1);
}

CLUTAdjusterPane::~CLUTAdjusterPane() = default;

void CLUTAdjusterPane::CommonInit()
{
    wantsClicks = true;
    controlMode = kLUTAdjustLines;
    xSize = 0;
    // Not 0 like xSize, because the vertical conversions divide by ySize - 1.
    ySize = kStandardSize;
    inset = kDefaultInset;
    controlPoints.clear();
    lutMap.reset();
    backBuffer.reset();
    suspendDrawing = false;
}

// Older templates left the output-size word unread, so one outside 2 ... 256 means "as many outputs as
// inputs", as they had it.
void CLUTAdjusterPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* viewTemplate)
{
    CPane::IViewTemp(enclosure, supervisor, viewTemplate);
    CommonInit();
    controlMode = TLUTAdjustMode(toolbox::LoadSignedBE16(viewTemplate + kTemplateMode));
    long inputs = toolbox::LoadSignedBE16(viewTemplate + kTemplateXSize);
    long outputs = toolbox::LoadSignedBE16(viewTemplate + kTemplateYSize);
    // An output word of 0 with 128 inputs gives 128 outputs; SetYSize then limits the result to
    // 256.
    SetYSize(outputs >= 2 ? outputs : inputs);
    SetXSize(inputs);
    SetInset(toolbox::LoadSignedBE16(viewTemplate + kTemplateInset));
    SetLinearTable(0, -1);
}

// ---- Sizes and geometry ----------------------------------------------------------------------------------------

void CLUTAdjusterPane::SetXSize(long n)
{
    if (n < 2 || n > kLargestTable)
        Failure(paramErr, 0);
    // The new table is made before the old one is released, so a failure leaves the pane as it
    // was. Its entries have no set values until SetLinearTable or SetMap fills them.
    std::unique_ptr<unsigned char[]> table(new (std::nothrow) unsigned char[size_t(n)]);
    if (!table)
        Failure(memFullErr, 0);
    lutMap = std::move(table);
    xSize = n;
}

void CLUTAdjusterPane::SetYSize(long n)
{
    // At least 2 keeps ySize - 1 from being a zero divisor; at most 256 keeps each output value
    // within a byte.
    ySize = std::clamp<long>(n, 2, kStandardSize);
}

void CLUTAdjusterPane::SetInset(long pixels)
{
    inset = std::max<long>(pixels, 0);
}

void CLUTAdjusterPane::SetControlMode(TLUTAdjustMode mode)
{
    controlMode = mode;
}

long CLUTAdjusterPane::GetXSize() const
{
    return xSize;
}

long CLUTAdjusterPane::GetYSize() const
{
    return ySize;
}

long CLUTAdjusterPane::GetInset() const
{
    return inset;
}

long CLUTAdjusterPane::GraphWidth() const
{
    // The distance from the first graph pixel to the last, so one less than their number: a pane
    // 262 wide with inset 3 gives 255, which is one pixel for each of 256 entries. The lower limit
    // of 1 protects the divisions.
    return std::max<long>(width - 2 * inset - 1, 1);
}

long CLUTAdjusterPane::GraphHeight() const
{
    return std::max<long>(height - 2 * inset - 1, 1);
}

Rect CLUTAdjusterPane::GraphArea() const
{
    Rect area { 0, 0, height, width };
    InsetRect(&area, short(inset), short(inset));
    return area;
}

short CLUTAdjusterPane::ValueToPaneX(long v) const
{
    // In a 262 wide pane with 256 entries and inset 3, entry 0 lands on pixel 3 and entry 255 on
    // pixel 258.
    return short(GraphWidth() * v / std::max<long>(xSize - 1, 1) + inset);
}

short CLUTAdjusterPane::ValueToPaneY(long v) const
{
    long h = GraphHeight();
    // Pixels count downwards and values upwards, so value 0 lies at the bottom of the graph and
    // ySize - 1 at the top.
    return short(h - h * v / (ySize - 1) + inset);
}

long CLUTAdjusterPane::PaneToValueX(long px) const
{
    // The division drops fractions: with inset 0, a graph width of 100 and 256 entries, pixel 50
    // gives entry 127. Pixels outside the graph give the nearest end entry.
    return std::clamp<long>((px - inset) * (xSize - 1) / GraphWidth(), 0, std::max<long>(xSize - 1, 0));
}

long CLUTAdjusterPane::PaneToValueY(long py) const
{
    long h = GraphHeight();
    return std::clamp<long>((h - (py - inset)) * (ySize - 1) / h, 0, ySize - 1);
}

// ---- The table and its points ----------------------------------------------------------------------------------

void CLUTAdjusterPane::RequireMap() const
{
    if (!lutMap)
        Failure(memFullErr, 0);
}

// The pointer stays the pane's and is good until the next SetXSize. Entries written through it do
// not reach the points, and in a mode with points the next PointsToLUT overwrites them.
unsigned char* CLUTAdjusterPane::GetMap() const
{
    RequireMap();
    return lutMap.get();
}

void CLUTAdjusterPane::SetMap(const unsigned char* entries)
{
    RequireMap();
    // The caller must supply at least xSize bytes. Nothing is redrawn or broadcast here.
    std::memcpy(lutMap.get(), entries, size_t(xSize));
    if (controlMode == kLUTAdjustLines || controlMode == kLUTAdjustCurves)
        LUTToPoints();
}

void CLUTAdjusterPane::AddPoint(long x, long y)
{
    // The point goes to the end of the list, so callers add points in rising order of x.
    controlPoints.push_back(std::make_unique<CLUTAdjusterControlPoint>(this, x, y));
}

void CLUTAdjusterPane::RemoveAllPoints()
{
    controlPoints.clear();
}

// Fills the table without a redraw or a broadcast, which SetLinearMap adds. An x1 of -1 means the
// last entry; with 256 inputs and outputs, x0 = 0 and x1 = -1 make entry i equal to i.
void CLUTAdjusterPane::SetLinearTable(long x0, long x1)
{
    if (!lutMap)
        return;
    RemoveAllPoints();
    AddPoint(x0, 0);
    AddPoint(x1 == -1 ? xSize - 1 : x1, ySize - 1);
    PointsToLUT();
}

void CLUTAdjusterPane::SetLinearMap(long x0, long x1)
{
    if (!lutMap)
        return;
    SetLinearTable(x0, x1);
    LUTChanged();
}

void CLUTAdjusterPane::PointsToLUT()
{
    // In table mode the table itself is the original and must not be overwritten from points.
    if (controlMode == kLUTAdjustTable)
        return;
    RequireMap();
    if (controlPoints.empty())
        Failure(memFullErr, 0);
    // Clamping the index keeps a point that SetLinearTable was given outside the table from
    // writing beyond its ends.
    auto entry = [&](long x) -> unsigned char& { return lutMap[size_t(std::clamp<long>(x, 0, xSize - 1))]; };
    const CLUTAdjusterControlPoint& first = *controlPoints.front();
    const CLUTAdjusterControlPoint& last = *controlPoints.back();
    // Before the first point the curve is flat at that point's value, as it is after the last.
    for (long x = 0; x < std::min(first.x, xSize); ++x)
        entry(x) = static_cast<unsigned char>(first.y);
    for (size_t i = 0; i + 1 < controlPoints.size(); ++i) {
        long x1 = controlPoints[i]->x, y1 = controlPoints[i]->y;
        long x2 = controlPoints[i + 1]->x, y2 = controlPoints[i + 1]->y;
        // Each stretch fills x1 up to but not including x2, which the next stretch or the last
        // loop writes. From (10, 20) to (14, 30) the entries are 20, 22, 25 and 27. Two points
        // with the same x make an empty stretch, so nothing is divided by zero.
        for (long k = 0; k < x2 - x1; ++k)
            entry(x1 + k) = static_cast<unsigned char>(std::trunc(double(k) * double(y2 - y1) / double(x2 - x1) + y1));
    }
    for (long x = std::max<long>(last.x, 0); x < xSize; ++x)
        entry(x) = static_cast<unsigned char>(last.y);
}

void CLUTAdjusterPane::LUTToPoints()
{
    if (controlMode != kLUTAdjustLines)
        return;
    RequireMap();
    // The search below can rescan the rest of the table for each point it places, so a large table
    // may take a while.
    if (gWatchCursor)
        SetCursor(*gWatchCursor);
    const unsigned char* table = lutMap.get();
    RemoveAllPoints();
    long anchor = 0;
    // A flat start needs no point of its own, since PointsToLUT extends the first point to the
    // left. The anchor therefore moves to the last entry of that run.
    while (anchor + 1 < xSize && table[anchor + 1] == table[0])
        ++anchor;
    AddPoint(anchor, table[anchor]);
    long z = xSize - 1;
    // Likewise z moves to the first entry of the flat end. In a table of one value z reaches 0
    // while the anchor is at the last entry, so the main loop is skipped and one point is enough.
    while (z > 0 && table[z - 1] == table[xSize - 1])
        --z;
    while (anchor < z) {
        const double va = table[anchor];
        long end = anchor + 1;
        // The farthest end is tried first, so each line is the longest that fits. A plain ramp
        // from 0 to 255 ends up with just two points.
        for (long e = z; e > anchor; --e) {
            const long n = e - anchor;
            const double slope = (double(table[e]) - va) / double(n);
            double sum = 0;
            long k = 0;
            for (; k < n && sum <= double(n); ++k) {
                // The line is truncated as PointsToLUT truncates it, so the error measured is the
                // one the rebuilt table would have.
                double d = double(table[anchor + k]) - std::trunc(double(k) * slope + va);
                sum += d * d;
            }
            // A line is accepted when all its entries were scanned and the mean squared error is
            // below 1. A line to the very next entry has no error, so every pass moves the anchor
            // forward.
            if (k == n && sum < double(n)) {
                end = e;
                break;
            }
        }
        AddPoint(end, table[end]);
        anchor = end;
    }
}

void CLUTAdjusterPane::LUTChanged()
{
    // The table is rebuilt first, so both the redraw and whoever hears the broadcast find the new
    // values.
    PointsToLUT();
    RedrawNow();
    BroadcastChange(kChangeTable, nullptr);
}

// ---- State -----------------------------------------------------------------------------------------------------

void CLUTAdjusterPane::SaveStateTo(CStream& stream) const
{
    // Mode and both sizes come first, then either a count with that many x and y pairs or xSize
    // raw bytes. GetStateFrom reads them in the same order.
    stream << SInt32(controlMode) << SInt32(xSize) << SInt32(ySize);
    if (controlMode == kLUTAdjustLines || controlMode == kLUTAdjustCurves) {
        stream << SInt32(controlPoints.size());
        for (const Point_& point : controlPoints)
            stream << SInt32(point->x) << SInt32(point->y);
    } else if (controlMode == kLUTAdjustTable) {
        RequireMap();
        stream.PutRaw(lutMap.get(), xSize);
    }
}

void CLUTAdjusterPane::GetStateFrom(CStream& stream)
{
    SInt32 mode, savedX, savedY;
    stream >> mode >> savedX >> savedY;
    if (mode < kLUTAdjustLines || mode > kLUTAdjustTable || savedX < 1 || savedX > kLargestTable || savedY < 1)
        Failure(paramErr, 0);
    // The stream is read into these locals and checked before the pane is touched, so bad data
    // leaves the present curve alone.
    std::vector<std::pair<long, long>> points;
    std::vector<unsigned char> saved;
    if (mode == kLUTAdjustTable) {
        saved.resize(size_t(savedX));
        stream.GetRaw(saved.data(), savedX);
    } else {
        SInt32 count;
        stream >> count;
        if (count < 1 || count > savedX)
            Failure(paramErr, 0);
        for (SInt32 i = 0; i < count; ++i) {
            SInt32 x, y;
            stream >> x >> y;
            // Points may share an x but may not go backwards, which keeps the order PointsToLUT
            // needs.
            if (x < 0 || x >= savedX || y < 0 || y >= savedY || (!points.empty() && x < points.back().first))
                Failure(paramErr, 0);
            points.emplace_back(x, y);
        }
    }
    RequireMap();
    controlMode = TLUTAdjustMode(mode);
    RemoveAllPoints();
    if (mode == kLUTAdjustTable) {
        // A state saved at another size is stretched to this one: from 128 saved entries to 256,
        // entry 5 takes saved entry 2. Values scale too, so 200 of 256 levels becomes 100 of 128.
        for (long i = 0; i < xSize; ++i)
            lutMap[size_t(i)] = static_cast<unsigned char>(
                std::min<long long>(255, (long long)saved[size_t(i * savedX / xSize)] * ySize / savedY));
    } else {
        for (auto [x, y] : points)
            AddPoint(long((long long)x * xSize / savedX), long((long long)y * ySize / savedY));
    }
    LUTChanged();
}

// ---- Hit testing and the mouse ---------------------------------------------------------------------------------

long CLUTAdjusterPane::PtInWhichThumb(Point pt) const
{
    Rect area = GraphArea();
    if (!PtInRect(pt, &area))
        return 0;
    // Points are numbered from 1 so that 0 can mean none. Where squares overlap, the earlier point
    // wins.
    for (size_t i = 0; i < controlPoints.size(); ++i)
        if (controlPoints[i]->Contains(pt))
            return long(i + 1);
    return 0;
}

// The result is the list index at which a new point belongs: 0 before the first point, n after the
// last, k between points k and k + 1, and -1 when the curve is not hit. On a hit, pt is moved
// vertically onto the curve.
long CLUTAdjusterPane::PtOnLine(Point* pt) const
{
    RequireMap();
    Rect area = GraphArea();
    if (!PtInRect(*pt, &area))
        return -1;
    short curve = ValueToPaneY(lutMap[size_t(PaneToValueX(pt->h))]);
    if (std::abs(pt->v - curve) > kCurveSlop)
        return -1;
    pt->v = curve;
    const long n = CountPoints();
    if (n == 0 || pt->h < controlPoints.front()->GetPaneX())
        return 0;
    if (pt->h > controlPoints.back()->GetPaneX())
        return n;
    for (long k = 1; k < n; ++k)
        if (NthPoint(k).GetPaneX() <= pt->h && pt->h <= NthPoint(k + 1).GetPaneX())
            return k;
    return -1;
}

void CLUTAdjusterPane::DoClick(Point hitPt, short, long)
{
    long k = PtInWhichThumb(hitPt);
    if (k == 0) {
        long before = PtOnLine(&hitPt);
        if (before == -1)
            return;
        // Inserting at the index PtOnLine gave keeps the points in order of x.
        controlPoints.insert(controlPoints.begin() + before,
            std::make_unique<CLUTAdjusterControlPoint>(this, PaneToValueX(hitPt.h), PaneToValueY(hitPt.v)));
        LUTChanged();
        k = PtInWhichThumb(hitPt);
        // A coarse table can round the new point away from the mouse: with two entries, a click in
        // mid-graph becomes x = 0. The point then stays, but no drag starts.
        if (k == 0)
            return;
    }
    DragPoint(k);
}

// Drags point k (from 1) between its neighbours; an inner point taken out of the pane goes, and comes back in
// its place when the mouse returns.
void CLUTAdjusterPane::DragPoint(long k)
{
    const long n = CountPoints();
    // End points cannot be dragged out, so removal never empties the list.
    const bool isEnd = k == 1 || k == n;
    Rect drag = GraphArea();
    if (k > 1)
        drag.left = short(NthPoint(k - 1).GetPaneX() + 1);
    if (k < n)
        drag.right = NthPoint(k + 1).GetPaneX();
    // The pixel limits are not enough when one pixel covers several entries, so x is limited in
    // table values as well. Neighbours at 10 and 20 leave 11 to 19.
    const long lowest = k > 1 ? NthPoint(k - 1).x + 1 : 0;
    const long highest = k < n ? NthPoint(k + 1).x - 1 : xSize - 1;
    Rect removal = GraphArea();
    InsetRect(&removal, -kRemovalSlop, -kRemovalSlop);
    // The list owns its points through pointers, so this address stays good while the point moves
    // between the list and taken.
    CLUTAdjusterControlPoint* point = controlPoints[size_t(k - 1)].get();
    point->selected = true;
    Point_ taken;
    // No position inside the graph equals this, so the first pass of the loop sets the point.
    Point last { -32768, -32768 };
    while (WaitMouseUp()) {
        // GetMouse answers in the coordinates of the current port, which redrawing or another
        // thread may have changed since the last turn.
        Prepare(false);
        Point mouse;
        GetMouse(&mouse);
        if (!PtInRect(mouse, &removal) && !isEnd) {
            if (!taken) {
                taken = std::move(controlPoints[size_t(k - 1)]);
                // The slot left empty by the move has to go before LUTChanged walks the list.
                controlPoints.erase(controlPoints.begin() + (k - 1));
                LUTChanged();
            }
        } else {
            if (taken) {
                controlPoints.insert(controlPoints.begin() + (k - 1), std::move(taken));
                LUTChanged();
            }
            Point pinned = PinnedTo(mouse, drag);
            // A mouse at rest causes no further redraws or broadcasts.
            if (pinned.h != last.h || pinned.v != last.v) {
                // Neighbours at 10 and 11 give limits of 11 and 10, which leave no room: x then
                // stays and only y follows the mouse.
                last = pinned;
                if (lowest <= highest)
                    point->x = std::clamp(PaneToValueX(pinned.h), lowest, highest);
                point->y = PaneToValueY(pinned.v);
                LUTChanged();
            }
        }
        CThread::Yield(0);
    }
    // A point dragged out is still held by taken here, so this write is valid; the point is
    // destroyed on return.
    point->selected = false;
    RedrawNow();
}

void CLUTAdjusterPane::AdjustCursor(Point where, RgnHandle mouseRgn)
{
    LongPt framePt;
    WindToFrame(where, &framePt);
    Point pt { short(framePt.v), short(framePt.h) };
    if (mouseRgn)
        SetEmptyRgn(mouseRgn);
    if (PtInWhichThumb(pt) != 0) {
        SetCursorFrom(kPointCursor);
        return;
    }
    // The table is tested first because PtOnLine fails without one, and moving the mouse should
    // not raise an error.
    if (lutMap && PtOnLine(&pt) != -1) {
        SetCursorFrom(kCurveCursor);
        return;
    }
    CPane::AdjustCursor(where, mouseRgn);
}

// ---- Drawing ---------------------------------------------------------------------------------------------------

void CLUTAdjusterPane::SetupThemeState()
{
    CPane::SetupThemeState();
    Pattern white;
    GetQDGlobalsWhite(&white);
    BackPat(&white);
    const RGBColor kWhite { 0xFFFF, 0xFFFF, 0xFFFF };
    RGBBackColor(&kWhite);
}

void CLUTAdjusterPane::RedrawNow()
{
    if (!ReallyVisible())
        return;
    Rect area;
    FrameToWindR(&frame, &area);
    // Drawing happens at once instead of waiting for an update event, so the curve keeps up with
    // the mouse.
    DrawAll(&area);
}

// The static part of the pane is what it draws with the curve held back: the erased background, kept in a
// 32-bit image that each redraw starts from.
void CLUTAdjusterPane::UpdateBackBuffer()
{
    // The old image is released before the new one is made, so memory never has to hold both.
    backBuffer.reset();
    Rect whole { 0, 0, height, width };
    auto image = std::make_unique<CGWorld>(&whole, 32, nullptr, 0);
    image->Clear();
    backBuffer = std::move(image);
}

void CLUTAdjusterPane::DrawAll(Rect* area)
{
    // The background is made at the first visible drawing and then reused for as long as it
    // exists.
    if (!suspendDrawing && !backBuffer && ReallyVisible())
        UpdateBackBuffer();
    CPane::DrawAll(area);
}

// Each redraw starts from the static part and draws the curve over it off screen, so a dragged point does not
// flicker.
void CLUTAdjusterPane::Draw(const Rect*)
{
    if (suspendDrawing)
        return;
    Rect whole { 0, 0, height, width };
    CPaneBuffer buffer(this, &whole);
    CDrawingEnvironment environment;
    const RGBColor kBlack { 0, 0, 0 }, kWhite { 0xFFFF, 0xFFFF, 0xFFFF };
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
    // Without a background image the pane is simply erased to white.
    if (backBuffer)
        backBuffer->CopyToCurrent(&whole, &whole, srcCopy, nullptr);
    else
        EraseRect(&whole);
    switch (controlMode) {
    case kLUTAdjustLines:
        DrawLines(&whole);
        break;
    case kLUTAdjustCurves:
        DrawCurves(&whole);
        break;
    case kLUTAdjustTable:
        DrawPoints(&whole);
        break;
    }
}

void CLUTAdjusterPane::DrawLines(Rect*)
{
    if (controlPoints.empty())
        Failure(memFullErr, 0);
    // The line starts flat from the left edge of the graph, matching how PointsToLUT fills the
    // entries before the first point.
    MoveTo(short(inset), controlPoints.front()->GetPaneY());
    for (const Point_& point : controlPoints) {
        LineTo(point->GetPaneX(), point->GetPaneY());
        point->Plot();
        // The next stretch has to start at the point itself, wherever Plot left the pen.
        MoveTo(point->GetPaneX(), point->GetPaneY());
    }
    // The curve runs flat to the last graph pixel, as the table does after the last point.
    LineTo(short(width - inset - 1), controlPoints.back()->GetPaneY());
}

void CLUTAdjusterPane::DrawCurves(Rect*)
{
}

void CLUTAdjusterPane::DrawPoints(Rect*)
{
    RequireMap();
    // Here the curve comes from the table, not the points: the pen starts at the left edge at the
    // height of entry 0 and joins every entry in turn.
    MoveTo(short(inset), ValueToPaneY(lutMap[0]));
    for (long i = 0; i < xSize; ++i)
        LineTo(ValueToPaneX(i), ValueToPaneY(lutMap[size_t(i)]));
}
