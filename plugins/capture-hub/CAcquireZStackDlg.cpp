/*
 * Runs the single-channel z-stack dialog: its items set the slices and a name, which pass through
 * the fields to the acquisition tool. Both constructors settle the focus drive first and then
 * share Initialise. Edits lead to UpdateInfoTxt, which reads the items into the fields and
 * rebuilds the text, so code that changes a field must change its item too before calling it.
 * DoAcquisition reads the items once more, sets up the tool and starts it.
 */
#include "CAcquireZStackDlg.h"

#include "AcquisitionDevices.h"
#include "AcquisitionPrefs.h"
#include "AcquisitionStatus.h"
#include "CCaptureHub.h"
#include "MAcquisitionTool.h"
#include "ZStackSettings.h"
#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "shared/devices/CFocusDrive.h"

#include <bit>

namespace {

constexpr SInt16 kZStackDialog = 20;
constexpr char kPrefsVersion = 1;
// Written as zeros after the name. Restoring stops at the name and leaves them unread.
constexpr long kReservedBytes = 16;
// Texts: button titles (list gRB + 7).
enum : short { kButtonTexts = 7 };
enum : short { kCloseTitle = 4 };

} // namespace

CAcquireZStackDlg::CAcquireZStackDlg(short dialogID, CDirectorOwner* owner)
    : CAcquisitionDlg(dialogID, owner)
{
    focusDrive = GetFocusDrive();
    Initialise();
}

// The caller chooses the drive here, and it may be null: the dialog then opens, but start only
// closes it.
CAcquireZStackDlg::CAcquireZStackDlg(
    short dialogID, CDirectorOwner* owner, CBenchMainDocument* target, CFocusDrive* drive)
    : CAcquisitionDlg(dialogID, owner, target)
    , focusDrive(drive)
{
    Initialise();
}

void CAcquireZStackDlg::Initialise()
{
    // LocalToDialog sets the items one by one. A change handled in between would run
    // UpdateInfoTxt, whose DialogToLocal would replace fields not yet shown with the items' old
    // contents. The count is therefore raised for just this step and is back down before the text
    // is built.
    ++itsIgnoreCount;
    RestoreFromPrefs();
    --itsIgnoreCount;
    UpdateInfoTxt();
    UpdateStartButton();
}

CAcquireZStackDlg::~CAcquireZStackDlg()
{
    // The items are read once more while saving, so this must run while the dialog and the fields
    // still exist.
    SaveSettingsOnClose([this] { SaveToPrefs(); });
}

CFocusDrive* CAcquireZStackDlg::GetFocusDrive()
{
    return CurrentFocusDrive();
}

void CAcquireZStackDlg::DoCommand(long command)
{
    if (command == kStartCommand) {
        if (itsAcquisitionTool && focusDrive) {
            // A start during a run is ignored; without a tool or a drive it ends the dialog
            // instead.
            if (!itsAcquisitionTool->IsRunning())
                RunAcquisition([this] { DoAcquisition(); });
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
    if (item == kLayerCountBox || item == kLayerSpacingBox) {
        UpdateInfoTxt(); // the information text follows every key typed
        return;
    }
    CAcquisitionDlg::DoItemHit(item);
}

void CAcquireZStackDlg::UseLayerCount(bool on)
{
    useLayerCount = on;
    // Both buttons must be set before UpdateInfoTxt: it reads the count button back into
    // useLayerCount and would otherwise undo the choice just made.
    SetControlValue(kLayerCountButton, on ? 1 : 0);
    SetControlValue(kLayerSpacingButton, on ? 0 : 1);
    ShowSliceMode(*this, on, kLayerCountBox, kLayerSpacingBox);
    UpdateInfoTxt();
}

void CAcquireZStackDlg::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // These two reasons end here and are not passed to the base class; other reasons are.
    if (reason == kTextChanged || reason == kControlChanged)
        UpdateInfoTxt();
    else
        CAcquisitionDlg::ProviderChanged(provider, reason, info);
}

void CAcquireZStackDlg::DoAcquisition()
{
    QX_ASSERT(itsAcquisitionTool);
    QX_ASSERT(focusDrive);
    // The items are read first because SetupAcquisitionTool hands over the fields, not the items.
    // The stop button gets its new title before the capture begins.
    DialogToLocal();
    SetupAcquisitionTool();
    SetButtonTitle(GetDialog(), kStopItem, gCaptureHub->ModuleText(kButtonTexts, kCloseTitle, {}));
    itsAcquisitionTool->DoAcquisition();
}

void CAcquireZStackDlg::SetupAcquisitionTool()
{
    QX_ASSERT(itsAcquisitionTool);
    SetUpZStack(*itsAcquisitionTool, focusDrive, useLayerCount, layerCount, zSpacing);
    itsAcquisitionTool->SetNameStub(name);
}

void CAcquireZStackDlg::UpdateStartButton()
{
    ShowZStackStartButton(*this, kStartItem, kStopItem, focusDrive != nullptr);
}

void CAcquireZStackDlg::DialogToLocal()
{
    // Empty boxes, and boxes holding no number, keep the last values.
    ReadSliceBoxes(*this, kLayerCountBox, kLayerSpacingBox, layerCount, zSpacing);
    name = GetTextItemText(kNameBox);
    useLayerCount = GetControlValue(kLayerCountButton) != 0;
}

void CAcquireZStackDlg::LocalToDialog()
{
    SetControlValue(kLayerCountButton, useLayerCount ? 1 : 0);
    SetControlValue(kLayerSpacingButton, useLayerCount ? 0 : 1);
    // Keeps the box of the unused mode disabled, as the buttons above show.
    SetControlState(kLayerCountBox, useLayerCount);
    SetControlState(kLayerSpacingBox, !useLayerCount);
    SetTextItemText(kLayerCountBox, CBetterString(layerCount));
    SetTextItemText(kLayerSpacingBox, CBetterString(double(zSpacing)));
    SetTextItemText(kNameBox, name);
}

void CAcquireZStackDlg::UpdateInfoTxt()
{
    // With no drive the fields stay as they are, and the text is built from them.
    if (focusDrive)
        DialogToLocal();
    SetTextItemText(kInfoItem, ZStackInfoText(focusDrive, useLayerCount, layerCount, zSpacing));
    // A static text is not drawn again by itself.
    RedrawSubview(kInfoItem);
}

CBetterString CAcquireZStackDlg::FormatFDrivePosForDisplay(double micrometres)
{
    // The leading :: picks the free function; without it this method would call itself without
    // end.
    return ::FormatFDrivePosForDisplay(micrometres);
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
        // 16 / 4 = 4 longs of zero.
        for (long i = 0; i < kReservedBytes / 4; ++i)
            stream.PutLong(0);
    });
}

void CAcquireZStackDlg::RestoreFromPrefs()
{
    RestoreAcquisitionPrefs(SInt16(gRB + kZStackDialog), [this](CStream& stream) {
        // A record newer than version 1 is refused before its settings are read.
        if (stream.GetChar() > kPrefsVersion)
            Failure(kObjectStreamFailure, 0);
        useLayerCount = stream.GetChar() != 0;
        layerCount = stream.GetLong();
        // Undoes the bit_cast of SaveToPrefs: the integer holds the float's bits, not a rounded
        // distance.
        zSpacing = std::bit_cast<float>(stream.GetLong());
        name.GetPsz(stream);
    });
    LocalToDialog();
}
