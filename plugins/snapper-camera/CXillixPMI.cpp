/*
 * Controls a Xillix PMI camera over the base board's serial line. The setters write their values
 * into a block of control bytes, flag what changed and mark an update as pending; nothing is sent
 * at that point. PreGrab sends the block once the board is no longer busy, and AbortGrab sends it
 * at once. UpdateInfo reads a second block back from the camera, from which come its data width,
 * sensor type and default gain and offset. The set-up dialog and the saved record go through the
 * same setters.
 */
#include "CXillixPMI.h"

#include "CSnapperCamera.h"
#include "CSnapperDIG16FrameGrabber.h"
#include "SnapperGlue.h"
#include "SnapperLibrary.h"
#include "SnapperPanel.h"
#include "SnapperSerial.h"

#include "controls/CArrowField.h"
#include "controls/CCheckBox.h"
#include "controls/CFixedWidthPopupPane.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "plugin-host/CGrabberStateSaver.h"
#include "plugin-host/CVideoControlPane.h"
#include "plugin-host/VideoUtilities.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"
#include "views/BusyCursors.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace {

enum : long { kPMIId = 13, kPMIType = 12, kExposureControl = 6, kGainControl = 7, kOffsetControl = 8 };
enum : long { kLongestExposure = 64000, kLowNoiseCommand = 9, kRecordSize = 24, kBusyWait = 5000 };
enum : short { kNoAcknowledgement = 20, kBadRequestStatus = 21, kBadUpdateStatus = 22, kBadSensor = 23 };
enum : short { kBadInterface = 24, kBoardBusy = 6 };
enum : std::uint8_t { kAcknowledgement = 97, kInfoRequest = 4, kTemperatureRequest = 6 };
// Flags in control[0]. The setters raise them and SendCameraUpdate clears them after a successful
// exchange.
enum : std::uint8_t { kBinningChanged = 0x01, kExposureChanged = 0x04, kGainChanged = 0x40, kOffsetChanged = 0x80 };
enum : short { kShutterMenu = 8, kBinningLabels = 7, kLowNoiseTitles = 8, kTitleWidth = 60 };
enum : short { kFieldWidth = 46, kFieldHeight = 22, kArrowIcon = 352, kArrowUpIcon = 353, kArrowDownIcon = 354 };
const OSType kRecordType = 'XPMI';

// Sizes are in binned pixels: for sensor type 0 the width drops from 1308 at binning 1 to 648 at
// binning 2.
struct FrameEntry {
    short x, y, width, height;
};

// By binning (1..16) and sensor type (0..2).
const FrameEntry kFrames[16][3] = { { { 32, 2, 1308, 1035 }, { 20, 5, 1536, 1024 }, { 48, 1, 1964, 2045 } },
    { { 19, 2, 648, 516 }, { 13, 3, 764, 512 }, { 27, 1, 976, 1023 } },
    { { 15, 2, 428, 342 }, { 11, 3, 376, 256 }, { 20, 1, 648, 680 } },
    { { 14, 2, 318, 257 }, { 10, 2, 300, 203 }, { 17, 1, 484, 510 } },
    { { 12, 2, 252, 205 }, { 9, 2, 246, 170 }, { 15, 1, 384, 407 } },
    { { 11, 2, 208, 170 }, { 9, 2, 208, 170 }, { 13, 1, 320, 339 } },
    { { 10, 2, 178, 146 }, { 8, 2, 210, 145 }, { 12, 1, 272, 290 } },
    { { 10, 2, 154, 127 }, { 8, 2, 182, 127 }, { 12, 1, 236, 254 } },
    { { 10, 2, 134, 113 }, { 8, 2, 160, 112 }, { 11, 1, 210, 225 } },
    { { 9, 2, 120, 101 }, { 8, 2, 144, 101 }, { 11, 1, 186, 202 } },
    { { 9, 2, 108, 92 }, { 8, 2, 130, 91 }, { 10, 1, 170, 184 } },
    { { 9, 2, 98, 84 }, { 8, 2, 118, 83 }, { 10, 1, 154, 168 } },
    { { 8, 2, 90, 77 }, { 8, 2, 108, 76 }, { 10, 1, 142, 155 } },
    { { 8, 2, 84, 72 }, { 7, 2, 100, 71 }, { 9, 1, 132, 144 } },
    { { 8, 2, 76, 67 }, { 7, 2, 92, 66 }, { 9, 1, 122, 134 } },
    { { 8, 2, 72, 62 }, { 7, 2, 86, 62 }, { 9, 1, 114, 126 } } };

// Gain and offset are 12-bit values, so the range is 0 to 4095.
long Clamped(long value)
{
    return std::clamp(value, 0L, 4095L);
}

} // namespace

// The starting bytes agree with an exposure of 100 ms: 100 / 1.024 gives 97, which is 0x61, and
// the frame time is that exposure plus 1000. The setters called here just fill the control block,
// as SendCameraUpdate does nothing before the camera is initialised.
CXillixPMI::CXillixPMI(CSnapperDIG16FrameGrabber* grabber)
    : CDIG16Camera(grabber, kPMIId, kPMIType)
{
    exposure = 100;
    frameTime = 1100;
    control[3] = 0x61;
    control[0] |= 0x1C;
    control[10] = 0x0B;
    SetHBin(1);
    SetVBin(1);
    SetShutterMode(1);
    SetGain(0);
    SetOffset(0);
}

void CXillixPMI::Initialise()
{
    if (initialised)
        return;
    // Set before the work because UpdateInfo does nothing without it and GetDefaultGain and
    // GetDefaultOffset would return their fixed stand-by values. On failure the flag is taken
    // back, so a later call tries again.
    initialised = true;
    try {
        SetWatchCursor();
        dataMode = kDataNone;
        if (GetCamWidth() == 8)
            Init8Bit();
        else
            Init16Bit();
        // Replaces the constructor's zero gain and offset with the camera's own defaults, taken
        // from the info block.
        SetGain(GetDefaultGain());
        SetOffset(GetDefaultOffset());
        UpdateCamera();
        grabber->CalcRects();
        for (long id : { -1L, long(kGainControl), long(kOffsetControl) })
            grabber->BroadcastConfigChange(id);
    } catch (...) {
        initialised = false;
        throw;
    }
}

// The serial line has to be configured before UpdateInfo can ask the camera for its info block.
// The checks and settings after that depend on the block: the interface type must be 0, and the
// data width goes into the board's camera info.
void CXillixPMI::InitSnapper()
{
    const ASLHandle board = grabber->GetSnapper();
    const ASLHandle base = grabber->GetBaseBoard();
    FailASLError(DIG16_initialize(board, 12, 8));
    FailASLError(DIG16_set_trigger(board, 1));
    FailASLError(DIG16_set_clk(board, 0x10000002, 0));
    FailASLError(DIG16_set_ctrl_io(board, 1));
    FailASLError(DIG16_set_timer(board, 1, 0, 0));
    FailASLError(DIG16_set_ctrl_io(board, 0x654001));
    FailASLError(DIG16_set_comms(board, 0x5000));
    const std::uint32_t serial[][2] = { { 0, 0 }, { 1, 9600 }, { 2, 8 }, { 3, 2 }, { 4, 0 }, { 8, 0 }, { 9, 1 } };
    for (const auto& [parameter, value] : serial)
        FailASLError(BASE_serial_set_parameter(base, parameter, value));
    UpdateInfo();
    if (GetInterfaceType() != 0)
        Failure(short(gRB + kBadInterface), 0);
    FailASLError(DIG16_set_clk(board, 0x10000002, 0));
    FailASLError(DIG16_set_ROI_rounding(board, 1, 1));
    FailASLError(DIG16_set_camera_info(board, 0x4200, std::uint32_t(GetCamWidth() - 1), 0));
    FailASLError(DIG16_set_capture(board, 1));
    cameraWidth = std::uint16_t(GetCamWidth());
    // Works out the exposure bytes and the grabber's timeout again from the stored exposure, and
    // leaves an update pending.
    SetExposure(std::uint32_t(exposure));
    // Makes the next grab load its look-up table even if the grabber believes it is loaded
    // already.
    grabber->ForceLUTUpdate();
    UpdateCamera();
    dataMode = kDataNone;
}

// Whole seconds go into control[2] from bit 2 up. The rest of a second, in units of 1.024 ms, is a
// 10-bit number with its top two bits in control[2] and the others in control[3]. For 2500 ms the
// rest is 500 / 1.024 = 488, or 0x1E8, so control[2] is 2 * 4 + 1 = 9 and control[3] is 0xE8. The
// timeout is 3500.
void CXillixPMI::SetExposure(unsigned long milliseconds)
{
    const long e = std::min<long>(long(milliseconds), kLongestExposure);
    exposure = e;
    const auto fraction = long(double(e % 1000) / 1.024);
    control[3] = std::uint8_t(fraction & 0xFF);
    control[2] = std::uint8_t((e / 1000) * 4 + ((fraction >> 8) & 3));
    control[0] |= kExposureChanged;
    frameTime = e + 1000;
    grabber->SetTimeout(std::uint32_t(e + 1000));
    UpdateCamera();
}

// The camera takes the gain inverted, as 4095 less the value, with the upper eight bits in
// control[7] and the lower four in the high half of control[8]. A gain of 1700 becomes 2395, or
// 0x95B: 0x95 goes into control[7] and 0xB into control[8]. The low half of control[8] belongs to
// the offset and is kept.
void CXillixPMI::SetGain(long gain)
{
    const long inverted = 4095 - Clamped(gain);
    control[7] = std::uint8_t(inverted >> 4);
    control[8] = std::uint8_t(((inverted & 0x0F) << 4) | (control[8] & 0x0F));
    control[0] |= kGainChanged;
    UpdateCamera();
}

// Inverted like the gain, but the upper four bits share control[8] with it and the lower eight
// fill control[9]. An offset of 975 becomes 3120, or 0xC30: 0xC goes into the low half of
// control[8] and 0x30 into control[9].
void CXillixPMI::SetOffset(long offset)
{
    const long inverted = 4095 - Clamped(offset);
    control[8] = std::uint8_t((control[8] & 0xF0) | (inverted >> 8));
    control[9] = std::uint8_t(inverted & 0xFF);
    control[0] |= kOffsetChanged;
    UpdateCamera();
}

long CXillixPMI::GetGain()
{
    return 4095 - ((long(control[7]) << 4) | (control[8] >> 4));
}

long CXillixPMI::GetOffset()
{
    return 4095 - ((long(control[8] & 0x0F) << 8) | control[9]);
}

// Both binnings share control[4], stored as one less than their value: horizontal in the low half,
// vertical in the high half. Binning 2 across and 4 down gives 0x31. The value is masked, not
// checked, so callers must keep it within 1 to 16.
void CXillixPMI::SetHBin(long bin)
{
    CGrabberStateSaver saver(grabber);
    control[0] |= kBinningChanged;
    control[4] = std::uint8_t((control[4] & 0xF0) | ((bin - 1) & 0x0F));
    UpdateCamera();
}

void CXillixPMI::SetVBin(long bin)
{
    CGrabberStateSaver saver(grabber);
    control[0] |= kBinningChanged;
    control[4] = std::uint8_t((control[4] & 0x0F) | (((bin - 1) & 0x0F) << 4));
    UpdateCamera();
}

long CXillixPMI::GetHBin()
{
    return (control[4] & 0x0F) + 1;
}

long CXillixPMI::GetVBin()
{
    return (control[4] >> 4) + 1;
}

void CXillixPMI::SetShutterMode(long mode)
{
    // Both mode bits are cleared first, so mode 1, or any value other than 2 and 3, leaves neither
    // set.
    control[1] &= std::uint8_t(~0x06);
    if (mode == 2)
        control[1] |= 0x04;
    else if (mode == 3)
        control[1] |= 0x02;
    UpdateCamera();
}

long CXillixPMI::GetShutterMode()
{
    return (control[1] & 0x02) ? 3 : (control[1] & 0x04) ? 2 : 1;
}

void CXillixPMI::SetLowNoise(bool on)
{
    control[13] = std::uint8_t((control[13] & ~1) | (on ? 1 : 0));
    UpdateCamera();
}

bool CXillixPMI::GetLowNoise()
{
    return control[13] & 1;
}

short CXillixPMI::GetCamWidth()
{
    return (info[3] & 1) ? 12 : 10;
}

short CXillixPMI::GetCCDType()
{
    return short(info[2] >> 4);
}

short CXillixPMI::GetInterfaceType()
{
    return info[4];
}

// Bytes 5 to 7 of the info block pack the defaults as control[7] to control[9] pack the settings,
// inverted as well. The fixed value stands in until the camera is initialised.
long CXillixPMI::GetDefaultGain()
{
    if (!initialised)
        return 1700;
    return 4095 - (long(info[5]) * 16 + info[6] / 16);
}

long CXillixPMI::GetDefaultOffset()
{
    if (!initialised)
        return 975;
    return 4095 - (long(info[6] & 0x0F) * 256 + info[7]);
}

// Just marks the block as changed. Several setters in a row thus cost a single exchange, made by
// the next SendCameraUpdate.
void CXillixPMI::UpdateCamera()
{
    updatePending = true;
}

// Sends a 14-byte message, expects one acknowledgement byte and then collects a 15-byte reply
// whose last byte must equal the given status. The two failures differ: a missing acknowledgement
// has its own number, and a wrong status gives the caller's.
std::array<std::uint8_t, 15> CXillixPMI::Exchange(
    const std::array<std::uint8_t, 14>& message, long milliseconds, std::uint8_t status, short statusFailure)
{
    const ASLHandle base = grabber->GetBaseBoard();
    // Bytes left over from an earlier exchange would be taken for the acknowledgement.
    SerialFlush(base);
    SerialSendBytes(base, message.data(), std::uint32_t(message.size()));
    std::uint8_t acknowledgement = 0;
    std::uint32_t count = 1;
    SerialGetBytes(base, &acknowledgement, count, milliseconds);
    if (count != 1 || acknowledgement != kAcknowledgement)
        Failure(short(gRB + kNoAcknowledgement), 0);
    std::array<std::uint8_t, 15> reply {};
    std::uint32_t got = 0;
    while (got < reply.size()) {
        // SerialGetBytes takes the count wanted and hands back the count received, so a reply
        // arriving in pieces is put together here.
        std::uint32_t chunk = std::uint32_t(reply.size()) - got;
        SerialGetBytes(base, reply.data() + got, chunk, milliseconds);
        got += chunk;
    }
    if (reply[14] != status)
        Failure(short(gRB + statusFailure), 0);
    return reply;
}

std::array<std::uint8_t, 15> CXillixPMI::Request(std::uint8_t what)
{
    CThread::SleepTicks(10);
    std::array<std::uint8_t, 14> message {};
    // The request code goes in the last byte. The others stay zero, so no change flag is raised.
    message[13] = what;
    return Exchange(message, 100, 2, kBadRequestStatus);
}

void CXillixPMI::SendCameraUpdate()
{
    if (!initialised || !updatePending)
        return;
    Exchange(control, 1000, 1, kBadUpdateStatus);
    // Reached only when the exchange succeeded. After a failure the update stays pending with its
    // flags, and the next call sends it again.
    updatePending = false;
    // Clears the four change flags, among other bits, and keeps 0x18 of the bits the constructor
    // set.
    control[0] &= 0x1A;
    control[1] &= 0xBF;
}

void CXillixPMI::UpdateInfo()
{
    if (!initialised)
        return;
    const std::array<std::uint8_t, 15> reply = Request(kInfoRequest);
    // The fifteenth byte is the status, which Exchange has checked, so it is not copied.
    std::copy(reply.begin(), reply.begin() + 14, info.begin());
}

// Turns the counts into a resistance and that into a temperature by the Steinhart-Hart equation;
// subtracting 273.15 takes kelvin to Celsius. For 1000 counts the resistance is 7319 and the
// result about 15.6 degrees.
double CXillixPMI::TemperatureOfCounts(long counts)
{
    const double resistance = double(counts) * 2.319 + 5000;
    const double l = std::log(resistance);
    return 1 / (0.001008222 + 0.000270117 * l + 7.3e-08 * l * l * l) - 273.15;
}

// The reading has 12 bits: the low half of reply[9] above the whole of reply[8]. With 0x03 and
// 0xE8 that is 1000 counts. Before initialisation there is no camera to ask, and the answer is not
// a number.
double CXillixPMI::GetTemperature()
{
    if (!initialised)
        return std::numeric_limits<double>::quiet_NaN();
    const std::array<std::uint8_t, 15> reply = Request(kTemperatureRequest);
    return TemperatureOfCounts((long(reply[9] & 0x0F) << 8) + reply[8]);
}

// Polls the board until bit 0x80 of register 3 clears, for up to five seconds, and only then sends
// pending settings, so that they are in place for the grab about to start.
void CXillixPMI::PreGrab()
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyWait);
    while (true) {
        const ASLStatus busy = DIG16_read_dig16_reg(grabber->GetSnapper(), 3);
        FailASLError(busy);
        if (!(busy & 0x80))
            break;
        if (std::chrono::steady_clock::now() > until)
            Failure(kBoardBusy, 0);
    }
    if (updatePending)
        SendCameraUpdate();
}

void CXillixPMI::TriggerGrab()
{
    const ASLHandle board = grabber->GetSnapper();
    FailASLError(DIG16_set_ctrl_io(board, 0x4000));
    // Holds the changed control value for a millisecond and then puts the first one back, which
    // makes a pulse.
    FailASLError(DIG16_set_ctrl_io(board, 0x2000));
    DelayMS(1);
    FailASLError(DIG16_set_ctrl_io(board, 0x4000));
}

void CXillixPMI::AbortGrab()
{
    // SendCameraUpdate returns without sending when nothing is pending, so an exposure change is
    // flagged to make sure that the block goes out now.
    control[0] |= kExposureChanged;
    UpdateCamera();
    SendCameraUpdate();
    DelayMS(250);
}

// The horizontal binning picks the table row for x and width, the vertical one the row for y and
// height. With sensor type 0 and binning 2 x 4, that is 19 to 667 across and 2 to 259 down, before
// alignment. An uninitialised camera leaves the rectangle untouched.
void CXillixPMI::GetFrameRect(Rect* rect)
{
    if (!initialised)
        return;
    const short type = GetCCDType();
    const long h = GetHBin(), v = GetVBin();
    if (type < 0 || type > 2)
        Failure(short(gRB + kBadSensor), 0);
    if (h < 1 || h > 16 || v < 1 || v > 16)
        Failure(paramErr, 0);
    const FrameEntry& across = kFrames[h - 1][type];
    const FrameEntry& down = kFrames[v - 1][type];
    rect->left = std::max<short>(across.x, 4);
    rect->top = down.y;
    rect->right = short(across.x + across.width);
    rect->bottom = short(down.y + down.height);
    AlignRectSize(rect, 2);
}

std::set<long> CXillixPMI::GetListOfControls(bool)
{
    return { kExposureControl, kGainControl, kOffsetControl };
}

void CXillixPMI::MakeControls(CPane* enclosure)
{
    if (CVideoControlPane* pane = grabber->MakeStandardControl(enclosure, kExposureControl)) {
        pane->SetMin(5);
        pane->SetMax(60000);
    }
    const long gain = GetDefaultGain(), offset = GetDefaultOffset();
    const std::pair<long, long> ranges[] = { { kGainControl, gain }, { kOffsetControl, offset } };
    for (const auto& [id, standard] : ranges)
        if (CVideoControlPane* pane = grabber->MakeStandardControl(enclosure, id)) {
            // The controls show levels relative to the camera's default. With a default of 1700
            // the range is -1700 to 2395, which SetControlValue maps back to 0 to 4095.
            pane->SetMin(double(-standard));
            pane->SetMax(double(4095 - standard));
            pane->SetUnits(CBetterString(" levels"));
        }
}

double CXillixPMI::GetControlValue(long id)
{
    if (id == kGainControl)
        return initialised ? double(GetGain() - GetDefaultGain()) : 0.0;
    if (id == kOffsetControl)
        return initialised ? double(GetOffset() - GetDefaultOffset()) : 0.0;
    return CDIG16Camera::GetControlValue(id);
}

void CXillixPMI::SetControlValue(long id, double value)
{
    // Converting a negative double to an unsigned type is undefined, hence the floor of 0.
    if (id == kExposureControl)
        SetExposure(static_cast<unsigned long>(std::max(value, 0.0)));
    else if (id == kGainControl)
        SetGain(long(value + double(GetDefaultGain())));
    else if (id == kOffsetControl)
        SetOffset(long(double(GetDefaultOffset()) + value));
}

void CXillixPMI::SetupDialogPane(CPane* pane)
{
    short width = 0, height = 0;
    pane->GetLengths(&width, &height);
    shutterPopup = MakeTitledPopup(pane, kShutterMenu, width, 0, 0, kTitleWidth);
    auto label = [&](short item, short h, short labelWidth) {
        SetPanelText(MakePanelText(pane, labelWidth, h, 28), SnapperString(kBinningLabels, item));
    };
    auto field = [&](short h) {
        return new CArrowField(
            pane, pane, kFieldWidth, kFieldHeight, h, 24, kArrowIcon, kArrowUpIcon, kArrowDownIcon, 1, 16, 1);
    };
    label(1, 0, kTitleWidth);
    label(2, 60, 30);
    hBinField = field(93);
    label(3, 143, 30);
    vBinField = field(176);
    lowNoiseBox = MakePanelCheckBox(
        pane, short(std::max<short>(width, 120)), 0, 50, SnapperString(kLowNoiseTitles, 1), gRB + kLowNoiseCommand);
    CameraToSetupDialog();
    // Listening starts after the first values are filled in, so ProviderChanged does not hear of
    // those.
    DependUpon(shutterPopup);
    DependUpon(hBinField);
    DependUpon(vBinField);
}

// Binning above 1 in either direction leaves no low-noise mode.
void CXillixPMI::CameraToSetupDialog()
{
    const bool binned = GetHBin() > 1 || GetVBin() > 1;
    // Done before the test for an open dialog, so that the rule holds without one too.
    if (binned && GetLowNoise())
        SetLowNoise(false);
    // The dialog's four controls are made and forgotten together, so this pointer speaks for the
    // others.
    if (!shutterPopup)
        return;
    shutterPopup->SetValue(short(GetShutterMode()));
    hBinField->SetValue(double(GetHBin()));
    vBinField->SetValue(double(GetVBin()));
    if (binned)
        lowNoiseBox->Disable();
    else
        lowNoiseBox->Enable();
    lowNoiseBox->SetValue(GetLowNoise() ? 1 : 0);
}

bool CXillixPMI::DoSetupDialogCommand(long command)
{
    bool handled = command == gRB + kLowNoiseCommand;
    try {
        // The check box has already changed when the command arrives, so its state is taken over.
        // Without a dialog the command toggles the mode.
        if (handled)
            SetLowNoise(lowNoiseBox ? bool(lowNoiseBox->IsChecked()) : !GetLowNoise());
        CameraToSetupDialog();
    } catch (...) {
        gSnapperCamera->ReportFailure();
        // A failure has been reported to the user at this point, so the command counts as dealt
        // with even if it was not this camera's.
        handled = true;
    }
    return handled;
}

void CXillixPMI::TearDownDialogPane()
{
    // The pointers are dropped without deleting the controls, and CameraToSetupDialog then leaves
    // the dialog alone.
    shutterPopup = nullptr;
    hBinField = nullptr;
    vBinField = nullptr;
    lowNoiseBox = nullptr;
}

void CXillixPMI::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // Notices from other senders, or with other reasons, go on to the base class.
    const bool field = reason == 'ArrF' && provider && (provider == hBinField || provider == vBinField);
    const bool popup = reason == 'POP0' && provider && provider == shutterPopup;
    if (!field && !popup) {
        CCollaborator::ProviderChanged(provider, reason, info);
        return;
    }
    try {
        if (popup)
            SetShutterMode(shutterPopup->GetValue());
        else if (provider == vBinField)
            SetVBin(long(vBinField->GetValue()));
        else
            SetHBin(long(hBinField->GetValue()));
        // Shows the values as the camera block now holds them. Raising a binning above 1 here also
        // switches low noise off and disables its box.
        CameraToSetupDialog();
    } catch (...) {
        // Reported here, so that the failure does not pass up into the control that sent the
        // notice.
        gSnapperCamera->ReportFailure();
    }
}

// Shutter mode and the two binnings are 16-bit big-endian words at 4, 6 and 8, and low noise is
// the byte at 10. Exposure, gain and offset are not in the record.
Handle CXillixPMI::SaveSettingsToHandle()
{
    Handle record = NewHandleClear(kRecordSize);
    FailIfNull(record);
    auto* bytes = reinterpret_cast<std::uint8_t*>(*record);
    toolbox::StoreBE32(bytes, kRecordType);
    toolbox::StoreBE16(bytes + 4, std::uint16_t(GetShutterMode()));
    toolbox::StoreBE16(bytes + 6, std::uint16_t(GetHBin()));
    toolbox::StoreBE16(bytes + 8, std::uint16_t(GetVBin()));
    bytes[10] = GetLowNoise() ? 1 : 0;
    return record;
}

// A short record or values out of their range take the defaults: shutter mode 1, binning 1 x 1, low noise off.
void CXillixPMI::RestoreSettingsFromHandle(Handle settings)
{
    if (!settings)
        Failure(memFullErr, 0);
    const long size = GetHandleSize(settings);
    // A record of another type leaves the current settings as they are.
    if (size < 4 || toolbox::LoadBE32(*settings) != kRecordType)
        return;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(*settings);
    // The last byte read is at 10, so 11 bytes are enough, though the record is saved with 24.
    const bool whole = size >= 11;
    auto ranged = [&](long at, long most) {
        // A stored binning of 17 or 0 comes back as 1, while 16 is kept.
        const long value = whole ? toolbox::LoadSignedBE16(bytes + at) : 1;
        return value >= 1 && value <= most ? value : 1;
    };
    SetShutterMode(ranged(4, 3));
    SetHBin(ranged(6, 16));
    SetVBin(ranged(8, 16));
    SetLowNoise(whole && bytes[10] == 1);
}
