/*
 * Turns each setting into a short serial command and keeps its value in a field, so that the
 * dialog, the saved record and a reset all work from the same state. SendSettings replays most of
 * those fields after a stop or a reset; scan speed and binning are sent apart from it. Commands go
 * through the virtual SendSerialCmd, which does not wait for an answer, except for the reset's
 * "ini" and the temperature query. Starting readies the board before the camera, and stopping goes
 * the other way round. Restoring a record only fills the fields, and the camera learns of them
 * when they are next sent.
 */
#include "C4880_9xCamera.h"

#include "CSnapperCamera.h"
#include "CSnapperDIG16FrameGrabber.h"
#include "SnapperGlue.h"
#include "SnapperLibrary.h"
#include "SnapperPanel.h"
#include "SnapperSerial.h"

#include "controls/CCheckBox.h"
#include "controls/CFixedWidthPopupPane.h"
#include "controls/CStaticText.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "plugin-host/CVideoControlPane.h"
#include "plugin-host/VideoUtilities.h"
#include "shared/cameras/GrabberSupport.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/MacErrors.h"
#include "views/BusyCursors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

enum : long { kExposureControl = 6, kRecordSize = 38, kIniWait = 2000, kQueryWait = 1000, kStopWait = 100 };
enum : long { kShortestTimeout = 500, kMostVBin = 1000, kLowestSet = -50, kSendPause = 5 };
// The period is in ticks, so 60 is one second.
enum : std::uint32_t { kLineIdle = 0x2000, kLinePulse = 0x4000, kTemperaturePeriod = 60 };
// Offsets from gRB. They must stay equal to the case numbers in DoSetupDialogCommand, which are
// written there as plain 2 to 8.
enum : long {
    kHBinUpCommand = 2,
    kHBinDownCommand,
    kVBinUpCommand,
    kVBinDownCommand,
    kWarmerCommand,
    kColderCommand,
    kShadingCommand
};
enum : short { kLabelWidth = 75, kBinningRow = 100, kCoolingRow = 128, kShadingRow = 152, kResetRow = 174 };
enum : short { kBoxWidth = 200, kResetWidth = 100 };
enum : short { kCoolingLabels = 5, kSetPointLabel = 1, kTemperatureLabel = 2, kShadingLabel = 3 };
enum : short { kBinningLabels = 7, kBinningLabel = 1, kHorizontalLabel = 2, kVerticalLabel = 3 };
// The literal is split because a C after \xA1 would be read as one more hex digit of the escape.
const char* const kCelsius = "\xA1"
                             "C";

// "ini" checked by its echo, its failure ignored.
template <typename Send> void TryInitialise(Send send)
{
    // Only CException is swallowed; anything else thrown still reaches the caller.
    try {
        send();
    } catch (const CException&) {
    }
}

} // namespace

C4880_9xCamera::C4880_9xCamera(CSnapperDIG16FrameGrabber* grabber, long id)
    : CHamamatsuCamera(grabber, id)
{
    exposure = 20;
    frameTime = 1000;
    topDataBit = 9;
    gain = 0;
    offset = 0;
}

// Anything outside the four factors becomes 1, so 3 and 16 both give 1.
short C4880_9xCamera::CheckedHBin(long value)
{
    return value == 1 || value == 2 || value == 4 || value == 8 ? short(value) : 1;
}

// Any whole factor from 1 to 1000 is kept; 0, negative values and 1001 give 1.
short C4880_9xCamera::CheckedVBin(long value)
{
    return value >= 1 && value <= kMostVBin ? short(value) : 1;
}

// Minutes, seconds and milliseconds: 83456 gives "aet 01:23.456".
CBetterString C4880_9xCamera::ExposureCommand(unsigned long milliseconds) const
{
    char text[48];
    std::snprintf(text, sizeof text, "aet %02lu:%02lu.%03lu", milliseconds / 60000, (milliseconds / 1000) % 60,
        milliseconds % 1000);
    return CBetterString(text);
}

// The wait and retry arguments are ignored and no reply is read; the pause of 5 ticks, about 83
// ms, is all that spaces the commands. ResetCamera names the CHamamatsuCamera version explicitly
// where it needs the checked one.
void C4880_9xCamera::SendSerialCmd(const CBetterString& command, unsigned long, long)
{
    SetWatchCursor();
    UseErrorLog();
    CBetterString sent = command;
    sent.Upper();
    const ASLHandle base = grabber->GetBaseBoard();
    SerialFlush(base);
    SerialSendLine(base, sent);
    CThread::SleepTicks(kSendPause);
}

void C4880_9xCamera::SetExposure(unsigned long milliseconds)
{
    // The first exposure set after construction or after Finish brings the camera up.
    if (!initialised)
        Initialise();
    exposure = long(milliseconds);
    SendSerialCmd(ExposureCommand(milliseconds));
    CalcFrameTime();
}

// Must run after each change of exposure or scan speed, as both go into the result. At 20 ms and
// speed 1 the frame time is 286 and the timeout is held at 500; at another speed both are 8020.
void C4880_9xCamera::CalcFrameTime()
{
    frameTime = exposure + (scanSpeed == 1 ? 266 : 8000);
    grabber->SetTimeout(std::max((unsigned long)(frameTime), (unsigned long)(kShortestTimeout)));
}

// The field is set after the send, so an exception leaves the old gain on record.
void C4880_9xCamera::SetAmpGain(short value)
{
    SendChoice(value, { "sag l", "sag h", "sag s" });
    ampGain = value;
}

// Values other than 1 and 3 are stored without a command being sent.
void C4880_9xCamera::SetScanMode(short value)
{
    if (value == 1 || value == 3)
        SendSerialCmd(CBetterString(value == 1 ? "smd n" : "smd b"));
    scanMode = value;
}

void C4880_9xCamera::SetContrastMode(short value)
{
    SendChoice(value, { "cec f", "cec v", "cec e" });
    contrastMode = value;
}

// Shared by both directions. The command and value describe the factor that changes, while the
// other factor is passed in unchanged because the scan mode depends on the pair.
void C4880_9xCamera::SetBinnings(short horizontal, short vertical, const char* command, short value)
{
    TCaptureState state;
    grabber->SaveCaptureState(&state);
    try {
        // Both factors are stored before the mode is chosen: only 1 by 1 uses mode 1. Going from 1
        // by 1 to 2 by 1 sends "smd b" and then "shb 2".
        hBin = horizontal;
        vBin = vertical;
        SetScanMode(hBin == 1 && vBin == 1 ? 1 : 3);
        CBetterString line(command);
        line += long(value);
        SendSerialCmd(line);
    } catch (...) {
        // The capture state is put back on the failing path too, before the exception goes on.
        grabber->RestoreCaptureState(&state);
        throw;
    }
    grabber->RestoreCaptureState(&state);
    CalcFrameTime();
}

void C4880_9xCamera::SetHBin(short value)
{
    SetBinnings(value, short(vBin), "shb ", value);
}

void C4880_9xCamera::SetVBin(short value)
{
    SetBinnings(short(hBin), value, "svb ", value);
}

void C4880_9xCamera::SetScanSpeed(short value)
{
    TCaptureState state;
    grabber->SaveCaptureState(&state);
    try {
        SendScanSpeed(value);
        scanSpeed = value;
        // Has to follow the assignment, since it reads scanSpeed.
        CalcFrameTime();
    } catch (...) {
        grabber->RestoreCaptureState(&state);
        throw;
    }
    grabber->RestoreCaptureState(&state);
}

void C4880_9xCamera::SetTempSet(short celsius)
{
    // Division truncates toward zero, so the value moves to the warmer multiple of 5 and is then
    // limited: -12 gives -10, -63 gives -50 and 3 gives 0.
    tempSet = std::clamp<long>(celsius / 5 * 5, kLowestSet, 0);
    CBetterString line("tst ");
    line += tempSet;
    SendSerialCmd(line);
}

void C4880_9xCamera::SetShading(unsigned char on)
{
    // The wish is stored at any speed, but the command goes out only at scan speed 1.
    shading = on;
    if (scanSpeed == 1)
        SendSerialCmd(CBetterString(on ? "shc o" : "shc f"));
}

// The mode is changed with the output stopped. StopGrabbing may itself replay the settings and so
// call this method again with the old triggerMode; that inner call must find grabbing cleared, or
// it would stop once more. The new mode is sent after that and stored last.
void C4880_9xCamera::SetTrigger(short value)
{
    const bool wasGrabbing = grabbing;
    if (wasGrabbing)
        StopGrabbing();
    if (value == 1)
        SendSerialCmd(CBetterString("amd i"));
    else if (value == 2)
        for (const char* command : { "amd t", "acn 1" })
            SendSerialCmd(CBetterString(command));
    if (wasGrabbing)
        StartGrabbing();
    triggerMode = value;
}

short C4880_9xCamera::GetAmpGain()
{
    return ampGain;
}

short C4880_9xCamera::GetScanMode()
{
    return scanMode;
}

short C4880_9xCamera::GetScanSpeed()
{
    return scanSpeed;
}

short C4880_9xCamera::GetContrastMode()
{
    return contrastMode;
}

short C4880_9xCamera::GetHBin()
{
    return short(hBin);
}

short C4880_9xCamera::GetVBin()
{
    return short(vBin);
}

short C4880_9xCamera::GetTempSet()
{
    return short(tempSet);
}

unsigned char C4880_9xCamera::GetShading()
{
    return shading;
}

// Gives NaN when the camera is not initialised, the reply has three characters or fewer, or the
// query throws. Callers must test for it with isnan, as NaN compares unequal to itself.
double C4880_9xCamera::GetTemperature()
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    if (!initialised)
        return none;
    DontUseErrorLog();
    double value = none;
    try {
        CBetterString reply = Query("?TMP", kQueryWait, true);
        if (reply.length() > 3) {
            // The last three characters are cut off before the rest is converted to a number.
            reply.Trunc(reply.length() - 3, 3);
            reply.RemoveWhiteSpace(false);
            value = double(reply);
        }
    } catch (...) {
        value = none;
    }
    // Reached on both paths, as the handler above does not rethrow.
    UseErrorLog();
    return value;
}

void C4880_9xCamera::SendStartCommand()
{
    if (grabbing)
        SendSerialCmd(CBetterString("mon"));
}

void C4880_9xCamera::SendStopCommand()
{
    if (!grabbing)
        return;
    DontUseErrorLog();
    try {
        SendSerialCmd(CBetterString("can"));
        // One line is read after the command and thrown away; a failure to get it is ignored.
        CBetterString rest;
        SerialGetLine(grabber->GetBaseBoard(), rest, kStopWait);
    } catch (...) {
    }
    UseErrorLog();
}

void C4880_9xCamera::StartGrabbing()
{
    if (grabbing)
        return;
    FailASLError(DIG16_set_ctrl_io(grabber->GetSnapper(), kLineIdle));
    // The base class must start first, because SendStartCommand does nothing until grabbing is
    // set. It also means the board is started before the camera is told to send.
    CDIG16Camera::StartGrabbing();
    SendStartCommand();
}

void C4880_9xCamera::StopOutput()
{
    FailASLError(DIG16_set_ctrl_io(grabber->GetSnapper(), kLineIdle));
    // The camera is stopped while grabbing is still set, since SendStopCommand returns at once
    // otherwise. Its errors are dropped so that the board side is stopped even when the camera
    // command fails.
    try {
        SendStopCommand();
    } catch (...) {
    }
    CDIG16Camera::StopGrabbing();
}

// Scan speed must already be right when this runs: the frame time and the shading command depend
// on it. Scan speed, scan mode and binning are left to the caller.
void C4880_9xCamera::SendSettings()
{
    SetExposure((unsigned long)(exposure));
    SetAmpGain(ampGain);
    SetGain(gain);
    SetOffset(offset);
    SetContrastMode(contrastMode);
    SetTrigger(triggerMode);
    SetTempSet(short(tempSet));
    SetShading(shading);
}

void C4880_9xCamera::StopGrabbing()
{
    if (!grabbing)
        return;
    StopOutput();
    // Sent only after the output has stopped, so these commands do not run into the frames.
    SendSettings();
}

void C4880_9xCamera::TriggerGrab()
{
    if (triggerMode != 2)
        return;
    WaitWhileBoardBusy();
    const ASLHandle board = grabber->GetSnapper();
    // Going to idle first gives the second write a level to change from. The line is left in the
    // pulse state until the next trigger, start or stop, so without this step a second trigger
    // would change nothing.
    FailASLError(DIG16_set_ctrl_io(board, kLineIdle));
    FailASLError(DIG16_set_ctrl_io(board, kLinePulse));
}

void C4880_9xCamera::Finish()
{
    if (initialised) {
        // Each command has its own try, so a failed "stp" does not keep "csw f" from being sent.
        for (const char* command : { "stp", "csw f" }) {
            try {
                SendSerialCmd(CBetterString(command));
            } catch (...) {
            }
        }
    }
    initialised = false;
}

void C4880_9xCamera::ResetCamera()
{
    const bool wasGrabbing = grabbing;
    if (wasGrabbing)
        StopGrabbing();
    // Calls the CHamamatsuCamera sender by name, bypassing the override here, so that the wait of
    // kIniWait applies.
    auto ini = [this] { CHamamatsuCamera::SendSerialCmd(CBetterString("ini"), kIniWait, 0); };
    TryInitialise(ini);
    SendSerialCmd(CBetterString("res y"));
    TryInitialise(ini);
    // The two earlier attempts may fail quietly, but this one is not guarded: if it throws, the
    // reset ends here and no settings are sent.
    ini();
    SendSerialCmd(CBetterString("res n"));
    SetScanMode(1);
    SendSerialCmd(CBetterString("csw o"));
    CalcCamWidths();
    // Ahead of SendSettings, because SetShading sends its command only when scanSpeed is 1.
    SetScanSpeed(scanSpeed);
    SendSettings();
    // Binning is last because SetBinnings picks the scan mode from both factors, overriding the
    // mode 1 set earlier in the reset.
    SetHBin(short(hBin));
    SetVBin(short(vBin));
    if (wasGrabbing)
        StartGrabbing();
}

// The rectangle is in binned pixels, with 1 as the least divisor so that a zero factor cannot
// divide by zero. With a FrameWidth of 995 and 2 by 2 binning, bottom is 508 and right is 497
// before the alignment.
void C4880_9xCamera::GetFrameRect(Rect* rect)
{
    *rect = { 2, 5, short(1016 / std::max(1l, vBin)), short(FrameWidth() / std::max(1l, hBin)) };
    AlignRectSize(rect, 2);
}

bool C4880_9xCamera::DoSetupDialogCommand(long command)
{
    switch (command - gRB) {
    case 2:
        // Horizontal binning doubles and halves, staying within 1 to 8 and so on the factors
        // CheckedHBin allows. Vertical binning moves by 1 instead.
        SetHBin(short(std::min(2 * hBin, 8l)));
        break;
    case 3:
        SetHBin(short(hBin >= 2 ? hBin / 2 : 1));
        break;
    case 4:
        SetVBin(short(std::min(vBin + 1, long(kMostVBin))));
        break;
    case 5:
        SetVBin(short(std::max(vBin - 1, 1l)));
        break;
    case 6:
        // The set point moves by one step of 5; SetTempSet does the limiting, so the arrows need
        // no range check.
        SetTempSet(short(tempSet + 5));
        break;
    case 7:
        SetTempSet(short(tempSet - 5));
        break;
    case 8:
        SetShading(!shading);
        break;
    default: {
        const bool handled = CHamamatsuCamera::DoSetupDialogCommand(command);
        // The panel is refreshed even when the base class did not handle the command, as a command
        // it did handle may have changed the settings shown.
        CameraToSetupDialog();
        return handled;
    }
    }
    CameraToSetupDialog();
    return true;
}

void C4880_9xCamera::SetupDialogPane(CPane* pane)
{
    speedPopup = MakePopup(pane, kScanSpeedMenu, 0, kLabelWidth);
    ampGainPopup = MakePopup(pane, kAmpGainMenu, 24, kLabelWidth);
    contrastPopup = MakePopup(pane, kContrastMenu, 48, kLabelWidth);
    triggerPopup = MakePopup(pane, kTriggerMenu, 72, kLabelWidth);
    MakeValueRows(pane);
    shadingBox = MakePanelCheckBox(
        pane, kBoxWidth, 0, kShadingRow, SnapperString(kCoolingLabels, kShadingLabel), gRB + kShadingCommand);
    MakeResetButton(pane, kResetWidth, kResetRow);
    // Comes last because it writes to every control made above.
    CameraToSetupDialog();
}

// Only the four texts that change later are kept in fields; the fixed labels are filled once and
// forgotten. The arrows carry command numbers that come back through DoSetupDialogCommand.
void C4880_9xCamera::MakeValueRows(CPane* pane)
{
    SetPanelText(MakePanelText(pane, 55, 0, kBinningRow + 4), SnapperString(kBinningLabels, kBinningLabel));
    SetPanelText(MakePanelText(pane, 12, 58, kBinningRow + 4), SnapperString(kBinningLabels, kHorizontalLabel));
    hBinText = MakePanelText(pane, 40, 72, kBinningRow + 4);
    MakePanelArrows(pane, 114, kBinningRow, gRB + kHBinUpCommand, gRB + kHBinDownCommand);
    SetPanelText(MakePanelText(pane, 12, 144, kBinningRow + 4), SnapperString(kBinningLabels, kVerticalLabel));
    vBinText = MakePanelText(pane, 40, 158, kBinningRow + 4);
    MakePanelArrows(pane, 200, kBinningRow, gRB + kVBinUpCommand, gRB + kVBinDownCommand);
    SetPanelText(MakePanelText(pane, 70, 0, kCoolingRow + 4), SnapperString(kCoolingLabels, kSetPointLabel));
    setPointText = MakePanelText(pane, 40, 72, kCoolingRow + 4);
    MakePanelArrows(pane, 114, kCoolingRow, gRB + kWarmerCommand, gRB + kColderCommand);
    SetPanelText(MakePanelText(pane, 80, 144, kCoolingRow + 4), SnapperString(kCoolingLabels, kTemperatureLabel));
    temperatureText = MakePanelText(pane, 60, 226, kCoolingRow + 4);
}

CBetterString C4880_9xCamera::SetPointText() const
{
    CBetterString text(tempSet);
    text += kCelsius;
    return text;
}

void C4880_9xCamera::CameraToSetupDialog()
{
    // speedPopup stands for the whole panel: the controls are made together and TearDownDialogPane
    // clears them together.
    if (!speedPopup)
        return;
    shadingBox->SetValue(shading ? 1 : 0);
    ampGainPopup->SetValue(ampGain);
    speedPopup->SetValue(scanSpeed);
    contrastPopup->SetValue(contrastMode);
    triggerPopup->SetValue(triggerMode);
    for (auto [text, factor] : { std::pair { hBinText, hBin }, { vBinText, vBin } }) {
        CBetterString shown("x ");
        shown += factor;
        SetPanelText(text, shown);
    }
    SetPanelText(setPointText, SetPointText());
    UpdateTempDisplay();
}

// Shows "---" for a NaN reading. Exceptions are dropped, so a failed reading cannot break the
// dialog's periodic call.
void C4880_9xCamera::UpdateTempDisplay()
{
    if (!temperatureText)
        return;
    try {
        const double celsius = GetTemperature();
        CBetterString text("---");
        if (!std::isnan(celsius)) {
            char digits[32];
            std::snprintf(digits, sizeof digits, "%g", celsius);
            text = CBetterString(digits);
            text += kCelsius;
        }
        SetPanelText(temperatureText, text);
    } catch (...) {
    }
}

void C4880_9xCamera::DawdleSetupDialog(long*)
{
    const std::uint32_t now = TickCount();
    // When the status is not 1 the next time is left alone, so the reading is taken as soon as a
    // later call finds the status right.
    if (now < nextTemperatureUpdate || grabber->GetStatus() != 1)
        return;
    nextTemperatureUpdate = now + kTemperaturePeriod;
    UpdateTempDisplay();
}

// The chosen item number is passed to the setter as the value itself, so the menu order must match
// the numbering the setters use.
void C4880_9xCamera::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    const bool chosen = ChoiceFromPopup(provider, reason,
        { { ampGainPopup, [this](short item) { SetAmpGain(item); } },
            { speedPopup, [this](short item) { SetScanSpeed(item); } },
            { contrastPopup, [this](short item) { SetContrastMode(item); } },
            { triggerPopup, [this](short item) { SetTrigger(item); } } });
    if (!chosen)
        CHamamatsuCamera::ProviderChanged(provider, reason, info);
}

// The pointers are cleared, not deleted. Clearing speedPopup and temperatureText is what turns
// later refreshes into no-ops.
void C4880_9xCamera::TearDownDialogPane()
{
    speedPopup = ampGainPopup = contrastPopup = triggerPopup = nullptr;
    hBinText = vBinText = setPointText = temperatureText = nullptr;
    shadingBox = nullptr;
}

void C4880_9xCamera::MakeControls(CPane* enclosure)
{
    CHamamatsuCamera::MakeControls(enclosure);
    if (CVideoControlPane* pane = grabber->MakeStandardControl(enclosure, kExposureControl)) {
        // The lower limit equals the exposure set in the constructor; the upper one, 300000 ms, is
        // five minutes.
        pane->SetMin(20);
        pane->SetMax(300000);
        pane->SetStep(5);
    }
}

std::set<long> C4880_9xCamera::GetListOfControls(bool)
{
    return { 6, 7, 8 };
}

// Ten 16-bit values follow the four-byte magic, filling offsets 4 to 23, and shading takes byte
// 24. RestoreSettingsFromHandle reads by these offsets, so the two must change together. The
// exposure is not part of the record.
Handle C4880_9xCamera::SaveSettingsToHandle()
{
    Handle record = NewSettingsRecord(kRecordSize, RecordMagic(),
        { ampGain, scanMode, offset, gain, scanSpeed, contrastMode, triggerMode, short(hBin), short(vBin),
            short(tempSet) });
    (*record)[24] = char(shading);
    return record;
}

void C4880_9xCamera::RestoreSettingsFromHandle(Handle settings)
{
    const std::vector<UInt8> record = RecordOf(settings, kRecordSize, RecordMagic());
    // Without a usable record all fields keep their present values.
    if (record.empty())
        return;
    const UInt8* at = record.data();
    // The load is signed because set points go below zero.
    auto field = [at](long offset) { return toolbox::LoadSignedBE16(at + offset); };
    ampGain = field(4);
    scanMode = field(6);
    offset = field(8);
    gain = field(10);
    scanSpeed = field(12);
    contrastMode = field(14);
    triggerMode = field(16);
    // Binnings are checked here because GetFrameRect and the dialog use them directly. The set
    // point is taken as stored, since SetTempSet limits it when it is sent.
    hBin = CheckedHBin(field(18));
    vBin = CheckedVBin(field(20));
    tempSet = field(22);
    shading = at[24];
}
