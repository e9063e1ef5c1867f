/*
 * Runs the camera in two ways: single grabs, where the board's timer sets the exposure, and data
 * streams, where the exposure is sent to the camera by serial command. SetExposure only stores the
 * time and updates the timeout; PreGrab or PreStreamGrab delivers it just before the grab. Scan
 * speed selects one of two stored gains and also which controls are shown, while binning decides
 * whether a vertical window may be used. InitStreamCommon switches board and camera to streaming,
 * and InitSnapper undoes that before normal grabs.
 */
#include "C4742_98Camera.h"

#include "CSnapperCamera.h"
#include "CSnapperDIG16FrameGrabber.h"
#include "SnapperGlue.h"
#include "SnapperLibrary.h"
#include "SnapperSerial.h"

#include "controls/CFixedWidthPopupPane.h"
#include "foundation/Failure.h"
#include "plugin-host/CGrabberStateSaver.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/CVideoCheckboxPane.h"
#include "plugin-host/CVideoControlPane.h"
#include "plugin-host/CVideoPopupPane.h"
#include "plugin-host/VideoUtilities.h"
#include "toolbox/base/BigEndian.h"
#include "views/BusyCursors.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

enum : long { kExposureControl = 6, kGainControl = 7, kOffsetControl = 8, kBinningControl = 17 };
enum : long { kSpeedControl = 23, kSlowGainControl = 24, kLabels = 4, kSpeedName = 10, kSlowGainName = 13 };
enum : long { kRecordSize = 26, kShortestExposure = 20, kShortestTimeout = 500, kWindowStep = 16, kSpeedWait = 1450 };
enum : std::uint32_t { kLinesIdle = 0x1000000, kLinePulse = 0x4000, kStreamType = 0x4001, kStreamControl = 170 };
enum : OSType { kRecordMagic = 'ORC2' };
enum : short { kLabelWidth = 60, kResetWidth = 100, kResetRow = 120 };

// Integer division truncates towards zero, so this rounds down only for values from 0 up: 37 gives
// 32, but -5 gives 0.
long RoundedDown(long value)
{
    return value / kWindowStep * kWindowStep;
}

// A value already on a step stays there: 37 gives 48, and 48 gives 48.
long RoundedUp(long value)
{
    return (value + kWindowStep - 1) / kWindowStep * kWindowStep;
}

} // namespace

C4742_98Camera::C4742_98Camera(CSnapperDIG16FrameGrabber* grabber, long id)
    : CHamamatsuCamera(grabber, id)
{
    topDataBit = 11;
    // A starting value until CalcFrameTime first runs; ResetCamera goes back to it before sending
    // its commands.
    frameTime = 2000;
    exposure = 30;
}

long C4742_98Camera::ReadoutTime(short speed, long b)
{
    static const long kTimes[2][4] = { { 188, 99, 56, 35 }, { 1250, 625, 334, 193 } };
    // Any speed other than 1 uses the slow row, so speed 2 at binning 4 gives 334.
    const int row = speed == 1 ? 0 : 1;
    switch (b) {
    case 1:
        return kTimes[row][0];
    case 2:
        return kTimes[row][1];
    case 4:
        return kTimes[row][2];
    case 8:
        return kTimes[row][3];
    default:
        return 0;
    }
}

void C4742_98Camera::CalcFrameTime()
{
    frameTime = exposure + ReadoutTime(scanSpeed, binning);
    // A quarter is added as margin. At high speed and binning 1, 1000 ms makes a frame of 1188 and
    // a timeout of 1485; 30 ms makes 218, and its 272 is raised to 500.
    const unsigned long timeout = (unsigned long)(std::trunc(double(frameTime) * 1.25));
    grabber->SetTimeout(timeout > kShortestTimeout ? timeout : (unsigned long)(kShortestTimeout));
}

void C4742_98Camera::SetExposure(unsigned long milliseconds)
{
    exposure = long(milliseconds);
    CalcFrameTime();
}

// Sends a gain without recording which speed it belongs to. Callers keep highSpeedGain and
// slowScanGain themselves, so that each survives a change of speed.
void C4742_98Camera::SetGain(short value)
{
    CGrabberStateSaver saver(grabber);
    CHamamatsuCamera::SetGain(value);
}

void C4742_98Camera::SetScanSpeed(short value)
{
    CGrabberStateSaver saver(grabber);
    SendScanSpeed(value);
    // The gain is sent again because the two speeds keep separate values.
    if (value == 1 || value == 2)
        SetGain(short(value == 1 ? highSpeedGain : slowScanGain));
    scanSpeed = value;
    CameraToSetupDialog();
    // The controls are rebuilt rather than refreshed, as MakeControls offers a gain slider and
    // offset at high speed but a gain pop-up at slow scan.
    grabber->BroadcastResetControls();
}

void C4742_98Camera::SetBinning(short value)
{
    CGrabberStateSaver saver(grabber);
    binning = value;
    if (binning == 1) {
        SendSerialCmd(CBetterString("spx 1"));
        SendSerialCmd(CBetterString("smd a"));
    } else {
        // The window goes back to all 1024 lines before binning is turned on, since a sub-array is
        // used at binning 1 only.
        SendSerialCmd(CBetterString("SVO 0"));
        SendSerialCmd(CBetterString("SVW 1024"));
        CBetterString factor("spx ");
        factor += long(binning);
        SendSerialCmd(factor);
        SendSerialCmd(CBetterString("smd s"));
    }
    // Must follow the change of the field, because GetFrameRect divides by binning.
    grabber->CalcRects();
    // An empty rectangle differs from any real one, so the next SetSourceRect at binning 1 sends
    // its window again.
    sourceRect = { 0, 0, 0, 0 };
    CameraToSetupDialog();
    grabber->BroadcastConfigChange(kBinningControl);
}

short C4742_98Camera::GetBinning()
{
    return binning;
}

short C4742_98Camera::GetScanSpeed()
{
    return scanSpeed;
}

// Both values should be multiples of 16; the two callers round them before calling.
void C4742_98Camera::SendWindow(long top, long height)
{
    CBetterString offsetLines("SVO ");
    offsetLines += top;
    SendSerialCmd(offsetLines);
    CBetterString window("SVW ");
    window += height;
    SendSerialCmd(window);
    SendSerialCmd(CBetterString("SHA F"));
}

void C4742_98Camera::GetFrameRect(Rect* rect)
{
    // Keeps the divisions below from dividing by zero. Only bottom and right shrink: binning 4
    // gives 1022 / 4 = 255 and 1272 / 4 = 318, while top and left stay at 1 and 7.
    const short b = std::max<short>(1, binning);
    *rect = { 1, 7, short(1022 / b), short(1272 / b) };
    AlignRectSize(rect, 2);
}

void C4742_98Camera::SetSourceRect(Rect* rect)
{
    Rect frame;
    GetFrameRect(&frame);
    // A binned picture is always the whole frame, and the caller's rectangle is replaced to say
    // so.
    if (binning != 1) {
        *rect = frame;
        return;
    }
    // The window is vertical only, so the caller's columns widen to the full frame.
    rect->left = frame.left;
    rect->right = frame.right;
    // The rectangle grows outwards to steps of 16. With frame.top at 1, a top of 37 and bottom of
    // 101 give top 32 and 101 - 32 + 1 = 70 lines, rounded up to 80, so the bottom becomes 112.
    const long top = RoundedDown(rect->top);
    const long lines = RoundedUp(rect->bottom - top + frame.top);
    rect->top = short(top);
    rect->bottom = short(top + lines);
    // The commands are skipped when the window is the one last sent from here.
    if (!EqualRect(rect, &sourceRect))
        SendWindow(top, lines);
    sourceRect = *rect;
}

void C4742_98Camera::SetStreamROI(Rect* rect)
{
    // The stream's binned area is the full sensor divided by the factor and moved by one each way:
    // binning 2 gives top -1, left -1, bottom 511, right 639.
    if (binning != 1) {
        *rect = { 0, 0, short(1024 / binning), short(1280 / binning) };
        OffsetRect(rect, -1, -1);
        return;
    }
    const long top = RoundedDown(rect->top);
    const long lines = RoundedUp(rect->bottom - top);
    *rect = { short(top), 0, short(top + lines), 1280 };
    // Sent before the shift below, while top and lines are still multiples of 16. A top of 37 and
    // bottom of 101 send 32 and 80; the caller then gets top 31, left -2, bottom 111 and right
    // 1278.
    SendWindow(top, lines);
    OffsetRect(rect, -2, -1);
}

void C4742_98Camera::PreGrab()
{
    // The timer and lines are touched only after the board has finished its previous work.
    WaitWhileBoardBusy();
    const ASLHandle board = grabber->GetSnapper();
    FailASLError(DIG16_set_ctrl_io(board, kLinesIdle));
    FailASLError(DIG16_set_timer(board, 2, std::uint32_t(exposure) * 1000, 0));
}

void C4742_98Camera::AbortGrab()
{
    FailASLError(BASE_set_timer(grabber->GetBaseBoard(), 1, 0));
    // The lines are left at the pulse value; the next PreGrab returns them to idle.
    FailASLError(DIG16_set_ctrl_io(grabber->GetSnapper(), kLinePulse));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

// In a stream the camera receives the exposure as text, such as "aet 30ms", and the board timer is
// not loaded.
void C4742_98Camera::PreStreamGrab()
{
    CBetterString line("aet ");
    line += exposure;
    line += "ms";
    SendSerialCmd(line);
}

void C4742_98Camera::InitStream8Bit()
{
    // Mode and width must be set before InitStreamCommon, which reads both.
    dataMode = kDataStream8Bit;
    cameraWidth = 8;
    InitStreamCommon();
    FailASLError(DIG16_set_format(grabber->GetSnapper(), 1, 2));
}

void C4742_98Camera::InitStream16Bit()
{
    dataMode = kDataStream16Bit;
    // The width is one more than the top bit: bit 11 gives 12.
    cameraWidth = std::uint16_t(topDataBit + 1);
    InitStreamCommon();
    FailASLError(DIG16_set_format(grabber->GetSnapper(), 2, 14));
}

void C4742_98Camera::InitStreamCommon()
{
    CDIG16Camera::StopGrabbing();
    const ASLHandle board = grabber->GetSnapper();
    FailASLError(DIG16_initialize(board, kStreamType, cameraWidth));
    FailASLError(DIG16_set_data_stream_ctrl(board, kStreamControl));
    // The mode is kept across SetUpBoard and put back, so the stream mode holds whatever that call
    // does to the field.
    const std::uint32_t mode = dataMode;
    SetUpBoard(false);
    dataMode = mode;
    FailASLError(DIG16_set_image_data_width(board, cameraWidth));
    // These two settings are for streaming; InitSnapper sends "amd e" and "sfd o" to return to
    // timed grabs.
    SendSerialCmd(CBetterString("amd n"));
    SendSerialCmd(CBetterString("sfd f"));
}

void C4742_98Camera::InitSnapper()
{
    // Coming from a stream, the board is first initialised for the normal camera type, and only
    // then does the base class set it up.
    if (dataMode == kDataStream8Bit || dataMode == kDataStream16Bit)
        FailASLError(DIG16_initialize(grabber->GetSnapper(), cameraType, 8));
    CHamamatsuCamera::InitSnapper();
    SendSerialCmd(CBetterString("amd e"));
    SendSerialCmd(CBetterString("sfd o"));
    SetExposure((unsigned long)(exposure));
    FailASLError(DIG16_set_ctrl_io(grabber->GetSnapper(), kLinesIdle));
}

void C4742_98Camera::ResetCamera()
{
    SetWatchCursor();
    const bool wasGrabbing = grabbing;
    if (wasGrabbing) {
        // A grab that will not stop must not prevent the reset, so the failure is dropped.
        try {
            StopGrabbing();
        } catch (const CException&) {
        }
    }
    SerialFlush(grabber->GetBaseBoard());
    frameTime = 2000;
    // "ini" goes first and the settings after it, so they apply to the initialised camera.
    for (const char* command : { "ini", "amd e", "emd l", "atp n", "sfd o" })
        SendSerialCmd(CBetterString(command));
    CalcCamWidths();
    // The speed comes before the gain because it decides which stored gain is sent.
    SetScanSpeed(scanSpeed);
    SetGain(short(scanSpeed == 1 ? highSpeedGain : slowScanGain));
    SetOffset(offset);
    SetBinning(binning);
    SetExposure((unsigned long)(exposure));
    if (wasGrabbing)
        StartGrabbing();
}

// Builds its panes without calling the base class, since their kind depends on scanSpeed. The
// choice here must agree with GetListOfControls.
void C4742_98Camera::MakeControls(CPane* enclosure)
{
    short width = 0, height = 0;
    enclosure->GetLengths(&width, &height);
    if (CVideoControlPane* pane = grabber->MakeStandardControl(enclosure, kExposureControl)) {
        pane->SetMin(kShortestExposure);
        pane->SetMax(360000000);
    }
    if (scanSpeed == 1) {
        for (long id : { long(kGainControl), long(kOffsetControl) })
            if (CVideoControlPane* pane = grabber->MakeStandardControl(enclosure, id)) {
                pane->SetMin(0);
                pane->SetMax(100);
            }
    } else {
        CPlugLoader loader(gSnapperCamera);
        auto* pane = new CVideoPopupPane(enclosure, enclosure, width);
        pane->SetMenu(short(gRB + 1));
        pane->SetControlType(kSlowGainControl);
        pane->SetName(GetCustomControlName(kSlowGainControl));
    }
    MakeBinningControl(enclosure, 8);
    auto* box = new CVideoCheckboxPane(enclosure, enclosure, width, GetCustomControlName(kSpeedControl));
    box->SetControlType(kSpeedControl);
}

std::set<long> C4742_98Camera::GetListOfControls(bool)
{
    if (scanSpeed == 1)
        return { kExposureControl, kGainControl, kOffsetControl, kBinningControl, kSpeedControl };
    return { kExposureControl, kBinningControl, kSpeedControl, kSlowGainControl };
}

CBetterString C4742_98Camera::GetCustomControlName(long id)
{
    CBetterString name;
    if (id == kSpeedControl || id == kSlowGainControl) {
        CPlugLoader loader(gSnapperCamera);
        name.LoadIndString(short(gRB + kLabels), short(id == kSpeedControl ? kSpeedName : kSlowGainName));
    }
    return name;
}

double C4742_98Camera::GetControlValue(long id)
{
    switch (id) {
    case kGainControl:
        return double(highSpeedGain);
    case kSlowGainControl:
        // The pop-up counts from 1 and the gain step from 0, so step 2 is item 3. SetControlValue
        // subtracts the 1 again and never goes below step 0.
        return double(slowScanGain + 1);
    case kBinningControl:
        return double(binning);
    case kSpeedControl:
        return scanSpeed == 1 ? 1 : 0;
    default:
        return CHamamatsuCamera::GetControlValue(id);
    }
}

void C4742_98Camera::SetControlValue(long id, double value)
{
    if (!initialised)
        Initialise();
    switch (id) {
    case kGainControl:
        highSpeedGain = long(std::clamp(value, 0.0, 100.0));
        SetGain(short(highSpeedGain));
        break;
    case kSlowGainControl:
        slowScanGain = std::max(0l, long(value) - 1);
        SetGain(short(slowScanGain));
        break;
    case kBinningControl:
        SetBinning(short(std::clamp(value, 1.0, 8.0)));
        break;
    case kSpeedControl:
        // The checkbox stands for high speed: any value but zero selects speed 1.
        SetScanSpeed(value == 0 ? 2 : 1);
        break;
    default:
        CHamamatsuCamera::SetControlValue(id, value);
        break;
    }
}

Handle C4742_98Camera::SaveSettingsToHandle()
{
    Handle record = NewSettingsRecord(
        kRecordSize, kRecordMagic, { binning, offset, short(highSpeedGain), scanSpeed, short(slowScanGain) });
    // The five shorts take bytes 4 to 13 in the order binning, offset, high-speed gain, speed,
    // slow-scan gain. A change of order must be matched in RestoreSettingsFromHandle.
    toolbox::StoreBE32(*record + 14, UInt32(exposure));
    return record;
}

void C4742_98Camera::RestoreSettingsFromHandle(Handle settings)
{
    const std::vector<UInt8> record = RecordOf(settings, kRecordSize, kRecordMagic);
    if (record.empty())
        return;
    const UInt8* at = record.data();
    const short stored = toolbox::LoadSignedBE16(at + 4);
    binning = stored == 1 || stored == 2 || stored == 4 || stored == 8 ? stored : 1;
    // Offset and high-speed gain move to the nearest limit, so an offset of 300 becomes 255,
    // whereas an unknown binning above falls back to 1.
    offset = std::clamp<short>(toolbox::LoadSignedBE16(at + 6), 0, 255);
    highSpeedGain = std::clamp<long>(toolbox::LoadSignedBE16(at + 8), 0, 100);
    const short speed = toolbox::LoadSignedBE16(at + 10);
    scanSpeed = speed == 2 ? 2 : 1;
    slowScanGain = std::max<long>(0, toolbox::LoadSignedBE16(at + 12));
    exposure = long(std::max<UInt32>(toolbox::LoadBE32(at + 14), kShortestExposure));
}

void C4742_98Camera::SetupDialogPane(CPane* pane)
{
    binningPopup = MakePopup(pane, kBinningMenu, 0, kLabelWidth);
    speedPopup = MakePopup(pane, kScanSpeedMenu, 24, kLabelWidth);
    MakeResetButton(pane, kResetWidth, kResetRow);
    CameraToSetupDialog();
}

void C4742_98Camera::CameraToSetupDialog()
{
    // One test serves both pop-ups, because they are set and cleared together.
    if (!binningPopup)
        return;
    binningPopup->SetValue(BinningItem(binning));
    speedPopup->SetValue(scanSpeed);
}

void C4742_98Camera::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    const bool chosen = ChoiceFromPopup(provider, reason,
        { { speedPopup, [this](short item) { SetScanSpeed(item); } }, { binningPopup, [this](short item) {
                                                                           if (const short b = BinningOfItem(item))
                                                                               SetBinning(b);
                                                                       } } });
    // Shows the state again even after an item without a binning, so the pop-up returns to the
    // binning in use.
    if (chosen)
        CameraToSetupDialog();
    else
        CHamamatsuCamera::ProviderChanged(provider, reason, info);
}

void C4742_98Camera::TearDownDialogPane()
{
    binningPopup = speedPopup = nullptr;
}
