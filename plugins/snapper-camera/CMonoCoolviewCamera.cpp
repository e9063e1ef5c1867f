/*
 * Exposes for longer than a video frame by raising a trigger output before the grab and dropping
 * it at a later frame start. The exposure in milliseconds is shared by the control, the settings
 * record and PreGrab, which does the timing. Nothing is sent to the camera when the exposure is
 * set; it takes effect at the next grab.
 */
#include "CMonoCoolviewCamera.h"

#include "CSnapper24FrameGrabber.h"
#include "CSnapperCamera.h"
#include "SnapperGlue.h"
#include "SnapperLibrary.h"

#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CVideoControlPane.h"
#include "plugin-host/VideoUtilities.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/MacErrors.h"

namespace {

enum : long { kExposureControl = 6, kVideoExposure = 40, kEarlyEnd = 35, kYieldMargin = 100, kFieldPause = 3 };
enum : long { kRecordSize = 20 };
enum : short { kAbortedFailure = 4 };
enum : std::uint32_t { kStartIntegration = 0x10000, kEndIntegration = 0x8000 };
const OSType kRecordType = 'MCVW';

long ElapsedMilliseconds(UInt64 since)
{
    return long((toolbox::UpTimeMicroseconds() - since) / 1000);
}

} // namespace

CMonoCoolviewCamera::CMonoCoolviewCamera(CSnapper24FrameGrabber* grabber)
    : CSNP24Camera(grabber)
{
}

void CMonoCoolviewCamera::Initialise()
{
    grabber->SetTrigger(0);
}

short CMonoCoolviewCamera::GetSnapperInput()
{
    return 2;
}

bool CMonoCoolviewCamera::DisableTriggerOption()
{
    return true;
}

void CMonoCoolviewCamera::MakeControls(CPane* enclosure)
{
    if (CVideoControlPane* pane = grabber->MakeStandardControl(enclosure, kExposureControl)) {
        pane->SetMin(kVideoExposure);
        pane->SetStep(kVideoExposure);
    }
}

std::set<long> CMonoCoolviewCamera::GetListOfControls(bool)
{
    return { kExposureControl };
}

double CMonoCoolviewCamera::GetControlValue(long id)
{
    return id == kExposureControl ? double(exposure) : CSNP24Camera::GetControlValue(id);
}

void CMonoCoolviewCamera::SetControlValue(long id, double value)
{
    // Negative values become 0, which PreGrab treats like any exposure up to 40: an ordinary video
    // frame.
    if (id == kExposureControl)
        exposure = static_cast<unsigned long>(std::uint32_t(value < 0 ? 0 : value));
    else
        CSNP24Camera::SetControlValue(id, value);
}

void CMonoCoolviewCamera::WaitForFrameStart()
{
    // Waiting for the odd field and then the even one fixes the position within the frame,
    // whichever field was running at the call.
    grabber->WaitOddField();
    grabber->WaitEvenField();
    DelayMS(kFieldPause);
}

void CMonoCoolviewCamera::EndIntegration()
{
    FailASLError(SNP24_set_trigger(grabber->GetSnapper(), kEndIntegration));
}

void CMonoCoolviewCamera::PreGrab()
{
    // Ordinary video already gives 40 ms, so the trigger is left alone.
    if (exposure <= kVideoExposure)
        return;
    WaitForFrameStart();
    const UInt64 start = toolbox::UpTimeMicroseconds();
    FailASLError(SNP24_set_trigger(grabber->GetSnapper(), kStartIntegration));
    // Ends the integration if an abort or error leaves this method early. It swallows its own
    // failure, since throwing during unwinding would end the program.
    ScopeGuard end([this] {
        try {
            EndIntegration();
        } catch (...) {
        }
    });
    // An exposure of 200 waits until 165 ms: one sleep of 65 ms, then one-tick delays for the last
    // 100 ms, where a long sleep could overshoot.
    const long until = long(exposure) - kEarlyEnd;
    for (long elapsed = ElapsedMilliseconds(start); elapsed < until; elapsed = ElapsedMilliseconds(start)) {
        if (grabber->IsAborting())
            Failure(short(gRB + kAbortedFailure), 0);
        if (until - elapsed > kYieldMargin)
            CThread::SleepMS((unsigned long)(until - elapsed - kYieldMargin));
        else
            Delay(1, nullptr);
    }
    WaitForFrameStart();
    // The guard is dismissed first so that the normal end runs once and its failure reaches the
    // caller.
    end.Dismiss();
    EndIntegration();
}

Handle CMonoCoolviewCamera::SaveSettingsToHandle()
{
    Handle record = NewHandleClear(kRecordSize);
    FailIfNull(record);
    // The type is at byte 0 and the exposure at byte 4, both big-endian; the rest stays zero.
    toolbox::StoreBE32(*record, kRecordType);
    toolbox::StoreBE32(*record + 4, std::uint32_t(exposure));
    return record;
}

void CMonoCoolviewCamera::RestoreSettingsFromHandle(Handle settings)
{
    if (!settings)
        Failure(memFullErr, 0);
    // Only the first 8 bytes are needed, so a shorter record than the one saved is accepted.
    // Another type leaves the exposure as it was.
    if (GetHandleSize(settings) < 8 || toolbox::LoadBE32(*settings) != kRecordType)
        return;
    const std::uint32_t stored = toolbox::LoadBE32(*settings + 4);
    exposure = stored >= std::uint32_t(kVideoExposure) ? stored : std::uint32_t(kVideoExposure);
}
