/*
 * Turns choices of exposure, binning, width mode and trigger into serial commands for the camera
 * and timer settings for the digital board. The setters share the stored fields and frameTime,
 * which is exposure plus readout and sets the grabber's timeout. In trigger mode 2 the board times
 * the exposure, while in mode 1 the camera is told how many frames to expose for. ResetCamera
 * replays the stored fields into the camera, so restoring a settings record only has to fill those
 * fields.
 */
#include "C4742_95Camera.h"

#include "CSnapperCamera.h"
#include "CSnapperDIG16FrameGrabber.h"
#include "SnapperGlue.h"
#include "SnapperLibrary.h"
#include "SnapperSerial.h"

#include "controls/CFixedWidthPopupPane.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "plugin-host/CGrabberStateSaver.h"
#include "plugin-host/CVideoControlPane.h"
#include "plugin-host/VideoUtilities.h"
#include "shared/cameras/GrabberSupport.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/MacErrors.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

enum : long { kExposureControl = 6, kBinningControl = 17, kRecordSize = 26, kShortestTimeout = 500 };
// The longest timed exposure still fits the board timer: SetExposure multiplies it by 1000, and
// 1,800,000,000 is below the unsigned 32-bit limit.
enum : long { kResWait = 100, kIniWait = 10000, kMaxBinWait = 1000, kLongestTimed = 1800000, kLongestFrames = 10080 };
enum : std::uint32_t { kLinePulse = 0x4000, kLinesIdle = 0x1000000 };
enum : OSType { kRangeChanged = 'GRBY' };
enum : short { kLabelWidth = 60, kResetWidth = 120, kResetRow = 100 };

} // namespace

C4742_95Camera::C4742_95Camera(CSnapperDIG16FrameGrabber* grabber, long id)
    : CHamamatsuCamera(grabber, id)
{
    topDataBit = 9;
    triggerMode = 2;
    gain = 0;
    offset = 0;
    slowScanWidth = 10;
    highSpeedWidth = 10;
    exposure = 19;
    // Needs exposure and binning already set. With 19 ms and binning 1 the frame takes 19 + 112 =
    // 131 ms, so the timeout becomes the 500 ms minimum. A virtual call in a constructor runs this
    // class's version, even for a derived camera.
    CalcFrameTime();
}

long C4742_95Camera::ReadoutTime(long b)
{
    switch (b) {
    case 1:
        return 112;
    case 2:
        return 56;
    case 4:
        return 31;
    case 8:
        return 19;
    default:
        // SetExposure tests for this zero before it divides by the readout time.
        return 0;
    }
}

short C4742_95Camera::MaximumBinningOf(const CBetterString& reply)
{
    // The empty test must come first, since the next lines index the reply. A reply starting with
    // 'E' gives 2 even if it ends in 4 or 8.
    if (reply.length() == 0 || reply[0] == 'E')
        return 2;
    const char last = reply[int(reply.length() - 1)];
    return last == '4' || last == '8' ? short(last - '0') : 2;
}

void C4742_95Camera::SendSerialCmd(const CBetterString& command, unsigned long milliseconds, long retries)
{
    // A dropped command raises no failure, so a setter called too early still stores its value.
    if (initialised)
        CHamamatsuCamera::SendSerialCmd(command, milliseconds, retries);
}

void C4742_95Camera::CalcFrameTime()
{
    frameTime = exposure + ReadoutTime(binning);
    grabber->SetTimeout(std::max((unsigned long)(frameTime), (unsigned long)(kShortestTimeout)));
}

void C4742_95Camera::SetExposure(unsigned long milliseconds)
{
    if (!initialised)
        Initialise();
    // The limit depends on the trigger mode, so triggerMode must be current before this method
    // runs.
    const unsigned long longest = triggerMode == 2 ? kLongestTimed : kLongestFrames;
    exposure = long(std::clamp<unsigned long>(milliseconds, 1, longest));
    if (triggerMode == 1) {
        CGrabberStateSaver saver(grabber);
        const long readout = ReadoutTime(binning);
        // Whole readouts are counted: at binning 1, 500 ms gives 500 / 112 = 4 frames and sends
        // "nmd f" and "fbl 4", while 200 ms gives one frame and sends just "nmd n". The test for
        // zero avoids a division by zero.
        const long frames = readout ? exposure / readout : exposure;
        if (frames == 1)
            SendSerialCmd(CBetterString("nmd n"));
        else {
            SendSerialCmd(CBetterString("nmd f"));
            CBetterString count("fbl ");
            count += frames;
            SendSerialCmd(count);
        }
    } else
        FailASLError(DIG16_set_timer(grabber->GetSnapper(), 2, std::uint32_t(exposure) * 1000, 0));
    CalcFrameTime();
}

// Applies the stored exposure again after binning or trigger has changed, because the frame count
// and the limit depend on them. In mode 1, 500 ms is 4 frames at binning 1 but 500 / 56 = 8 at
// binning 2.
void C4742_95Camera::UpdateExposure()
{
    SetExposure((unsigned long)(exposure));
    long id = kExposureControl;
    grabber->BroadcastChange(kRangeChanged, &id);
}

void C4742_95Camera::SendBinning()
{
    switch (binning) {
    case 1:
        SendSerialCmd(CBetterString("smd n"));
        break;
    case 2:
        SendSerialCmd(CBetterString("smd s"));
        // A camera whose largest binning is 2 is not sent a factor; "smd s" alone selects it.
        if (maximumBinning > 2)
            SendSerialCmd(CBetterString("spx 2"));
        break;
    case 4:
    case 8: {
        SendSerialCmd(CBetterString("smd s"));
        CBetterString factor("spx ");
        factor += long(binning);
        SendSerialCmd(factor);
        break;
    }
    default:
        break;
    }
}

void C4742_95Camera::SetBinning(short value)
{
    CGrabberStateSaver saver(grabber);
    // The field is set first because SendBinning, CalcFrameTime, UpdateExposure and the dialog
    // read it.
    binning = value;
    SendBinning();
    SendSerialCmd(CBetterString("sfd o"));
    CalcFrameTime();
    UpdateExposure();
    CameraToSetupDialog();
    grabber->BroadcastConfigChange(kBinningControl);
}

void C4742_95Camera::SetWidthMode(short value)
{
    CGrabberStateSaver saver(grabber);
    widthMode = value;
    // Other modes are stored without a "sha" command. The mode also decides the width GetFrameRect
    // reports.
    if (value == 1 || value == 2)
        SendSerialCmd(CBetterString(value == 1 ? "sha k" : "sha f"));
    SendSerialCmd(CBetterString("sfd o"));
    CalcFrameTime();
}

void C4742_95Camera::SetTrigger(short value)
{
    CGrabberStateSaver saver(grabber);
    if (value == 1)
        SendSerialCmd(CBetterString("amd n"));
    else if (value == 2) {
        // The wait is two frames, but at least 1000 ms: a frame of 501 ms gives 1002, one of 131
        // ms gives 1000.
        const unsigned long wait = frameTime >= 501 ? (unsigned long)(2 * frameTime) : 1000;
        SendSerialCmd(CBetterString("amd e"), wait);
        SendSerialCmd(CBetterString("emd l"), wait);
    }
    // Must precede UpdateExposure, which chooses between the board timer and the frame count by
    // this field.
    triggerMode = value;
    UpdateExposure();
}

short C4742_95Camera::GetBinning()
{
    return binning;
}

short C4742_95Camera::GetWidthMode()
{
    return widthMode;
}

// Asks the camera directly instead of through SendSerialCmd, because it needs the text of the
// reply. A failure on the way counts as a largest binning of 2.
void C4742_95Camera::CalcMaxBin()
{
    const ASLHandle base = grabber->GetBaseBoard();
    try {
        // Flushing before the query keeps leftover input from being read as its answer.
        SerialFlush(base);
        SerialSendLine(base, CBetterString("?CAI B"));
        CBetterString reply;
        SerialGetLine(base, reply, kMaxBinWait);
        maximumBinning = MaximumBinningOf(reply);
    } catch (...) {
        maximumBinning = 2;
    }
    long id = kBinningControl;
    grabber->BroadcastChange(kRangeChanged, &id);
    // A stored binning can exceed what this camera reports: with 8 stored and a reply ending in 4,
    // binning drops to 4.
    if (maximumBinning < binning)
        SetBinning(maximumBinning);
}

void C4742_95Camera::SetBinningOfItem(short item)
{
    // Zero means the item stands for no binning, and the camera is left alone.
    if (const short b = BinningOfItem(item))
        SetBinning(b);
}

void C4742_95Camera::MakeBinningPopup(CPane* pane)
{
    binningPopup = MakePopup(pane, kBinningMenu, 0, kLabelWidth);
}

void C4742_95Camera::SetupDialogPane(CPane* pane)
{
    MakeBinningPopup(pane);
    widthPopup = MakePopup(pane, kWidthMenu, 24, kLabelWidth);
    MakeResetButton(pane, kResetWidth, kResetRow);
    CameraToSetupDialog();
}

void C4742_95Camera::CameraToSetupDialog()
{
    // The pop-ups are null while no dialog is open, yet SetBinning and ResetCamera call this at
    // such times too.
    if (!binningPopup)
        return;
    binningPopup->SetValue(BinningItem(binning));
    binningPopup->SetItemStateAll(true);
    // Disables the items above the largest binning: items 4 and 5 when it is 2, item 5 when it is
    // 4, and none when it is 8, as the loop then starts at 6.
    for (short item = maximumBinning < 4 ? 4 : maximumBinning < 8 ? 5 : 6; item <= 5; ++item)
        binningPopup->SetItemState(item, false);
    if (widthPopup)
        widthPopup->SetValue(widthMode);
}

void C4742_95Camera::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    const bool chosen = ChoiceFromPopup(provider, reason,
        { { widthPopup, [this](short item) { SetWidthMode(item); } },
            { binningPopup, [this](short item) { SetBinningOfItem(item); } } });
    if (!chosen)
        CHamamatsuCamera::ProviderChanged(provider, reason, info);
}

void C4742_95Camera::TearDownDialogPane()
{
    // Nothing is deleted here; clearing the pointers stops CameraToSetupDialog from touching panes
    // of a closed dialog.
    binningPopup = nullptr;
    widthPopup = nullptr;
}

void C4742_95Camera::ResetCamera()
{
    const bool wasGrabbing = grabbing;
    if (wasGrabbing)
        StopGrabbing();
    // The first "res y" may fail and is then sent once more. A second failure leaves this method,
    // and a stopped grab is not restarted.
    try {
        SendSerialCmd(CBetterString("res y"), kResWait, 1);
    } catch (const CException&) {
        SendSerialCmd(CBetterString("res y"), kResWait, 1);
    }
    SendSerialCmd(CBetterString("ini"), kIniWait);
    SendSerialCmd(CBetterString("res y"));
    CalcCamWidths();
    // The top bit is one less than the width, so a width of 10 gives bit 9 and a cameraWidth of
    // 10. CalcCamWidths runs before slowScanWidth is read.
    topDataBit = short(slowScanWidth - 1);
    const ASLHandle board = grabber->GetSnapper();
    FailASLError(DIG16_set_camera_info(board, 0x4200, 0, std::uint32_t(topDataBit)));
    cameraWidth = std::uint16_t(topDataBit + 1);
    FailASLError(DIG16_set_image_data_width(board, cameraWidth));
    // A camera that refuses the "ads" command keeps going with the reset.
    try {
        CBetterString bits("ads ");
        bits += slowScanWidth;
        SendSerialCmd(bits);
    } catch (const CException&) {
    }
    // The largest binning is found before the stored binning is sent, so a value that is too high
    // is lowered first. Trigger mode 2 is also set early, so the later exposure goes to the board
    // timer.
    CalcMaxBin();
    SetTrigger(2);
    SetWidthMode(widthMode);
    SetBinning(binning);
    SetExposure((unsigned long)(exposure));
    SetGain(gain);
    SetOffset(offset);
    if (wasGrabbing)
        StartGrabbing();
    CameraToSetupDialog();
}

void C4742_95Camera::InitSnapper()
{
    CHamamatsuCamera::InitSnapper();
    // The board timer is loaded again once the base class has set up the board.
    if (triggerMode == 2)
        SetExposure((unsigned long)(exposure));
    FailASLError(DIG16_set_ctrl_io(grabber->GetSnapper(), kLinesIdle));
}

void C4742_95Camera::PreGrab()
{
    // In mode 2 the board times the exposure, so a new grab waits until it has finished.
    if (triggerMode == 2)
        WaitWhileBoardBusy();
}

void C4742_95Camera::AbortGrab()
{
    if (triggerMode != 2)
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The timer is cleared before the lines are pulsed and returned to idle, the state InitSnapper
    // leaves them in.
    FailASLError(BASE_set_timer(grabber->GetBaseBoard(), 2, 0));
    const ASLHandle board = grabber->GetSnapper();
    FailASLError(DIG16_set_ctrl_io(board, kLinePulse));
    FailASLError(DIG16_set_ctrl_io(board, kLinesIdle));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

void C4742_95Camera::GetFrameRect(Rect* rect)
{
    // Keeps the divisions below from dividing by zero. In width mode 1, binning 2 gives top 1,
    // left 7, bottom 1023 / 2 + 1 = 512 and right 1024 / 2 + 7 = 519 before alignment.
    const short b = std::max<short>(1, binning);
    *rect = { 1, 7, short(1023 / b + 1), short((widthMode == 2 ? 1280 : 1024) / b + 7) };
    AlignRectSize(rect, 2);
}

void C4742_95Camera::MakeControls(CPane* enclosure)
{
    CHamamatsuCamera::MakeControls(enclosure);
    MakeBinningControl(enclosure, maximumBinning);
}

std::set<long> C4742_95Camera::GetListOfControls(bool)
{
    return { 6, 7, 8, kBinningControl };
}

double C4742_95Camera::GetControlValue(long id)
{
    return id == kBinningControl ? double(binning) : CHamamatsuCamera::GetControlValue(id);
}

void C4742_95Camera::SetControlValue(long id, double value)
{
    if (!initialised)
        Initialise();
    if (id == kBinningControl)
        SetBinning(short(std::clamp(value, 1.0, double(maximumBinning))));
    else
        CHamamatsuCamera::SetControlValue(id, value);
}

// The pane's exposure stops at 10000, although SetExposure accepts more in either trigger mode.
void C4742_95Camera::ChangeControlRange(long id, CVideoControlPane* pane)
{
    if (!pane)
        return;
    if (id == kExposureControl) {
        pane->SetMin(1);
        pane->SetStep(1);
        pane->SetMax(10000);
    } else if (id == kBinningControl)
        pane->SetMax(maximumBinning);
}

Handle C4742_95Camera::SaveSettingsToHandle()
{
    Handle record = NewSettingsRecord(kRecordSize, RecordMagic(), { binning, widthMode, offset, gain, triggerMode });
    // The five shorts fill bytes 4 to 13, so the exposure starts at 14. RestoreSettingsFromHandle
    // relies on these offsets.
    toolbox::StoreBE32(*record + 14, UInt32(exposure));
    return record;
}

void C4742_95Camera::RestoreSettingsFromHandle(Handle settings)
{
    const std::vector<UInt8> record = RecordOf(settings, kRecordSize, RecordMagic());
    // An empty result means the record was not accepted, and the current settings stay as they
    // are.
    if (record.empty())
        return;
    const UInt8* at = record.data();
    RestoreCommonSettings(at + 4, at + 6, at + 8, at + 10, at + 14);
    // The saved trigger mode is not read back; a restored camera starts with the board timing its
    // exposure.
    triggerMode = 2;
}

void C4742_95Camera::RestoreCommonSettings(
    const UInt8* binningAt, const UInt8* widthAt, const UInt8* offsetAt, const UInt8* gainAt, const UInt8* exposureAt)
{
    const short stored = toolbox::LoadSignedBE16(binningAt);
    binning = stored == 1 || stored == 2 || stored == 4 || stored == 8 ? stored : 1;
    const short width = toolbox::LoadSignedBE16(widthAt);
    widthMode = width == 1 || width == 2 ? width : 1;
    const short storedOffset = toolbox::LoadSignedBE16(offsetAt);
    const short storedGain = toolbox::LoadSignedBE16(gainAt);
    offset = storedOffset >= 0 && storedOffset <= 255 ? storedOffset : 0;
    gain = storedGain >= 0 && storedGain <= 255 ? storedGain : 0;
    // Clamped while unsigned, so a stored value with its top bit set becomes 1,800,000 instead of
    // a negative exposure.
    exposure = long(std::clamp<UInt32>(toolbox::LoadBE32(exposureAt), 1, kLongestTimed));
}
