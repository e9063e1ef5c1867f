/*
 * Adds light mode, binning and a vertical readout window to the C4742-95 model, each sent as
 * echo-checked text commands. ResetCamera replays the fixed commands and the light mode after the
 * base class's reset. SetBinning clears the remembered source rectangle, which SetSourceRect
 * compares against to decide whether the camera needs a new window. Settings travel through a
 * 28-byte record whose offsets must agree between saving and restoring.
 */
#include "COrcaERCamera.h"

#include "CSnapperCamera.h"
#include "CSnapperDIG16FrameGrabber.h"

#include "foundation/Failure.h"
#include "plugin-host/CGrabberStateSaver.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/CVideoPopupPane.h"
#include "plugin-host/VideoUtilities.h"
#include "shared/cameras/GrabberSupport.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/MacErrors.h"

#include <algorithm>

namespace {

enum : long { kBinningControl = 17, kLightControl = 23, kRecordSize = 28, kLabels = 4, kLightName = 14 };
enum : long { kLightMenu = 13, kFrameWidth = 1344, kWindowStep = 8 };
enum : short { kResetWidth = 120, kResetRow = 100 };
enum : OSType { kRecordMagic = 'ocer' };

short RoundedUpToWindowStep(long lines)
{
    // Adding 7 before the whole division rounds up: 205 lines become 208, while 208 stays 208.
    return short((lines + kWindowStep - 1) / kWindowStep * kWindowStep);
}

} // namespace

COrcaERCamera::COrcaERCamera(CSnapperDIG16FrameGrabber* grabber, long id)
    : C4742_95Camera(grabber, id)
{
    if (gSnapperCamera)
        gSnapperCamera->RegisterLightModeState();
}

void COrcaERCamera::SetLightMode(TOrcaERLightMode mode)
{
    CGrabberStateSaver saver(grabber);
    // The mode is stored before the command is sent, so it is kept even if the camera refuses it,
    // and the next reset sends it again.
    lightMode = mode;
    SendSerialCmd(CBetterString(mode == 1 ? "lmd l" : "lmd h"));
    grabber->BroadcastConfigChange(kLightControl);
}

void COrcaERCamera::ResetCamera()
{
    // The state is noted before the stop, so that grabbing resumes only if it was running.
    const bool wasGrabbing = grabbing;
    if (wasGrabbing)
        StopGrabbing();
    C4742_95Camera::ResetCamera();
    SendSerialCmd(CBetterString("esc b"));
    SendSerialCmd(CBetterString("sha m"));
    SetLightMode(lightMode);
    if (wasGrabbing)
        StartGrabbing();
}

void COrcaERCamera::SetBinning(short value)
{
    CGrabberStateSaver saver(grabber);
    binning = value;
    CBetterString factor("spx ");
    factor += long(binning);
    SendSerialCmd(factor);
    SendSerialCmd(CBetterString(binning == 1 ? "smd a" : "smd s"));
    SendSerialCmd(CBetterString("sfd o"));
    CalcFrameTime();
    UpdateExposure();
    // An empty rectangle matches no real one, so the next SetSourceRect at binning 1 sends its
    // window again.
    sourceRect = { 0, 0, 0, 0 };
    CameraToSetupDialog();
    grabber->BroadcastConfigChange(kBinningControl);
}

void COrcaERCamera::GetFrameRect(Rect* rect)
{
    // The order is top, left, bottom, right. Binning 1 gives 1, 7, 1024, 1351 and binning 2 gives
    // 1, 7, 512, 679, before the size is aligned. Holding the binning to at least 1 avoids a
    // division by zero.
    const short b = std::max<short>(1, binning);
    *rect = { 1, 7, short(1023 / b + 1), short(kFrameWidth / b + 7) };
    AlignRectSize(rect, 2);
}

void COrcaERCamera::SetSourceRect(Rect* rect)
{
    Rect frame;
    GetFrameRect(&frame);
    const short b = std::max<short>(1, binning);
    if (b != 1)
        *rect = frame;
    else {
        rect->left = frame.left;
        rect->right = frame.right;
        // The top is rounded down and the height up, so the window covers all requested lines. Top
        // 100 and bottom 300 give top 96, height 205 rounded to 208, and bottom 304.
        const short top = short(rect->top / kWindowStep * kWindowStep);
        const short height = RoundedUpToWindowStep((rect->bottom - top + frame.top) * b);
        rect->top = top;
        rect->bottom = short(top + height / b);
        if (!EqualRect(rect, &sourceRect)) {
            // The offset goes to 0 first so that the new height is never combined with the old
            // offset. The example above then sends "SVW 208" and "SVO 96".
            SendSerialCmd(CBetterString("SVO 0"));
            CBetterString window("SVW ");
            window += long((rect->bottom - rect->top) * b);
            SendSerialCmd(window);
            CBetterString offsetLines("SVO ");
            offsetLines += long(rect->top * b);
            SendSerialCmd(offsetLines);
        }
    }
    // The rectangle is remembered before it is clipped to the frame, because the comparison above
    // is also made before clipping. A failed command skips this line, so the window is sent again
    // next time.
    sourceRect = *rect;
    SectRect(rect, &frame, rect);
}

void COrcaERCamera::MakeControls(CPane* enclosure)
{
    C4742_95Camera::MakeControls(enclosure);
    short width = 0, height = 0;
    enclosure->GetLengths(&width, &height);
    CPlugLoader loader(gSnapperCamera);
    auto* pane = new CVideoPopupPane(enclosure, enclosure, width);
    pane->SetMenu(short(gRB + kLightMenu));
    pane->SetControlType(kLightControl);
    pane->SetName(GetCustomControlName(kLightControl));
}

std::set<long> COrcaERCamera::GetListOfControls(bool)
{
    return { 6, 7, 8, kBinningControl, kLightControl };
}

CBetterString COrcaERCamera::GetCustomControlName(long id)
{
    // The name stays empty for any other control.
    CBetterString name;
    if (id == kLightControl) {
        CPlugLoader loader(gSnapperCamera);
        name.LoadIndString(short(gRB + kLabels), kLightName);
    }
    return name;
}

double COrcaERCamera::GetControlValue(long id)
{
    return id == kLightControl ? double(lightMode) : C4742_95Camera::GetControlValue(id);
}

void COrcaERCamera::SetControlValue(long id, double value)
{
    if (!initialised)
        Initialise();
    if (id == kLightControl)
        SetLightMode(TOrcaERLightMode(std::clamp(value, 0.0, 4294967295.0)));
    else
        C4742_95Camera::SetControlValue(id, value);
}

Handle COrcaERCamera::SaveSettingsToHandle()
{
    // The fields land at bytes 4, 6, 8 and 10, followed by the exposure at 12 and the light mode
    // at 16; the remaining bytes are zero.
    Handle record = NewSettingsRecord(kRecordSize, kRecordMagic, { binning, widthMode, offset, gain });
    toolbox::StoreBE32(*record + 12, UInt32(exposure));
    toolbox::StoreBE32(*record + 16, lightMode);
    return record;
}

void COrcaERCamera::RestoreSettingsFromHandle(Handle settings)
{
    const std::vector<UInt8> record = RecordOf(settings, kRecordSize, kRecordMagic);
    // A record of another kind leaves all settings unchanged.
    if (record.empty())
        return;
    const UInt8* at = record.data();
    RestoreCommonSettings(at + 4, at + 6, at + 8, at + 10, at + 12);
    const UInt32 mode = toolbox::LoadBE32(at + 16);
    // Any stored mode but 1 or 2 becomes 2. The mode is only kept here; ResetCamera sends it to
    // the camera.
    lightMode = mode == 1 || mode == 2 ? mode : 2;
}

void COrcaERCamera::SetupDialogPane(CPane* pane)
{
    MakeBinningPopup(pane);
    MakeResetButton(pane, kResetWidth, kResetRow);
    CameraToSetupDialog();
}
