/*
 * Draws a focus position as digits with its unit, and beside them a small marker on a five-tick
 * scale. Positions arrive in tenths of a micrometre. SetValue turns them into text at once, but
 * the marker is only flagged through itsRecalculate and worked out when the range finder is next
 * drawn. Nothing of the scale or marker appears until SetThresholds has switched them on.
 */
#include "CConixDisplay.h"

#include "CConix.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "views/CDrawingEnvironment.h"
#include "views/RedrawPane.h"
#include "views/ToolboxUtilities.h"

#include <cstdlib>

namespace {

const char* const kNoValue = "----.-  ";
enum : short { kInRangeIcon = 1, kOutOfRangeIcon = 2 };
enum : short { kScaleLeft = 10, kMarkerLeft = 14, kMarkerRight = 23, kUnitFont = 3, kUnitSize = 9 };
// The marker's box starts one above itsMarker and is 9 high, so its middle row is itsMarker + 3:
// markers 0, 8 and 16 point at the two-pixel ticks at 3, 11 and 19.
constexpr struct {
    short v;
    short length;
} kTicks[] = { { 3, 2 }, { 7, 1 }, { 11, 2 }, { 15, 1 }, { 19, 2 } };

} // namespace

CConixDisplay::CConixDisplay(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CBetterDigitalDisplay(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
{
    // The qualified name is needed because SetValue(long, bool) hides the inherited version that
    // takes text.
    CBetterDigitalDisplay::SetValue(CBetterString(kNoValue));
    if (gModule) {
        CPlugLoader own(gModule);
        itsInRangeIcon = GetCIcon(short(gModule->GetResBase() + kInRangeIcon));
        itsOutOfRangeIcon = GetCIcon(short(gModule->GetResBase() + kOutOfRangeIcon));
    }
}

CConixDisplay::~CConixDisplay()
{
    DisposeCIcon(itsInRangeIcon);
    DisposeCIcon(itsOutOfRangeIcon);
}

// Below 100000 tenths the number stays in micrometres, so 99999 gives 9999.9. From there on it is
// in millimetres: 100000 gives 10.000, and 1000000 gives 100.00, one decimal fewer to keep the
// text short.
CBetterString CConixDisplay::Format(long v, SInt32* unit)
{
    const long n = std::labs(v);
    CBetterString text;
    if (n < 100000) {
        *unit = kMicrons;
        text.SetFromDouble(double(v) / 10.0, CBetterString::kFixedFormat, 1);
    } else {
        *unit = kMillimetres;
        text.SetFromDouble(double(v) / 10000.0, CBetterString::kFixedFormat, n < 1000000 ? 3 : 2);
    }
    return text;
}

void CConixDisplay::SetValue(long v, bool recalculate)
{
    // After SetValueUnknown the same number must be shown again, as dashes have replaced it.
    if (v == itsValue && !itsNoValue)
        return;
    itsValue = SInt32(v);
    itsNoValue = false;
    CBetterString text = Format(v, &itsUnit);
    text += "  ";
    CBetterDigitalDisplay::SetValue(text);
    itsRecalculate = recalculate;
    RedrawPane(this);
}

void CConixDisplay::SetValueUnknown()
{
    CBetterDigitalDisplay::SetValue(CBetterString(kNoValue));
    itsNoValue = true;
}

void CConixDisplay::SetThresholds(double upper, double lower)
{
    itsUpper = upper;
    itsLower = lower;
    itsThresholdsOn = true;
    itsRecalculate = true;
    Refresh();
}

void CConixDisplay::RemoveThresholds()
{
    itsThresholdsOn = false;
    itsRecalculate = true;
    Refresh();
}

// With limits 1000 and 0, a value of 250 gives 750 / 1000 * 16 + 0.5 = 12.5, cut to 12. A value
// beyond a limit sticks to that end and is reported as out of range.
short CConixDisplay::MarkerPosition(double v, double upper, double lower, bool* inRange)
{
    *inRange = false;
    if (upper - lower <= 0)
        return 8;
    if (v > upper)
        return 0;
    if (v < lower)
        return 16;
    *inRange = true;
    return short((upper - v) / (upper - lower) * 16 + 0.5);
}

void CConixDisplay::PlaceMarker()
{
    itsMarker = MarkerPosition(double(itsValue), itsUpper, itsLower, &itsInRange);
}

void CConixDisplay::DrawRangeFinder(bool prepare)
{
    if (!itsThresholdsOn || !ReallyVisible())
        return;
    LongRect aperture;
    GetAperture(&aperture);
    if (aperture.right <= aperture.left || aperture.bottom <= aperture.top)
        return;
    CDrawingEnvironment saved;
    if (prepare)
        Prepare(true);
    RGBColor black { 0, 0, 0 };
    RGBForeColor(&black);
    for (const auto& tick : kTicks) {
        MoveTo(kScaleLeft, tick.v);
        LineTo(short(kScaleLeft + tick.length - 1), tick.v);
    }
    // The old place must be erased before PlaceMarker overwrites itsMarker, or the previous icon
    // would stay on screen.
    Rect old { short(itsMarker - 1), kMarkerLeft, short(itsMarker + 8), kMarkerRight };
    EraseRect(&old);
    if (itsRecalculate) {
        PlaceMarker();
        itsRecalculate = false;
    }
    Rect box { short(itsMarker - 1), kMarkerLeft, short(itsMarker + 8), kMarkerRight };
    if (CIconHandle icon = itsInRange ? itsInRangeIcon : itsOutOfRangeIcon)
        PlotCIconHandle(&box, kAlignAbsoluteCenter, kTransformNone, icon);
}

void CConixDisplay::Draw(const Rect* area)
{
    if (!ReallyVisible())
        return;
    CBetterDigitalDisplay::Draw(area);
    if (gModule) {
        CPlugLoader own(gModule);
        try {
            DrawSICN(gModule->GetResBase(), 1, Point { 1, 1 });
            DrawSICN(gModule->GetResBase(), 2, Point { 15, 1 });
        } catch (...) {
            // A missing glyph leaves its place empty.
        }
    }
    DrawRangeFinder(false);
    TextFont(kUnitFont);
    TextSize(kUnitSize);
    TextFace(0);
    // Pascal strings: the first byte is the length, and 0xB5 is the micro sign in Mac Roman.
    const unsigned char microns[] = { 2, 0xB5, 'm' };
    const unsigned char millimetres[] = { 2, 'm', 'm' };
    MoveTo(short(width - 18), 18);
    DrawString(itsUnit == kMicrons ? microns : millimetres);
}
