/*
 * Runs a DFC camera as a frame grabber: it works out which scan modes the camera supports and
 * keeps the exposure, gain, level, gamma and colour factor settings. Construction opens the camera
 * and reads its description before it selects mode 1, because the mode list is built from that
 * description. Controls reach the settings by id through GetControlValue and SetControlValue, with
 * setters that open a CGrabberStateSaver around a change and broadcast it. A mode change also
 * recomputes the frame rectangles and announces a new format. The settings can be saved to a
 * handle and restored from it.
 */
#include "CLeicaDC300FrameGrabber.h"

#include "CLeicaDCCamera.h"
#include "app/CSessionLog.h"
#include "controls/CBetterPopupPane.h"
#include "controls/CButton.h"
#include "foundation/CRect.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CGWorld.h"
#include "plugin-host/CGrabberStateSaver.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/CVideoButtonPane.h"
#include "plugin-host/CVideoControlPane.h"
#include "plugin-host/CVideoPopupPane.h"
#include "shared/cameras/GrabberSupport.h"
#include "views/BusyCursors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// These ids are what Broadcast sends out and what GetControlValue and SetControlValue switch on,
// so the numbers must agree with the panes that use them.
enum : long { kExposure = 6, kGain = 7, kOffset = 8, kDigitalGain = 9, kSaturationBand = 10, kBlackLevel = 11 };
enum : long { kWhiteLevel = 12, kGamma = 0x10001 };
enum : short { kLogInfo = 1024 };
// Texts from gRB: mode names by code, colour names by component count, the states' texts, the camera's log line,
// the controls' names.
enum : short { kModeNames = 0, kComponentNames = 1, kStateTexts = 2, kCameraTexts = 3, kControlNames = 4 };
enum : short { kScanModeName = 1, kWhiteBalanceName = 2, kResetName = 3, kGainName = 5 };
enum : short { kButtonWidth = 140, kButtonHeight = 20, kButtonSpacing = 30 };
// A mode code the grabber never offers.
enum : SInt32 { kSkippedMode = 6 };

// Counts the entries before the terminating zero and stops at kDFCListSize, so a completely filled
// list without a terminator is not overrun. For example, { 2, 4, 0 } has length 2.
long ListLength(const std::int32_t* list)
{
    long n = 0;
    while (n < kDFCListSize && list[n])
        ++n;
    return n;
}

} // namespace

CLeicaDC300FrameGrabber::CLeicaDC300FrameGrabber()
{
    SetPlugIn(gLeicaDCCamera ? gLeicaDCCamera->GetPlugIn() : nullptr);
    FailDC300Err(DFCOpen());
    std::memset(&cameraInfo, 0, sizeof cameraInfo);
    GetCameraInfo();
    // SetScanMode fills only the mode, binning, components and depth; the zeroes stand in the
    // other fields until the exposure, gain and offset are set below.
    std::memset(&imageParams, 0, sizeof imageParams);
    std::memset(&inFlight, 0, sizeof inFlight);
    SetScanMode(1);
    // The member exposure is in milliseconds, while imageParams.exposure holds the camera's own
    // value for that time, so the two are set separately.
    exposure = 100;
    const UInt32 value = DFCGetExposureTimeValue(100.0);
    if (value != imageParams.exposure) {
        CGrabberStateSaver saver(this);
        imageParams.exposure = value;
    }
    Broadcast(kExposure);
    {
        CGrabberStateSaver saver(this);
        imageParams.gain = cameraInfo.minGain;
    }
    Broadcast(kGain);
    {
        CGrabberStateSaver saver(this);
        imageParams.offset = cameraInfo.minOffset;
    }
    Broadcast(kOffset);
    CalcRects();
}

// The preview image belongs to the grabber and goes with it; deleting it is harmless when none was
// made.
CLeicaDC300FrameGrabber::~CLeicaDC300FrameGrabber()
{
    DFCClose();
    delete previewImage;
    previewImage = nullptr;
}

// Reads the camera's description and rebuilds scanModes from it by trying each listed mode, colour
// component count and binning against what DFCGetColorInfo reports for that mode and binning.
void CLeicaDC300FrameGrabber::GetCameraInfo()
{
    FailDC300Err(DFCGetInfo(&cameraInfo));
    // The name is ended by force, since it is used as a C string below.
    cameraInfo.name[sizeof cameraInfo.name - 1] = 0;
    if (gSessionLog) {
        CBetterString line = Text(kCameraTexts, 1);
        line.Replace(CBetterString("%1"), CBetterString(cameraInfo.name));
        line.Replace(CBetterString("%2"), CBetterString("N/A"));
        gSessionLog->AddMessage(line, kLogInfo);
    }
    scanModes.clear();
    // Every camera offers binning 1, whether its list says so or not.
    std::int32_t* binnings = cameraInfo.binnings;
    const long binningCount = ListLength(binnings);
    // Binning 1 is appended only if there is room for it and a new terminator: { 2, 4, 0 } becomes
    // { 2, 4, 1, 0 }. The sort below puts it in its place.
    if (std::find(binnings, binnings + binningCount, 1) == binnings + binningCount && binningCount < kDFCListSize - 1) {
        binnings[binningCount] = 1;
        binnings[binningCount + 1] = 0;
    }
    // Modes are offered at the camera's greatest depth only; a combination that cannot deliver
    // that depth is left out instead of being listed at a lower one.
    const std::int32_t depth = DFCGetMaxFromList(cameraInfo.depths);
    for (long m = 0; m < ListLength(cameraInfo.modes); ++m) {
        const std::int32_t mode = cameraInfo.modes[m];
        if (mode == kSkippedMode)
            continue;
        for (long c = 0; c < ListLength(cameraInfo.components); ++c) {
            const std::int32_t components = cameraInfo.components[c];
            for (long b = 0; b < ListLength(binnings); ++b) {
                // Both lists are zeroed on each pass, so no entry of an earlier combination can
                // pass for one of this mode and binning.
                std::int32_t offered[kDFCListSize] = {}, depths[kDFCListSize] = {};
                FailDC300Err(DFCGetColorInfo(mode, binnings[b], offered, depths));
                if (DFCIsInList(components, offered) && DFCIsInList(depth, depths))
                    scanModes.push_back({ mode, binnings[b], components, depth });
            }
        }
    }
    // Orders by mode, then more components first, then smaller binning. Within one mode,
    // components 3 and 1 with binnings 1 and 2 give 3 at 1, 3 at 2, 1 at 1, 1 at 2. The scan mode
    // index counts from 1 in this order and is stored in saved settings, so another order would
    // make an old index select a different mode.
    std::stable_sort(scanModes.begin(), scanModes.end(), [](const CScanParam& a, const CScanParam& b) {
        if (a.mode != b.mode)
            return a.mode < b.mode;
        if (a.components != b.components)
            return a.components > b.components;
        return a.binning < b.binning;
    });
}

// The text lists have consecutive ids from gRB, so list 3 is resource gRB + 3; items count from 1.
CBetterString CLeicaDC300FrameGrabber::Text(short list, short item) const
{
    CPlugLoader own(gLeicaDCCamera);
    CBetterString text;
    text.LoadIndString(short(gRB + list), item);
    return text;
}

// Takes the index counted from 1 and builds the text from the component name, with %1 replaced by
// the bits per component, then the binning and the mode name. An entry with binning 2 reads "2 x 2
// binning, " before its mode name.
CBetterString CLeicaDC300FrameGrabber::GetScanModeDescription(long inMode) const
{
    QX_ASSERT(inMode > 0);
    QX_ASSERT(inMode <= long(scanModes.size()));
    const CScanParam& entry = scanModes[size_t(inMode - 1)];
    if (entry.mode == 0)
        return CBetterString("-");
    CBetterString text = Text(kComponentNames, short(entry.components));
    text.Replace(CBetterString("%1"), CBetterString(long(entry.bitsPerComponent)));
    text += long(entry.binning);
    text += " x ";
    text += long(entry.binning);
    text += " binning, ";
    text += Text(kModeNames, short(entry.mode));
    return text;
}

// Item n of the popup is scan mode n, which lets the popup's value serve directly as the index for
// SetScanMode.
void CLeicaDC300FrameGrabber::SetupScanModePopup(CBetterPopupPane* popup)
{
    QX_ASSERT(popup);
    popup->RemoveAllItems();
    for (long n = 1; n <= long(scanModes.size()); ++n) {
        Str255 item;
        GetScanModeDescription(n).GetPStr(item);
        popup->AppendMenuItem(item);
    }
    popup->UpdateMaxValue();
}

// The greatest value a component can hold: 12 bits give 4095, 8 bits give 255. The clamp to 1 to
// 16 keeps the shift in range even while imageParams is still zeroed, when the result is 1.
long CLeicaDC300FrameGrabber::LargestLevel() const
{
    const long bits = std::clamp<long>(imageParams.bitsPerComponent, 1, 16);
    return (1L << bits) - 1;
}

// Listeners receive a pointer to a local copy of the id, so they must read it during the call and
// not keep the pointer.
void CLeicaDC300FrameGrabber::Broadcast(long id)
{
    SInt32 control = SInt32(id);
    BroadcastChange(kGrabberControlChanged, &control);
}

// An index outside the list is brought to its nearest end, and choosing the current mode again
// changes and announces nothing.
void CLeicaDC300FrameGrabber::SetScanMode(long index)
{
    index = std::min<long>(std::max<long>(index, 1), long(scanModes.size()));
    if (index == scanModeIndex)
        return;
    CGrabberStateSaver saver(this);
    scanModeIndex = SInt32(index);
    const CScanParam& entry = scanModes[size_t(index - 1)];
    imageParams.mode = entry.mode;
    imageParams.binning = entry.binning;
    imageParams.components = entry.components;
    imageParams.bitsPerComponent = entry.bitsPerComponent;
    // The levels are limited after the new depth is in imageParams, because LargestLevel reads it.
    // Going from 12 to 8 bits lowers a white level of 4095 to 255; going back does not raise it
    // again.
    blackLevel = SInt32(std::min<long>(blackLevel, LargestLevel()));
    whiteLevel = SInt32(std::min<long>(whiteLevel, LargestLevel()));
    // The rectangles must be right before the format change is announced, as listeners may ask for
    // them in response.
    CalcRects();
    BroadcastChange(kGrabberFormatChanged, nullptr);
    // The buttons exist only while the setup dialog is up; otherwise both pointers are null.
    if (whiteBalanceButton && resetButton) {
        whiteBalanceButton->SetEnabled(IsColor());
        resetButton->SetEnabled(IsColor());
    }
    regionToValidate = true;
}

// Asks the camera library for the full image size under the current imageParams and makes the
// frame the whole of it, dropping any smaller frame chosen earlier.
void CLeicaDC300FrameGrabber::CalcRects()
{
    std::int32_t width = 0, height = 0, components = 0, bytes = 0;
    FailDC300Err(DFCGetFullBounds(&imageParams, &width, &height, &components, &bytes));
    SetRect(&maxRect, 0, 0, short(width), short(height));
    frameRect = maxRect;
}

void CLeicaDC300FrameGrabber::SetExposure(unsigned long milliseconds)
{
    if (milliseconds == exposure)
        return;
    exposure = UInt32(milliseconds);
    const UInt32 value = DFCGetExposureTimeValue(double(milliseconds));
    // Different times in milliseconds may convert to the same camera value. The state saver is
    // then not needed, but the new time is still broadcast so that controls show it.
    if (value != imageParams.exposure) {
        CGrabberStateSaver saver(this);
        imageParams.exposure = value;
    }
    Broadcast(kExposure);
}

void CLeicaDC300FrameGrabber::SetDigitalGain(long shift)
{
    CGrabberStateSaver saver(this);
    digitalGain = SInt32(shift);
    Broadcast(kDigitalGain);
}

// Takes the camera's own gain, not the control's value that starts at 0; SetControlValue adds the
// camera's least gain before calling here. SetOffset works the same way.
void CLeicaDC300FrameGrabber::SetGain(long gain)
{
    CGrabberStateSaver saver(this);
    imageParams.gain = std::int32_t(gain);
    Broadcast(kGain);
}

void CLeicaDC300FrameGrabber::SetOffset(long offset)
{
    CGrabberStateSaver saver(this);
    imageParams.offset = std::int32_t(offset);
    Broadcast(kOffset);
}

void CLeicaDC300FrameGrabber::SetWhiteLevel(long level)
{
    CGrabberStateSaver saver(this);
    whiteLevel = SInt32(level);
    Broadcast(kWhiteLevel);
}

void CLeicaDC300FrameGrabber::SetBlackLevel(long level)
{
    CGrabberStateSaver saver(this);
    blackLevel = SInt32(level);
    Broadcast(kBlackLevel);
}

void CLeicaDC300FrameGrabber::SetGamma(double value)
{
    CGrabberStateSaver saver(this);
    gamma = value;
    Broadcast(kGamma);
}

// The controls depend on the camera and the current mode: gain needs a camera with a gain range,
// gamma and the levels need colour, and the saturation band is for monochrome.
std::set<long> CLeicaDC300FrameGrabber::GetListOfControls(bool forUserData)
{
    std::set<long> controls = { kExposure, kDC300ScanModeControl, kDigitalGain };
    if (cameraInfo.maxGain != 0)
        controls.insert(kGain);
    if (IsColor()) {
        // White balance is an action without a value to keep, so it is left out when the list is
        // for user data.
        if (!forUserData)
            controls.insert(kDC300WhiteBalanceControl);
        controls.insert({ kGamma, kBlackLevel, kWhiteLevel });
    } else {
        controls.insert(kSaturationBand);
    }
    return controls;
}

void CLeicaDC300FrameGrabber::MakeControls(CPane* enclosure)
{
    CPlugLoader own(GetPlugIn());
    CVideoControlPane* exposurePane = MakeStandardControl(enclosure, kExposure);
    exposurePane->SetMin(1.0);
    // The camera states its longest exposure in its own units, so it is converted to the
    // milliseconds the control works in.
    exposurePane->SetMax(DFCGetExposureTimeMilliseconds(UInt32(cameraInfo.maxExposure)));
    short width = 0, height = 0;
    enclosure->GetLengths(&width, &height);
    auto* scanMode = new CVideoPopupPane(enclosure, enclosure, width);
    scanMode->SetControlType(kDC300ScanModeControl);
    scanMode->SetMenu(gRB);
    scanMode->SetName(Text(kControlNames, kScanModeName));
    // This replaces whatever items the menu came with by the modes this camera supports.
    SetupScanModePopup(scanMode->GetPopup());
    if (IsColor()) {
        auto* balance = new CVideoButtonPane(enclosure, enclosure, width);
        balance->SetControlType(kDC300WhiteBalanceControl);
        balance->SetName(Text(kControlNames, kWhiteBalanceName));
    }
    if (cameraInfo.maxGain != 0) {
        // The control shows the gain above the camera's least, so it runs from 0.
        CVideoControlPane* gainPane = MakeStandardControl(enclosure, kGain);
        gainPane->SetName(Text(kControlNames, kGainName));
        gainPane->SetUnits(CBetterString(""));
        gainPane->SetMin(0);
        // A camera with gains from 100 to 400 gets a control from 0 to 300.
        gainPane->SetMax(double(UInt32(cameraInfo.maxGain)) - double(UInt32(cameraInfo.minGain)));
    }
    if (IsColor()) {
        MakeStandardControl(enclosure, kGamma);
        for (long id : { long(kBlackLevel), long(kWhiteLevel) }) {
            CVideoControlPane* level = MakeStandardControl(enclosure, id);
            level->SetUnits(CBetterString(" levels"));
            level->SetMin(0);
            level->SetMax(double(LargestLevel()));
            level->SetStep(1);
        }
    } else {
        MakeStandardControl(enclosure, kSaturationBand);
    }
    MakeStandardControl(enclosure, kDigitalGain);
}

CBetterString CLeicaDC300FrameGrabber::GetCustomControlName(long id)
{
    if (id == kDC300ScanModeControl)
        return Text(kControlNames, kScanModeName);
    if (id == kDC300WhiteBalanceControl)
        return Text(kControlNames, kWhiteBalanceName);
    return CBetterString();
}

double CLeicaDC300FrameGrabber::GetControlValue(long id)
{
    switch (id) {
    case kExposure:
        return exposure;
    case kDC300ScanModeControl:
        return scanModeIndex;
    case kGain:
        // The difference is taken in double, so a gain below the least one would come out negative
        // instead of wrapping round. With a least gain of 100, a gain of 120 reads as 20.
        return double(UInt32(imageParams.gain)) - double(UInt32(cameraInfo.minGain));
    case kOffset:
        return double(UInt32(imageParams.offset)) - double(UInt32(cameraInfo.minOffset));
    case kDigitalGain:
        return digitalGain;
    case kSaturationBand:
        return saturationBand;
    case kBlackLevel:
        return blackLevel;
    case kWhiteLevel:
        return whiteLevel;
    case kGamma:
        return gamma;
    default:
        return 0;
    }
}

void CLeicaDC300FrameGrabber::SetControlValue(long id, double value)
{
    // Drops the fraction towards zero: 2.9 becomes 2 and -2.9 becomes -2.
    auto whole = [](double v) { return long(SInt32(std::trunc(v))); };
    switch (id) {
    case kExposure:
        SetExposure((unsigned long)(UInt32(std::trunc(value))));
        break;
    case kDC300ScanModeControl:
        SetScanMode(whole(value));
        break;
    case kDC300WhiteBalanceControl:
        DoWhiteBalance();
        break;
    case kGain:
        // The reverse of GetControlValue: with a least gain of 100, a control value of 20 sets
        // 120.
        SetGain(whole(value + double(UInt32(cameraInfo.minGain))));
        break;
    case kOffset:
        SetOffset(whole(value + double(UInt32(cameraInfo.minOffset))));
        break;
    case kDigitalGain:
        SetDigitalGain(whole(value));
        break;
    case kSaturationBand:
        saturationBand = SInt32(whole(value));
        break;
    case kBlackLevel:
        SetBlackLevel(whole(value));
        break;
    case kWhiteLevel:
        SetWhiteLevel(whole(value));
        break;
    case kGamma:
        SetGamma(value);
        break;
    default:
        return;
    }
    // The saturation band has no setter of its own, so this is the broadcast that announces its
    // change. An unknown id has already returned above.
    Broadcast(id);
}

// Colour gives 32; monochrome gives 128 plus the bits per component, so 12 bits give 140.
short CLeicaDC300FrameGrabber::GetBestDepth()
{
    return short(IsColor() ? 32 : 128 + imageParams.bitsPerComponent);
}

short CLeicaDC300FrameGrabber::GetFastestDepth()
{
    return GetBestDepth();
}

short CLeicaDC300FrameGrabber::GetStatus()
{
    return short(status);
}

Handle CLeicaDC300FrameGrabber::SaveSettingsToHandle()
{
    Handle settings = NewHandleClear(kDC300SettingsSize);
    if (!settings)
        Failure(memFullErr, 0);
    // The values are listed in the order of the fields of TDC300Settings; a field added or moved
    // there must be matched here.
    const TDC300Settings fields = { SInt32(kDC300SettingsMagic), scanModeIndex, SInt32(exposure), saturationBand,
        digitalGain, redFactor, greenFactor, blueFactor, imageParams.gain, imageParams.offset, whiteLevel, blackLevel,
        gamma };
    std::memcpy(*settings, &fields, sizeof fields);
    return settings;
}

// A handle that is too short or lacks the magic number leaves the current settings as they are; a
// null handle is a failure.
void CLeicaDC300FrameGrabber::RestoreSettingsFromHandle(Handle settings)
{
    if (!settings)
        Failure(memFullErr, 0);
    if (GetHandleSize(settings) < kDC300SettingsSize)
        return;
    TDC300Settings fields;
    // The handle is locked so that its block cannot move while it is read through the dereferenced
    // pointer.
    HLock(settings);
    std::memcpy(&fields, *settings, sizeof fields);
    HUnlock(settings);
    if (fields.magic != SInt32(kDC300SettingsMagic))
        return;
    // The mode goes first because selecting it cuts the present levels to its range; the stored
    // levels then replace them as saved.
    SetScanMode(fields.scanModeIndex);
    SetExposure((unsigned long)(UInt32(fields.exposure)));
    SetDigitalGain(fields.digitalGain);
    SetGain(fields.gain);
    SetOffset(fields.offset);
    SetGamma(fields.gamma);
    SetWhiteLevel(fields.whiteLevel);
    SetBlackLevel(fields.blackLevel);
    redFactor = fields.redFactor;
    greenFactor = fields.greenFactor;
    blueFactor = fields.blueFactor;
    saturationBand = fields.saturationBand;
}

void CLeicaDC300FrameGrabber::SetupDialogPane(CPane* pane)
{
    CPlugLoader own(gLeicaDCCamera);
    SetWatchCursor();
    Str255 title;
    Text(kControlNames, kWhiteBalanceName).GetPStr(title);
    whiteBalanceButton = new CButton(kButtonWidth, kButtonHeight, 0, 0, title, true, pushButProc, pane, pane);
    // The commands gRB + 1 for white balance and gRB for reset are the ones DoSetupDialogCommand
    // tests for.
    whiteBalanceButton->SetClickCmd(gRB + 1);
    Text(kControlNames, kResetName).GetPStr(title);
    resetButton = new CButton(kButtonWidth, kButtonHeight, 0, kButtonSpacing, title, true, pushButProc, pane, pane);
    resetButton->SetClickCmd(gRB);
    whiteBalanceButton->SetEnabled(IsColor());
    resetButton->SetEnabled(IsColor());
}

// Returns true only for the two commands of this dialog, so the caller can tell that others were
// not handled.
bool CLeicaDC300FrameGrabber::DoSetupDialogCommand(long command)
{
    if (command == gRB) {
        DoResetWhiteBalance();
        return true;
    }
    if (command == gRB + 1) {
        DoWhiteBalance();
        return true;
    }
    return false;
}

// The buttons were made inside the dialog's pane and are not deleted here. Clearing the pointers
// keeps a later SetScanMode from touching buttons that are gone.
void CLeicaDC300FrameGrabber::TearDownDialogPane()
{
    whiteBalanceButton = nullptr;
    resetButton = nullptr;
}

void CLeicaDC300FrameGrabber::DoResetWhiteBalance()
{
    CGrabberStateSaver saver(this);
    redFactor = greenFactor = blueFactor = 1.0;
}

void CLeicaDC300FrameGrabber::DoWhiteBalance()
{
    QX_ASSERT(IsColor());
    SetWatchCursor();
    CGrabberStateSaver saver(this);
    // The factors return to 1.0 first, so that the measurement does not start from an earlier
    // correction.
    DoResetWhiteBalance();
    MeasureWhiteBalance(*this, short(gRB + kDC300NoLight), gamma, redFactor, greenFactor, blueFactor);
}

// Zero means success. A negative error is passed on unchanged, while a positive camera error is
// shifted by gRB, so error 3 becomes gRB + 3. The trace comes first because Failure does not
// return.
void CLeicaDC300FrameGrabber::FailDC300Err(long failed) const
{
    if (failed == 0)
        return;
    CBetterString text("FailDC300Err failed on error ");
    text += failed;
    Trace(text);
    Failure(failed < 0 ? failed : short(gRB + failed), 0);
}

void CLeicaDC300FrameGrabber::Trace(const CBetterString& text) const
{
    TraceGrabber("Leica DFC300: ", text, status);
}
