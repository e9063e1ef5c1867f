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
enum : short { kStartTitle = 1, kCloseTitle = 4, kStackInfo = 1, kNoDriveInfo = 2 };
constexpr double kLargestNumber = 1e9;

} // namespace

CBetterString FormatFDrivePosForDisplay(double micrometres)
{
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

CBetterString ZStackInfoText(CFocusDrive* drive, bool useLayerCount, long layerCount, float zSpacing)
{
    if (!drive)
        return gCaptureHub->ModuleText(kInfoTexts, kNoDriveInfo, {});
    const ZStackRange range = ZStackRangeOf(*drive);
    float top = float(range.top) / 10;
    float bottom = float(range.bottom) / 10;
    float spacing = 0;
    double slices = 1;
    if (!useLayerCount) {
        if (zSpacing > 0) {
            spacing = zSpacing;
            slices = std::max(1.0, double(std::floor((top - bottom) / spacing)) + 1);
        }
    } else if (layerCount > 1) {
        slices = double(layerCount);
        spacing = (top - bottom) / float(layerCount - 1);
    } else {
        // One slice is taken at the lower limit; no slices at all for a count below 1.
        slices = layerCount == 1 ? 1 : 0;
    }
    return gCaptureHub->ModuleText(kInfoTexts, kStackInfo,
        { CBetterString(long(std::min(slices, kLargestNumber))),
            CBetterString(double(spacing), CBetterString::kGeneralFormat, 6), FormatFDrivePosForDisplay(bottom),
            FormatFDrivePosForDisplay(top), *drive->GetName() });
}

void ShowZStackStartButton(CToolboxDialogDirector& dialog, short startItem, short stopItem, bool haveDrive)
{
    SetButtonTitle(dialog.GetDialog(), startItem,
        gCaptureHub->ModuleText(kButtonTexts, haveDrive ? kStartTitle : kCloseTitle, {}));
    if (!haveDrive)
        dialog.SetControlState(stopItem, false);
}

void ReadSliceBoxes(
    const CToolboxDialogDirector& dialog, short countBox, short spacingBox, long& layerCount, float& zSpacing)
{
    double count = dialog.GetFPValue(countBox);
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

void SetUpZStack(MAcquisitionTool& engine, CFocusDrive* drive, bool useLayerCount, long layerCount, float zSpacing)
{
    engine.SetZStackAcquisition(true);
    engine.SetFocusDrive(drive);
    // The engine works in drive units of 0.1 um.
    if (useLayerCount)
        engine.SetNoSlices(layerCount);
    else
        engine.SetZSpacing(zSpacing * 10);
}
