#include "CAcquireZStackDlg.h"

#include "AcquisitionPrefs.h"
#include "AcquisitionStatus.h"
#include "CCaptureHub.h"
#include "CFocusDrive.h"
#include "MAcquisitionTool.h"
#include "app/FailureReporting.h"
#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

namespace {

constexpr SInt16 kZStackDialog = 20;
constexpr char kPrefsVersion = 1;
constexpr long kReservedBytes = 16;
constexpr OSType kFocusManager = 'focu';
constexpr short kFocusMsgGetDrive = 9005;
// Texts: button titles (list gRB + 7) and information texts (list gRB + 8).
enum : short { kButtonTexts = 7, kInfoTexts = 8 };
enum : short { kStartTitle = 1, kCloseTitle = 4, kStackInfo = 1, kNoDriveInfo = 2 };

} // namespace

CAcquireZStackDlg::CAcquireZStackDlg(short dialogID, CDirectorOwner* owner)
    : CAcquisitionDlg(dialogID, owner)
{
    focusDrive = GetFocusDrive();
    Initialise();
}

CAcquireZStackDlg::CAcquireZStackDlg(
    short dialogID, CDirectorOwner* owner, CBenchMainDocument* target, CFocusDrive* drive)
    : CAcquisitionDlg(dialogID, owner, target)
    , focusDrive(drive)
{
    Initialise();
}

void CAcquireZStackDlg::Initialise()
{
    ++itsIgnoreCount;
    RestoreFromPrefs();
    --itsIgnoreCount;
    UpdateInfoTxt();
    UpdateStartButton();
}

CAcquireZStackDlg::~CAcquireZStackDlg()
{
    try {
        SaveToPrefs();
    } catch (const CException&) {
        // Settings that cannot be kept are not worth an error while the dialog goes.
    }
}

CFocusDrive* CAcquireZStackDlg::GetFocusDrive()
{
    CPlugInManager* manager = ApplicationPlugInManager();
    CPlugIn* focus = manager ? manager->GetPlugInSignature(kFocusManager) : nullptr;
    CFocusDrive* drive = nullptr;
    if (focus)
        focus->CallPlugIn(kFocusMsgGetDrive, &drive);
    return drive;
}

void CAcquireZStackDlg::DoCommand(long command)
{
    if (command == kStartCommand) {
        if (itsAcquisitionTool && focusDrive) {
            if (!itsAcquisitionTool->IsRunning())
                DoAcquisition();
        } else {
            EndDialog(kStartCommand, false);
        }
    } else if (command == kStopCommand) {
        EndDialog(kStopCommand, false);
    } else {
        CAcquisitionDlg::DoCommand(command);
    }
}

void CAcquireZStackDlg::DoItemHit(short item)
{
    if (item == kLayerCountButton || item == kLayerSpacingButton) {
        UseLayerCount(item == kLayerCountButton);
        return;
    }
    CAcquisitionDlg::DoItemHit(item);
}

void CAcquireZStackDlg::UseLayerCount(bool on)
{
    useLayerCount = on;
    SetControlValue(kLayerCountButton, on ? 1 : 0);
    SetControlValue(kLayerSpacingButton, on ? 0 : 1);
    SetControlState(kLayerCountBox, on);
    SetControlState(kLayerSpacingBox, !on);
    SelectDialogItemText(GetDialog(), on ? kLayerCountBox : kLayerSpacingBox, 0, 32767);
    UpdateInfoTxt();
}

void CAcquireZStackDlg::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == kTextChanged || reason == kControlChanged)
        UpdateInfoTxt();
    else
        CAcquisitionDlg::ProviderChanged(provider, reason, info);
}

void CAcquireZStackDlg::DoAcquisition()
{
    QX_ASSERT(itsAcquisitionTool);
    QX_ASSERT(focusDrive);
    DialogToLocal();
    SetupAcquisitionTool();
    SetButtonTitle(GetDialog(), kStopItem, gCaptureHub->ModuleText(kButtonTexts, kCloseTitle, {}));
    itsAcquisitionTool->DoAcquisition();
}

void CAcquireZStackDlg::SetupAcquisitionTool()
{
    QX_ASSERT(itsAcquisitionTool);
    itsAcquisitionTool->SetZStackAcquisition(true);
    itsAcquisitionTool->SetFocusDrive(focusDrive);
    if (useLayerCount)
        itsAcquisitionTool->SetNoSlices(layerCount);
    else
        itsAcquisitionTool->SetZSpacing(zSpacing * 10);
    itsAcquisitionTool->SetNameStub(name);
}

void CAcquireZStackDlg::UpdateStartButton()
{
    bool haveDrive = focusDrive != nullptr;
    SetButtonTitle(
        GetDialog(), kStartItem, gCaptureHub->ModuleText(kButtonTexts, haveDrive ? kStartTitle : kCloseTitle, {}));
    if (!haveDrive)
        SetControlState(kStopItem, false);
}

void CAcquireZStackDlg::DialogToLocal()
{
    // Empty boxes, and boxes holding no number, keep the last values.
    double count = GetFPValue(kLayerCountBox);
    if (!std::isnan(count))
        layerCount = long(std::clamp(count, -1e9, 1e9));
    double spacing = GetFPValue(kLayerSpacingBox);
    if (!std::isnan(spacing))
        zSpacing = float(std::clamp(spacing, -1e9, 1e9));
    name = GetTextItemText(kNameBox);
    useLayerCount = GetControlValue(kLayerCountButton) != 0;
}

void CAcquireZStackDlg::LocalToDialog()
{
    SetControlValue(kLayerCountButton, useLayerCount ? 1 : 0);
    SetControlValue(kLayerSpacingButton, useLayerCount ? 0 : 1);
    SetControlState(kLayerCountBox, useLayerCount);
    SetControlState(kLayerSpacingBox, !useLayerCount);
    SetTextItemText(kLayerCountBox, CBetterString(layerCount));
    SetTextItemText(kLayerSpacingBox, CBetterString(double(zSpacing)));
    SetTextItemText(kNameBox, name);
}

void CAcquireZStackDlg::UpdateInfoTxt()
{
    if (!focusDrive) {
        SetTextItemText(kInfoItem, gCaptureHub->ModuleText(kInfoTexts, kNoDriveInfo, {}));
        return;
    }
    DialogToLocal();
    float top = float(focusDrive->GetZUpperLimit()) / 10;
    float bottom = float(focusDrive->GetZLowerLimit()) / 10;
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
    SetTextItemText(kInfoItem,
        gCaptureHub->ModuleText(kInfoTexts, kStackInfo,
            { CBetterString(long(slices)), CBetterString(double(spacing), CBetterString::kGeneralFormat, 6),
                FormatFDrivePosForDisplay(bottom), FormatFDrivePosForDisplay(top), focusDrive->GetName() }));
}

CBetterString CAcquireZStackDlg::FormatFDrivePosForDisplay(double micrometres)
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

void CAcquireZStackDlg::SaveToPrefs()
{
    DialogToLocal();
    SaveAcquisitionPrefs(SInt16(gRB + kZStackDialog), [this](CStream& stream) {
        stream.PutChar(kPrefsVersion);
        stream.PutChar(useLayerCount ? 1 : 0);
        stream.PutLong(SInt32(layerCount));
        stream.PutLong(std::bit_cast<SInt32>(zSpacing));
        name.PutPsz(stream);
        for (long i = 0; i < kReservedBytes / 4; ++i)
            stream.PutLong(0);
    });
}

void CAcquireZStackDlg::RestoreFromPrefs()
{
    RestoreAcquisitionPrefs(SInt16(gRB + kZStackDialog), [this](CStream& stream) {
        if (stream.GetChar() > kPrefsVersion)
            Failure(kObjectStreamFailure, 0);
        useLayerCount = stream.GetChar() != 0;
        layerCount = stream.GetLong();
        zSpacing = std::bit_cast<float>(stream.GetLong());
        name.GetPsz(stream);
    });
    LocalToDialog();
}
