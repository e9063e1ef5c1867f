/*
 * Adds the slice settings and a focus drive to the multi-channel dialog. The drive is looked up
 * once during construction, and both the start button and the information text depend on it.
 * Clicks on the two slice radio buttons come back through ProviderChanged as control changes,
 * which set the mode and refresh the text. That refresh reads the items into the fields, so the
 * items must be up to date whenever it runs. Settings are restored on construction and saved on
 * destruction.
 */
#include "CAcquireMultiChannelZStackDlg.h"

#include "AcquisitionDevices.h"
#include "AcquisitionPrefs.h"
#include "CCaptureHub.h"
#include "MAcquisitionTool.h"
#include "ZStackSettings.h"
#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"

#include <bit>

namespace {

constexpr SInt16 kSettingsRecord = 21;
constexpr char kPrefsVersion = 2;

} // namespace

CAcquireMultiChannelZStackDlg::CAcquireMultiChannelZStackDlg(
    short dialogID, CDirectorOwner* owner, CBenchMainDocument* target)
    : CAcquireMultiChannelDlg(dialogID, owner, target)
{
    // The order matters: InitialiseSelf finds the drive that the last two calls test, and
    // RestoreFromPrefs fills the items before UpdateInfoTxt reads them back. With the text updated
    // first, the items' initial contents would overwrite the fields.
    InitialiseSelf();
    RestoreFromPrefs();
    UpdateInfoTxt();
    UpdateStartButton();
}

void CAcquireMultiChannelZStackDlg::InitialiseSelf()
{
    ItemControl(kLayerCountRadioButton);
    ItemControl(kLayerSpacingRadioButton);
    AlignRight(kLayerCountBox);
    AlignRight(kLayerSpacingBox);
    // The pointer is kept for the dialog's lifetime and not deleted here; null means that no drive
    // is available.
    focusDrive = GetFocusDrive();
}

CAcquireMultiChannelZStackDlg::~CAcquireMultiChannelZStackDlg()
{
    SaveSettingsOnClose([this] { SaveToPrefs(); });
}

CFocusDrive* CAcquireMultiChannelZStackDlg::GetFocusDrive()
{
    return CurrentFocusDrive();
}

void CAcquireMultiChannelZStackDlg::DoCommand(long command)
{
    // Start without a tool or a drive ends the dialog; start during a run does nothing, so a
    // second run cannot begin on top of the first.
    if (command != kStartCommand) {
        CAcquireMultiChannelDlg::DoCommand(command);
    } else if (itsAcquisitionTool && focusDrive) {
        if (!itsAcquisitionTool->IsRunning())
            RunAcquisition([this] { DoAcquisition(); });
    } else {
        EndDialog(kStartCommand, false);
    }
}

void CAcquireMultiChannelZStackDlg::DoItemHit(short item)
{
    // Only the buttons are switched here. The mode itself changes in ProviderChanged, once the
    // switch is announced.
    if (item == kLayerCountRadioButton)
        SwitchOnRadio(kLayerCountRadioButton, kLayerSpacingRadioButton);
    else if (item == kLayerSpacingRadioButton)
        SwitchOnRadio(kLayerSpacingRadioButton, kLayerCountRadioButton);
    else if (item == kLayerCountBox || item == kLayerSpacingBox)
        UpdateInfoTxt(); // the information text follows every key typed
    else
        CAcquireMultiChannelDlg::DoItemHit(item);
}

void CAcquireMultiChannelZStackDlg::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    const short item = ItemNumberOf(provider);
    if (reason == kControlChanged && (item == kLayerCountRadioButton || item == kLayerSpacingRadioButton)) {
        // The button being switched off has the value 0 and is passed over, so the mode is taken
        // from the one switched on.
        if (GetControlValue(item) == 0)
            return;
        item == kLayerCountRadioButton ? UseLayerCount() : UseLayerZSpacing();
        UpdateInfoTxt();
    } else if (reason == kTextChanged) {
        UpdateInfoTxt();
    } else {
        CAcquireMultiChannelDlg::ProviderChanged(provider, reason, info);
    }
}

void CAcquireMultiChannelZStackDlg::UseLayerCount()
{
    // UpdateInfoTxt, called next by ProviderChanged, sets this field again from the radio button,
    // so the button must already be on when this runs.
    useLayerCount = true;
    ShowSliceMode(*this, true, kLayerCountBox, kLayerSpacingBox);
}

void CAcquireMultiChannelZStackDlg::UseLayerZSpacing()
{
    useLayerCount = false;
    ShowSliceMode(*this, false, kLayerCountBox, kLayerSpacingBox);
}

void CAcquireMultiChannelZStackDlg::UpdateStartButton()
{
    ShowZStackStartButton(*this, kStartItem, kStopItem, focusDrive != nullptr);
}

void CAcquireMultiChannelZStackDlg::UpdateInfoTxt()
{
    // Without a drive the items are not read, and the text is made from the values the fields
    // already hold.
    if (focusDrive)
        DialogToLocal();
    SetTextItemText(kInfoItem, ZStackInfoText(focusDrive, useLayerCount, layerCount, zSpacing));
    RedrawSubview(kInfoItem);
}

void CAcquireMultiChannelZStackDlg::SetupAcquisitionTool()
{
    CAcquireMultiChannelDlg::SetupAcquisitionTool();
    QX_ASSERT(itsAcquisitionTool);
    SetUpZStack(*itsAcquisitionTool, focusDrive, useLayerCount, layerCount, zSpacing);
}

void CAcquireMultiChannelZStackDlg::DialogToLocal()
{
    CAcquireMultiChannelDlg::DialogToLocal();
    autoExposure = GetControlValue(kAutoExposureCheckBox) != 0;
    mergeChannels = GetControlValue(kMergeChannelsCheckBox) != 0;
    // One button is enough: the pair is kept opposite, so an unlit count button means spacing.
    useLayerCount = GetControlValue(kLayerCountRadioButton) != 0;
    ReadSliceBoxes(*this, kLayerCountBox, kLayerSpacingBox, layerCount, zSpacing);
}

void CAcquireMultiChannelZStackDlg::LocalToDialog()
{
    CAcquireMultiChannelDlg::LocalToDialog();
    SetControlValue(kAutoExposureCheckBox, autoExposure ? 1 : 0);
    SetControlValue(kMergeChannelsCheckBox, mergeChannels ? 1 : 0);
    SetControlValue(kLayerCountRadioButton, useLayerCount ? 1 : 0);
    SetControlValue(kLayerSpacingRadioButton, useLayerCount ? 0 : 1);
    // Only the box of the chosen mode is enabled, matching the radio buttons set just above.
    SetControlState(kLayerCountBox, useLayerCount);
    SetControlState(kLayerSpacingBox, !useLayerCount);
    SetTextItemText(kLayerCountBox, CBetterString(layerCount));
    SetTextItemText(kLayerSpacingBox, CBetterString(double(zSpacing)));
}

void CAcquireMultiChannelZStackDlg::SaveToPrefs()
{
    DialogToLocal();
    SaveAcquisitionPrefs(SInt16(gRB + kSettingsRecord), [this](CStream& stream) {
        stream.PutChar(kPrefsVersion);
        stream.PutShort(GetChannelConfigMethod());
        stream.PutChar(useLayerCount ? 1 : 0);
        stream.PutChar(autoExposure ? 1 : 0);
        stream.PutLong(SInt32(layerCount));
        // The float's bits are stored unchanged as a 32-bit integer: 1.0f is written as
        // 0x3F800000. Reading needs the same bit_cast; a plain conversion would give 1065353216.
        stream.PutLong(std::bit_cast<SInt32>(zSpacing));
        PutChannelSettings(stream);
    });
}

void CAcquireMultiChannelZStackDlg::RestoreFromPrefs()
{
    RestoreAcquisitionPrefs(SInt16(gRB + kSettingsRecord), [this](CStream& stream) {
        const char version = stream.GetChar();
        // Refused before any field is read, since the layout of a newer record is unknown here.
        if (version > kPrefsVersion)
            Failure(kObjectStreamFailure, 0);
        SetStoredMethod(stream.GetShort());
        useLayerCount = stream.GetChar() != 0;
        autoExposure = stream.GetChar() != 0;
        layerCount = stream.GetLong();
        zSpacing = std::bit_cast<float>(stream.GetLong());
        // The version goes along because the merge flag is read only from version 2 on.
        GetChannelSettings(stream, version);
    });
    // Called after the reading, so the items show the complete set of fields rather than a
    // half-read one.
    LocalToDialog();
}
