// The SPOT grabber's camera: construction and camera information, the settings, the controls, the set-up pane and
// the settings record.

#include "CSPOTFrameGrabber.h"

#include "CSPOTCamera.h"
#include "app/CSessionLog.h"
#include "controls/CBetterPopupPane.h"
#include "controls/CButton.h"
#include "controls/CPopupMenu.h"
#include "foundation/CStringVariable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "plugin-host/CGrabberStateSaver.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/CVideoButtonPane.h"
#include "plugin-host/CVideoCheckboxPane.h"
#include "plugin-host/CVideoControlPane.h"
#include "plugin-host/CVideoPopupPane.h"
#include "shared/cameras/GrabberSupport.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/quickdraw/Icons.h"
#include "views/BusyCursors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

enum : long {
    kExposure = 6,
    kGain = 7,
    kSaturationBand = 10,
    kBinning = 17,
    kColourModeControl = 23,
    kWhiteBalance = 25,
    kLiveMode = 26
};
// STR# gRB: the log line; gRB + 2: the names.
enum : short { kTexts = 0, kNames = 2, kLogLine = 1 };
enum : short { kColourModeName = 1, kWhiteBalanceName = 3, kCameraBalanceName = 4, kGainName = 5, kLiveName = 6 };
enum : short { kLogInfo = 0x400 };
// Live exposures are counted in units of 1/2000 ms, so 30 ms is 60000 units. Limits under 4000
// units are read as 1 ms.
enum : long { kLiveUnitsPerMs = 2000, kLeastLiveUnits = 4000 };

// The control's items of the colour modes, and back.
long ItemOfMode(long mode)
{
    // Modes 1 and 5 share item 2, so the mapping cannot be fully reversed: ModeOfItem turns item 2
    // into mode 1. Item 3 stands for no mode.
    switch (mode) {
    case 0:
        return 1;
    case 1:
    case 5:
        return 2;
    case 2:
        return 4;
    case 3:
        return 5;
    case 4:
        return 6;
    default:
        return 1;
    }
}

// An item without a mode, such as 3, gives back the mode passed in, which SetColourModeControl
// then sees as no change.
long ModeOfItem(long item, long unchanged)
{
    switch (item) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    case 5:
        return 3;
    case 6:
        return 4;
    default:
        return unchanged;
    }
}

} // namespace

CSPOTFrameGrabber::CSPOTFrameGrabber()
    : liveThread(this)
{
    SetPlugIn(gSPOTCamera ? gSPOTCamera->GetPlugIn() : nullptr);
    Trace(CBetterString("Calling SpotInit()"));
    // This call stands outside the try block because a failed SpotInit leaves nothing for SpotExit
    // to close.
    FailSpotErr(SpotInit());
    try {
        Trace(CBetterString("Calling CalcRects()"));
        CalcRects();
        Trace(CBetterString("Calling GetCameraInfo()"));
        GetCameraInfo();
        // The library gets this object's address as the callback's user value, and on the next
        // line the address of its abort flag, so the grabber must stay at one address until
        // SpotExit.
        FailSpotErr(SpotSetCallback(&CallbackProc, reinterpret_cast<unsigned long>(this)));
        FailSpotErr(SpotSetAbortFlag(&abortFlag));
        std::int16_t type = 2;
        SetValue(kSpotImageType, &type);
        std::uint8_t enable = 1;
        SetValue(kSpotEnableCallback, &enable);
        // Both calls are clamped to the limits GetCameraInfo has read, so it must run first.
        // Binning ends at 1, or at the camera's minimum if that is higher.
        SetBinning(2);
        SetBinning(1);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the library is
        // closed here.
        SpotExit();
        throw;
    }
}

CSPOTFrameGrabber::~CSPOTFrameGrabber()
{
    // The live thread was given this grabber, so it is stopped while the library is still open and
    // the preview image still exists.
    liveThread.Abort();
    SpotExit();
    delete previewImage;
}

// The list number is an offset from the resource base: with gRB at 1000, Text(kNames, kGainName)
// reads item 5 of list 1002. The loader stays alive until the string has been read.
CBetterString CSPOTFrameGrabber::Text(short list, short item) const
{
    CBetterString text;
    CPlugLoader own(gSPOTCamera);
    text.LoadIndString(short(gRB + list), item);
    return text;
}

void CSPOTFrameGrabber::Trace(const CBetterString& text) const
{
    TraceGrabber("Spot: ", text, status);
}

// Zero passes; any other code, negative or positive, becomes a failure. SetValue and GetValue go
// through here, so their callers do not test results.
void CSPOTFrameGrabber::FailSpotErr(int code) const
{
    if (code != 0)
        Failure(code, 0);
}

void CSPOTFrameGrabber::SetValue(short value, void* record)
{
    FailSpotErr(SpotSetValue(value, record));
}

void CSPOTFrameGrabber::GetValue(short value, void* record)
{
    FailSpotErr(SpotGetValue(value, record));
}

// Reads what the camera can do and sets the limits that the setters clamp to. Failed version
// information only costs the log line, but a failure in any later query ends the construction.
void CSPOTFrameGrabber::GetCameraInfo()
{
    SpotVersionInfo version = {};
    if (SpotGetVersionInfo2(&version) == 0 && gSessionLog) {
        // The last byte of each text is zeroed so that the conversion to a string stops inside the
        // array.
        version.model[sizeof version.model - 1] = 0;
        version.serialNumber[sizeof version.serialNumber - 1] = 0;
        version.firmware[sizeof version.firmware - 1] = 0;
        CBetterString model(version.model);
        if (version.cameraType == 1)
            model += " (RT)";
        else if (version.cameraType == 2)
            model += " (Insight)";
        CBetterString line = Text(kTexts, kLogLine);
        line.Replace(CBetterString("%1"), model);
        line.Replace(CBetterString("%2"), CBetterString(version.serialNumber));
        line.Replace(CBetterString("%3"), CBetterString(version.firmware));
        gSessionLog->AddMessage(line, kLogInfo);
    }
    std::uint32_t attributes = 0;
    FailSpotErr(SpotGetCameraAttributes(&attributes));
    colourCamera = (attributes & kSpotAttrColour) != 0;
    hasLiveMode = (attributes & kSpotAttrLive) != 0;
    // A mosaic sensor takes precedence over the colour attribute. A colour camera without one
    // keeps the mode the object started with.
    if (attributes & kSpotAttrMosaic)
        colourMode = kMosaic;
    else if (!colourCamera)
        colourMode = kMonochrome;
    std::int16_t limits[2] = {};
    GetValue(kSpotBinningLimits, limits);
    // The minimum is at least 1 and the maximum at least the minimum, so limits of 0 and 0 become
    // 1 and 1, and the clamp in SetBinning always has a valid range.
    binningMinimum = std::max<SInt32>(1, limits[0]);
    binningMaximum = std::max<SInt32>(binningMinimum, limits[1]);
    std::uint32_t exposures[2] = {};
    if (!hasLiveMode) {
        GetValue(kSpotExposureLimits, exposures);
        exposureMinimum = float(exposures[0]);
        exposureMaximum = float(exposures[1]);
    } else {
        GetValue(kSpotLiveExposureLimits, exposures);
        // The division is between integers, so part milliseconds are dropped: 7999 units give 3
        // ms, and 3999 give 1 ms.
        auto ms = [](std::uint32_t units) { return units < kLeastLiveUnits ? 1.0f : float(units / kLiveUnitsPerMs); };
        exposureMinimum = ms(exposures[0]);
        exposureMaximum = ms(exposures[1]);
    }
    // std::clamp needs its upper bound to be no less than the lower one, hence the inner max. The
    // same guard is used wherever the exposure is set.
    exposure = SInt32(std::clamp<double>(exposure, exposureMinimum, std::max(exposureMinimum, exposureMaximum)));
    // Two copies are read: whiteBalance is the working one that DoWhiteBalance and restored
    // settings change, and cameraWhiteBalance keeps the starting values for the set-up pane's
    // button.
    GetValue(kSpotWhiteBalance, &whiteBalance);
    GetValue(kSpotWhiteBalance, &cameraWhiteBalance);
    SpotTable depths = {};
    GetValue(kSpotBitDepths, &depths);
    const int count = std::clamp<int>(depths.count, 0, 32);
    SInt32 best = 0, colourBest = 0;
    for (int n = 0; n < count; ++n) {
        const int d = depths.values[n];
        // Depths of 9 to 16 are taken as bits per pixel, and depths of 25 to 48 as the sum of
        // three channels, so 36 counts as 12. Other depths, such as 8 and 24, are passed over.
        if (d >= 9 && d <= 16)
            best = std::max<SInt32>(best, d);
        else if (d >= 25 && d <= 48)
            colourBest = std::max<SInt32>(colourBest, d / 3);
    }
    // A single-channel depth wins over a colour one even if it is smaller. A camera that offers
    // neither is refused.
    bitDepth = best ? best : colourBest;
    if (bitDepth == 0)
        Failure(paramErr, 0);
}

// Reads the binning back from the camera, so it must run after each change of binning. It also
// resets the frame to the whole sensor.
void CSPOTFrameGrabber::CalcRects()
{
    std::int16_t size[2] = {};
    GetValue(kSpotSensorSize, size);
    const short binning = std::max<short>(GetBinning(), 1);
    // The rectangle takes top, left, bottom, right, while the size comes with the width first:
    // 1600 by 1200 at binning 2 gives a bottom of 600 and a right of 800.
    maxRect = { 0, 0, short(size[1] / binning), short(size[0] / binning) };
    frameRect = maxRect;
}

// A mosaic camera counts as colour only unbinned. Changing its binning can therefore change the
// pixel depth, the gain table and the list of controls.
bool CSPOTFrameGrabber::IsColour()
{
    return colourMode == kColour || (colourMode == kMosaic && GetBinning() == 1);
}

short CSPOTFrameGrabber::GetBestDepth()
{
    // Monochrome depths are given as 128 plus the bits, so a 12-bit camera returns 140.
    return IsColour() ? 32 : short(128 + bitDepth);
}

short CSPOTFrameGrabber::GetFastestDepth()
{
    return GetBestDepth();
}

short CSPOTFrameGrabber::GetStatus()
{
    return short(status);
}

short CSPOTFrameGrabber::GetProgress()
{
    return -1;
}

// The value sent is read back through GetControlValue, so listeners get what was really set after
// clamping, not what was asked for.
void CSPOTFrameGrabber::BroadcastControl(long id)
{
    TGrabberControlChange change = { SInt32(id), GetControlValue(id) };
    BroadcastChange(kGrabberControlChanged, &change);
}

short CSPOTFrameGrabber::GetBinning()
{
    std::int16_t binning = 1;
    GetValue(kSpotBinning, &binning);
    return binning;
}

void CSPOTFrameGrabber::SetBinning(short factor)
{
    {
        // The inner block ends the saver's life before any listener is told of the change.
        CGrabberStateSaver saver(this);
        std::int16_t binning = std::int16_t(std::clamp<SInt32>(factor, binningMinimum, binningMaximum));
        SetValue(kSpotBinning, &binning);
        CalcRects();
    }
    BroadcastControl(kBinning);
    // On a mosaic camera the new binning may switch between colour and monochrome, so listeners
    // must also look at the format again.
    if (colourMode == kMosaic)
        BroadcastChange(kGrabberFormatChanged, nullptr);
}

// Type 1 sends 1 and 0, type 2 sends 2 and 0, and type 3 sends 2 and 1. The member is updated
// last, so it keeps its old value if the camera refuses either setting.
void CSPOTFrameGrabber::SetImageType(TImageType type)
{
    CGrabberStateSaver saver(this);
    std::int16_t first = 2, second = 0;
    switch (type) {
    case 1:
        first = 1;
        break;
    case 2:
        break;
    case 3:
        second = 1;
        break;
    default:
        QX_ASSERT(0);
        return;
    }
    SetValue(kSpotImageType, &first);
    SetValue(kSpotImageKind, &second);
    imageType = SInt32(type);
}

// Takes an index counted from 1 into the gain table for the present colour state. With gains 1, 2,
// 4 and 8, index 6 becomes 4 and the value 8. The camera is not told here: ProgramExposure sends
// the value with the exposure.
void CSPOTFrameGrabber::SetGain(int index)
{
    {
        CGrabberStateSaver saver(this);
        SpotTable table = {};
        GetValue(IsColour() ? kSpotColourGains : kSpotMonochromeGains, &table);
        const int count = std::clamp<int>(table.count, 0, 32);
        if (count == 0)
            Failure(paramErr, 0);
        gainIndex = std::clamp(index, 1, count);
        gainValue = table.values[gainIndex - 1];
    }
    BroadcastControl(kGain);
}

// Sends the stored exposure, gain and white balance to the camera. In kColour mode the balance is
// applied by scaling each channel's exposure, so 100 ms with a red factor of 1.5 exposes red for
// 150 ms. A mosaic camera gets equal exposures and the balance as a setting of its own.
void CSPOTFrameGrabber::ProgramExposure()
{
    Trace(CBetterString("Entering ProgramExposure()"));
    std::uint8_t automatic = 0;
    SetValue(kSpotAutoExposure, &automatic);
    const bool filter = colourMode == kColour;
    auto scaled = [&](double value, float factor) { return filter ? value * factor : value; };
    if (!hasLiveMode) {
        SpotExposureRecord record
            = { std::int32_t(scaled(exposure, whiteBalance.red)), std::int32_t(scaled(exposure, whiteBalance.green)),
                  std::int32_t(scaled(exposure, whiteBalance.blue)), std::int16_t(gainValue) };
        SetValue(kSpotExposure, &record);
    } else {
        // The product is formed in double because it could overflow a 32-bit integer. The record's
        // fourth exposure is the unscaled one.
        const double units = double(exposure) * double(kLiveUnitsPerMs);
        SpotLiveExposureRecord record
            = { std::uint32_t(scaled(units, whiteBalance.red)), std::uint32_t(scaled(units, whiteBalance.green)),
                  std::uint32_t(scaled(units, whiteBalance.blue)), std::uint32_t(units), std::int16_t(gainValue) };
        SetValue(kSpotLiveExposure, &record);
    }
    if (colourMode == kMosaic)
        SetValue(kSpotWhiteBalance, &whiteBalance);
    Trace(CBetterString("Exiting ProgramExposure()"));
}

void CSPOTFrameGrabber::ProgramColourMode()
{
    Trace(CBetterString("Entering ProgramColourMode()"));
    std::uint8_t channels[4] = {};
    switch (colourMode) {
    case kRedOnly:
        channels[0] = 1;
        break;
    case kGreenOnly:
        channels[1] = 1;
        break;
    case kBlueOnly:
        channels[2] = 1;
        break;
    case kMonochrome:
        // Only cameras with a live mode use the fourth channel flag. On the others, monochrome
        // switches on the first three together, just as the default case does.
        if (hasLiveMode)
            channels[3] = 1;
        else
            channels[0] = channels[1] = channels[2] = 1;
        break;
    default:
        channels[0] = channels[1] = channels[2] = 1;
        break;
    }
    SetValue(hasLiveMode ? kSpotLiveChannels : kSpotColourChannels, channels);
}

void CSPOTFrameGrabber::DoWhiteBalance()
{
    SetWatchCursor();
    // The grabber must be idle before the status is changed and the library is asked to measure.
    WaitUntilIdle();
    status = 2;
    const int answer = SpotComputeWhiteBalance(&whiteBalance);
    // The status goes back to 1 before the answer is checked, so a failed measurement does not
    // leave it at 2.
    status = 1;
    FailSpotErr(answer);
}

void CSPOTFrameGrabber::SetColourModeControl(double value)
{
    if (colourMode == kMosaic)
        return;
    // A camera without colour gets mode 0 whatever item was chosen. An unknown item yields the
    // current mode, so the method returns without a broadcast.
    const long mode = colourCamera ? ModeOfItem(long(value), colourMode) : 0;
    if (mode == colourMode)
        return;
    {
        CGrabberStateSaver saver(this);
        colourMode = SInt32(mode);
    }
    BroadcastChange(kGrabberFormatChanged, nullptr);
}

std::set<long> CSPOTFrameGrabber::GetListOfControls(bool leaveOutButton)
{
    std::set<long> controls = { kExposure, kBinning, kGain };
    if (hasLiveMode)
        controls.insert(kLiveMode);
    if (colourCamera)
        controls.insert(kColourModeControl);
    // The saturation band and the white balance button exclude each other, and MakeControls makes
    // the same choice. The list thus depends on the current mode and binning.
    if (!IsColour())
        controls.insert(kSaturationBand);
    else if (!leaveOutButton)
        controls.insert(kWhiteBalance);
    return controls;
}

CBetterString CSPOTFrameGrabber::GetCustomControlName(long id)
{
    switch (id) {
    case kColourModeControl:
        return Text(kNames, kColourModeName);
    case 24:
        return Text(kNames, 2);
    case kWhiteBalance:
        return Text(kNames, kWhiteBalanceName);
    case kLiveMode:
        return Text(kNames, kLiveName);
    default:
        return CBetterString();
    }
}

double CSPOTFrameGrabber::GetControlValue(long id)
{
    switch (id) {
    case kExposure:
        return exposure;
    case kGain:
        return gainIndex;
    case kSaturationBand:
        return saturationBand;
    case kBinning:
        // Binning is asked of the camera each time, so this case can fail; the other values come
        // from members.
        return GetBinning();
    case kColourModeControl:
        return double(ItemOfMode(colourMode));
    case kLiveMode:
        return liveMode;
    default:
        return 0;
    }
}

// Values are clamped before they are narrowed, since converting a double that does not fit the
// integer type is undefined. SetGain and SetBinning then apply the camera's own limits.
void CSPOTFrameGrabber::SetControlValue(long id, double value)
{
    switch (id) {
    case kExposure: {
        CGrabberStateSaver saver(this);
        exposure = SInt32(std::clamp<double>(value, exposureMinimum, std::max(exposureMinimum, exposureMaximum)));
        break;
    }
    case kGain:
        SetGain(int(std::clamp(value, 0.0, 32767.0)));
        break;
    case kSaturationBand:
        saturationBand = SInt32(value);
        break;
    case kBinning:
        SetBinning(short(std::clamp(value, 1.0, 64.0)));
        break;
    case kColourModeControl:
        SetColourModeControl(value);
        break;
    case kWhiteBalance: {
        CGrabberStateSaver saver(this);
        DoWhiteBalance();
        break;
    }
    case kLiveMode:
        if (hasLiveMode) {
            CGrabberStateSaver saver(this);
            liveMode = value != 0;
        }
        break;
    default:
        break;
    }
    // The broadcast follows even a refused change, such as a new colour mode on a mosaic camera,
    // so the control that sent it gets the true value back.
    BroadcastControl(id);
}

void CSPOTFrameGrabber::MakeControls(CPane* enclosure)
{
    CPlugLoader own(gSPOTCamera);
    short width = 0, height = 0;
    enclosure->GetLengths(&width, &height);
    CVideoControlPane* pane = MakeStandardControl(enclosure, kExposure);
    QX_ASSERT(pane);
    pane->SetMin(exposureMinimum);
    pane->SetMax(exposureMaximum);
    pane = MakeStandardControl(enclosure, kBinning);
    QX_ASSERT(pane);
    pane->SetMin(binningMinimum);
    pane->SetMax(binningMaximum);
    auto* gain = new CVideoPopupPane(enclosure, enclosure, width);
    gain->SetMenu(short(gRB + 1));
    gain->SetControlType(kGain);
    gain->SetName(Text(kNames, kGainName));
    gain->SetIcon(GetCIcon(short(gRB + 1)));
    SpotTable table = {};
    GetValue(IsColour() ? kSpotColourGains : kSpotMonochromeGains, &table);
    const int count = std::clamp<int>(table.count, 0, 32);
    // Items are added in table order, the same order that SetGain indexes from 1. A gain of 4
    // appears as x4.
    for (int n = 0; n < count; ++n) {
        CBetterString item("x");
        item += long(table.values[n]);
        Str255 text;
        item.GetPStr(text);
        gain->GetPopup()->AppendMenuItem(text);
    }
    // The stored index may come from a longer table, so it is brought within this one; an empty
    // table leaves it at 1.
    gainIndex = std::clamp<SInt32>(gainIndex, 1, std::max(1, count));
    if (hasLiveMode) {
        auto* live = new CVideoCheckboxPane(enclosure, enclosure, width, Text(kNames, kLiveName));
        live->SetControlType(kLiveMode);
        live->GrabberToControl();
    }
    if (colourMode != kMosaic) {
        auto* mode = new CVideoPopupPane(enclosure, enclosure, width);
        mode->SetMenu(short(gRB + 2));
        mode->SetControlType(kColourModeControl);
        mode->SetName(Text(kNames, kColourModeName));
        mode->SetIcon(GetCIcon(short(gRB + 2)));
        if (!colourCamera) {
            // These are the items ItemOfMode gives to the modes other than 0. A camera without
            // colour has them disabled and item 1 selected.
            for (short item : { 2, 4, 5, 6 })
                mode->GetPopup()->SetItemState(item, false);
            mode->GetPopup()->SetSelectedItem(1, false);
        }
    }
    if (IsColour()) {
        auto* button = new CVideoButtonPane(enclosure, enclosure, width);
        button->SetName(Text(kNames, kWhiteBalanceName));
        button->SetControlType(kWhiteBalance);
    } else {
        MakeStandardControl(enclosure, kSaturationBand);
    }
}

void CSPOTFrameGrabber::AddUserData(CLayer& layer)
{
    CFrameGrabber::AddUserData(layer);
    const CBetterString name = GetControlName(kGain);
    if (CVariable* old = layer.GetUserDataByName(name)) {
        // An entry already there under this name is detached before it is deleted, so the layer
        // never holds a dangling pointer and ends up with one gain entry.
        layer.DetachUserData(old);
        delete old;
    }
    CBetterString value("x ");
    value += long(gainValue);
    layer.AttachUserData(new CStringVariable(name, nullptr, 1, value));
}

void CSPOTFrameGrabber::SetupDialogPane(CPane* pane)
{
    if (!pane)
        return;
    CPlugLoader own(gSPOTCamera);
    short width = 0, height = 0;
    pane->GetLengths(&width, &height);
    imageTypePopup = new CBetterPopupPane(short(gRB), pane, pane, width, 18, 0, 0);
    imageTypePopup->SetSelectedItem(short(imageType), false);
    // The popup's later choices arrive in ProviderChanged, which recognises the popup by this
    // stored pointer.
    imageTypePopup->AddDependent(this);
    Str255 title;
    Text(kNames, kCameraBalanceName).GetPStr(title);
    auto* button = new CButton(160, 20, 0, 24, title, true, pushButProc, pane, pane);
    // The button sends the resource base as its command, the number DoSetupDialogCommand compares
    // with.
    button->SetClickCmd(gRB);
}

void CSPOTFrameGrabber::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // The null test matters because imageTypePopup may itself be null, and two null pointers would
    // compare equal.
    if (reason != kPopupMenuItemChosen || !provider || provider != imageTypePopup) {
        CFrameGrabber::ProviderChanged(provider, reason, info);
        return;
    }
    try {
        // Without info, or with an item outside 1 to 3, the choice falls back to type 3, which
        // keeps SetImageType out of its asserting default case.
        const short item = info ? *static_cast<const SInt16*>(info) : 3;
        SetImageType(item >= 1 && item <= 3 ? item : 3);
    } catch (...) {
        // A failure is reported here rather than thrown back through the popup's notification.
        if (gSPOTCamera)
            gSPOTCamera->ReportFailure();
    }
}

bool CSPOTFrameGrabber::DoSetupDialogCommand(long command)
{
    if (command != gRB)
        return false;
    // Only the member changes here; the camera sees the restored balance when ProgramExposure next
    // runs.
    whiteBalance = cameraWhiteBalance;
    return true;
}

// Writes a big-endian record at fixed offsets that RestoreSettingsFromHandle reads back, so the
// two must change together. The 16-bit binning at 32 puts the fields after it off 4-byte
// boundaries, so they are stored through helpers, not a struct.
Handle CSPOTFrameGrabber::SaveSettingsToHandle()
{
    Handle settings = NewHandleClear(kSPOTSize);
    FailIfNull(settings);
    auto* at = reinterpret_cast<UInt8*>(*settings);
    toolbox::StoreBE32(at, kSPOTMagic);
    toolbox::StoreBE32(at + 4, UInt32(colourMode));
    toolbox::StoreBE32(at + 8, UInt32(saturationBand));
    toolbox::StoreBE32(at + 12, UInt32(exposure));
    toolbox::StoreBE32(at + 16, UInt32(whiteBalance.reserved));
    StoreFactor(at + 20, whiteBalance.red);
    StoreFactor(at + 24, whiteBalance.green);
    StoreFactor(at + 28, whiteBalance.blue);
    toolbox::StoreBE16(at + 32, UInt16(GetBinning()));
    toolbox::StoreBE32(at + 34, UInt32(imageType));
    toolbox::StoreBE32(at + 38, UInt32(gainIndex));
    toolbox::StoreBE32(at + 42, UInt32(liveMode));
    return settings;
}

void CSPOTFrameGrabber::RestoreSettingsFromHandle(Handle settings)
{
    FailIfNull(settings);
    // A record too short for the fields restored is taken as one of another kind.
    const std::vector<UInt8> record = SettingsRecord(settings, kSPOTLeast, kSPOTMagic);
    // A record that is not accepted leaves all settings as they are.
    if (record.empty())
        return;
    const UInt8* at = record.data();
    const SInt32 mode = toolbox::LoadSignedBE32(at + 4);
    // The mode is restored first because the gain table depends on it. A mosaic camera keeps its
    // mode, a mode out of range is ignored, and a camera without colour falls back to monochrome.
    if (colourMode != kMosaic && mode >= kMonochrome && mode <= kBlueOnly)
        colourMode = colourCamera ? mode : kMonochrome;
    saturationBand = toolbox::LoadSignedBE32(at + 8);
    // The record may hold an exposure outside this camera's limits, so it is clamped again.
    exposure = SInt32(std::clamp<double>(
        toolbox::LoadSignedBE32(at + 12), exposureMinimum, std::max(exposureMinimum, exposureMaximum)));
    whiteBalance.reserved = toolbox::LoadSignedBE32(at + 16);
    whiteBalance.red = LoadFactor(at + 20);
    whiteBalance.green = LoadFactor(at + 24);
    whiteBalance.blue = LoadFactor(at + 28);
    // Binning must come before the gain: on a mosaic camera it decides whether SetGain looks in
    // the colour or the monochrome table.
    SetBinning(toolbox::LoadSignedBE16(at + 32));
    const SInt32 type = toolbox::LoadSignedBE32(at + 34);
    SetImageType(type >= 1 && type <= 3 ? type : 3);
    SetGain(int(std::clamp<SInt32>(toolbox::LoadSignedBE32(at + 38), 0, 32767)));
    // A record saved with live mode on does not turn it on for a camera that lacks it.
    liveMode = hasLiveMode && toolbox::LoadSignedBE32(at + 42) != 0;
}
