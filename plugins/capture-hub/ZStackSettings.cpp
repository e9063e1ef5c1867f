/*
 * Plans and describes a z-stack and passes the settings to the acquisition engine. ReadSliceBoxes
 * takes the numbers from a dialog, PlanZStack works out the slices over the range that
 * ZStackRangeOf gives, and ZStackInfoText puts that plan into words. SetUpZStack hands the engine
 * the settings, not the plan, so PlanZStack has to follow the engine's rules for the text to hold.
 */
#include "ZStackSettings.h"

#include "AcquisitionStatus.h"
#include "CCaptureHub.h"
#include "MAcquisitionTool.h"
#include "ZStackRange.h"
#include "controls/CToolboxDialogDirector.h"
#include "shared/devices/CFocusDrive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Texts: button titles (list gRB + 7) and information texts (list gRB + 8).
enum : short { kButtonTexts = 7, kInfoTexts = 8 };
enum : short { kStartTitle = 1, kCloseTitle = 4 };
enum : short { kStackInfo = 1, kNoDriveInfo = 2, kOneSliceInfo = 9, kNoSliceInfo = 10 };
// Fits a 32-bit long, so numbers held within it can be cast to long without overflow.
constexpr double kLargestNumber = 1e9;

} // namespace

CBetterString FormatFDrivePosForDisplay(double micrometres)
{
    // The sign plays no part in choosing the unit, so -150000 reads -150.000 mm.
    double size = std::fabs(micrometres);
    char text[64];
    if (size <= 99999)
        std::snprintf(text, sizeof text, "%.1f \xB5m", micrometres);
    else if (size <= 999999)
        std::snprintf(text, sizeof text, "%.3f mm", micrometres / 1000);
    else
        std::snprintf(text, sizeof text, "%.2f mm", micrometres / 1000);
    return CBetterString(static_cast<const char*>(text));
}

// The range comes in drive units of 0.1 um, the spacing in um. Over 100 units, five slices lie 100
// / 4 / 10 = 2.5 um apart, while a spacing of 3 um gives ceil(100.5 / 30) = 4 slices, the last 9
// um above the bottom. A negative or NaN spacing leaves the count at 0.
ZStackPlan PlanZStack(const ZStackRange& range, bool useLayerCount, long layerCount, float zSpacing)
{
    const double extent = double(range.top) - double(range.bottom);
    ZStackPlan plan;
    if (!useLayerCount) {
        const double step = double(zSpacing) * 10;
        if (step > 0)
            // The engine moves on while the next position, rounded to a drive unit, is within the top.
            plan.slices = std::max(1.0, std::ceil((extent + 0.5) / step));
        else if (step == 0)
            plan.slices = 1; // one slice at the bottom
        plan.spacing = step > 0 ? zSpacing : 0;
    } else if (layerCount > 1 && extent > 0) {
        plan.slices = double(layerCount);
        plan.spacing = float(extent / double(layerCount - 1)) / 10;
    } else {
        plan.slices = layerCount >= 1 ? 1 : 0;
    }
    plan.slices = std::min(plan.slices, kLargestNumber);
    plan.bottom = double(range.bottom) / 10;
    // Uses the capped count and the real steps, so with a spacing the last slice may lie below the
    // range's top.
    plan.top = plan.bottom + (plan.slices > 1 ? (plan.slices - 1) * double(plan.spacing) : 0);
    return plan;
}

CBetterString ZStackInfoText(CFocusDrive* drive, bool useLayerCount, long layerCount, float zSpacing)
{
    if (!drive)
        return gCaptureHub->ModuleText(kInfoTexts, kNoDriveInfo, {});
    const ZStackPlan plan = PlanZStack(ZStackRangeOf(*drive), useLayerCount, layerCount, zSpacing);
    if (plan.slices < 1)
        return gCaptureHub->ModuleText(kInfoTexts, kNoSliceInfo, { *drive->GetName() });
    // An exact comparison will do, because the count is a whole number in every branch of
    // PlanZStack.
    if (plan.slices == 1)
        return gCaptureHub->ModuleText(
            kInfoTexts, kOneSliceInfo, { FormatFDrivePosForDisplay(plan.bottom), *drive->GetName() });
    return gCaptureHub->ModuleText(kInfoTexts, kStackInfo,
        { CBetterString(long(plan.slices)), CBetterString(double(plan.spacing), CBetterString::kGeneralFormat, 6),
            FormatFDrivePosForDisplay(plan.bottom), FormatFDrivePosForDisplay(plan.top), *drive->GetName() });
}

void ShowZStackStartButton(CToolboxDialogDirector& dialog, short startItem, short stopItem, bool haveDrive)
{
    SetButtonTitle(dialog.GetDialog(), startItem,
        gCaptureHub->ModuleText(kButtonTexts, haveDrive ? kStartTitle : kCloseTitle, {}));
    // With a drive the stop button is left as the dialog had it.
    if (!haveDrive)
        dialog.SetControlState(stopItem, false);
}

void ReadSliceBoxes(
    const CToolboxDialogDirector& dialog, short countBox, short spacingBox, long& layerCount, float& zSpacing)
{
    double count = dialog.GetFPValue(countBox);
    // Clamped before the cast, as converting a double beyond the range of long is undefined. The
    // cast drops fractions, so 3.7 gives 3.
    if (!std::isnan(count))
        layerCount = long(std::clamp(count, -kLargestNumber, kLargestNumber));
    double spacing = dialog.GetFPValue(spacingBox);
    if (!std::isnan(spacing))
        zSpacing = float(std::clamp(spacing, -kLargestNumber, kLargestNumber));
}

void ShowSliceMode(CToolboxDialogDirector& dialog, bool useLayerCount, short countBox, short spacingBox)
{
    dialog.SetControlState(countBox, useLayerCount);
    dialog.SetControlState(spacingBox, !useLayerCount);
    SelectDialogItemText(dialog.GetDialog(), useLayerCount ? countBox : spacingBox, 0, 32767);
}

// Gives the engine either a count or a spacing, not both; a spacing of 2.5 um arrives as 25.
void SetUpZStack(MAcquisitionTool& engine, CFocusDrive* drive, bool useLayerCount, long layerCount, float zSpacing)
{
    engine.SetZStackAcquisition(true);
    engine.SetFocusDrive(drive);
    // The engine works in drive units of 0.1 um.
    if (useLayerCount)
        engine.SetNoSlices(std::max(layerCount, 0L)); // a count below 1 takes no slice
    else
        engine.SetZSpacing(zSpacing * 10);
}
