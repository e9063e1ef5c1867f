/*
 * Turns two fields, grabbing and exposure, into a timer setting and one control word on the board.
 * StartGrabbing, StopGrabbing and SetControlValue store their change first and then call
 * SetC4742Ctrl, which reads both fields. InitSnapper makes the same call once the active area is
 * set.
 */
#include "C4742Camera.h"

#include "CSnapperDIG16FrameGrabber.h"
#include "SnapperGlue.h"
#include "SnapperLibrary.h"

#include "foundation/CThread.h"
#include "plugin-host/CVideoControlPane.h"

namespace {

enum : long { kC4742Id = 1, kC4742Type = 6, kExposureControl = 6, kLongestExposure = 30000, kReadoutTime = 166 };
enum : std::uint32_t { kStopped = 256, kTimed = 263, kUntimed = 260 };

} // namespace

C4742Camera::C4742Camera(CSnapperDIG16FrameGrabber* grabber)
    : CDIG16Camera(grabber, kC4742Id, kC4742Type)
{
    exposure = 0;
}

void C4742Camera::SetC4742Ctrl()
{
    const ASLHandle board = grabber->GetSnapper();
    std::uint32_t word = kStopped;
    if (grabbing) {
        word = exposure ? kTimed : kUntimed;
        // The timer is loaded before the control word that starts timed running: an exposure of 20
        // loads 20000, while 0 leaves the timer alone.
        if (exposure)
            FailASLError(DIG16_set_timer(board, 2, std::uint32_t(exposure) * 1000, 0));
    }
    FailASLError(DIG16_set_C4742_ctrl(board, word));
    // Updated even while stopped; an exposure of 20 gives 186.
    frameTime = exposure + kReadoutTime;
}

void C4742Camera::StartGrabbing()
{
    grabbing = true;
    SetC4742Ctrl();
    CThread::SleepTicks(30);
}

void C4742Camera::StopGrabbing()
{
    grabbing = false;
    SetC4742Ctrl();
}

void C4742Camera::InitSnapper()
{
    CDIG16Camera::InitSnapper();
    const ASLHandle board = grabber->GetSnapper();
    FailASLError(DIG16_set_ROI_rounding(board, 2, 1));
    frameRect = { 6, 15, 1016, 1000 };
    ASLROI area;
    RectToASLROI(frameRect, area);
    FailASLError(DIG16_set_active_area(board, &area));
    SetC4742Ctrl();
}

std::set<long> C4742Camera::GetListOfControls(bool)
{
    return { kExposureControl };
}

void C4742Camera::MakeControls(CPane* enclosure)
{
    if (CVideoControlPane* pane = grabber->MakeStandardControl(enclosure, kExposureControl)) {
        pane->SetMin(0);
        pane->SetMax(kLongestExposure);
    }
}

void C4742Camera::SetControlValue(long id, double value)
{
    if (id != kExposureControl)
        return;
    // Negative values become 0 and fractions are dropped. A value set while stopped reaches the
    // timer at the next StartGrabbing.
    exposure = long(std::uint32_t(value < 0 ? 0 : value));
    SetC4742Ctrl();
}
