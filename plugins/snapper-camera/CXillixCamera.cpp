/*
 * Drives a Xillix camera whose exposure is timed by the board. InitSnapper picks the camera type
 * from the binning switch, sets the board up and then applies the stored exposure. A change of
 * binning therefore runs the whole set-up again, while a change of exposure just reloads the
 * timer. The same two settings are reached through the control values and, for binning, through a
 * check box in the set-up dialog and a saved record.
 */
#include "CXillixCamera.h"

#include "CSnapperCamera.h"
#include "CSnapperDIG16FrameGrabber.h"
#include "SnapperGlue.h"
#include "SnapperLibrary.h"
#include "SnapperPanel.h"

#include "controls/CCheckBox.h"

#include "foundation/Failure.h"
#include "plugin-host/CGrabberStateSaver.h"
#include "plugin-host/CVideoCheckboxPane.h"
#include "plugin-host/VideoUtilities.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>

namespace {

enum : long { kXillixId = 11, kExposureControl = 6, kBinningControl = 17, kBinningCommand = 1, kRecordSize = 18 };
enum : short { kLabels = 4, kBinningLabel = 2, kBoxWidth = 120 };
enum : std::uint16_t { kUnbinnedType = 4097, kBinnedType = 4098 };
enum : long { kReadout = 250 };
const OSType kRecordType = 'XL14';

} // namespace

CXillixCamera::CXillixCamera(CSnapperDIG16FrameGrabber* grabber)
    : CDIG16Camera(grabber, kXillixId, kUnbinnedType)
{
    exposure = 30;
}

void CXillixCamera::InitSnapper()
{
    cameraType = binning ? kBinnedType : kUnbinnedType;
    CDIG16Camera::InitSnapper();
    const ASLHandle board = grabber->GetSnapper();
    FailASLError(DIG16_set_X1400_ctrl(board, 8));
    FailASLError(DIG16_set_ROI_rounding(board, 2, 1));
    // Must be set before SetExposure, which would otherwise call Initialise from within the
    // set-up.
    initialised = true;
    SetExposure(std::uint32_t(exposure));
}

// The timer gets the milliseconds times 1000, and both the timeout and the frame time allow 250 ms
// more than the exposure. An exposure of 30 gives a timer value of 30000 and a timeout of 280.
void CXillixCamera::SetExposure(unsigned long milliseconds)
{
    if (!initialised)
        Initialise();
    CGrabberStateSaver saver(grabber);
    exposure = long(milliseconds);
    FailASLError(DIG16_set_timer(grabber->GetSnapper(), 2, std::uint32_t(milliseconds * 1000), 0));
    grabber->SetTimeout(milliseconds + kReadout);
    frameTime = long(milliseconds + kReadout);
}

void CXillixCamera::SetBinning(std::uint8_t on)
{
    // An unchanged value returns here, without a new board set-up or a broadcast.
    if (on == binning)
        return;
    binning = on;
    {
        // The inner block ends the saver's life before the check box and the listeners are told of
        // the new state.
        CGrabberStateSaver saver(grabber);
        InitSnapper();
    }
    if (binningBox)
        binningBox->SetValue(binning);
    grabber->BroadcastConfigChange(kBinningControl);
}

void CXillixCamera::AbortGrab()
{
    // Sets the base board's timer to zero, then waits a quarter of a second before returning.
    FailASLError(BASE_set_timer(grabber->GetBaseBoard(), 1, 0));
    DelayMS(250);
}

// Unbinned, the frame runs from 32 to 1340 across and from 2 to 1035 down, which is 1308 x 1033.
// Binned, it ends at 668 and 517, which is 636 x 515. These are the sizes before alignment.
void CXillixCamera::GetFrameRect(Rect* rect)
{
    *rect = { 2, 32, short(binning ? 517 : 1035), short(binning ? 672 - 4 : 1344 - 4) };
    AlignRectSize(rect, 2);
}

std::set<long> CXillixCamera::GetListOfControls(bool)
{
    return { kExposureControl, kBinningControl };
}

void CXillixCamera::MakeControls(CPane* enclosure)
{
    if (CVideoControlPane* pane = grabber->MakeStandardControl(enclosure, kExposureControl)) {
        pane->SetMin(30);
        pane->SetMax(30000);
    }
    short width = 0, height = 0;
    enclosure->GetLengths(&width, &height);
    auto* box = new CVideoCheckboxPane(enclosure, enclosure, width, GetCustomControlName(kBinningControl));
    box->SetControlType(kBinningControl);
}

CBetterString CXillixCamera::GetCustomControlName(long id)
{
    return id == kBinningControl ? SnapperString(kLabels, kBinningLabel) : CBetterString();
}

double CXillixCamera::GetControlValue(long id)
{
    return id == kBinningControl ? double(binning) : CDIG16Camera::GetControlValue(id);
}

void CXillixCamera::SetControlValue(long id, double value)
{
    // Negative values become 0 first, since converting a negative double to an unsigned type is
    // undefined.
    if (id == kExposureControl)
        SetExposure(static_cast<unsigned long>(std::max(value, 0.0)));
    else if (id == kBinningControl)
        SetBinning(std::uint8_t(long(value) & 0xFF));
}

void CXillixCamera::SetupDialogPane(CPane* pane)
{
    binningBox = MakePanelCheckBox(pane, kBoxWidth, 0, 0, GetCustomControlName(kBinningControl), gRB + kBinningCommand);
    binningBox->SetValue(binning);
}

bool CXillixCamera::DoSetupDialogCommand(long command)
{
    if (command != gRB + kBinningCommand)
        return false;
    // Toggles from the stored state, not from the box. SetBinning then sets the box to match.
    SetBinning(binning ? 0 : 1);
    return true;
}

void CXillixCamera::TearDownDialogPane()
{
    // SetBinning tests this pointer, so clearing it keeps later changes away from a box that is
    // gone.
    binningBox = nullptr;
}

Handle CXillixCamera::SaveSettingsToHandle()
{
    // The record is cleared on creation, so the bytes after the binning word are zero.
    Handle record = NewHandleClear(kRecordSize);
    FailIfNull(record);
    toolbox::StoreBE32(*record, kRecordType);
    toolbox::StoreBE16(*record + 4, binning);
    return record;
}

// Takes effect at the next board set-up; a short record or a value other than 0 and 1 is no binning.
void CXillixCamera::RestoreSettingsFromHandle(Handle settings)
{
    if (!settings)
        Failure(memFullErr, 0);
    // The size is tested first so that the four type bytes can be read. A record of another type
    // leaves the binning alone.
    if (GetHandleSize(settings) < 4 || toolbox::LoadBE32(*settings) != kRecordType)
        return;
    binning = GetHandleSize(settings) >= 6 && toolbox::LoadBE16(*settings + 4) == 1 ? 1 : 0;
}
