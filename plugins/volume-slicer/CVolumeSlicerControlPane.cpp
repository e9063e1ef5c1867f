/*
 * Keeps a line and a signed side length in pane pixels and derives the second line, the arrow and
 * the slice line from them. A drag runs from DoClick through DragStep to one of the change
 * methods, which move the line or the side length, recompute the side vector and then the second
 * line. The pane is redrawn before its dependants are told. Drawing works from a scaled copy of
 * the layer's image and from the origin that Draw stores first. One scale factor links pane pixels
 * to image pixels.
 */
#include "CVolumeSlicerControlPane.h"

#include "foundation/ArrowGeometry.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"
#include "views/C3DPaneBorder.h"
#include "views/CDrawingEnvironment.h"
#include "views/CPaneBuffer.h"
#include "views/Scale2Rects.h"
#include "views/ToolboxUtilities.h"

#include <algorithm>
#include <cmath>

extern short gRB;

namespace {

constexpr long kBorderFlags = 128;
constexpr short kHandleCursor = 139;
constexpr short kArrowHeadSize = 13;
constexpr long kGreenColour = 341;
constexpr long kCyanColour = 273;
constexpr long kBlueColour = 409;
constexpr Pattern kSliceLinePattern { { 0xAA, 0xAA, 0x55, 0x55, 0xAA, 0xAA, 0x55, 0x55 } };
// A Point lists v before h, so the default line runs level from (30, 70) to (200, 70) in x and y.
const Point kDefaultStart { 70, 30 };
const Point kDefaultEnd { 70, 200 };

bool operator==(Point a, Point b)
{
    return a.h == b.h && a.v == b.v;
}

// Whole-number division drops the half: ends at 30 and 201 give 115, the same as 30 and 200.
Point MiddleOf(Point a, Point b)
{
    return Point { short((a.v + b.v) / 2), short((a.h + b.h) / 2) };
}

// The 9 x 9 handle around p.
bool Hits(Point handle, Point p)
{
    return p.h >= handle.h - 4 && p.h < handle.h + 5 && p.v >= handle.v - 4 && p.v < handle.v + 5;
}

// One step toward 0: a side length within 1 of it becomes 0, where the search ends.
double TowardZero(double length)
{
    if (std::fabs(length) <= 1.0)
        return 0.0;
    return length > 0 ? length - 1.0 : length + 1.0;
}

// Each element truncated toward zero and limited to the area; true when one had to be limited.
bool LimitToArea(X2Vector<double>& p)
{
    const double x = std::trunc(p.X()), y = std::trunc(p.Y());
    const double lx = std::clamp(x, 0.0, double(CVolumeSlicerControlPane::kAreaWidth));
    const double ly = std::clamp(y, 0.0, double(CVolumeSlicerControlPane::kAreaHeight));
    p = X2Vector<double>(lx, ly);
    return lx != x || ly != y;
}

void Line(Point origin, Point a, Point b)
{
    MoveTo(short(origin.h + a.h), short(origin.v + a.v));
    LineTo(short(origin.h + b.h), short(origin.v + b.v));
}

Point Moved(Point p, Point by)
{
    return Point { short(p.v + by.v), short(p.h + by.h) };
}

} // namespace

TCL_DEFINE_CLASS_INFO(CVolumeSlicerControlPane)

CVolumeSlicerControlPane::CVolumeSlicerControlPane()
{
    CommonInit();
}

CVolumeSlicerControlPane::~CVolumeSlicerControlPane() = default;

// The side length of 0 puts the second line on the first, which the pane treats as a single line.
// The side vector comes last because it is computed from the default ends.
void CVolumeSlicerControlPane::CommonInit()
{
    image.reset();
    wantsClicks = true;
    lineStart = secondStart = kDefaultStart;
    lineEnd = secondEnd = kDefaultEnd;
    lineMiddle = secondMiddle = MiddleOf(kDefaultStart, kDefaultEnd);
    lineVector = sideVector = X2Vector<double>();
    baseLength = sideLength = currentSlice = 0.0;
    scale = 1.0;
    area = Rect { 0, 0, kAreaHeight, kAreaWidth };
    CalculateSideVector();
}

void CVolumeSlicerControlPane::MakeBorder()
{
    auto* border = new C3DPaneBorder(kBorderFlags);
    SetBorder(border);
    const Rect margin { -2, -2, 2, 2 };
    border->SetMargin(&margin);
}

// Takes its own scaled 32-bit copy, so the pane draws without the source afterwards. The lines
// stay where they are in pane pixels, so the same side length means another distance in the image
// once the scale changes.
void CVolumeSlicerControlPane::SetGWorld(const CGWorld& source)
{
    source.GetSize(&sourceBounds);
    imageRect = sourceBounds;
    BetterScale2Rects(&imageRect, &kImageBox);
    const Rect scaled { 0, 0, short(imageRect.bottom - imageRect.top), short(imageRect.right - imageRect.left) };
    auto copy = std::make_unique<CGWorld>(&scaled, 32, nullptr, 0);
    {
        // Both images are locked only for the copy. The finished copy replaces the old image after
        // the locks are gone, so a failure up to there leaves the old image in place.
        CGWLocker from(source, false), to(*copy, false);
        copy->CopyIn(&source, &sourceBounds, &scaled, srcCopy, nullptr);
    }
    image = std::move(copy);
    // Image pixels per pane pixel: an image 960 wide that is shown 240 wide gives 4. The lower
    // limit of 1 keeps a zero width from dividing.
    scale = double(sourceBounds.right - sourceBounds.left) / double(std::max<short>(scaled.right, 1));
    Refresh();
}

// The side vector has to follow the new ends before the second line is placed with it. Side
// lengths and positions that are not finite count as 0, so they can't spread into the points.
void CVolumeSlicerControlPane::UseTheseSettings(
    Point start, Point end, double side, double current, const RGBColor& colour)
{
    lineStart = start;
    lineEnd = end;
    sideLength = std::isfinite(side) ? side : 0.0;
    CalculateSideVector();
    const X2Vector<double> shift = sideVector * sideLength;
    secondStart = (X2Vector<double>(start) + shift).ToPoint();
    secondEnd = (X2Vector<double>(end) + shift).ToPoint();
    UpdateMiddles();
    currentSlice = std::isfinite(current) ? current : 0.0;
    background = colour;
    Refresh();
}

// Converts to pane pixels: position 100 at scale 4 is stored as 25. Nothing is redrawn here; the
// caller asks for that.
void CVolumeSlicerControlPane::SetCurrentSlice(double position)
{
    currentSlice = position / scale;
}

Point CVolumeSlicerControlPane::GetLineStartPoint() const
{
    return sideLength < 0 ? lineEnd : lineStart;
}

Point CVolumeSlicerControlPane::GetLineEndPoint() const
{
    return sideLength < 0 ? lineStart : lineEnd;
}

// ---- Geometry ------------------------------------------------------------------------------------------------------

void CVolumeSlicerControlPane::CalculateOriginalLineVector()
{
    lineVector = X2Vector<double>(lineEnd) - X2Vector<double>(lineStart);
    CalculateBaseLength();
}

void CVolumeSlicerControlPane::CalculateBaseLength()
{
    baseLength = lineVector.Length();
}

// The base length is measured before the vector is normalised, otherwise it would come out as 1.
// The side vector is the line turned a quarter: the default line (170, 0) becomes (1, 0) and its
// side (0, 1), so positive side lengths lie below it on the screen.
void CVolumeSlicerControlPane::CalculateSideVector()
{
    CalculateOriginalLineVector();
    lineVector.Normalise();
    sideVector = X2Vector<double>(-lineVector.Y(), lineVector.X());
}

// Projects the mouse on the side vector, so movement along the line has no effect. With the
// default line, a mouse at y 120 gives 50 and one at y 40 gives -30, whatever its x.
void CVolumeSlicerControlPane::CalculateSideLength(Point mouse)
{
    CalculateSideVector();
    sideLength = sideVector.Dot(X2Vector<double>(mouse) - X2Vector<double>(lineStart));
}

// Truncates as LimitToArea does, and both far edges count as inside: x 320.9 is inside, 321 is
// not.
bool CVolumeSlicerControlPane::CheckPointIsInControlPane(const X2Vector<double>& p) const
{
    const double x = std::trunc(p.X()), y = std::trunc(p.Y());
    return x >= 0 && x <= kAreaWidth && y >= 0 && y <= kAreaHeight;
}

// Moves the line without changing its length or direction, so lineVector must still be the full
// line here. Limiting one end shifts the other, so the passes go on until neither had to be
// limited. A 170-pixel level line whose start falls at -85 is put at 0 to 170 in the first pass
// and confirmed in the second.
void CVolumeSlicerControlPane::UpdateOriginalLineEnds(X2Vector<double>& a, X2Vector<double>& b)
{
    const X2Vector<double> line = lineVector;
    for (bool changed = true; changed;) {
        changed = LimitToArea(a);
        b = a + line;
        changed |= LimitToArea(b);
        a = b - line;
    }
}

void CVolumeSlicerControlPane::UpdateSecondLineEnds()
{
    if (!std::isfinite(sideLength))
        sideLength = 0.0;
    const X2Vector<double> start(lineStart), end(lineEnd);
    X2Vector<double> first, last;
    // Pulling in the second end also shortens the length that the first was placed with, so both
    // are placed again until a pass moves nothing. For the default line a length of 300 would
    // reach y 370 and is cut to 214, which ends at 284.
    for (;;) {
        bool moved = false;
        // Pulls the side length toward 0 until the end lies in the area; a line that is itself outside stops at 0.
        const auto pull = [&](const X2Vector<double>& from, X2Vector<double>& candidate) {
            candidate = from + sideVector * sideLength;
            while (!CheckPointIsInControlPane(candidate) && sideLength != 0.0) {
                sideLength = TowardZero(sideLength);
                candidate = from + sideVector * sideLength;
                moved = true;
            }
        };
        pull(start, first);
        pull(end, last);
        if (!moved)
            break;
        // Dependants hear of the new side length before the second line's points are stored, so
        // only the length can be relied on at that moment.
        BroadcastChange(kSecondLineMoved, nullptr);
    }
    secondStart = first.ToPoint();
    secondEnd = last.ToPoint();
    UpdateMiddles();
}

void CVolumeSlicerControlPane::UpdateMiddles()
{
    lineMiddle = MiddleOf(lineStart, lineEnd);
    secondMiddle = MiddleOf(secondStart, secondEnd);
}

// ---- The mouse -----------------------------------------------------------------------------------------------------

short CVolumeSlicerControlPane::WhereOnLine(Point p) const
{
    // The ends are tested first and win where handles overlap. With two lines the second middle
    // goes before the line's own, so a second line pulled out only a little can still be caught.
    if (Hits(lineStart, p))
        return kStartHandle;
    if (Hits(lineEnd, p))
        return kEndHandle;
    if (!(secondStart == lineStart)) {
        if (Hits(secondMiddle, p))
            return kSecondMiddle;
        if (Hits(lineMiddle, p))
            return kLineMiddle;
    } else if (Hits(lineMiddle, p)) {
        // The middle of a single line pulls out the second line.
        return kSecondMiddle;
    }
    return kNothing;
}

bool CVolumeSlicerControlPane::LineEndChanged(short part, Point mouse)
{
    if (part != kStartHandle && part != kEndHandle)
        return false;
    (part == kStartHandle ? lineStart : lineEnd) = mouse;
    // The length is measured again in every case: the slices' width follows it.
    CalculateSideVector();
    // The side length outlives the drag, so the second line turns with the line and is shortened
    // where it would leave the area.
    if (!(lineStart == secondStart)) {
        UpdateSecondLineEnds();
    } else {
        secondStart = lineStart;
        secondEnd = lineEnd;
        UpdateMiddles();
    }
    return true;
}

bool CVolumeSlicerControlPane::OriginalLineThumbChanged(Point mouse)
{
    // The full line vector is needed to centre the line on the mouse; CalculateSideVector below
    // turns it into a unit vector again, so the order matters.
    CalculateOriginalLineVector();
    X2Vector<double> a = X2Vector<double>(mouse) - lineVector * 0.5;
    X2Vector<double> b = a + lineVector;
    UpdateOriginalLineEnds(a, b);
    lineStart = a.ToPoint();
    lineEnd = b.ToPoint();
    CalculateSideVector();
    UpdateSecondLineEnds();
    return true;
}

bool CVolumeSlicerControlPane::SecondLineThumbChanged(Point mouse)
{
    CalculateSideLength(mouse);
    UpdateSecondLineEnds();
    return true;
}

Point CVolumeSlicerControlPane::Origin()
{
    LongPt corner { frame.top, frame.left };
    FrameToQD(&corner, &origin);
    return origin;
}

Point CVolumeSlicerControlPane::PinnedMouse()
{
    // GetMouse answers in the local coordinates of the current port, so the pane has to be
    // prepared first.
    Prepare(false);
    Point mouse;
    GetMouse(&mouse);
    const Point at = Origin();
    mouse = Point { short(mouse.v - at.v), short(mouse.h - at.h) };
    mouse.h = std::clamp<short>(mouse.h, 0, short(kAreaWidth - 1));
    mouse.v = std::clamp<short>(mouse.v, 0, short(kAreaHeight - 1));
    return mouse;
}

// A mouse that has not moved changes nothing, which spares the redraw and the broadcasts while the
// button is merely held.
bool CVolumeSlicerControlPane::DragStep(short part, Point mouse)
{
    if (mouse == lastMouse)
        return false;
    bool changed = false;
    if (part == kStartHandle || part == kEndHandle)
        changed = LineEndChanged(part, mouse);
    else if (part == kLineMiddle)
        changed = OriginalLineThumbChanged(mouse);
    else if (part == kSecondMiddle)
        changed = SecondLineThumbChanged(mouse);
    lastMouse = mouse;
    return changed;
}

void CVolumeSlicerControlPane::DoClick(Point hitPt, short, long)
{
    const Point at = Origin();
    const Point hit { short(hitPt.v - at.v), short(hitPt.h - at.h) };
    const short part = WhereOnLine(hit);
    if (part == kNothing)
        return;
    lastMouse = hit;
    while (StillDown()) {
        if (DragStep(part, PinnedMouse())) {
            // The pane draws itself before dependants are told. The second line's message goes
            // before the line's, because the dialog renews its slice step on the first and its
            // preview on the second.
            RedrawNow();
            if (part == kSecondMiddle)
                BroadcastChange(kSecondLineMoved, nullptr);
            BroadcastChange(kLineMoved, nullptr);
        }
        CThread::Yield(0);
    }
}

void CVolumeSlicerControlPane::AdjustCursor(Point where, RgnHandle mouseRgn)
{
    const Point at = Origin();
    if (WhereOnLine(Point { short(where.v - at.v), short(where.h - at.h) }) != kNothing) {
        if (CursHandle cursor = GetCursor(kHandleCursor))
            SetCursor(*cursor);
    } else {
        CPane::AdjustCursor(where, mouseRgn);
    }
    // Emptied after the call to CPane, so that no region set there is handed back.
    if (mouseRgn)
        SetEmptyRgn(mouseRgn);
}

// ---- Drawing -------------------------------------------------------------------------------------------------------

void CVolumeSlicerControlPane::SetupThemeState()
{
    Pattern white;
    BackPat(GetQDGlobalsWhite(&white));
}

// Draws at once instead of waiting for an update, since the loop in DoClick holds control until
// the button is released.
void CVolumeSlicerControlPane::RedrawNow()
{
    Rect r;
    FrameToQDR(&frame, &r);
    Prepare(true);
    Draw(&r);
}

void CVolumeSlicerControlPane::Draw(const Rect* drawArea)
{
    if (!image)
        return;
    Rect buffered = *drawArea;
    // From here the drawing goes through the buffer. Origin and UpdateMiddles come next because
    // the Show methods read the stored origin and middles; the later ones draw over the earlier.
    CPaneBuffer buffer(this, &buffered);
    Origin();
    UpdateMiddles();
    ShowImage();
    ShowOriginalLine();
    ShowSecondLine();
    ShowCurrentSliceLine();
    ShowArrow();
}

void CVolumeSlicerControlPane::ShowImage()
{
    CDrawingEnvironment environment;
    Rect whole = area, shown = imageRect;
    OffsetRect(&whole, origin.h, origin.v);
    OffsetRect(&shown, origin.h, origin.v);
    Rect scaled;
    image->GetSize(&scaled);
    {
        CGWLocker lock(*image, false);
        image->CopyToCurrent(&scaled, &shown, short(int(srcCopy) | int(kDitherCopyBit)), nullptr);
    }
    toolbox::OwnedRegion around, inside;
    if (!around || !inside)
        return;
    // Only the area outside the image is erased with the background colour, so the image just
    // copied is left alone.
    RectRgn(around.get(), &whole);
    RectRgn(inside.get(), &shown);
    DiffRgn(around.get(), inside.get(), around.get());
    RGBBackColor(&background);
    EraseRgn(around.get());
}

void CVolumeSlicerControlPane::ShowOriginalLine()
{
    CDrawingEnvironment environment;
    ForeColor(redColor);
    Line(origin, lineStart, lineEnd);
    for (Point p : { lineStart, lineEnd, lineMiddle })
        DrawSICN(gRB, 1, Moved(p, Point { short(origin.v - 2), short(origin.h - 2) }));
}

void CVolumeSlicerControlPane::ShowSecondLine()
{
    if (secondStart == lineStart)
        return;
    CDrawingEnvironment environment;
    PenMode(patCopy);
    ForeColor(kGreenColour);
    Line(origin, secondStart, secondEnd);
    DrawSICN(gRB, 2, Moved(secondMiddle, Point { short(origin.v - 4), short(origin.h - 4) }));
}

// Drawing can change state here: when the second line has crossed to the other side, the slice
// goes back to the first line and dependants are told. A slice at 20 with a side length of -5 is
// reset, while a side length of 0 resets nothing.
void CVolumeSlicerControlPane::ShowCurrentSliceLine()
{
    if ((currentSlice > 0 && sideLength < 0) || (currentSlice < 0 && sideLength > 0)) {
        currentSlice = 0;
        BroadcastChange(kCurrentSliceReset, nullptr);
    }
    CDrawingEnvironment environment;
    PenMode(patCopy);
    ForeColor(kCyanColour);
    PenPat(&kSliceLinePattern);
    const X2Vector<double> shift = sideVector * currentSlice;
    Line(origin, (X2Vector<double>(lineStart) + shift).ToPoint(), (X2Vector<double>(lineEnd) + shift).ToPoint());
    Pattern black;
    PenPat(GetQDGlobalsBlack(&black));
}

void CVolumeSlicerControlPane::ShowArrow()
{
    if (secondStart == lineStart)
        return;
    CDrawingEnvironment environment;
    ForeColor(kBlueColour);
    Line(origin, lineMiddle, secondMiddle);
    toolbox::OwnedRegion head;
    // Without a region there is no arrow head to draw, and the whole drawing fails with a memory
    // error.
    if (!head)
        Failure(memFullErr, 0);
    const Point from = Moved(lineMiddle, origin), tip = Moved(secondMiddle, origin);
    MakeArrowHeadRgn(from, tip, kArrowHeadSize, head.get());
    PaintRgn(head.get());
}
