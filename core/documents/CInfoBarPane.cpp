/*
 * Shows six read-outs and their unit, fed by broadcast messages. ProviderChanged passes mouse,
 * drag and selection messages to handlers that store new numbers in values and have PlotValues
 * redraw just those boxes. Draw lays out the whole strip and records where each box lies in
 * valueBoxes, which PlotValues depends on. The calibration is only pointed to, never deleted here,
 * and together with the calibrated flag it decides scale and unit.
 */
#include "documents/CInfoBarPane.h"

#include "controls/MUtils.h"
#include "documents/C3DWindowFrame.h"
#include "documents/CLayerPanorama.h"
#include "image/CCalibration.h"
#include "image/CImageSelection.h"
#include "toolbox/base/DecimalConversion.h"
#include "toolbox/quickdraw/Icons.h"
#include "toolbox/ui/Appearance.h"
#include "views/DrawingUtilities.h"
#include "views/ToolboxUtilities.h"

#include <cmath>

namespace {

constexpr short kBoxWidth = 55;
constexpr short kBoxHeight = 16;
constexpr short kFirstBoxH = 8;
constexpr short kIconToBox = 19;
constexpr short kBoxToIcon = 60;
constexpr short kValueSICN = 200;
constexpr short kFirstValueIcon = 5;
constexpr short kCalibratedIcon = 169;
constexpr short kUncalibratedIcon = 170;
constexpr short kUnitNamesList = 138;
constexpr short kPixelsUnit = 2;
constexpr short kUncalibratedDecimals = 2;
constexpr short kCalibratedDecimals = 4;
constexpr short kRedColour = 205;
const RGBColor kLCDBacklight { 0x9999, 0xBBBB, 0x9999 };

} // namespace

// Goes through the decimal record of the numerics library, so 3.14159 with 2 decimals becomes
// "3.14".
CBetterString FixedDecimalText(double value, short decimals)
{
    decform form { FIXEDDECIMAL, 0, decimals };
    decimal number;
    num2dec(&form, value, &number);
    char text[DECSTROUTLEN];
    dec2str(&form, &number, text);
    return CBetterString(text);
}

CInfoBarPane::CInfoBarPane(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight)
    : CPane(enclosure, supervisor, aWidth, aHeight, 0, 0, sizELASTIC, sizFIXEDTOP)
    , calibration(nullptr)
    , calibrated(false)
    , values {}
    , decimals(kUncalibratedDecimals)
    , areaPixels(0)
    , areaWidth(0)
    , areaHeight(0)
    , valueBoxes {}
{
    SetWantsClicks(true);
}

double CInfoBarPane::GetValue(Value which) const
{
    return values[which];
}

// Vertical coordinates grow downward, so rise is anchor minus current to make upward positive.
// From (h 100, v 100), a drag to (110, 90) gives 45 degrees and one to (90, 90) gives 135.
double CInfoBarPane::DragAngle(Point anchor, Point current)
{
    // In single precision, as the read-out always was: a vertical drag divides by zero into an infinity.
    float rise = float(anchor.v - current.v);
    float run = float(current.h - anchor.h);
    float angle = std::atan(rise / run) * 180.0f / float(M_PI);
    // Without any movement the division is 0 / 0, which is not a number.
    if (std::isnan(angle))
        angle = 0;
    // The arc tangent covers only the right half, so drags to the left are turned by half a
    // circle: up-left goes from -45 to 135, down-left from 45 to -135. Straight left gives 180.
    if (current.h < anchor.h)
        angle = current.v > anchor.v ? angle - 180 : angle + 180;
    return angle;
}

// ---- Messages ------------------------------------------------------------------------------------------------

void CInfoBarPane::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    switch (reason) {
    case kMouseMovedChange:
        if (info)
            OnMouseMoved(*static_cast<Point*>(info));
        break;
    case kCalibrationChange:
        if (info)
            SetCalibration(static_cast<CCalibration*>(info));
        break;
    case kUncalibratedChange:
        // Pointer and flag are dropped together; the full Refresh is needed because colour,
        // decimals and unit all depend on them.
        calibration = nullptr;
        calibrated = false;
        decimals = kUncalibratedDecimals;
        Refresh();
        break;
    case kPanoramaClickChange:
        // The three drag values are neighbours in the Value enum, which is what lets one range
        // redraw them.
        values[kDX] = values[kDY] = values[kAngle] = 0;
        PlotValues(kDX, kAngle);
        break;
    case kSelectionAreaChange:
        // The sender must pass info as a CCollaborator pointer, since the cast from void* cannot
        // adjust it. A null ends in OnSelectionArea without effect.
        OnSelectionArea(static_cast<CCollaborator*>(info));
        break;
    case kZoomDragChange:
        if (info)
            OnZoomDrag(*static_cast<ZoomDragRecord*>(info));
        break;
    default:
        (void)provider;
        break;
    }
}

void CInfoBarPane::SetCalibration(CCalibration* newCalibration)
{
    calibration = newCalibration;
    calibrated = true;
    decimals = kCalibratedDecimals;
    Refresh();
}

void CInfoBarPane::OnMouseMoved(Point imagePoint)
{
    // Stays at zero when the enclosure is not a C3DWindowFrame, so the point is then shown
    // unshifted. With an origin of h 20, v 10, the point h 50, v 15 reads 30 and 5 when
    // uncalibrated.
    Point origin { 0, 0 };
    if (auto* frame = dynamic_cast<C3DWindowFrame*>(GetEnclosure()))
        frame->GetOrigin(&origin);
    Point d { short(imagePoint.v - origin.v), short(imagePoint.h - origin.h) };
    if (calibrated && calibration) {
        calibration->CalPoint(d, &values[kX], &values[kY]);
    } else {
        values[kX] = d.h;
        values[kY] = d.v;
    }
    PlotValues(kX, kY);
}

void CInfoBarPane::OnZoomDrag(const ZoomDragRecord& drag)
{
    // A record that is not dragging leaves the last figures standing.
    if (!drag.dragging)
        return;
    double sx = 1, sy = 1;
    if (calibrated && calibration)
        calibration->GetCalibration(&sx, &sy);
    // Width and height are signed: rightward and downward count as positive. At a scale of 0.5, a
    // drag from h 10 to h 50 reads 20. The angle below uses the unscaled points.
    values[kDX] = (drag.current.h - drag.anchor.h) * sx;
    values[kDY] = (drag.current.v - drag.anchor.v) * sy;
    values[kAngle] = DragAngle(drag.anchor, drag.current);
    PlotValues(kDX, kAngle);
}

void CInfoBarPane::OnSelectionArea(CCollaborator* info)
{
    auto* selection = dynamic_cast<CImageSelection*>(info);
    if (!selection)
        return;
    areaPixels = selection->CalcTrueArea(&areaWidth, &areaHeight);
    values[kArea] = double(areaPixels);
    if (calibrated && calibration) {
        double sx, sy;
        calibration->GetCalibration(&sx, &sy);
        // An area scales by both axes: 200 pixels at 0.5 by 0.5 make 50.
        values[kArea] *= sx * sy;
    }
    PlotValues(kArea, kArea);
}

// ---- Clicks --------------------------------------------------------------------------------------------------

void CInfoBarPane::DoClick(Point hitPt, short modifiers, long when)
{
    auto* frame = dynamic_cast<C3DWindowFrame*>(GetEnclosure());
    // A double click stops here even when there is no calibration to tell; other clicks go on to
    // the frame.
    if (gClicks == 2) {
        CLayerPanorama* panorama = frame ? frame->GetLayerPanorama() : nullptr;
        if (CCalibration* cal = panorama ? panorama->GetCalibration() : nullptr) {
            // Receivers get a pointer to this local record, so they may read it only during the
            // broadcast and must agree on its layout.
            struct {
                Point where;
                short modifiers;
                long when;
            } click { hitPt, modifiers, when };
            cal->BroadcastChange(kCalibrationDoubleClick, &click);
        }
        return;
    }
    if (frame)
        frame->DoClick(hitPt, modifiers, when);
}

void CInfoBarPane::ChangeSize(const Rect* delta, Boolean)
{
    // The redraw argument is ignored and the base class is told false.
    CPane::ChangeSize(delta, false);
}

// ---- Drawing -------------------------------------------------------------------------------------------------

void CInfoBarPane::PlotValues(Value first, Value last)
{
    // Returning early loses nothing, as the numbers are already in values for the next Draw.
    if (!ReallyVisible() || !GetMacWindow())
        return;
    Prepare(true);
    for (int n = first; n <= last; ++n)
        PlotDisplay(&valueBoxes[n], float(values[n]), decimals);
}

void CInfoBarPane::PlotDisplay(Rect* box, float value, short places)
{
    // Boxes are empty until the first Draw has placed them.
    if (EmptyRect(box))
        return;
    PortStateSaver state;
    RGBBackColor(&kLCDBacklight);
    if (calibrated)
        ForeColor(blackColor);
    else
        ForeColor(kRedColour);
    Rect inside = *box;
    InsetRect(&inside, 2, 0);
    EraseRect(&inside);
    InsetRect(&inside, 1, 1);
    MUtils::DrawThemeText(
        FixedDecimalText(value, places), inside, 1, kThemeSmallSystemFont, kThemeStateActive, false, false);
    // The outer 2 pixels at each side are erased after the text, which wipes any part of it that
    // ran over the inner area.
    Rect strip { box->top, box->left, box->bottom, short(box->left + 2) };
    EraseRect(&strip);
    strip = Rect { box->top, short(box->right - 2), box->bottom, box->right };
    EraseRect(&strip);
}

// lastBox is the place after the sixth read-out, where a further icon would go, not the read-out
// itself.
void CInfoBarPane::DrawUnit(const Rect& lastBox)
{
    Rect square { short(lastBox.top - 1), short(lastBox.left - 3), short(lastBox.top + 15), short(lastBox.left + 13) };
    Boolean withUnits = calibrated && calibration;
    PlotIconID(&square, kAlignAbsoluteCenter, kTransformNone, withUnits ? kCalibratedIcon : kUncalibratedIcon);
    Str255 unit;
    if (withUnits && calibration->GetUnits() == kOtherUnit)
        calibration->GetOtherUnitName(unit);
    else
        GetIndString(unit, kUnitNamesList, withUnits ? calibration->GetUnits() : kPixelsUnit);
    Rect text { short(square.top + 2), short(square.left + 16), short(square.top + 18), short(square.left + 116) };
    MUtils::DrawThemeText(CBetterString(unit), text, 0, kThemeSmallSystemFont, kThemeStateActive, false, false);
}

void CInfoBarPane::Draw(const Rect* area)
{
    ThemeDrawState state = GetThemeDrawState();
    Rect bar { short(frame.top), short(frame.left), short(frame.bottom), short(frame.right) };
    DrawThemePlacard(&bar, state);
    short top = short((height - kBoxHeight) / 2);
    Rect box { top, kFirstBoxH, short(top + kBoxHeight), short(kFirstBoxH + kBoxWidth) };
    for (int n = 0; n < kValueCount; ++n) {
        try {
            DrawSICN(kValueSICN, short(kFirstValueIcon + n), Point { short(box.top + 1), box.left });
        } catch (...) {
            // The value's glyph is decoration; the read-out stands without it.
        }
        // Each icon and box take 19 + 60 = 79 pixels, so the boxes start at 27, 106, 185 and so
        // on, and the unit is placed from 482.
        OffsetRect(&box, kIconToBox, 0);
        // Recorded even when the box lies outside the update area, since PlotValues may draw it
        // later.
        valueBoxes[n] = box;
        Rect common;
        if (SectRect(&box, area, &common)) {
            DrawThemeEditTextFrame(&box, state);
            PlotDisplay(&box, float(values[n]), decimals);
        }
        OffsetRect(&box, kBoxToIcon, 0);
    }
    DrawUnit(box);
}
