/*
 * Paints the current measurement of a calibration over its image view. Draw picks one of three
 * routines by the kind of measurement; each takes its points from the calibration in image
 * coordinates, maps them to the view and leaves out what does not meet the area. The two ruler
 * routines also build a label, choose a side of the line's end for it and hand text and box to
 * DrawLabel, which composes it offscreen and blends it in. The routines draw in whatever colours
 * the port holds, so SetupColours has to come first.
 */
#include "documents/CCalibrationOverlay.h"

#include "foundation/CArrayIterator.h"
#include "foundation/CBetterString.h"
#include "foundation/CRegion.h"
#include "foundation/ColourPreference.h"
#include "foundation/Preferences.h"
#include "image/CCalibration.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CImageView.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "toolbox/ui/TextEdit.h"
#include "views/CDrawingEnvironment.h"

#include <cmath>
#include <cstdio>
#include <cstring>

const RGBColor LCD_GRAYBACKLIGHT = { 0x9999, 0xBBBB, 0x9999 };

namespace {

// The padding is the total added to the text's width; as the text is centred, about 5 pixels fall
// on each side.
enum { kLabelFont = 3, kLabelTextSize = 9, kLabelHeight = 13, kLabelPadding = 10 };
constexpr float kBarHalfLength = 16;
constexpr float kArrowLength = 12;
// Larger than the half bar (16) and the arrow strokes (12), so an extent grown by it takes in the
// marks at the ends even when the line itself is flat.
enum { kLineLabelMargin = 23 };
// In radians, about 45 degrees to either side of the line.
constexpr float kArrowAngle = 0.785f;
constexpr RGBColor kBlack = { 0, 0, 0 };
constexpr RGBColor kHalfBlend = { 0x8080, 0x8080, 0x8080 };

// The view changes the point in place; p is a copy, so the calibration's own coordinates stay as
// they are.
Point MapFromImage(const CImageView* view, Point p)
{
    view->MapPointFromImage(&p);
    return p;
}

// A rectangle leaves out its bottom and right edges, hence the extra 1: v = 10 grown by 3 gives 7
// to 14, seven rows with row 10 in the middle.
Rect GrownRect(Point p, short by)
{
    return Rect { SInt16(p.v - by), SInt16(p.h - by), SInt16(p.v + 1 + by), SInt16(p.h + 1 + by) };
}

// Rectangles that merely touch, or an empty one, do not meet. The common part is needed only as a
// place for SectRect to write to.
bool Meets(const Rect& a, const Rect* b)
{
    Rect common;
    return SectRect(&a, b, &common);
}

// Whether the box lies horizontally within the frame.
bool WithinHorizontally(const Rect& box, const Rect& frame)
{
    return box.left >= frame.left && box.right <= frame.right;
}

void LineBetween(Point from, int toH, int toV)
{
    MoveTo(from.h, from.v);
    LineTo(SInt16(toH), SInt16(toV));
}

// StringWidth measures in the current port's font, so font and size are set first and stay set.
// They must be the ones DrawLabel uses, or the box would not fit its text.
short LabelWidth(const CBetterString& text)
{
    TextFont(kLabelFont);
    TextSize(kLabelTextSize);
    Str255 pascal;
    text.GetPStr(pascal);
    return short(StringWidth(pascal) + kLabelPadding);
}

// Calibrations show their marks through this overlay from the moment the framework is loaded.
[[maybe_unused]] const bool kOverlayInstalled = [] {
    CCalibration::SetOverlayMaker(
        [](CImageView* view, CCalibration* calibration) -> COverlay* { return new CCalibrationOverlay(view, calibration); });
    return true;
}();

} // namespace

CCalibrationOverlay::CCalibrationOverlay(CImageView* view, CCalibration* calibration)
    : COverlay(view)
    , itsCalibration(calibration)
{
    needsDoubleBuffer = true;
}

// A failing preference must not stop the drawing, so errors end in black. The colour takes bytes
// 12 to 17 of the record; one shorter than 18 bytes is ignored, though still disposed of.
RGBColor CCalibrationOverlay::GetMeasuringColour()
{
    enum : long { kMeasuringColourOffset = 12 };
    RGBColor colour = kBlack;
    Handle record = nullptr;
    try {
        record = GetColourPref(kColourPrefDescriptor);
    } catch (...) {
        // The handle is still null if the call threw, so there is nothing to dispose of here.
        return colour;
    }
    // The record's colours are in the processor's order, as an RGBColor is.
    if (record && GetHandleSize(record) >= kMeasuringColourOffset + Size(sizeof colour))
        std::memcpy(&colour, *record + kMeasuringColourOffset, sizeof colour);
    if (record)
        DisposeHandle(record);
    return colour;
}

void CCalibrationOverlay::SetupColours()
{
    RGBBackColor(&LCD_GRAYBACKLIGHT);
    // Asked for at each drawing and not kept in the overlay.
    RGBColor measuring = GetMeasuringColour();
    RGBForeColor(&measuring);
}

void CCalibrationOverlay::Draw(Rect* area)
{
    if (!itsCalibration || !itsOwner || !area)
        return;
    SInt32 kind = itsCalibration->GetMeasureKind();
    if (kind == kMeasureNothing)
        return;
    CDrawingEnvironment environment;
    SetupColours();
    if (kind == kMeasureStraightLine)
        DrawStraightLine(area);
    else if (kind == kMeasureFreeLine)
        DrawFreeLine(area);
    else if (kind == kMeasurePoints)
        DrawPoints(area);
}

void CCalibrationOverlay::DrawPoints(const Rect* area)
{
    TextFont(kLabelFont);
    TextSize(kLabelTextSize);
    // With srcOr only the strokes of the digits are painted, and the image stays visible between
    // them.
    TextMode(srcOr);
    PenMode(srcOr);
    // The iterator wants a list that is not const; the loop only reads the marks.
    CPtrArrayIterator<CPointCount> marks(const_cast<CPtrArray<CPointCount>*>(&itsCalibration->GetMarks()));
    CPointCount* mark = nullptr;
    while (marks.Next(mark)) {
        Point p = MapFromImage(itsOwner, mark->where);
        if (!PtInRect(p, area))
            continue;
        // A frame of 4 by 4 pixels: for v = 10 it covers rows 8 to 11. The number starts 3 pixels
        // to the right, with its baseline 10 below the point.
        Rect frame = { SInt16(p.v - 2), SInt16(p.h - 2), SInt16(p.v + 2), SInt16(p.h + 2) };
        FrameRect(&frame);
        char number[16];
        std::snprintf(number, sizeof number, "%ld", long(mark->count));
        MoveTo(SInt16(p.h + 3), SInt16(p.v + 10));
        DrawText(number, 0, short(std::strlen(number)));
    }
}

CBetterString CCalibrationOverlay::LabelText() const
{
    CBetterString text;
    text.SetFromDouble(itsCalibration->GetMeasuredLength(), CBetterString::kFixedFormat, 3);
    text += " ";
    Str255 units;
    itsCalibration->GetUnitsString(units);
    text += units;
    return text;
}

void CCalibrationOverlay::DrawStraightLine(const Rect* area)
{
    Point start = MapFromImage(itsOwner, itsCalibration->GetLineStart());
    Point end = MapFromImage(itsOwner, itsCalibration->GetLineEnd());
    Rect extent;
    Pt2Rect(start, end, &extent);
    InsetRect(&extent, -kLineLabelMargin, -kLineLabelMargin);
    if (!Meets(extent, area))
        return;

    // The line is drawn from left to right whichever way the user dragged it; start and end keep
    // their roles for the marks and the label.
    Point left = start.h <= end.h ? start : end;
    Point right = start.h <= end.h ? end : start;
    MoveTo(left.h, left.v);
    LineTo(right.h, right.v);

    // A line of no length has no direction: its bars and arrows are drawn as for a horizontal one.
    float slope = float(end.v - start.v) / float(end.h - start.h);
    // A vertical line gives a slope of plus or minus infinity, which atan turns into a right
    // angle. Only 0/0, the line of no length, gives NaN.
    float a = std::isnan(slope) ? 0.0f : std::atan(slope);
    // Swapping the roles of sine and cosine sets the bar square to the line: a flat line gives c =
    // 16 and s = 0, a vertical bar from v + 16 to v - 16; at 45 degrees both are 11.
    int c = int(std::cos(a) * kBarHalfLength);
    int s = int(std::sin(a) * kBarHalfLength);
    for (Point e : { start, end })
        LineBetween(Point { SInt16(e.v + c), SInt16(e.h - s) }, e.h + s, e.v - c);
    // For a flat line running right the offsets are (8, 8) and (8, -8): the strokes at start open
    // towards end, and those at end open back towards start.
    for (float b : { a + kArrowAngle, a - kArrowAngle }) {
        int p = int(std::cos(b) * kArrowLength);
        int q = int(std::sin(b) * kArrowLength);
        LineBetween(start, start.h + p, start.v + q);
        LineBetween(end, end.h - p, end.v - q);
    }

    CBetterString text = LabelText();
    short width = LabelWidth(text);
    bool forward = start.h <= end.h;
    // The label stands 8 pixels beyond the end, away from the line. With end.h = 300 and a width
    // of 60 it spans 308 to 368; if that leaves the frame, the shift by 60 + 16 puts it at 232 to
    // 292, again 8 pixels from the end.
    short left0 = short(forward ? end.h + 8 : end.h - width - 8);
    Rect box = { SInt16(end.v - 6), left0, SInt16(end.v - 6 + kLabelHeight), SInt16(left0 + width) };
    Rect frame;
    itsOwner->GetImageSrcFrame(&frame);
    if (!WithinHorizontally(box, frame))
        OffsetRect(&box, short(forward ? -(width + 16) : width + 16), 0);
    DrawLabel(text, box);
}

void CCalibrationOverlay::DrawFreeLine(const Rect* area)
{
    CRegion path(itsCalibration->GetPath());
    itsOwner->MapRgnFromImage(path);
    // The mapped region grows with the zoom, so above 100 its outline is painted in place of the
    // solid shape.
    if (itsOwner->GetZoom() > 100)
        path.MakeOutline(1);
    Point start = MapFromImage(itsOwner, itsCalibration->GetLineStart());
    Point end = MapFromImage(itsOwner, itsCalibration->GetLineEnd());
    CBetterString text = LabelText();
    short width = LabelWidth(text);

    bool leftward = itsCalibration->GetLastStepLeftward();
    // These offsets clear the end mark, which reaches 3 pixels from the end. For end.h = 200, a
    // rightward step and a width of 60, a finished line has its label at 206 to 266; during the
    // drag it is at 134 to 194, behind the end.
    short x = short(leftward ? end.h - 5 : end.h + 6);
    short boxLeft;
    if (itsCalibration->IsBeingDragged())
        boxLeft = short(leftward ? x + 12 : x - width - 12);
    else
        boxLeft = short(leftward ? x - width : x);
    Rect box = { SInt16(end.v - 6), boxLeft, SInt16(end.v + 7), SInt16(boxLeft + width) };
    Rect frame;
    itsOwner->GetImageSrcFrame(&frame);
    if (!WithinHorizontally(box, frame))
        OffsetRect(&box, short(leftward ? width + 11 : -(width + 11)), 0);

    Rect bounds;
    path.GetBounds(&bounds);
    // The label can lie beside the path, so its width counts in the test; that is why the text is
    // measured before anything is known to be visible.
    InsetRect(&bounds, short(-width), 0);
    if (!Meets(bounds, area))
        return;
    PaintRgn(path);
    for (Point p : { start, end }) {
        Rect mark = GrownRect(p, 3);
        FrameRect(&mark);
    }
    DrawLabel(text, box);
}

void CCalibrationOverlay::DrawLabel(const CBetterString& text, const Rect& box) const
{
    Rect local = { 0, 0, SInt16(box.bottom - box.top), SInt16(box.right - box.left) };
    if (EmptyRect(&local))
        return;
    CGWorld label(&local, 32, nullptr, 0);
    {
        // The inner block ends the lock before the copy, so that the blend goes to the view's port
        // and not to the label's own.
        CGWLocker lock(label, true);
        RGBBackColor(&LCD_GRAYBACKLIGHT);
        EraseRect(&local);
        RGBForeColor(&kBlack);
        TextFont(kLabelFont);
        TextSize(kLabelTextSize);
        TETextBox(static_cast<const char*>(text), text.length(), &local, teCenter);
        FrameRect(&local);
    }
    // In blend mode this colour is the weight of the source: 0x8080 of 0xFFFF mixes label and
    // image about half and half. It belongs to the port, so it is set once the view's port is
    // current again.
    OpColor(&kHalfBlend);
    label.CopyToCurrent(&local, &box, blend, nullptr);
}
