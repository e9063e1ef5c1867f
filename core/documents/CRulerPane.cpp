/*
 * Draws ticks and labels at screen-pixel distances from a stored origin and keeps an inverted line
 * at the mouse position. Draw first has CalcGraticules choose the spacing, which DrawGraticule and
 * DrawLabels then share through minorStep and majorFactor, and paints the cursor line last.
 * Messages bring a new calibration or mouse position, while SetLocalPixelOrigin and OffsetRuler
 * move the origin. The line is painted in XOR mode, so it must be on screen exactly once between
 * updates for the next update to remove it.
 */
#include "documents/CRulerPane.h"

#include "controls/MUtils.h"
#include "documents/CInfoBarPane.h"
#include "documents/CLayerPanorama.h"
#include "image/CCalibration.h"
#include "image/CGWorld.h"
#include "image/RotatedText.h"
#include "toolbox/ui/Appearance.h"
#include "views/CPaneBuffer.h"
#include "views/DrawingUtilities.h"
#include "views/RedrawPane.h"

namespace {

constexpr short kApplicationFont = 1;
constexpr short kRulerTextSize = 9;
constexpr short kBlueColour = 409;
constexpr short kPenModePatXor = 10;
constexpr short kLargestSpacedZoom = 3200;

} // namespace

CRulerPane::CRulerPane(
    CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short h, short v, Boolean isVertical)
    : CPane(enclosure, supervisor, aWidth, aHeight, h, v, isVertical ? sizFIXEDLEFT : sizELASTIC,
        isVertical ? sizELASTIC : sizFIXEDTOP)
    , calibration(nullptr)
    , panorama(nullptr)
    , majorFactor(8)
    , minorStep(5)
    , smallTickLength(2)
    , bigTickLength(0)
    , fontHeight(0)
    , originH(-1)
    , originV(-1)
    , decimals(0)
    , vertical(isVertical)
    , cursorV(-1)
    , cursorH(-1)
{
    Prepare(true);
    UseRulerFont();
    FontInfo info;
    GetFontInfo(&info);
    fontHeight = short(info.ascent + info.descent + info.leading);
    // What the text line leaves of the strip: a font height of 12 gives ticks of 20 - 12 - 2 = 6
    // pixels.
    bigTickLength = short(kThickness - fontHeight - 2);
    SetWantsClicks(true);
}

void CRulerPane::UseRulerFont()
{
    TextFont(kApplicationFont);
    TextSize(kRulerTextSize);
    TextFace(normal);
}

void CRulerPane::SetCalibration(CCalibration* newCalibration)
{
    decimals = 2;
    calibration = newCalibration;
}

void CRulerPane::SetPanorama(CLayerPanorama* newPanorama)
{
    panorama = newPanorama;
    if (panorama)
        DependUpon(panorama);
}

short CRulerPane::Zoom() const
{
    return panorama ? panorama->GetZoom() : short(100);
}

void CRulerPane::ProviderChanged(CCollaborator*, long reason, void* info)
{
    if (reason == 'cal ') {
        SetCalibration(static_cast<CCalibration*>(info));
        Refresh();
    } else if (reason == 'maus' && info && panorama) {
        // Copied, so that the mapping leaves the sender's point as it was. The point goes from
        // image to panorama frame to window coordinates; UpdateCursorPosition does the last step
        // into this pane's frame.
        Point p = *static_cast<Point*>(info);
        panorama->MapPointFromImage(&p);
        LongPt inView { p.v, p.h };
        Point window;
        panorama->FrameToWind(&inView, &window);
        UpdateCursorPosition(window);
    }
}

void CRulerPane::SetupThemeState()
{
    ::SetThemeBackground(kThemeBrushDialogBackgroundActive, GetCurrentDepth(), CurrentDepthIsColor());
}

// ---- Origin and scrolling ------------------------------------------------------------------------------------

void CRulerPane::SetLocalPixelOrigin(Point p)
{
    LongPt inRuler { p.v, p.h };
    EnclToFrame(&inRuler);
    // Stored one pixel before the origin; DrawGraticule and DrawLabels add the 1 back. An origin
    // at 50 is kept as 49 and its tick is drawn at 50.
    originH = short(inRuler.h - 1);
    originV = short(inRuler.v - 1);
}

void CRulerPane::OffsetRuler(short dh, short dv)
{
    if (!ReallyVisible())
        return;
    short delta = vertical ? dv : dh;
    if (vertical) {
        originV = short(originV - dv);
        cursorV = short(cursorV - dv);
    } else {
        originH = short(originH - dh);
        cursorH = short(cursorH - dh);
    }
    if (delta != 0)
        RedrawPane(this);
}

// ---- Spacing and labels --------------------------------------------------------------------------------------

void CRulerPane::CalcGraticules()
{
    short z = Zoom();
    // Steps are in screen pixels: 5 x 8 = 40 up to 100%, 4 x 10 = 40 up to 400%, 8 x 5 = 40 below
    // 1600% and 8 x 4 = 32 up to 3200%. At 400% a minor step of 4, and at 800% one of 8, is
    // exactly one image pixel.
    if (z <= 100) {
        minorStep = 5;
        majorFactor = 8;
    } else if (z <= 400) {
        minorStep = 4;
        majorFactor = 10;
    } else if (z < 1600) {
        minorStep = 8;
        majorFactor = 5;
    } else if (z <= kLargestSpacedZoom) {
        minorStep = 8;
        majorFactor = 4;
    }
    // The far edge of the image supplies the label to make room for. The interval doubles until a
    // third of it reaches half the label's width: width 60 and interval 40 give 13 < 30, then 26 <
    // 30, then 53, so it ends at 160.
    float length = 0;
    if (panorama) {
        Rect image;
        panorama->GetImageSrcFrame(&image);
        length = vertical ? float(image.bottom) : float(image.right);
    }
    // The widest label is about the one for the whole image.
    short widest = short(StringWidthOf(ScaleText(z, length * float(z) / 100.0f)) + 4);
    // Doubling stops before the interval outgrows 16 bits, whatever the label's width.
    while (short(minorStep * majorFactor) / 3 < widest / 2 && minorStep * majorFactor * 2 < 32767)
        majorFactor = short(majorFactor * 2);
}

CBetterString CRulerPane::ScaleText(short zoom, float distance) const
{
    float value = distance;
    if (calibration) {
        double x, y;
        Point p { short(distance), short(distance) };
        calibration->CalPoint(p, &x, &y);
        value = float(vertical ? y : x);
    }
    // Takes the zoom out of the screen distance: without a calibration, 80 pixels at 200% read 40.
    // A zoom of 0 or less counts as 100%.
    value = value * 100.0f / float(zoom > 0 ? zoom : 100);
    return FixedDecimalText(value, decimals);
}

short CRulerPane::StringWidthOf(const CBetterString& text)
{
    Str255 pascal;
    text.GetPStr(pascal);
    return StringWidth(pascal);
}

void CRulerPane::DrawScaleText(short zoom, float distance)
{
    CBetterString label = ScaleText(zoom, distance);
    Point pen;
    GetPen(&pen);
    if (!vertical) {
        Move(short(-(StringWidthOf(label) / 2) + 1), short(fontHeight - 2));
        MUtils::DrawThemeText(label, kThemeStateActive, false);
    } else {
        Str255 pascal;
        label.GetPStr(pascal);
        Rect scratch { 0, 0, 1, 1 };
        // The label is turned in an offscreen image. RotateString reports the bounds it filled,
        // and the target made from them is centred on the pen's row and starts at its column;
        // srcOr adds the letters without erasing what is beneath.
        CGWorld turned(&scratch, 32, nullptr, 0);
        Rect bounds;
        RotateString(pascal, turned, &bounds, 1, false);
        short w = short(bounds.right - bounds.left), h = short(bounds.bottom - bounds.top);
        Rect target { short(pen.v - h / 2), pen.h, short(pen.v - h / 2 + h), short(pen.h + w) };
        turned.CopyToCurrent(&bounds, &target, srcOr, nullptr);
    }
    MoveTo(pen.h, pen.v);
}

// ---- Drawing -------------------------------------------------------------------------------------------------

void CRulerPane::DrawTick(short at, short length, const Rect* area)
{
    if (vertical) {
        if (at < area->top || at >= area->bottom)
            return;
        MoveTo(short(frame.left + 1), at);
        LineTo(short(frame.left + length), at);
    } else {
        if (at < area->left || at >= area->right)
            return;
        MoveTo(at, short(frame.top + 1));
        LineTo(at, short(frame.top + length));
    }
}

void CRulerPane::DrawGraticule(const Rect* area)
{
    short major = short(minorStep * majorFactor);
    // A minor tick that falls on the half interval is drawn 2 pixels longer. With 5 x 8 that is
    // the one at 20 of 40; with 8 x 5 the middle, 20, lies between the ticks at 16 and 24, so none
    // is longer.
    short half = short(major / 2);
    ForeColor(blackColor);
    if (vertical) {
        if (area->left <= frame.left + 3) {
            MoveTo(short(frame.left + 1), area->top);
            LineTo(short(frame.left + 1), short(area->bottom - 1));
        }
    } else if (area->top <= frame.top + 1) {
        MoveTo(area->left, short(frame.top + 1));
        LineTo(short(area->right - 1), short(frame.top + 1));
    }
    short first = vertical ? area->top : area->left;
    short last = vertical ? area->bottom : area->right;
    short originAt = vertical ? originV : originH;
    for (short x = first; x < last; ++x) {
        // Distance from the origin, negative before it. The remainder is 0 at multiples on either
        // side, so the ticks run both ways.
        long i = long(x) - originAt - 1;
        if (i % major == 0) {
            ForeColor(i == 0 ? long(kBlueColour) : long(blackColor));
            DrawTick(x, bigTickLength, area);
            ForeColor(blackColor);
        } else if (i % minorStep == 0)
            DrawTick(x, short(i % half == 0 ? smallTickLength + 2 : smallTickLength), area);
    }
}

void CRulerPane::DrawLabels(const Rect*, short zoom)
{
    short major = short(minorStep * majorFactor);
    short originAt = vertical ? originV : originH;
    long farEdge = vertical ? frame.bottom : frame.right;
    // The first major tick at or before the frame's start, then every major interval across it.
    long start = vertical ? frame.top : frame.left;
    // The remainder takes the sign of the dividend: start 0, origin 49 and interval 40 give -9,
    // corrected to 31, which puts the tick at -31, 80 pixels before the origin.
    long offset = (start - originAt) % major;
    if (offset < 0)
        offset += major;
    // One interval more at each end, so that a label centred just outside the frame still shows
    // the part that reaches into it.
    for (long p = start - offset - major; p <= farEdge + major; p += major) {
        if (vertical)
            MoveTo(short(frame.left + bigTickLength + 1), short(p + 1));
        else
            MoveTo(short(p + 1), short(frame.top + bigTickLength + 1));
        DrawScaleText(zoom, float(p - originAt));
    }
}

void CRulerPane::Draw(const Rect* area)
{
    UseRulerFont();
    TextMode(srcOr);
    PenNormal();
    ClipRect(area);
    CalcGraticules();
    short zoom = Zoom();
    Rect buffered = *area;
    CPaneBuffer buffer(this, &buffered);
    EraseRect(area);
    ForeColor(blackColor);
    if (vertical) {
        MoveTo(short(frame.left + 1), short(frame.top));
        LineTo(short(frame.right), short(frame.top));
    } else {
        MoveTo(short(frame.left), short(frame.top + 1));
        LineTo(short(frame.left), short(frame.bottom));
    }
    DrawGraticule(area);
    ForeColor(blackColor);
    DrawLabels(area, zoom);
    // Painted over the finished ruler, so that UpdateCursorPosition can take the line away by
    // painting it again in the same mode.
    PenMode(kPenModePatXor);
    DrawCursorLine();
    PenNormal();
}

void CRulerPane::DrawCursorLine()
{
    // The line is three pixels wide with the cursor in the middle; the caller sets the pen mode.
    if (vertical) {
        Rect line { short(cursorV - 1), short(frame.left + 2), short(cursorV + 2), short(frame.right) };
        PaintRect(&line);
    } else {
        Rect line { short(frame.top + 2), short(cursorH - 1), short(frame.bottom), short(cursorH + 2) };
        PaintRect(&line);
    }
}

void CRulerPane::UpdateCursorPosition(Point windowPoint)
{
    if (!ReallyVisible() || !GetMacWindow())
        return;
    PortStateSaver state;
    Prepare(true);
    LongPt p;
    WindToFrame(windowPoint, &p);
    if (short(p.h) == cursorH && short(p.v) == cursorV)
        return;
    PenNormal();
    ForeColor(blackColor);
    PenMode(kPenModePatXor);
    // This second XOR painting erases the line at the old position, so it has to come before
    // cursorH and cursorV change.
    DrawCursorLine();
    cursorH = short(p.h);
    cursorV = short(p.v);
    DrawCursorLine();
    PenNormal();
}
