/*
 * Converts an exposure in milliseconds into the two counts this camera takes, whole frames and
 * lines, using a model of how long its readout lasts. That model depends on sub-array, binning and
 * scan speed, so changes to these lead back to CalcExposure, which sends the counts only when they
 * differ from the last ones. The commands travel over the serial line, while the board captures
 * the data and pulses the trigger line. Entering or leaving a data stream sets up the board again
 * and then restores the camera's area, trigger and capture state as needed.
 */
#include "C4880Camera.h"

#include "CSnapperCamera.h"
#include "CSnapperDIG16FrameGrabber.h"
#include "SnapperGlue.h"
#include "SnapperLibrary.h"
#include "SnapperSerial.h"

#include "controls/CFixedWidthPopupPane.h"
#include "foundation/CSimpleTimer.h"
#include "foundation/Failure.h"
#include "plugin-host/CGrabberStateSaver.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/CVideoCheckboxPane.h"
#include "plugin-host/VideoUtilities.h"
#include "shared/cameras/GrabberSupport.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/MacErrors.h"
#include "views/BusyCursors.h"

#include <algorithm>
#include <cmath>

namespace {

enum : long { kSensorWidth = 656, kSensorHeight = 494, kGroup = 7, kMostFrames = 9999, kMostLines = 493 };
enum : long { kExposureControl = 6, kBinningControl = 17, kSpeedControl = 23, kTriggerControl = 24 };
enum : long { kLabels = 4, kSpeedName = 10, kTriggerName = 11 };
enum : long { kLongWait = 5000, kIniWait = 3000, kResWait = 400, kRecoverWait = 100, kRecoverTime = 10000 };
enum : long { kRecordSize = 32 };
enum : std::uint32_t { kLineIdle = 0x2000, kLinePulse = 0x4000 };
enum : OSType { kRecordMagic = 'HMC4' };
enum : short { kOldFirmware = 14, kFirstLabelWidth = 60, kLabelWidth = 75, kResetWidth = 120, kResetRow = 120 };
enum : std::uint32_t { kHamamatsuType = 12, kStreamType = 0x4001, kStreamControl = 170 };

// Both times are in milliseconds. Rows that are not read out are skipped in groups of kGroup, with
// a cost for each group and a smaller one for each line.
constexpr double kGroupTime = 0.0757;
constexpr double kSkipLineTime = 0.0012;

// The time to skip lines lines in groups groups.
double SkipTime(long groups, long lines)
{
    return double(groups) * kGroupTime + double(lines) * kSkipLineTime;
}

// An out-of-range value becomes the fallback, not the nearest limit.
short ShortIn(const UInt8* at, short least, short most, short fallback)
{
    const short value = toolbox::LoadSignedBE16(at);
    return value >= least && value <= most ? value : fallback;
}

} // namespace

C4880Camera::C4880Camera(CSnapperDIG16FrameGrabber* grabber, long id)
    : CHamamatsuCamera(grabber, id)
{
    exposure = 30;
    topDataBit = 9;
    frameTime = 2000;
}

// Accepts the powers of two from 1 to 32: 16 stays 16, while 3, 0 and 64 become 1.
short C4880Camera::CheckedBinning(long value)
{
    for (long allowed = 1; allowed <= 32; allowed *= 2)
        if (value == allowed)
            return short(value);
    return 1;
}

// Adds up the time of one frame, divides the exposure by it, and turns the remainder into a line
// count. For the full sensor at binning 1 and speed 1, a line takes 0.0757 ms, the readout 494
// lines or 37.3958, and the period is 37.6385. An exposure of 100 ms then holds 2 whole periods
// with 24.6461 left, which is 325.6 lines; with the starting line that truncates to 326, and the
// frames become 3.
C4880Camera::Timing C4880Camera::ExposureTiming(
    unsigned long milliseconds, long top, long height, long width, long b, short speed)
{
    // The binning is a divisor several times below, so zero is raised to 1.
    b = std::max(1l, b);
    const double pixel = speed == 1 ? 0.0001 : 1.0 / 312.0;
    // A fixed part, a short time for each column outside the area or merged by binning, and the
    // pixel time for each binned pixel read.
    const double line = 0.0101 + 0.0001 * double(kSensorWidth - width) + 0.0001 * double(width - width / b)
        + pixel * double(width) / double(b);
    // The lines above the area count one group more than the division gives: top 20 means 3 groups
    // and 17 lines, 0.2475 ms.
    const double topSkip = top <= 0 ? 0.0 : SkipTime(top / kGroup + 1, top - (top / kGroup + 1));
    // A binned line costs one full line plus a skip for each line merged into it. Lines left over
    // by the division are only skipped: 494 lines at binning 4 make 123 binned lines and 2 skips.
    const double binnedLine = line + double(b - 1) * kSkipLineTime;
    const double readout = binnedLine * double(height / b) + double(height % b) * kSkipLineTime;
    const long below = kSensorHeight - top - height;
    const double bottomSkip = below == 0 ? 0.0 : SkipTime(below / kGroup, below - below / kGroup);
    const double period = ((bottomSkip + (topSkip + readout)) + 0.1658) + 0.0769;
    const double exposed = double(milliseconds);
    long frames = long(std::trunc(exposed / period));
    // Can come out negative when the exposure is just over a whole number of periods. 75.3 ms
    // leaves -0.0539, so the single starting line is kept.
    double rest = exposed - period * double(frames) - 0.0769;
    const double groupTime = kGroupTime + double(kGroup) * kSkipLineTime;
    long lines = 1;
    if (rest > 0) {
        // The remainder is spent from the bottom of the sensor upwards: first the skipped lines
        // below the area, then the area, then the lines above it.
        if (bottomSkip > 0) {
            if (bottomSkip >= rest) {
                // The time of one group stands for kGroup + 1 = 8 counted lines.
                lines = long(std::trunc((rest / groupTime) * (kGroup + 1) - 1 + 1));
                // With nothing left, the next step adds no lines to this count.
                rest = 0;
            } else {
                rest -= bottomSkip;
                lines = below;
            }
        }
        if (rest <= readout)
            lines = long(std::trunc(double(b) * (rest / binnedLine) + double(lines)));
        else {
            // The whole area is used up, and what remains is counted in groups above it.
            lines += height;
            if (rest - readout > 0)
                lines = long(std::trunc(((rest - readout) / groupTime) * (kGroup + 1) + double(lines)));
        }
        lines = std::min(lines, long(kMostLines));
    }
    // A started frame counts as one more, which is why 2 whole periods and a remainder give 3. A
    // line count of zero adds none.
    if (lines < 0)
        lines = 0;
    else if (lines > 0)
        ++frames;
    frames = std::clamp(frames, 1l, long(kMostFrames));
    return { frames, (unsigned long)(lines), period };
}

void C4880Camera::CalcExposure()
{
    if (!initialised)
        Initialise();
    const Timing timing = ExposureTiming((unsigned long)(exposure), subArray.top, subArray.bottom - subArray.top,
        subArray.right - subArray.left, binning, scanSpeed);
    // Unchanged counts are not sent again, so a grab in progress is not interrupted. When they do
    // change, the grab is stopped around the two commands.
    if (timing.lines != lastLineCount || timing.frames != lastFrameCount) {
        const bool wasGrabbing = grabbing;
        if (wasGrabbing)
            StopGrabbing();
        lastLineCount = timing.lines;
        lastFrameCount = timing.frames;
        CBetterString frames("aet ");
        frames += lastFrameCount;
        SendSerialCmd(frames);
        CBetterString lines("sht ");
        lines += long(lastLineCount);
        SendSerialCmd(lines);
        if (wasGrabbing)
            StartGrabbing();
    }
    // Four extra frames are allowed for. A 30 ms exposure of the full sensor at speed 1 gives 1
    // frame, so the time is 37.6385 * 5, truncated to 188, and the timeout is (188 + 250) * 1.25,
    // truncated to 547.
    frameTime = long((unsigned long)(std::trunc(timing.framePeriod * double(lastFrameCount + 4))));
    CBetterString line("Frame time is ");
    line += frameTime;
    line += "ms";
    SnapperTrace(line);
    grabber->SetTimeout((unsigned long)(std::trunc((double(frameTime) + 250.0) * 1.25)));
}

// ExposureTiming returns at least one frame, so a stored count of zero matches no result and the
// next CalcExposure must send.
void C4880Camera::ForgetCounts()
{
    lastFrameCount = 0;
    lastLineCount = 0;
}

void C4880Camera::SetSubArray(short b, const Rect* rect)
{
    SetWatchCursor();
    const Rect full = { 0, 0, kSensorHeight, kSensorWidth };
    // The unbinned full sensor needs no "sar" command, only scan mode 1. Any binning or area goes
    // through mode 2.
    if (b == 1 && !rect) {
        SetScanMode(1);
        subArray = full;
        ForgetCounts();
        CalcExposure();
        return;
    }
    const Rect area = rect ? *rect : full;
    SetScanMode(2);
    SendSerialCmd(CBetterString("sar r"), kLongWait);
    // An empty area, or one starting at a negative position, is reported before its coordinates
    // are sent and before subArray changes.
    if (area.right <= area.left || area.bottom <= area.top || area.left < 0 || area.top < 0)
        Failure(paramErr, 0);
    CBetterString command("sar ");
    // Order is left, top, width, height, then binning: the full sensor at binning 2 gives "sar
    // 0,0,656,494,2".
    for (long value : { long(area.left), long(area.top), long(area.right - area.left), long(area.bottom - area.top) }) {
        command += value;
        command += ",";
    }
    command += long(b);
    SendSerialCmd(command, kLongWait);
    // Stored before CalcExposure, which takes the area from this field.
    subArray = area;
    ForgetCounts();
    CalcExposure();
}

void C4880Camera::SetBinning(short value, bool force)
{
    value = CheckedBinning(value);
    // The same value is not sent twice unless forced; ResetCamera forces it because the camera was
    // reset while the field stayed the same.
    if (value != binning || force) {
        CGrabberStateSaver saver(grabber);
        binning = value;
        // A null rectangle means the full sensor, so changing the binning drops an earlier
        // sub-array.
        SetSubArray(binning, nullptr);
    }
    CameraToSetupDialog();
    grabber->BroadcastConfigChange(kBinningControl);
}

void C4880Camera::SetAmpGain(short value)
{
    SendChoice(value, { "sag l", "sag h", "sag s" });
    ampGain = value;
}

void C4880Camera::SetScanMode(short value)
{
    if (value == 1 || value == 2)
        SendSerialCmd(CBetterString(value == 1 ? "smd n" : "smd e"), kLongWait);
    scanMode = value;
}

void C4880Camera::SetContrastMode(short value)
{
    SendChoice(value, { "cec f", "cec v", "cec e" });
    contrastMode = value;
}

void C4880Camera::SetScanSpeed(short value)
{
    CGrabberStateSaver saver(grabber);
    SendScanSpeed(value);
    // Gain 3 belongs to the slow scan, so going to speed 1 lowers it to 2.
    if (value == 1 && ampGain == 3)
        SetAmpGain(2);
    scanSpeed = value;
    // The pixel time depends on the speed, so the same exposure needs new counts. scanSpeed must
    // already hold the new value.
    CalcExposure();
    CameraToSetupDialog();
    grabber->BroadcastConfigChange(kSpeedControl);
}

void C4880Camera::SetTrigger(short value)
{
    CGrabberStateSaver saver(grabber);
    if (value == 1)
        SendSerialCmd(CBetterString("amd i"));
    else if (value == 2)
        for (const char* command : { "amd e", "fcn 1", "acn 1" })
            SendSerialCmd(CBetterString(command));
    triggerMode = value;
    CameraToSetupDialog();
    grabber->BroadcastConfigChange(kTriggerControl);
}

short C4880Camera::GetBinning()
{
    return binning;
}

short C4880Camera::GetAmpGain()
{
    return ampGain;
}

short C4880Camera::GetScanMode()
{
    return scanMode;
}

short C4880Camera::GetScanSpeed()
{
    return scanSpeed;
}

short C4880Camera::GetContrastMode()
{
    return contrastMode;
}

void C4880Camera::SetupDialogPane(CPane* pane)
{
    binningPopup = MakePopup(pane, kPowerBinningMenu, 0, kFirstLabelWidth);
    speedPopup = MakePopup(pane, kScanSpeedMenu, 24, kLabelWidth);
    ampGainPopup = MakePopup(pane, kAmpGainMenu, 48, kLabelWidth);
    contrastPopup = MakePopup(pane, kContrastMenu, 72, kLabelWidth);
    triggerPopup = MakePopup(pane, kTriggerMenu, 96, kLabelWidth);
    MakeResetButton(pane, kResetWidth, kResetRow);
    CameraToSetupDialog();
}

void C4880Camera::CameraToSetupDialog()
{
    if (!binningPopup)
        return;
    // The item is one more than the power of two: binning 8 shifts three times and gives item 4.
    // The item count ends the loop if the pop-up is shorter.
    short item = 1;
    if (binning > 0)
        for (unsigned b = unsigned(binning); (b & 1) == 0 && item < binningPopup->GetItemCount(); b >>= 1)
            ++item;
    binningPopup->SetValue(item);
    ampGainPopup->SetValue(ampGain);
    speedPopup->SetValue(scanSpeed);
    contrastPopup->SetValue(contrastMode);
    triggerPopup->SetValue(triggerMode);
    // The super-high gain is for the slow scan only, and so is the contrast for the high speed.
    ampGainPopup->SetItemState(3, scanSpeed == 2);
    if (scanSpeed == 2)
        contrastPopup->Disable();
    else
        contrastPopup->Enable();
}

void C4880Camera::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // The binning choice reverses the mapping in CameraToSetupDialog: item 4 gives 1 << 3 = 8, and
    // the clamp keeps the result within 1 to 32.
    const bool chosen = ChoiceFromPopup(provider, reason,
        { { binningPopup,
              [this](short item) { SetBinning(short(1 << std::clamp<short>(short(item - 1), 0, 5)), false); } },
            { ampGainPopup, [this](short item) { SetAmpGain(item); } },
            { speedPopup, [this](short item) { SetScanSpeed(item); } },
            { contrastPopup, [this](short item) { SetContrastMode(item); } },
            { triggerPopup, [this](short item) { SetTrigger(item); } } });
    // One choice can change other pop-ups, as when speed 1 lowers the gain, so the whole dialog is
    // shown again.
    if (chosen)
        CameraToSetupDialog();
    else
        CHamamatsuCamera::ProviderChanged(provider, reason, info);
}

void C4880Camera::TearDownDialogPane()
{
    binningPopup = speedPopup = ampGainPopup = contrastPopup = triggerPopup = nullptr;
}

void C4880Camera::SetExposure(unsigned long milliseconds)
{
    exposure = long(milliseconds);
    CalcExposure();
}

void C4880Camera::StartGrabbing()
{
    // The lines go to idle and the camera gets "mon" before the board starts to capture.
    FailASLError(DIG16_set_ctrl_io(grabber->GetSnapper(), kLineIdle));
    SendSerialCmd(CBetterString("mon"));
    CDIG16Camera::StartGrabbing();
}

void C4880Camera::StopGrabbing()
{
    // The camera part is best effort: a failure is dropped so that the board is still stopped
    // below.
    try {
        FailASLError(DIG16_set_ctrl_io(grabber->GetSnapper(), kLineIdle));
        SendSerialCmd(CBetterString("can"));
        CBetterString rest;
        // Waits for one more line, at least a second or one frame time, and discards it so that it
        // is not left for the next command.
        SerialGetLine(grabber->GetBaseBoard(), rest, std::max(1000l, GetFrameTime()));
    } catch (...) {
    }
    CDIG16Camera::StopGrabbing();
}

void C4880Camera::PulseTrigger()
{
    const ASLHandle board = grabber->GetSnapper();
    // Begins and ends at idle, so the pulse has both edges whatever state the lines were in.
    for (std::uint32_t lines : { kLineIdle, kLinePulse, kLineIdle })
        FailASLError(DIG16_set_ctrl_io(board, lines));
}

void C4880Camera::TriggerGrab()
{
    if (triggerMode != 2)
        return;
    // The pulse is held back until the board can take a new frame.
    WaitWhileBoardBusy();
    PulseTrigger();
}

void C4880Camera::Finish()
{
    if (initialised) {
        try {
            SendSerialCmd(CBetterString("stp"));
        } catch (...) {
        }
    }
    // Cleared after "stp" has been sent; CalcExposure and SetControlValue then initialise the
    // camera again on their next use.
    initialised = false;
}

void C4880Camera::GetFrameRect(Rect* rect)
{
    // Keeps the divisions below from dividing by zero. Binning 4 gives bottom 494 / 4 = 123 and
    // right 656 / 4 - 2 = 162 before alignment.
    const short b = std::max<short>(1, binning);
    *rect = { 2, 5, short(kSensorHeight / b), short(kSensorWidth / b - 2) };
    AlignRectSize(rect, 2);
}

// Repeats a pair of carriage returns and "res y" until the command succeeds or the timer runs out.
// Running out raises no failure, so callers learn of a dead line from their next command.
void C4880Camera::RecoverComms()
{
    CSimpleTimer timer(nullptr, 1);
    timer.SetTimer(long(kRecoverTime));
    const ASLHandle base = grabber->GetBaseBoard();
    while (timer.GetTimeRemaining() > 0) {
        try {
            SerialSendLine(base, CBetterString("\r\r"));
            SendSerialCmd(CBetterString("res y"), kRecoverWait, 0);
            return;
        } catch (...) {
        }
    }
}

void C4880Camera::ResetCamera()
{
    SetWatchCursor();
    const bool wasGrabbing = grabbing;
    RecoverComms();
    SerialSendLine(grabber->GetBaseBoard(), CBetterString("CAN"));
    if (wasGrabbing)
        StopGrabbing();
    // Until SetBinning runs below, exposure counts are worked out from this empty area. The forced
    // SetBinning sets the real area and forgets those counts, so the right ones are sent.
    subArray = { 0, 0, 0, 0 };
    ForgetCounts();
    SendSerialCmd(CBetterString("res y"), kResWait, 1);
    SendSerialCmd(CBetterString("ini"), kIniWait);
    SendSerialCmd(CBetterString("res y"));
    SetScanMode(1);
    CalcCamWidths();
    SetScanSpeed(scanSpeed);
    SetAmpGain(ampGain);
    SetGain(gain);
    SetOffset(offset);
    SetContrastMode(contrastMode);
    SetTrigger(triggerMode);
    SetBinning(binning, true);
    SetExposure((unsigned long)(exposure));
    if (wasGrabbing)
        StartGrabbing();
}

void C4880Camera::InitSnapper()
{
    // Read before the base class sets up the board, so the test below still knows whether a stream
    // was active.
    const bool streaming = dataMode == kDataStream8Bit || dataMode == kDataStream16Bit;
    if (streaming)
        FailASLError(DIG16_initialize(grabber->GetSnapper(), kHamamatsuType, 8));
    CHamamatsuCamera::InitSnapper();
    if (!streaming)
        return;
    RecoverComms();
    StopGrabbing();
    // A stream may have left its own sub-array in the camera; the full sensor and the normal
    // trigger commands are put back.
    SetSubArray(binning, nullptr);
    SetTrigger(triggerMode);
    StartGrabbing();
}

void C4880Camera::InitStream8Bit()
{
    dataMode = kDataStream8Bit;
    cameraWidth = 8;
    InitStreamCommon();
    FailASLError(DIG16_set_format(grabber->GetSnapper(), 1, 2));
}

void C4880Camera::InitStream16Bit()
{
    dataMode = kDataStream16Bit;
    // The width is one more than the top bit, and InitStreamCommon reads it, so it is set first.
    cameraWidth = std::uint16_t(topDataBit + 1);
    InitStreamCommon();
    FailASLError(DIG16_set_format(grabber->GetSnapper(), 2, 14));
}

void C4880Camera::InitStreamCommon()
{
    const double version = GetROMVersion();
    // The NaN test is needed because NaN < 2.1 is false and an unknown version would otherwise
    // pass.
    if (std::isnan(version) || version < 2.1)
        Failure(short(gRB + kOldFirmware), 0);
    StopGrabbing();
    const ASLHandle board = grabber->GetSnapper();
    FailASLError(DIG16_initialize(board, kStreamType, cameraWidth));
    FailASLError(DIG16_set_data_stream_ctrl(board, kStreamControl));
    // Kept across SetUpBoard and put back, so the stream mode survives that call.
    const std::uint32_t mode = dataMode;
    SetUpBoard(false);
    dataMode = mode;
    FailASLError(DIG16_set_image_data_width(board, cameraWidth));
    RecoverComms();
    // Streaming uses "fcn 0" where SetTrigger sends "fcn 1"; InitSnapper calls SetTrigger to
    // change it back.
    if (triggerMode == 2)
        for (const char* command : { "amd e", "fcn 0", "acn 1" })
            SendSerialCmd(CBetterString(command));
}

void C4880Camera::SetStreamROI(Rect* rect)
{
    const short b = std::max<short>(1, binning);
    Rect sensor;
    if (b > kGroup) {
        sensor = { short(2 * b), short(kGroup * b), kSensorHeight, kSensorWidth };
        *rect = { 0, 0, short(kSensorHeight / b - 2), short(kSensorWidth / b - kGroup) };
    } else {
        // One line is added at the top, and the caller sees it. At binning 2, top 10, left 20,
        // bottom 110 and right 220 become top 9 and a sensor area of top 22, left 54, bottom 224,
        // right 454.
        rect->top = short(rect->top - 1);
        sensor = { short((rect->top + 2) * b), short((rect->left + kGroup) * b), short((rect->bottom + 2) * b),
            short((rect->right + kGroup) * b) };
    }
    // An unchanged area saves the slow serial commands.
    if (!EqualRect(&sensor, &subArray))
        SetSubArray(b, &sensor);
}

void C4880Camera::PreStreamGrab()
{
    StopGrabbing();
    if (triggerMode == 2)
        FailASLError(DIG16_set_ctrl_io(grabber->GetSnapper(), kLineIdle));
    StartGrabbing();
}

long C4880Camera::TriggerStreamGrab()
{
    // Unlike TriggerGrab, this does not wait for the board, and without the external trigger it
    // does nothing.
    if (triggerMode == 2)
        PulseTrigger();
    return 0;
}

void C4880Camera::MakeControls(CPane* enclosure)
{
    CHamamatsuCamera::MakeControls(enclosure);
    short width = 0, height = 0;
    enclosure->GetLengths(&width, &height);
    MakeBinningControl(enclosure, 32);
    for (long id : { long(kSpeedControl), long(kTriggerControl) }) {
        auto* box = new CVideoCheckboxPane(enclosure, enclosure, width, GetCustomControlName(id));
        box->SetControlType(id);
    }
}

std::set<long> C4880Camera::GetListOfControls(bool)
{
    return { 6, 7, 8, kBinningControl, kSpeedControl, kTriggerControl };
}

CBetterString C4880Camera::GetCustomControlName(long id)
{
    CBetterString name;
    if (id == kSpeedControl || id == kTriggerControl) {
        CPlugLoader loader(gSnapperCamera);
        name.LoadIndString(short(gRB + kLabels), short(id == kSpeedControl ? kSpeedName : kTriggerName));
    }
    return name;
}

double C4880Camera::GetControlValue(long id)
{
    if (id == kBinningControl)
        return binning;
    if (id == kSpeedControl)
        return scanSpeed == 1 ? 1 : 0;
    if (id == kTriggerControl)
        return triggerMode == 2 ? 1 : 0;
    return CHamamatsuCamera::GetControlValue(id);
}

void C4880Camera::SetControlValue(long id, double value)
{
    if (!initialised)
        Initialise();
    // The clamp only makes the cast to short valid; CheckedBinning then turns values such as 3 or
    // 32767 into 1.
    if (id == kBinningControl)
        SetBinning(short(std::clamp(value, -32768.0, 32767.0)), false);
    else if (id == kSpeedControl)
        SetScanSpeed(value == 0 ? 2 : 1);
    else if (id == kTriggerControl)
        SetTrigger(value == 0 ? 1 : 2);
    else
        CHamamatsuCamera::SetControlValue(id, value);
}

Handle C4880Camera::SaveSettingsToHandle()
{
    // Eight shorts from byte 4 on. The exposure is not among them, so restoring leaves it
    // unchanged.
    return NewSettingsRecord(
        kRecordSize, kRecordMagic, { binning, ampGain, scanMode, offset, gain, scanSpeed, contrastMode, triggerMode });
}

void C4880Camera::RestoreSettingsFromHandle(Handle settings)
{
    const std::vector<UInt8> record = RecordOf(settings, kRecordSize, kRecordMagic);
    if (record.empty())
        return;
    const UInt8* at = record.data();
    binning = CheckedBinning(toolbox::LoadSignedBE16(at + 4));
    ampGain = ShortIn(at + 6, 1, 3, 1);
    scanMode = ShortIn(at + 8, 1, 2, 1);
    offset = ShortIn(at + 10, 0, 255, 0);
    gain = ShortIn(at + 12, 0, 255, 0);
    scanSpeed = ShortIn(at + 14, 1, 2, 1);
    // Contrast falls back to 3, unlike the neighbouring modes, which fall back to 1.
    contrastMode = ShortIn(at + 16, 1, 3, 3);
    triggerMode = ShortIn(at + 18, 1, 2, 1);
}
