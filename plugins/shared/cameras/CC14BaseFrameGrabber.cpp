/*
 * Runs a C14 camera as a frame grabber: it keeps the settings, offers them as controls, saves and
 * restores them, and carries out white balance and black reference. Exposure and scan mode live in
 * imageParams, the block prepared for the library; the other settings are plain fields. Values
 * arrive through SetControlValue or RestoreSettingsFromHandle and pass on to the setters, which
 * broadcast the change. The scan mode decides colour, and with it the frame size, the depth and
 * the list of controls. Library results that must not fail go through FailC14Err.
 */
#include "shared/cameras/CC14BaseFrameGrabber.h"

#include "shared/cameras/GrabberSupport.h"

#include "app/CSessionLog.h"
#include "controls/CBetterPopupPane.h"
#include "controls/CButton.h"
#include "controls/CProgress.h"
#include "foundation/CRect.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWorld.h"
#include "plugin-host/CGrabberStateSaver.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/CVideoButtonPane.h"
#include "plugin-host/CVideoControlPane.h"
#include "plugin-host/CVideoPopupPane.h"
#include "views/BusyCursors.h"
#include "views/QXModalDialog.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace {

enum : long { kExposure = 6, kGain = 9, kSaturationBand = 10, kBlackLevel = 11, kWhiteLevel = 12, kGamma = 0x10001 };
// Exposure is in milliseconds here, so the longest is ten minutes. 16383 is the largest 14-bit
// value, in line with the grey depth that GetBestDepth answers.
enum : long { kMaxExposure = 600000, kLargestLevel = 16383 };
enum : short { kLogInfo = 1024, kLogTrace = 16384 };
// Texts of STR# 17300 and 17302.
enum : short { kScanModeName = 1, kWhiteBalanceName = 2, kResetName = 3, kBlackRefName = 4 };
enum : short {
    kCameraLine = 1,
    kMonochromeKind = 2,
    kColourKind = 3,
    kBlackRefMessage = 4,
    kMonochromeOnly = 5,
    kColourOnly = 6
};
enum : short { kButtonWidth = 140, kButtonHeight = 20, kButtonSpacing = 30 };
enum : long { kBlackRefShort = 129870, kBlackRefLong = 519480, kLongExposure = 60000 };

// Scan modes by number: the menu item that shows each and whether a colour or a monochrome camera offers it.
struct ScanModeEntry {
    short menuItem;
    bool onColourCamera;
    bool onMonochromeCamera;
};

// The row number is the scan mode, so rows must stay in the order of the modes and reach up to
// mePiezoScan18Shot. Mode 0 has item 0, which is no menu position, and items 5, 10, 13 and 17
// belong to no mode.
const ScanModeEntry kScanModes[] = { { 0, false, true }, { 2, true, false }, { 3, true, false }, { 1, true, false },
    { 4, false, true }, { 6, true, true }, { 11, true, false }, { 7, false, true }, { 8, true, true },
    { 12, true, false }, { 9, false, true }, { 18, true, false }, { 20, true, false }, { 14, false, true },
    { 21, true, false }, { 15, false, true }, { 19, true, false }, { 16, false, true } };
enum : short { kMenuItems = 21 };

// 154 µs units from milliseconds (truncated), and back (rounded half away from zero).
UInt32 UnitsOfMilliseconds(long milliseconds)
{
    // 100 ms gives 649 units, which come back as 99.946 and round to 100. Truncation loses less
    // than one unit, or 0.154 ms, so whole milliseconds from 0 up survive the way there and back.
    return UInt32(static_cast<long long>(milliseconds) * 1000 / 154);
}

long MillisecondsOfUnits(UInt32 units)
{
    return long(std::lround(double(units) * 154.0 / 1000.0));
}

} // namespace

// One vector serves all grabbers; the refcon in imageParams tells which of them a callback belongs
// to.
meTransitionVector CC14BaseFrameGrabber::sCallbackVector = { nullptr, nullptr };

CC14BaseFrameGrabber::CC14BaseFrameGrabber()
{
    FailC14Err(meInit());
    // Must come before SetScanMode, which asks ModeAllowed, and that reads the camera's kind.
    GetCameraInfo();
    sCallbackVector = { &CallbackProc, nullptr };
    // Clearing the block also sets exposure and scan mode to 0, so the calls below differ from the
    // stored values and are not skipped as unchanged.
    std::memset(&imageParams, 0, sizeof imageParams);
    imageParams.refcon = reinterpret_cast<unsigned long>(this);
    imageParams.callback = &sCallbackVector;
    SetExposure(100);
    SetScanMode(cameraInfo.kind == 1 ? 2 : 4);
    FailC14Err(meEnableEqualizer(1));
    CalcRects();
}

CC14BaseFrameGrabber::~CC14BaseFrameGrabber()
{
    // A running acquisition is stopped before the buffer goes and the library is closed. Its
    // result is ignored, since a destructor has nobody to report a failure to.
    if (fastRunning) {
        meAbortAcquisition();
        fastRunning = false;
    }
    delete[] fastBuffer;
    meClose();
    delete previewImage;
    previewImage = nullptr;
}

bool CC14BaseFrameGrabber::ModeAllowed(long mode) const
{
    // The range is checked first because mode indexes the table. A kind of 0 is a monochrome
    // camera and anything else a colour one; modes 5 and 8 are open to both.
    if (mode < 0 || mode > mePiezoScan18Shot)
        return false;
    return cameraInfo.kind ? kScanModes[mode].onColourCamera : kScanModes[mode].onMonochromeCamera;
}

void CC14BaseFrameGrabber::Broadcast(long id)
{
    // Listeners get the address of this local, so it is good only during the broadcast.
    SInt32 control = SInt32(id);
    BroadcastChange(kGrabberControlChanged, &control);
}

long CC14BaseFrameGrabber::ExposureMilliseconds() const
{
    return MillisecondsOfUnits(imageParams.exposure);
}

void CC14BaseFrameGrabber::SetExposure(long milliseconds)
{
    const UInt32 units = UnitsOfMilliseconds(milliseconds);
    // Compared in camera units: an unchanged exposure is neither traced nor broadcast from here.
    if (units == imageParams.exposure)
        return;
    CGrabberStateSaver saver(this);
    CBetterString text("Setting exposure to %1ms");
    text.Replace(CBetterString("%1"), CBetterString(milliseconds));
    Trace(text);
    imageParams.exposure = units;
    Broadcast(kExposure);
    Trace(CBetterString("Finished SetExposure()"));
}

void CC14BaseFrameGrabber::SetGain(long shift)
{
    CGrabberStateSaver saver(this);
    Trace(CBetterString("Enter SetGain()"));
    gain = SInt32(shift);
    Broadcast(kGain);
    Trace(CBetterString("Enter SetGain()"));
}

void CC14BaseFrameGrabber::SetWhiteLevel(long level)
{
    CGrabberStateSaver saver(this);
    whiteLevel = SInt32(level);
    Broadcast(kWhiteLevel);
}

void CC14BaseFrameGrabber::SetBlackLevel(long level)
{
    CGrabberStateSaver saver(this);
    blackLevel = SInt32(level);
    Broadcast(kBlackLevel);
}

void CC14BaseFrameGrabber::SetGamma(double value)
{
    CGrabberStateSaver saver(this);
    Trace(CBetterString("Enter SetGamma()"));
    gamma = value;
    Broadcast(kGamma);
    Trace(CBetterString("Exit SetGamma()"));
}

void CC14BaseFrameGrabber::SetScanMode(meScanMode mode)
{
    if (mode == imageParams.scanMode)
        return;
    CBetterString text("Setting scan mode to %1");
    text.Replace(CBetterString("%1"), CBetterString(long(mode)));
    Trace(text);
    CGrabberStateSaver saver(this);
    // Checked before anything is assigned, so a mode that this camera cannot take leaves the
    // present mode and format in place.
    if (!ModeAllowed(mode))
        Failure(kC14ModeNotAllowed, 0);
    imageParams.scanMode = mode;
    // The order matters: CalcRects reads the new mode from imageParams, and listeners are told
    // only once colour and the rectangles agree with it.
    colour = C14FormatOfMode(mode).colour;
    CalcRects();
    BroadcastChange(kGrabberFormatChanged, nullptr);
    // The buttons exist only while the setup dialog is open, between SetupDialogPane and
    // TearDownDialogPane.
    if (whiteBalanceButton && resetButton) {
        whiteBalanceButton->SetEnabled(colour);
        resetButton->SetEnabled(colour);
    }
    Trace(CBetterString("Finished SetScanMode()"));
}

void CC14BaseFrameGrabber::CalcRects()
{
    const C14ModeFormat format = C14FormatOfMode(imageParams.scanMode);
    SetRect(&maxRect, 0, 0, format.width, format.height);
    // The frame becomes the full area again, so a smaller frame rectangle does not outlast a
    // change of mode.
    frameRect = maxRect;
}

short CC14BaseFrameGrabber::GetBestDepth()
{
    // Grey is 142: 14 bits, plus 128 as the mark for grey levels.
    return colour ? 32 : 128 + 14;
}

short CC14BaseFrameGrabber::GetFastestDepth()
{
    return GetBestDepth();
}

short CC14BaseFrameGrabber::GetStatus()
{
    return short(status);
}

short CC14BaseFrameGrabber::GetProgress()
{
    return short(progress);
}

short CC14BaseFrameGrabber::ScanModeToMenu(long mode)
{
    QX_ASSERT(mode >= meSingleShotRaw);
    QX_ASSERT(mode <= mePiezoScan18Shot);
    return kScanModes[mode].menuItem;
}

long CC14BaseFrameGrabber::MenuToScanMode(short item)
{
    QX_ASSERT(item >= 1);
    QX_ASSERT(item <= kMenuItems);
    // The reverse of ScanModeToMenu, by search: item 1 gives mode 3, while item 5 has no mode and
    // gives -1.
    for (long mode = 0; mode <= mePiezoScan18Shot; ++mode) {
        if (kScanModes[mode].menuItem == item)
            return mode;
    }
    return -1;
}

CBetterString CC14BaseFrameGrabber::ScanModeItemText(long mode) const
{
    CBetterString text = ControlText(kC14ScanModeNames, short(mode));
    // A mode this camera cannot take says which kind of camera takes it.
    if (!ModeAllowed(mode) && text.length() > 0)
        text += ControlText(kC14CameraTexts, cameraInfo.kind ? kMonochromeOnly : kColourOnly);
    return text;
}

void CC14BaseFrameGrabber::SetupScanModePopup(CBetterPopupPane* popup)
{
    QX_ASSERT(popup);
    // All items are enabled first, and the loop then disables those the camera cannot take.
    popup->SetItemStateAll(true);
    MenuRef menu = popup->GetMacMenu();
    // Starts at 1 because mode 0 has no menu item. An item whose text comes back empty keeps the
    // title it has in the menu.
    for (long mode = 1; mode <= mePiezoScan18Shot; ++mode) {
        const short item = kScanModes[mode].menuItem;
        if (const CBetterString text = ScanModeItemText(mode); menu && text.length() > 0) {
            Str255 itemText;
            text.GetPStr(itemText);
            SetMenuItemText(menu, item, itemText);
        }
        if (!ModeAllowed(mode))
            popup->SetItemState(item, false);
    }
}

std::set<long> CC14BaseFrameGrabber::GetListOfControls(bool forUserData)
{
    std::set<long> controls = { kExposure, kC14ScanModeControl, kGain };
    if (colour) {
        // White balance is an action without a value: reading it gives 0, and setting it starts a
        // measurement. It is therefore left out of the list for user data.
        if (!forUserData)
            controls.insert(kC14WhiteBalanceControl);
        controls.insert({ kGamma, kBlackLevel, kWhiteLevel });
    } else {
        controls.insert(kSaturationBand);
    }
    return controls;
}

CBetterString CC14BaseFrameGrabber::ControlText(short list, short item) const
{
    // Makes no CPlugLoader itself; the callers hold one for the plug-in around this call, and a
    // new caller has to do the same.
    CBetterString text;
    text.LoadIndString(list, item);
    return text;
}

void CC14BaseFrameGrabber::MakeControls(CPane* enclosure)
{
    CPlugLoader own(GetPlugIn());
    CVideoControlPane* exposure = MakeStandardControl(enclosure, kExposure);
    exposure->SetMin(1.0);
    exposure->SetMax(double(kMaxExposure));
    short width = 0, height = 0;
    enclosure->GetLengths(&width, &height);
    auto* scanMode = new CVideoPopupPane(enclosure, enclosure, width);
    scanMode->SetControlType(kC14ScanModeControl);
    scanMode->SetMenu(kC14ScanModeMenu);
    scanMode->SetName(ControlText(kC14ControlNames, kScanModeName));
    SetupScanModePopup(scanMode->GetPopup());
    // The same split between colour and grey as in GetListOfControls; a control added to one
    // belongs in the other too.
    if (colour) {
        auto* balance = new CVideoButtonPane(enclosure, enclosure, width);
        balance->SetControlType(kC14WhiteBalanceControl);
        balance->SetName(ControlText(kC14ControlNames, kWhiteBalanceName));
        MakeStandardControl(enclosure, kGamma);
        for (long id : { kBlackLevel, kWhiteLevel }) {
            CVideoControlPane* level = MakeStandardControl(enclosure, id);
            level->SetUnits(CBetterString(" levels"));
            level->SetMin(0);
            level->SetMax(kLargestLevel);
            level->SetStep(1);
        }
    } else {
        MakeStandardControl(enclosure, kSaturationBand);
    }
    MakeStandardControl(enclosure, kGain);
}

CBetterString CC14BaseFrameGrabber::GetCustomControlName(long id)
{
    if (id != kC14ScanModeControl && id != kC14WhiteBalanceControl)
        return CBetterString();
    CPlugLoader own(GetPlugIn());
    return ControlText(kC14ControlNames, id == kC14ScanModeControl ? kScanModeName : kWhiteBalanceName);
}

double CC14BaseFrameGrabber::GetControlValue(long id)
{
    switch (id) {
    case kExposure:
        return double(ExposureMilliseconds());
    case kC14ScanModeControl:
        // The control's value is the menu item, not the mode number; SetControlValue converts it
        // back.
        return ScanModeToMenu(imageParams.scanMode);
    case kGamma:
        return gamma;
    case kBlackLevel:
        return blackLevel;
    case kWhiteLevel:
        return whiteLevel;
    case kSaturationBand:
        return saturationBand;
    case kGain:
        return gain;
    default:
        return 0;
    }
}

void CC14BaseFrameGrabber::SetControlValue(long id, double value)
{
    // Cut toward zero, so 2.9 becomes 2. Gamma alone uses the value with its fraction.
    const long whole = long(SInt32(std::trunc(value)));
    switch (id) {
    case kExposure:
        SetExposure(whole);
        break;
    case kC14ScanModeControl: {
        const long mode = MenuToScanMode(short(whole));
        // An item without a mode, such as 5, is refused here, because -1 is not a mode to pass on.
        if (mode < 0)
            Failure(kC14ModeNotAllowed, 0);
        SetScanMode(meScanMode(mode));
        break;
    }
    case kC14WhiteBalanceControl:
        DoWhiteBalance();
        break;
    case kGamma:
        SetGamma(value);
        break;
    case kBlackLevel:
        SetBlackLevel(whole);
        break;
    case kWhiteLevel:
        SetWhiteLevel(whole);
        break;
    case kSaturationBand:
        saturationBand = SInt32(whole);
        break;
    case kGain:
        SetGain(whole);
        break;
    default:
        return;
    }
    // For the saturation band, which has no setter, this is the only broadcast; it is also the
    // only one when the exposure or scan mode was already set. Unknown ids have returned before
    // this point.
    Broadcast(id);
}

Handle CC14BaseFrameGrabber::SaveSettingsToHandle()
{
    Handle settings = NewHandleClear(kC14SettingsSize);
    if (!settings)
        Failure(memFullErr, 0);
    // The values must follow the order of the fields in TC14Settings. Exposure is stored in
    // milliseconds rather than camera units, and restoring it gives the same units again.
    TC14Settings fields = { SInt32(kC14SettingsMagic), imageParams.scanMode, SInt32(ExposureMilliseconds()),
        saturationBand, gain, redFactor, greenFactor, blueFactor, whiteLevel, blackLevel, gamma };
    std::memcpy(*settings, &fields, sizeof fields);
    return settings;
}

void CC14BaseFrameGrabber::RestoreSettingsFromHandle(Handle settings)
{
    if (!settings)
        Failure(memFullErr, 0);
    // A handle that is too short, or one with another magic number below, is passed over silently
    // and the present settings stay. Only a null handle is a failure.
    if (GetHandleSize(settings) < kC14SettingsSize)
        return;
    TC14Settings fields;
    HLock(settings);
    std::memcpy(&fields, *settings, sizeof fields);
    HUnlock(settings);
    if (fields.magic != SInt32(kC14SettingsMagic))
        return;
    // The mode goes first because it alone can be refused: settings saved with another kind of
    // camera then fail before any other value has changed.
    SetScanMode(meScanMode(fields.scanMode));
    SetExposure(fields.exposure);
    SetGain(fields.gain);
    SetGamma(fields.gamma);
    SetWhiteLevel(fields.whiteLevel);
    SetBlackLevel(fields.blackLevel);
    // The balance factors and the saturation band are assigned directly, so no broadcast announces
    // them.
    redFactor = fields.redFactor;
    greenFactor = fields.greenFactor;
    blueFactor = fields.blueFactor;
    saturationBand = fields.saturationBand;
}

void CC14BaseFrameGrabber::SetupDialogPane(CPane* pane)
{
    CPlugLoader own(GetPlugIn());
    SetWatchCursor();
    const struct {
        short item;
        long command;
    } kButtons[] = { { kWhiteBalanceName, kC14WhiteBalanceCmd }, { kBlackRefName, kC14BlackRefCmd },
        { kResetName, kC14ResetWhiteBalanceCmd } };
    CButton* made[3] = { nullptr, nullptr, nullptr };
    // The three buttons stand at offsets 0, 30 and 60, in the order of the table.
    for (int n = 0; n < 3; ++n) {
        Str255 title;
        ControlText(kC14ControlNames, kButtons[n].item).GetPStr(title);
        made[n] = new CButton(
            kButtonWidth, kButtonHeight, 0, short(n * kButtonSpacing), title, true, pushButProc, pane, pane);
        made[n]->SetClickCmd(kButtons[n].command);
    }
    // Only the two white balance buttons are remembered, as they follow the colour mode; black
    // reference is offered in both. The indexes depend on the order of kButtons.
    whiteBalanceButton = made[0];
    resetButton = made[2];
    whiteBalanceButton->SetEnabled(colour);
    resetButton->SetEnabled(colour);
}

bool CC14BaseFrameGrabber::DoSetupDialogCommand(long command)
{
    switch (command) {
    case kC14ResetWhiteBalanceCmd:
        DoResetWhiteBalance();
        return true;
    case kC14WhiteBalanceCmd:
        DoWhiteBalance();
        return true;
    case kC14BlackRefCmd:
        DoBlackRef();
        return true;
    default:
        return false;
    }
}

void CC14BaseFrameGrabber::TearDownDialogPane()
{
    // Only the pointers are dropped here, so that a later SetScanMode does not reach for buttons
    // of a closed dialog.
    whiteBalanceButton = nullptr;
    resetButton = nullptr;
}

void CC14BaseFrameGrabber::DoResetWhiteBalance()
{
    CGrabberStateSaver saver(this);
    redFactor = greenFactor = blueFactor = 1.0;
}

void CC14BaseFrameGrabber::DoWhiteBalance()
{
    QX_ASSERT(IsColor());
    SetWatchCursor();
    CGrabberStateSaver saver(this);
    // Puts the factors back to 1.0, so that the measurement does not start from an earlier
    // correction.
    DoResetWhiteBalance();
    MeasureWhiteBalance(*this, kC14NoLight, gamma, redFactor, greenFactor, blueFactor);
}

void CC14BaseFrameGrabber::DoBlackRef()
{
    if (QXAlert(kC14BlackRefAlert) != 1)
        return;
    CGrabberStateSaver saver(this);
    CBetterString message;
    {
        CPlugLoader own(GetPlugIn());
        message.LoadIndString(kC14CameraTexts, kBlackRefMessage);
    }
    // Must exist before the library is called, since ProgressCallback asserts it.
    itsProgress = new CProgress(100, CBetterString(), 1, 180);
    // Removes the progress display on each way out, including a failure raised by FailC14Err.
    ScopeGuard dropProgress([this] {
        delete itsProgress;
        itsProgress = nullptr;
    });
    itsProgress->SetMessage(message);
    // An exposure of exactly 60000 ms still takes the short time.
    const long time = ExposureMilliseconds() <= kLongExposure ? kBlackRefShort : kBlackRefLong;
    FailC14Err(meGetBlackRef(&ProgressCallbackProc, std::int32_t(time), reinterpret_cast<unsigned long>(this)));
    // Reached only when the library reported success, so a failed or broken-off measurement does
    // not set the flag.
    imageParams.blackReference = 1;
}

unsigned char CC14BaseFrameGrabber::ProgressCallbackProc(long done, long total, unsigned long refcon)
{
    // The library knows only a plain function; the refcon that DoBlackRef passed leads back to the
    // grabber.
    auto* grabber = reinterpret_cast<CC14BaseFrameGrabber*>(refcon);
    QX_ASSERT(grabber);
    return grabber->ProgressCallback(done, total, refcon);
}

unsigned char CC14BaseFrameGrabber::ProgressCallback(long done, long total, unsigned long)
{
    QX_ASSERT(itsProgress);
    // 30 of 120 shows 25 percent, and a total of 0 shows 0 instead of dividing by it. The answer
    // is the opposite of Update's: 0 when Update gives true, 1 when it gives false.
    return itsProgress->Update(total > 0 ? done * 100 / total : 0) ? 0 : 1;
}

void CC14BaseFrameGrabber::GetCameraInfo()
{
    FailC14Err(meGetInfo(&cameraInfo));
    // The camera information is already stored; without a session log only the line about it is
    // left out.
    if (!gSessionLog)
        return;
    CPlugLoader own(GetPlugIn());
    CBetterString line = ControlText(kC14CameraTexts, kCameraLine);
    line.Replace(CBetterString("%1"), ControlText(kC14CameraTexts, cameraInfo.kind ? kColourKind : kMonochromeKind));
    line.Replace(CBetterString("%2"), CBetterString(long(cameraInfo.cameraNumber)));
    CBetterString version(long(cameraInfo.versionMajor));
    version += ".";
    version += long(cameraInfo.versionMinor);
    line.Replace(CBetterString("%3"), version);
    gSessionLog->AddMessage(line, kLogInfo);
}

void CC14BaseFrameGrabber::FailC14Err(long failed) const
{
    if (failed == 0)
        return;
    CBetterString text("FailC14Err() failed with error ");
    text += failed;
    Trace(text);
    // Codes below 1000 keep their number as an offset from kC14ErrorBase, while larger ones share
    // a single error. The trace above still shows the full number.
    Failure(failed < 1000 ? short(kC14ErrorBase + failed) : short(kC14StatusTooLarge), 0);
}

void CC14BaseFrameGrabber::Trace(const CBetterString& text) const
{
    TraceGrabber("C14/DC500: ", text, status);
}
