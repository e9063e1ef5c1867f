/*
 * Drives cameras that answer each text command by echoing it, and keeps the board's data width in
 * step with the camera's. Initialise leads the start: it prepares the data width, lets the model's
 * ResetCamera send its settings, then refreshes the grabber and logs the version. Control changes
 * arrive in SetControlValue, pass through SetGain, SetOffset or the model's SetExposure, and go
 * out by SendSerialCmd, which returns only after a matching echo. Queries bypass that check
 * because their replies carry data. Models share topDataBit, one less than the data width, and the
 * helpers for panes and settings records.
 */
#include "CHamamatsuCamera.h"

#include "CSnapperCamera.h"
#include "CSnapperDIG16FrameGrabber.h"
#include "SnapperGlue.h"
#include "SnapperLibrary.h"
#include "SnapperPanel.h"
#include "SnapperSerial.h"

#include "app/CSessionLog.h"
#include "controls/CButton.h"
#include "controls/CFixedWidthPopupPane.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "plugin-host/CGrabberStateSaver.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/CVideoControlPane.h"
#include "plugin-host/CVideoPowerFieldPane.h"
#include "shared/cameras/GrabberSupport.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/MacErrors.h"
#include "views/BusyCursors.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace {

enum : short { kNoReply = 11, kEchoDiffers = 12, kErrorReply = 13, kLabels = 4, kResetTitle = 1, kVersionLine = 6 };
enum : long { kHamamatsuType = 12, kQueryWait = 500, kWidthWait = 1000, kShortestWait = 1000, kPauseTicks = 4 };
enum : long { kExposureControl = 6, kGainControl = 7, kOffsetControl = 8, kLongestExposure = 18000000 };
enum : std::uint32_t { kTerminationParameter = 4 };
enum : short { kPopupWidth = 240, kButtonHeight = 20 };
enum : long {
    kBinningControl = 17,
    kBinningName = 2,
    kStayedBusy = 6,
    kBusyWait = 5000,
    kBusyBit = 0x80,
    kStatusRegister = 3
};

// Halves away from zero.
long Rounded(double value)
{
    return long(std::lround(value));
}

short Percent(short units)
{
    // Turns the camera's 0..255 units into a percentage. Setting 50 percent sends 127.5 rounded to
    // 128, and 128 reads back as 50.196, shown as 50, so the control does not drift.
    return short(Rounded(units * 100.0 / 255.0));
}

bool IsErrorReply(const CBetterString& reply)
{
    return reply.length() > 0 && reply[0] == 'E';
}

} // namespace

CHamamatsuCamera::CHamamatsuCamera(CSnapperDIG16FrameGrabber* grabber, long id)
    : CDIG16Camera(grabber, id, kHamamatsuType)
{
    exposure = 1;
    frameTime = 1000;
}

void CHamamatsuCamera::SendSerialCmd(const CBetterString& command, unsigned long milliseconds, long retries)
{
    SetWatchCursor();
    UseErrorLog();
    // A camera may answer only after its current frame, so the default wait follows the frame time
    // and is never under 1000 ms.
    if (milliseconds == 0)
        milliseconds = std::max<unsigned long>(kShortestWait, (unsigned long)(GetFrameTime()));
    // Both the sent text and the reply are put in capitals, so the comparison does not depend on
    // the case the camera answers in.
    CBetterString sent = command;
    sent.Upper();
    const ASLHandle base = grabber->GetBaseBoard();
    for (;;) {
        short failure = 0;
        // Flushing before each try drops late bytes of an earlier reply, which would otherwise be
        // compared with this command.
        SerialFlush(base);
        SerialSendLine(base, sent);
        CBetterString reply;
        try {
            SerialGetLine(base, reply, long(milliseconds));
            reply.Upper();
            // The echo is compared before the test for an error reply, because a command such as
            // "ESC B" also begins with E and its correct echo must pass.
            if (reply != sent)
                failure = short(gRB + (IsErrorReply(reply) ? kErrorReply : kEchoDiffers));
        } catch (const CException&) {
            failure = short(gRB + kNoReply);
        }
        // The pause of 4 ticks follows every try, successful or not, so it also separates this
        // command from the next one.
        CThread::SleepTicks(kPauseTicks);
        if (failure == 0)
            return;
        // An error reply is final, since the camera has understood and refused the command. Other
        // failures use up a retry: with retries at 2, the third failed try raises the failure.
        if (failure == gRB + kErrorReply || retries-- <= 0)
            Failure(failure, 0);
    }
}

CBetterString CHamamatsuCamera::Query(const char* command, long milliseconds, bool flush)
{
    const ASLHandle base = grabber->GetBaseBoard();
    if (flush)
        SerialFlush(base);
    SerialSendLine(base, CBetterString(command));
    CBetterString reply;
    SerialGetLine(base, reply, milliseconds);
    return reply;
}

double CHamamatsuCamera::GetROMVersion(CBetterString* text)
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    try {
        CBetterString reply = Query("?ROM", kQueryWait, true);
        // "?VER" is asked only when "?ROM" gets an error reply; an exception from the first query
        // goes straight to the catch and yields not-a-number.
        if (IsErrorReply(reply))
            reply = Query("?VER", kQueryWait, true);
        if (IsErrorReply(reply) || reply.length() < 5)
            return none;
        // Drops the four-character prefix: "ROM 1.20A" leaves "1.20A". The length test above
        // guarantees that at least one character remains.
        reply.Trunc(reply.length() - 4, 4);
        if (text)
            *text = reply;
        // The caller's text keeps any trailing letters, but the number must end in a digit, so
        // "1.20A" is cut to "1.20" before conversion.
        while (reply.length() > 0 && (reply[int(reply.length() - 1)] < '0' || reply[int(reply.length() - 1)] > '9'))
            reply.Trunc(reply.length() - 1, 0);
        return double(reply);
    } catch (...) {
        return none;
    }
}

long CHamamatsuCamera::QueryWidth(const char* command)
{
    CBetterString reply = Query(command, kWidthWait, false);
    // Skips the six characters of the echo, such as "CAI I ", so that "CAI I 10" gives 10.
    reply.Trunc(reply.length() - 6, 6);
    const double value = double(reply);
    // Not-a-number is replaced by 8 before the conversion to long, which is undefined for it.
    return std::clamp(std::isnan(value) ? 8l : long(value), 8l, 16l);
}

void CHamamatsuCamera::CalcCamWidths()
{
    highSpeedWidth = QueryWidth("?CAI I");
    slowScanWidth = QueryWidth("?CAI S");
}

void CHamamatsuCamera::ReportCameraInfo()
{
    CBetterString version;
    GetROMVersion(&version);
    // GetROMVersion leaves the text empty when it gets no version, and then nothing is logged.
    if (version.length() == 0 || !gSessionLog)
        return;
    CBetterString line;
    {
        CPlugLoader loader(gSnapperCamera);
        line.LoadIndString(short(gRB + kLabels), kVersionLine);
    }
    line += version;
    gSessionLog->AddMessage(line, kSnapperSerialLevel);
}

void CHamamatsuCamera::InitSnapper()
{
    SetUpBoard(true);
}

void CHamamatsuCamera::SetUpBoard(bool rounding)
{
    const ASLHandle board = grabber->GetSnapper();
    FailASLError(DIG16_set_camera_info(board, 0x4200, 0, std::uint32_t(topDataBit)));
    if (rounding)
        FailASLError(DIG16_set_ROI_rounding(board, 1, 1));
    FailASLError(DIG16_set_trigger(board, 1));
    FailASLError(DIG16_set_clk(board, 0x10000002, 0));
    FailASLError(DIG16_set_ctrl_io(board, 1));
    // This call returns either an error or the value itself, so the status is checked before its
    // low 16 bits select the comms setting.
    const ASLStatus termination = DIG16_get_parameter(board, kTerminationParameter);
    FailASLError(termination);
    FailASLError(DIG16_set_comms(board, (termination & 0xFFFF) == 0x4000 ? 0x4000 : 0x2000));
    FailASLError(DIG16_set_timer(board, 1, 0, 0));
    FailASLError(DIG16_set_capture(board, 1));
    // Each pair is a serial parameter number and its value, sent in this order to the base board,
    // which carries the serial line.
    static const std::uint32_t kSerialSettings[][2]
        = { { 0, 0 }, { 1, 9600 }, { 2, 8 }, { 3, 1 }, { 4, 0 }, { 8, 0 }, { 9, 1 } };
    for (const auto& setting : kSerialSettings)
        FailASLError(BASE_serial_set_parameter(grabber->GetBaseBoard(), setting[0], setting[1]));
    FailASLError(DIG16_set_ctrl_io(board, 0x402000));
    // The set-up above may have changed what the grabber has cached, so its look-up table and ROI
    // are marked for renewal, and the data mode is forgotten.
    grabber->ForceLUTUpdate();
    grabber->ResetROICache();
    dataMode = kDataNone;
}

void CHamamatsuCamera::Init16Bit()
{
    // A top data bit of 9 means a width of 10. The width is set before the base class runs its own
    // 16-bit set-up.
    cameraWidth = std::uint16_t(topDataBit + 1);
    CDIG16Camera::Init16Bit();
}

void CHamamatsuCamera::Initialise()
{
    if (initialised)
        return;
    // The flag is set before the work because ResetCamera may reach SendSetting, which calls
    // Initialise while the flag is false and would recurse without end. A failure clears it again,
    // so the next use retries the whole start.
    initialised = true;
    try {
        SetWatchCursor();
        InitDataWidth();
        ResetCamera();
        grabber->ForceLUTUpdate();
        grabber->CalcRects();
        grabber->BroadcastConfigChange(-1);
        ReportCameraInfo();
    } catch (...) {
        initialised = false;
        throw;
    }
}

bool CHamamatsuCamera::DoSetupDialogCommand(long command)
{
    // The reset button made by MakeResetButton sends exactly this command.
    if (command != gRB)
        return false;
    TCaptureState state;
    grabber->SaveCaptureState(&state);
    // Without clearing the flag, Initialise would return at once and the camera would not be
    // reset.
    initialised = false;
    Initialise();
    grabber->RestoreCaptureState(&state);
    return true;
}

void CHamamatsuCamera::MakeControls(CPane* enclosure)
{
    // Each row is a control with its lowest and highest value. The exposure limit of 18000000 ms
    // is five hours; gain and offset are percentages.
    static const long kRanges[][3]
        = { { kExposureControl, 1, kLongestExposure }, { kGainControl, 0, 100 }, { kOffsetControl, 0, 100 } };
    for (const auto& range : kRanges)
        if (CVideoControlPane* pane = grabber->MakeStandardControl(enclosure, range[0])) {
            pane->SetMin(double(range[1]));
            pane->SetMax(double(range[2]));
        }
}

std::set<long> CHamamatsuCamera::GetListOfControls(bool)
{
    return { kExposureControl, kGainControl, kOffsetControl };
}

double CHamamatsuCamera::GetControlValue(long id)
{
    if (id == kGainControl)
        return Percent(gain);
    if (id == kOffsetControl)
        return Percent(offset);
    return CDIG16Camera::GetControlValue(id);
}

void CHamamatsuCamera::SetControlValue(long id, double value)
{
    if (!initialised)
        Initialise();
    // The value is held to the 32-bit range first, since converting a negative or too large double
    // to an unsigned integer is undefined.
    if (id == kExposureControl)
        SetExposure((unsigned long)(std::clamp(value, 0.0, 4294967295.0)));
    else if (id == kGainControl)
        SetGain(short(Rounded(value * 255.0 / 100.0)));
    else if (id == kOffsetControl)
        SetOffset(short(Rounded(value * 255.0 / 100.0)));
}

// Sends a number after the command, so "ceg " with 128 goes out as "CEG 128". The id must be the
// gain or the offset control, as any id but the gain's stores the value as the offset.
void CHamamatsuCamera::SendSetting(const char* command, short value, long id)
{
    if (!initialised)
        Initialise();
    {
        // The saver's scope ends before the value is stored and announced. If the command fails,
        // the exception skips both and the old value stays.
        CGrabberStateSaver saver(grabber);
        CBetterString line(command);
        line += long(value);
        SendSerialCmd(line);
    }
    (id == kGainControl ? gain : offset) = value;
    grabber->BroadcastConfigChange(id);
}

// Choices count from 1, so choice 1 sends the first command.
void CHamamatsuCamera::SendChoice(short choice, std::initializer_list<const char*> commands)
{
    if (choice >= 1 && std::size_t(choice) <= commands.size())
        SendSerialCmd(CBetterString(commands.begin()[choice - 1]));
}

void CHamamatsuCamera::SendScanSpeed(short speed)
{
    if (speed == 1 || speed == 2) {
        SendSerialCmd(CBetterString(speed == 1 ? "ssp h" : "ssp s"));
        // The member changes only after the camera has echoed the new speed. A slow-scan width of
        // 12 gives top bit 11.
        topDataBit = short((speed == 1 ? highSpeedWidth : slowScanWidth) - 1);
    }
    // The board is brought up to date for any speed; for a value other than 1 or 2 it simply gets
    // the current width again.
    const ASLHandle board = grabber->GetSnapper();
    FailASLError(DIG16_set_camera_info(board, 0x4200, 0, std::uint32_t(topDataBit)));
    cameraWidth = std::uint16_t(topDataBit + 1);
    FailASLError(DIG16_set_image_data_width(board, cameraWidth));
    grabber->ForceLUTUpdate();
}

std::vector<UInt8> CHamamatsuCamera::RecordOf(Handle settings, long size, OSType magic)
{
    if (!settings)
        Failure(memFullErr, 0);
    return SettingsRecord(settings, size, magic);
}

Handle CHamamatsuCamera::NewSettingsRecord(long size, OSType magic, std::initializer_list<short> fields)
{
    Handle record = NewHandleClear(size);
    if (!record)
        Failure(memFullErr, 0);
    UInt8* at = reinterpret_cast<UInt8*>(*record);
    toolbox::StoreBE32(at, magic);
    // The pointer moves before each store, which puts the first field at byte 4, right after the
    // magic, the second at 6 and the third at 8. The size must therefore be at least 4 plus 2
    // bytes for each field. The caller owns the handle.
    for (short field : fields) {
        at += 2;
        toolbox::StoreBE16(at + 2, UInt16(field));
    }
    return record;
}

void CHamamatsuCamera::WaitWhileBoardBusy()
{
    // A steady clock keeps the time-out right when the system time is changed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyWait);
    // The register is read before the deadline is tested, so a board that has become free is
    // accepted even if the last sleep ran past the limit.
    while (DIG16_read_dig16_reg(grabber->GetSnapper(), kStatusRegister) & kBusyBit) {
        if (std::chrono::steady_clock::now() >= until)
            Failure(short(gRB + kStayedBusy), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void CHamamatsuCamera::MakeBinningControl(CPane* enclosure, long most)
{
    CPlugLoader loader(gSnapperCamera);
    short width = 0, height = 0;
    enclosure->GetLengths(&width, &height);
    CBetterString name;
    name.LoadIndString(short(gRB + kLabels), kBinningName);
    auto* pane = new CVideoPowerFieldPane(enclosure, enclosure, width);
    pane->SetControlType(kBinningControl);
    pane->SetName(name);
    pane->SetUnits(CBetterString("x"));
    pane->SetUnitsFirst(true);
    pane->SetMin(1);
    pane->SetMax(double(most));
}

void CHamamatsuCamera::SetGain(short value)
{
    SendSetting("ceg ", value, kGainControl);
}

void CHamamatsuCamera::SetOffset(short value)
{
    SendSetting("ceo ", value, kOffsetControl);
}

// Ignores the choice, so triggerMode stays at its initial 1 unless a model changes it.
void CHamamatsuCamera::SetTrigger(short)
{
}

short CHamamatsuCamera::GetGain()
{
    return gain;
}

short CHamamatsuCamera::GetOffset()
{
    return offset;
}

short CHamamatsuCamera::GetTrigger()
{
    return triggerMode;
}

CFixedWidthPopupPane* CHamamatsuCamera::MakePopup(CPane* pane, short menu, short v, short labelWidth)
{
    auto* popup = MakeTitledPopup(pane, menu, kPopupWidth, 0, v, labelWidth);
    // This dependency is what brings the pop-up's changes back to the camera, where
    // ChoiceFromPopup can match them to a setter.
    DependUpon(popup);
    return popup;
}

CButton* CHamamatsuCamera::MakeButton(CPane* pane, short width, short v, short label, long command)
{
    CBetterString text;
    text.LoadIndString(short(gRB + kLabels), label);
    Str255 title;
    text.GetPStr(title);
    auto* button = new CButton(width, kButtonHeight, 0, v, title, true, pushButProc, pane, pane);
    button->SetClickCmd(command);
    return button;
}

CButton* CHamamatsuCamera::MakeResetButton(CPane* pane, short width, short v)
{
    return MakeButton(pane, width, v, kResetTitle, gRB);
}

bool CHamamatsuCamera::ChoiceFromPopup(CCollaborator* provider, long reason, std::initializer_list<PopupSetter> setters)
{
    // A null provider is turned away here because it would otherwise match a setter whose pop-up
    // is null.
    if (reason != kPopupChanged || !provider)
        return false;
    for (const PopupSetter& setter : setters) {
        if (setter.first != provider)
            continue;
        try {
            setter.second(setter.first->GetValue());
        } catch (...) {
            gSnapperCamera->ReportFailure();
        }
        // True means that the change belonged to one of these pop-ups, even if its setter failed
        // and the failure was reported.
        return true;
    }
    return false;
}

short CHamamatsuCamera::BinningItem(short b)
{
    switch (b) {
    case 2:
        return 3;
    case 4:
        return 4;
    case 8:
        return 5;
    // Any binning without its own item, such as 3, shows as item 1, whereas BinningOfItem answers
    // 0 for an unknown item.
    default:
        return 1;
    }
}

short CHamamatsuCamera::BinningOfItem(short item)
{
    switch (item) {
    case 1:
        return 1;
    case 3:
        return 2;
    case 4:
        return 4;
    case 5:
        return 8;
    default:
        return 0;
    }
}
