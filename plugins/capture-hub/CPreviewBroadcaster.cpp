/*
 * Runs live video for whoever depends on this object. The first subscriber starts the thread and
 * the grabber's preview, and the last one to leave stops both. In between, each pass of Do
 * captures one frame and broadcasts it, or counts down to the no-frame message. The running flag
 * ties these together: Do returns at once while it is false.
 */
#include "CPreviewBroadcaster.h"

#include "CCaptureHub.h"
#include "CVideoSliderPalette.h"
#include "foundation/CException.h"
#include "plugin-host/CFrameGrabber.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"
#include "views/CApplication.h"

namespace {

// The grabbers' codes for a frame that is not ready yet and for an aborted capture: no reason to give up.
enum : long { kFrameNotReady = 10901, kCaptureAborted = 10904 };
enum : long { kStackSize = 32768 };

bool StartedUp()
{
    return gApplication && gApplication->IsRunning();
}

} // namespace

CPreviewBroadcaster::CPreviewBroadcaster(CCaptureHub* hub)
    : CThread(0, kStackSize)
    , hub(hub)
{
    DependUpon(hub);
}

CPreviewBroadcaster::~CPreviewBroadcaster() = default;

void CPreviewBroadcaster::SubscribePreview(CCollaborator* subscriber)
{
    if (!StartedUp() || !subscriber)
        return;
    // The dependency must exist before Start, which returns without doing anything when there are
    // no dependents. UnsubscribePreview likewise cancels it before counting who is left.
    subscriber->DependUpon(this);
    if (!running)
        Start();
    ResetRequestedRect();
}

void CPreviewBroadcaster::UnsubscribePreview(CCollaborator* subscriber)
{
    if (subscriber)
        subscriber->CancelDependency(this);
    if (CountDependents() == 0 && running)
        Stop();
    ResetRequestedRect();
}

void CPreviewBroadcaster::Start()
{
    if (CountDependents() == 0)
        return;
    CFrameGrabber* grabber = hub->GetCurrentGrabber();
    if (!previewSetUp) {
        if (grabber && !running)
            grabber->SetupPreview();
        previewSetUp = true;
    }
    if (running)
        return;
    hub->SendStartMessage();
    itsDone = false;
    // Set before the thread starts, or its first pass would find nothing to do.
    running = true;
    CThread::Start();
}

OSErr CPreviewBroadcaster::Stop()
{
    if (running) {
        CFrameGrabber* grabber = hub->GetCurrentGrabber();
        if (previewSetUp && grabber)
            grabber->TearDownPreview();
        // Tested again because TearDownPreview may yield to other threads, as the test grabber's
        // does; if one of them has stopped the preview meanwhile, the hub is not told twice.
        if (running)
            hub->SendStopMessage();
    }
    previewSetUp = false;
    itsDone = true;
    running = false;
    return noErr;
}

void CPreviewBroadcaster::ProviderChanged(CCollaborator*, long reason, void*)
{
    if ((reason == kGrabberSelected || reason == kGrabberControlChanged || reason == kGrabberStateRestored) && running
        && !previewSetUp)
        Start();
}

void CPreviewBroadcaster::Do()
{
    if (!running)
        return;
    try {
        CFrameGrabber* grabber = hub->GetCurrentGrabber();
        if (!grabber || !previewSetUp || CountDependents() == 0) {
            BroadcastNoFrame();
            return;
        }
        Rect wanted = requestedRect;
        // One capture serves all subscribers, so a partial rectangle counts only while there is a
        // single one.
        if (EmptyRect(&wanted) || CountDependents() > 1)
            grabber->GetFrameRect(&wanted);
        CGWorld* frame = nullptr;
        long error = noErr;
        try {
            frame = grabber->CapturePreview(&wanted);
        } catch (const CException& failure) {
            error = failure.error;
        } catch (const toolbox::ThreadDisposal&) {
            // Thread disposal has to leave Do; the catch-all below would swallow it.
            throw;
        } catch (...) {
            error = noErr;
        }
        if (CVideoSliderPalette* palette = hub->GetControlPalette())
            palette->FrameComplete();
        if (frame) {
            BroadcastChange(kPreviewFrame, frame);
            noFrameDeadline = 0;
            SetDoPeriod(0);
            return;
        }
        if (error == kFrameNotReady || error == kCaptureAborted)
            return;
        // The first failed pass only sets the deadline: at tick 1000 it becomes 1300, and failures
        // from tick 1301 on broadcast no frame. It stays set until a frame arrives, so the wait is
        // not repeated between those broadcasts.
        if (noFrameDeadline == 0) {
            noFrameDeadline = TickCount() + kNoFrameTicks;
            return;
        }
        if (TickCount() > noFrameDeadline)
            BroadcastNoFrame();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // A pass that fails outside the grabber ends quietly; the next pass tries again.
    }
}

void CPreviewBroadcaster::BroadcastNoFrame()
{
    BroadcastChange(kPreviewNoFrame, nullptr);
    SetDoPeriod(kNoFramePeriod);
}
