/*
 * Works out, draws and hit-tests a scale bar set in one corner of the visible rectangle.
 * GetNiceScaleBarWidth turns the wanted width into a round length and the pixel width that matches
 * it, and Draw passes these on to the bar and its label. GetScaleBarOrigin places the bar for
 * drawing, label and hit test alike, so they stay together. These results are not stored, so a
 * changed zoom or calibration takes effect at the next call.
 */
#include "documents/CScaleBarDrawTool.h"

#include "documents/CLayerPanorama.h"
#include "image/CCalibration.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "views/CDrawingEnvironment.h"

#include <algorithm>
#include <cmath>

namespace {

enum { kScaleFont = 3, kScaleTextSize = 10, kFreeEndWidth = 4 };

bool IsRightCorner(SInt16 corner)
{
    return corner == kScaleBarBottomRight || corner == kScaleBarTopRight;
}

bool IsTopCorner(SInt16 corner)
{
    return corner == kScaleBarTopRight || corner == kScaleBarTopLeft;
}

// Rounds a length in units (0.5 or more) to 1-4, a multiple of 5 below 100, or a multiple of 10.
float RoundToNiceLength(float x)
{
    // Here 0.5 can round to 0, which is raised to 1. Further up, 12 becomes 10, 13 becomes 15, 98
    // becomes 100 and 137 becomes 140.
    if (x <= 4.5f) {
        float nice = std::nearbyintf(x);
        return nice == 0 ? 1 : nice;
    }
    float step = x < 100 ? 5 : 10;
    float r = std::fmod(x, step);
    return r < step / 2 ? x - r : x + (step - r);
}

} // namespace

CScaleBarDrawTool::CScaleBarDrawTool(
    CCalibration* calibration, UInt32 verticalMargin, UInt32 horizontalMargin, UInt32 barWidth, UInt32 thickness)
    : calibration(calibration)
    , corner(kScaleBarBottomLeft)
    , colour { 0, 0, 0 }
    , verticalMargin(verticalMargin)
    , horizontalMargin(horizontalMargin)
    , barWidth(barWidth)
    , thickness(thickness)
    , scaleForZoom(true)
    , showScaleLength(true)
{
}

SInt16 CScaleBarDrawTool::GetEffectiveCorner() const
{
    // Any corner value outside this range is treated as bottom left.
    if (corner >= kScaleBarBottomRight && corner <= kScaleBarTopLeft)
        return corner;
    return kScaleBarBottomLeft;
}

UInt32 CScaleBarDrawTool::GetNiceScaleBarWidth(float& niceLength) const
{
    float zoomFactor = 1;
    if (scaleForZoom && calibration && calibration->GetView() && calibration->GetView()->GetZoom() > 0)
        zoomFactor = 100.0f / float(calibration->GetView()->GetZoom());
    double unitsX = 1, unitsY = 1;
    if (calibration)
        calibration->GetCalibration(&unitsX, &unitsY);
    // The wanted width in units: 100 pixels at 0.64 units each and 200% zoom give 32, which rounds
    // to 30; the bar is then 100 x 30 / 32 = 93 pixels long.
    float x = float(barWidth) * float(unitsX) * zoomFactor;
    // Written as a negation so that a NaN also leaves here; lengths below 0.5 stay unrounded.
    if (!(x >= 0.5f)) {
        niceLength = x;
        return barWidth;
    }
    niceLength = RoundToNiceLength(x);
    float pixels = float(barWidth) * niceLength / x;
    if (!(pixels > 0))
        return 0;
    // 4294967040 is the largest float below 2^32; converting anything from 2^32 up to UInt32 would
    // be undefined.
    return pixels >= 4294967040.0f ? UInt32(0xFFFFFF00) : UInt32(pixels);
}

Point CScaleBarDrawTool::GetScaleBarOrigin(UInt32 barLength, UInt32, Rect visible) const
{
    SInt16 where = GetEffectiveCorner();
    // At the bottom corners the margin is measured to the bar's top edge: with bottom 400 and
    // margin 30 the bar starts at 370 and extends downwards.
    long top = IsTopCorner(where) ? long(visible.top) + verticalMargin : long(visible.bottom) - verticalMargin;
    long left = IsRightCorner(where) ? long(visible.right) - (long(barLength) + horizontalMargin)
                                     : long(visible.left) + horizontalMargin;
    return Point { SInt16(std::clamp(top, -32767L, 32767L)), SInt16(std::clamp(left, -32767L, 32767L)) };
}

Rect CScaleBarDrawTool::GetScaleBarRect(Rect visible) const
{
    float nice;
    UInt32 length = GetNiceScaleBarWidth(nice);
    Point origin = GetScaleBarOrigin(length, thickness, visible);
    long right = std::min(long(origin.h) + long(std::min<UInt32>(length, 65535)), 32767L);
    long bottom = std::min(long(origin.v) + long(std::min<UInt32>(thickness, 65535)), 32767L);
    return Rect { origin.v, origin.h, SInt16(bottom), SInt16(right) };
}

Point CScaleBarDrawTool::GetScaleTextOrigin(UInt32 barLength, UInt32 barThickness, Rect visible) const
{
    Point origin = GetScaleBarOrigin(barLength, barThickness, visible);
    // Baseline of the label: a bar at 370 that is 4 thick ends at 374, and its text stands on 383.
    long v = long(origin.v) + 2 * long(std::min<UInt32>(barThickness, 65535)) + 5;
    origin.v = SInt16(std::min(v, 32767L));
    return origin;
}

void CScaleBarDrawTool::DrawTheBar(Point origin, UInt32 length, UInt32 barThickness) const
{
    // The QuickDraw pen hangs below its point, so one horizontal line with a pen as tall as the
    // bar fills it.
    PenSize(1, short(std::min<UInt32>(barThickness, 32767)));
    MoveTo(origin.h, origin.v);
    Line(short(std::min<UInt32>(length, 32767)), 0);
    PenNormal();
}

void CScaleBarDrawTool::DrawTheScale(Point origin, const CBetterString& text, UInt32 barLength, Boolean) const
{
    TextFont(kScaleFont);
    TextFace(bold);
    TextMode(srcOr);
    TextSize(kScaleTextSize);
    Str255 pascal;
    text.GetPStr(pascal);
    double h = double(origin.h) + double(barLength) / 2 - double(StringWidth(pascal)) / 2;
    MoveTo(SInt16(std::clamp(h, -32767.0, 32767.0)), origin.v);
    DrawString(pascal);
}

CBetterString CScaleBarDrawTool::GetTheScaleString(float niceLength) const
{
    CBetterString text;
    if (!calibration)
        return text;
    // Nice lengths of 1 or more are whole numbers; smaller ones are unrounded and need the
    // decimals.
    text.SetFromDouble(niceLength, CBetterString::kFixedFormat, niceLength >= 1 ? 0 : 5);
    text += " ";
    Str255 units;
    calibration->GetUnitsString(units);
    text += units;
    return text;
}

void CScaleBarDrawTool::Draw(const Rect* visible, Boolean printing) const
{
    CDrawingEnvironment environment;
    RGBForeColor(&colour);
    float nice;
    UInt32 length = GetNiceScaleBarWidth(nice);
    DrawTheBar(GetScaleBarOrigin(length, thickness, *visible), length, thickness);
    if (showScaleLength)
        DrawTheScale(GetScaleTextOrigin(length, thickness, *visible), GetTheScaleString(nice), length, printing);
}

short CScaleBarDrawTool::GetHitPart(Point where, Rect visible) const
{
    if (EmptyRect(&visible))
        return kScaleBarNoPart;
    Rect bar = GetScaleBarRect(visible);
    if (!PtInRect(where, &bar))
        return kScaleBarNoPart;
    // The free end is the 4 pixels farthest from the corner: a bar from 20 to 113 at the left has
    // its body up to 109. A bar of 4 pixels or fewer is all free end.
    Rect body = bar;
    if (IsRightCorner(GetEffectiveCorner()))
        body.left = SInt16(std::min<int>(body.left + kFreeEndWidth, body.right));
    else
        body.right = SInt16(std::max<int>(body.right - kFreeEndWidth, body.left));
    return PtInRect(where, &body) ? kScaleBarBody : kScaleBarFreeEnd;
}
