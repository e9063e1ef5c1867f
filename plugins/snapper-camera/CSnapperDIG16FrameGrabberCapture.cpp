// The DIG-16 grabber's grabs: one frame into an image (with its waits, attempts and abort), the preview, and the
// stream of frames into new layers with the copies of its frames.

#include "CSnapperDIG16FrameGrabber.h"

#include "CDIG16Camera.h"
#include "CSnapperCamera.h"
#include "SnapperGlue.h"
#include "SnapperLibrary.h"

#include "controls/CProgress.h"
#include "foundation/CSimpleTimer.h"
#include "foundation/CThread.h"
#include "foundation/CTimeStamp.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugIn.h"
#include "shared/cameras/GrabberSupport.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/events/Multiprocessing.h"
#include "views/BusyCursors.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

namespace {

// kNoCamera, kOddDeepRow and kStreamTexts are offsets that are added to gRB wherever they are
// used, so they have no meaning on their own.
enum : short { kNoCamera = 2, kOddDeepRow = 1, kStreamTexts = 4, kStreamTitle = 4, kStreamMessage = 5 };
// kStartWait and kStreamMargin are milliseconds; kStreamSlackPerFrame is compared with FreeMem()
// and so is in bytes.
enum : long { kAttempts = 3, kStartWait = 500, kStreamSlackPerFrame = 10000, kStreamMargin = 30000 };
enum : std::uint32_t { kGrabFlag = 1, kStreamFlag = 64, kDataPointer = 100, kStart = 2, kAbort = 4 };
enum : std::uint32_t { kWaitBlocking = 1, kWaitPolling = 2, kCaptureStack = 128000 };
// The longest the waiting thread sleeps between the turns it gives the other cooperative threads.
enum : Duration { kWaitSlice = 2 * kDurationMillisecond };

Rect BoundsOf(const CGWorld& image)
{
    Rect bounds;
    image.GetSize(&bounds);
    return bounds;
}

bool SameRect(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

void Trace(const char* text)
{
    SnapperTrace(CBetterString(text));
}

// The part of a frame copy that lies inside both the stream's frame and the image: where it starts in each
// and its size.
struct CopyArea {
    // All six are pixels, counted from the top-left of the stream's frame (from) or of the image
    // (to), so rectangles that do not start at 0 need no further correction.
    long fromX, fromY, toX, toY, columns, rows;
};

// With a stream 100 wide from 30, a source from 20 and a destination 50 wide at 0 in an image 50
// wide, fromX starts at -10. The first 10 columns are skipped on both sides, which leaves fromX 0,
// toX 10 and 40 columns.
CopyArea ClipCopy(const Rect& stream, const Rect& source, const Rect& destination, const Rect& bounds)
{
    CopyArea area = { source.left - stream.left, source.top - stream.top, destination.left - bounds.left,
        destination.top - bounds.top, destination.right - destination.left, destination.bottom - destination.top };
    // The larger shortfall of the two sides is skipped on both, so that each remaining source
    // pixel still lands on its own destination pixel.
    const long skipX = std::max({ 0l, -area.fromX, -area.toX });
    const long skipY = std::max({ 0l, -area.fromY, -area.toY });
    area.fromX += skipX;
    area.toX += skipX;
    area.fromY += skipY;
    area.toY += skipY;
    area.columns = std::min({ area.columns - skipX, long(stream.right - stream.left) - area.fromX,
        long(bounds.right - bounds.left) - area.toX });
    area.rows = std::min({ area.rows - skipY, long(stream.bottom - stream.top) - area.fromY,
        long(bounds.bottom - bounds.top) - area.toY });
    // Rectangles that miss each other give negative sizes here; the copies cast columns to size_t,
    // where a negative number would become a huge length.
    area.columns = std::max(area.columns, 0l);
    area.rows = std::max(area.rows, 0l);
    return area;
}

} // namespace

// Needs snapping to be on and no capture under way. A camera that post-processes gets the frame in
// a temporary image first, and its PostProcess then fills the caller's image; otherwise the grab
// goes into the caller's image itself.
void CSnapperDIG16FrameGrabber::GrabOneFrame(CGWorld* image, Rect* source, Rect* destination)
{
    Trace("Enter GrabOneFrame()");
    if (!snapping)
        Failure(paramErr, 0);
    if (capturing)
        Failure(kSnapperBusy, 0);
    CheckAbort();
    if (!currentCamera || !image)
        Failure(memFullErr, 0);
    if (!snapper || !imageObject)
        Failure(paramErr, 0);
    // Must be settled before GrabInto, because SetupOneGrab, CanGoDirectToGWorld and
    // SetupDirectGrab choose between deep and shallow by this flag.
    deepTarget = dynamic_cast<CDeepGrayGWorld*>(image) != nullptr;
    const Rect bounds = BoundsOf(*image);
    Rect from = source ? *source : bounds;
    Rect to = destination ? *destination : bounds;
    capturing = true;
    captureStarted = false;
    capturingThread = CThread::GetCurrentThreadID();
    // AbortCapture loops until capturing is false, so every way out has to clear it: this guard
    // does so on a throw, the lines after Dismiss on success.
    ScopeGuard reset([this] {
        deepTarget = false;
        aborting = false;
        capturingThread = 0;
        capturing = false;
    });
    std::unique_ptr<CGWorld> temporary;
    if (currentCamera->WantsToPostProcessGWorlds()) {
        // A shallow grab fills only 8-bit pixels: the temporary is deep for a deep target alone.
        const std::uint16_t width = currentCamera->GetCameraWidth();
        // For a deep target, a 12-bit camera gets a deep temporary of 12 bits; for a shallow
        // target the same camera gets the plain 8-bit one.
        temporary.reset(width < 9 || !deepTarget ? new CGWorld(&bounds, 136, nullptr, 0)
                                                 : new CDeepGrayGWorld(&bounds, short(width), nullptr, 0));
    }
    // GrabInto takes the rectangles by reference and shifts the source, so PostProcess sees it
    // relative to the captured area and no longer relative to the caller's image.
    GrabInto(temporary ? temporary.get() : image, image, from, to);
    if (temporary)
        currentCamera->PostProcess(temporary.get(), image, &from, &to);
    reset.Dismiss();
    deepTarget = false;
    aborting = false;
    capturingThread = 0;
    capturing = false;
    Trace("Exit GrabOneFrame()");
}

// Sets up, runs and tears down one capture. The source comes in image pixels, is turned into
// camera pixels for the camera, and is then shifted to count from the top-left of the area the
// camera was given.
void CSnapperDIG16FrameGrabber::GrabInto(CGWorld* image, CGWorld*, Rect& source, Rect& destination)
{
    CheckAbort();
    if (SnapperTracing()) {
        char text[128];
        std::snprintf(text, sizeof text, "Src rect is %d, %d - %d, %d (%ld pixels)", source.left, source.top,
            source.right, source.bottom, long(source.right - source.left) * long(source.bottom - source.top));
        Trace(text);
    }
    // With a factor of 2 and a camera frame starting at 10, a source left of 50 becomes 50 * 2 +
    // 10 = 110. A subSample below 1 counts as 1, which also keeps the divisions below from
    // dividing by zero.
    const long factor = std::max<long>(subSample, 1);
    Rect area = { short(source.top * factor + cameraFrameRect.top), short(source.left * factor + cameraFrameRect.left),
        short(source.bottom * factor + cameraFrameRect.top), short(source.right * factor + cameraFrameRect.left) };
    currentCamera->SetSourceRect(&area);
    // Reverses the scaling on the area as it stands after SetSourceRect, so an adjustment made
    // through the pointer is taken into account. An unchanged 110 gives (110 - 10) / 2 = 50, and
    // the source then starts at 0.
    const short areaLeft = short((area.left - cameraFrameRect.left) / factor);
    const short areaTop = short((area.top - cameraFrameRect.top) / factor);
    OffsetRect(&source, short(-areaLeft), short(-areaTop));

    // The deep set-up hands the library a raw pointer to the pixels, so the lock has to last for
    // the whole capture. Being declared before the tear-down guard, it is released after it.
    CGWLocker lock(image, false);
    SetupOneGrab(image, &source, &destination);
    // Serves the failure path only, and swallows errors because a second exception during
    // unwinding would end the program.
    ScopeGuard tearDown([this, image] {
        try {
            TearDownOneGrab(image);
        } catch (...) {
        }
    });
    CheckAbort();
    SendTimeouts(timeOut);
    currentCamera->PreGrab();
    progressFrameTime = currentCamera->GetFrameTime();
    progressTimer->StartChrono();
    CheckAbort();
    // A deep capture writes straight into the image's handle, so the size is checked before the
    // start. A region of 1280 by 1024 needs 2,621,440 bytes at factor 1 and 655,360 at factor 2.
    ASLROI roi;
    FailASLError(DIG16_get_ROI(snapper, &roi));
    auto* deep = dynamic_cast<CDeepGrayGWorld*>(image);
    if (deep) {
        const long captureSize = long(roi.height / factor) * long(roi.width / factor) * 2;
        if (captureSize > ::GetHandleSize(deep->GetPixels()))
            quorvex_assertion_failed("captureSize <= ::GetHandleSize(deepGW->GetPixels())",
                "Modules/snapper-camera/Sources/CSnapperDIG16FrameGrabber", 1569);
    }
    GrabAttempts();
    captureStarted = false;
    // A buffered frame is still in the library's image at this point and needs this step; deep
    // grabs skip it, since their set-up clears buffered.
    if (buffered)
        FailASLError(TMG_display_image(display, imageObject, 3));
    if (deep) {
        if (deep->GetBitsDepth() == short(currentCamera->GetCameraWidth()))
            RefreshDeepViewHere(*deep);
        else
            deep->SetBitsDepth(short(currentCamera->GetCameraWidth()), 0);
    }
    // Dismissed before the direct call, so that a failing tear-down reaches the caller and is not
    // run a second time by the guard.
    tearDown.Dismiss();
    TearDownOneGrab(image);
}

// A failure to start or trigger ends the grab at once; only a failure after that, in the wait or
// in PostGrab, leads to another attempt.
void CSnapperDIG16FrameGrabber::GrabAttempts()
{
    // Runs inside a catch block whose exception is about to be rethrown, so errors from the
    // camera's clean-up are dropped and the original one survives. AbortGrab is called for an
    // abort alone, PostGrab in both cases.
    auto giveUp = [this] {
        Trace("Capture aborted");
        captureStarted = false;
        try {
            if (aborting)
                currentCamera->AbortGrab();
            currentCamera->PostGrab();
        } catch (...) {
        }
    };
    for (long attempt = 1;; ++attempt) {
        try {
            Trace("Enter DIG16_capture_to_image()");
            FailASLError(DIG16_capture_to_image(snapper, imageObject, kStart));
            Trace("Exit DIG16_capture_to_image()");
            // Set before the trigger, because AbortCapture sends the library its abort command
            // only once this flag is true.
            captureStarted = true;
            currentCamera->TriggerGrab();
        } catch (...) {
            giveUp();
            throw;
        }
        try {
            WaitForCaptureCompleteX();
            Trace("Capture complete");
            CheckAbort();
            currentCamera->PostGrab();
            return;
        } catch (...) {
            // Read once before giveUp calls the camera, so that both tests below decide on the
            // same answer.
            const bool aborted = aborting;
            if (aborted || attempt >= kAttempts) {
                giveUp();
                // The board ends an aborted capture with a status of its own: the caller learns of the abort.
                if (aborted)
                    Failure(kSnapperAborted, 0);
                throw;
            }
            Trace("Capture failed - retrying");
        }
    }
}

// Runs preemptively beside the cooperative threads, so it does no more than the library call and
// one atomic store. An error travels as a status and is raised by the waiting thread.
OSStatus CSnapperDIG16FrameGrabber::CaptureCompleteThreadProc(void* parameter)
{
    auto* grabber = static_cast<CSnapperDIG16FrameGrabber*>(parameter);
    const ASLStatus status = DIG16_get_capture_status(grabber->snapper, kWaitBlocking);
    // Anything but completion or an error would leave the waiter waiting: it counts as a time-out.
    const bool answered = status == kASLCaptureComplete || ASLErrorOf(status);
    grabber->captureStatus.store(std::int32_t(answered ? status : ASLError(kASLErrTimeout)));
    return 0;
}

// Starts one task for each attempt and returns on completion, or throws on an error status. The
// loop has no time limit of its own: it ends only when the task stores a status, so it depends on
// the blocking call coming back.
void CSnapperDIG16FrameGrabber::WaitForCaptureCompleteX()
{
    // Zero means no answer yet. It must be stored before the task exists: a completion left from
    // the previous grab would end this wait at once, and a later store could wipe out the new
    // answer.
    captureStatus.store(0);
    DontUseErrorLog();
    ScopeGuard logAgain([] { UseErrorLog(); });
    // The queue is made once and kept for later waits. Without one the loop still works, by
    // polling and yielding alone.
    if (!taskEnds && MPCreateQueue(&taskEnds) != noErr)
        taskEnds = nullptr;
    MPTaskID task = nullptr;
    const OSStatus created
        = MPCreateTask(CaptureCompleteThreadProc, this, kCaptureStack, taskEnds, nullptr, nullptr, 0, &task);
    if (created != noErr)
        Failure(short(created), 0);
    // For the first slice the thread only gives the processor up between its looks at the word, so that a task
    // that ends within it (started on this thread's processor) is seen at once, without waking an idle one.
    const auto spinning = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitSlice);
    for (;;) {
        const auto status = ASLStatus(captureStatus.load());
        FailASLError(status);
        if (status == kASLCaptureComplete)
            break;
        // A task's end left over from an earlier wait only makes one more look at the word.
        const bool spin = std::chrono::steady_clock::now() < spinning;
        // During the first 2 ms the queue is only looked at; after that the thread sleeps in it
        // for up to 2 ms at a time, and the end of the task wakes it early.
        if (taskEnds)
            MPWaitOnQueue(taskEnds, nullptr, nullptr, nullptr, spin ? Duration(kDurationImmediate) : kWaitSlice);
        if (spin)
            std::this_thread::yield();
        // Lets the other cooperative threads run, among them one that may call AbortCapture; the
        // yield above concerns the system's threads only.
        CThread::Yield(0);
    }
}

// Must be called from a thread other than the capturing one: it returns only after capturing has
// been cleared, and the capturing thread could not do that while waiting here. A second call
// during an abort skips the command and just waits.
void CSnapperDIG16FrameGrabber::AbortCapture()
{
    Trace("Enter AbortCapture()");
    if (!aborting) {
        aborting = true;
        if (capturing) {
            // The grab may still be in its set-up, with nothing for the library to abort. It gets
            // up to 500 ms to start; if it does not, the aborting flag alone has to stop it.
            if (!captureStarted) {
                Trace("Trying to wait for abort");
                const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartWait);
                while (capturing && !captureStarted && std::chrono::steady_clock::now() < until)
                    CThread::Yield(0);
            }
            if (captureStarted) {
                SetBeachBallCursor();
                if (snapper && imageObject) {
                    Trace("Telling Snapper to abort");
                    DIG16_capture_to_image(snapper, imageObject, kAbort);
                    Trace("Told Snapper to abort");
                }
            }
        }
    }
    Trace("Waiting for capture flag to clear");
    while (capturing)
        CThread::Yield(0);
    // Also needed when no capture was running: nothing else would then clear the flag set above,
    // and it would still be standing at the next grab.
    aborting = false;
    Trace("Exit AbortCapture()");
}

// Shallow grabs use the base class's set-up. A deep one points the library's image straight at the
// deep image's pixels and returns the grab address; the caller must have locked the image and
// tears it down afterwards.
void* CSnapperDIG16FrameGrabber::SetupOneGrab(CGWorld* image, Rect* source, Rect* destination)
{
    if (!deepTarget) {
        Trace("Setting up for shallow grab");
        return CSnapperFrameGrabber::SetupOneGrab(image, source, destination);
    }
    Trace("Setting up for deep grab");
    auto* deep = dynamic_cast<CDeepGrayGWorld*>(image);
    if (!deep)
        Failure(memFullErr, 0);
    buffered = false;
    const Rect bounds = BoundsOf(*deep);
    const long rowBytes = long(bounds.right - bounds.left) * 2;
    // rowBytes / 2 is the width in pixels, as each deep pixel takes two bytes.
    if (maxRect.right - maxRect.left < rowBytes / 2 || maxRect.bottom - maxRect.top < bounds.bottom - bounds.top)
        Failure(kSnapperDeepTooLarge, 0);
    // Refuses odd widths: 641 pixels make 1282 bytes, which has this bit set, while 640 make 1280,
    // which does not.
    if (rowBytes & 2)
        Failure(short(gRB + kOddDeepRow), 0);
    FailASLError(TMG_image_set_flags(imageObject, kGrabFlag, 1));
    // A failure in any later step has to take back the flag just set and the pointer that follows.
    ScopeGuard undo([this, image] { TearDownOneGrab(image); });
    FailASLError(TMG_image_set_ptr(imageObject, kDataPointer, *deep->GetPixels()));
    const long factor = std::max<long>(subSample, 1);
    // Sizes go back to camera pixels here. The width is that of the whole image row and not of the
    // destination, so that captured rows match the image's row length: 640 pixels at factor 2 ask
    // for 1280.
    ASLROI roi = { std::int16_t(source->left * factor), std::int16_t(source->top * factor),
        std::int16_t(rowBytes / 2 * factor), std::int16_t((destination->bottom - destination->top) * factor) };
    SetupDirectGrab(image, &roi);
    UseNormalLUT();
    void* address = GrabAddress();
    undo.Dismiss();
    return address;
}

bool CSnapperDIG16FrameGrabber::CanGoDirectToGWorld(CGWorld* image)
{
    return deepTarget || NeedInverseLUTforGWorld(image);
}

void CSnapperDIG16FrameGrabber::SetupBufferedGrab(CGWorld*, ASLROI* roi)
{
    // The mode is switched only when it differs, and before the region and image are set; deep and
    // stream grabs leave other modes behind.
    if (currentCamera->GetDataMode() != kData8Bit)
        currentCamera->Init8Bit();
    SetROI(*roi);
    FailASLError(DIG16_set_image(snapper, imageObject));
}

void CSnapperDIG16FrameGrabber::SetupDirectGrab(CGWorld*, ASLROI* roi)
{
    // A direct grab can be deep or shallow, so the mode follows deepTarget.
    if (deepTarget && currentCamera->GetDataMode() != kData16Bit)
        currentCamera->Init16Bit();
    else if (!deepTarget && currentCamera->GetDataMode() != kData8Bit)
        currentCamera->Init8Bit();
    SetROI(*roi);
    FailASLError(DIG16_set_image(snapper, imageObject));
}

// Leaves previewImage null when there is no frame or no camera, which callers have to test. The
// pointer is cleared right after the delete, so that a throw further down leaves no dangling
// pointer.
void CSnapperDIG16FrameGrabber::MakePreviewGW(Rect* rect)
{
    delete previewImage;
    previewImage = nullptr;
    if (EmptyRect(&frameRect) || !currentCamera)
        return;
    if (currentCamera->GetDataMode() != kData16Bit)
        currentCamera->Init16Bit();
    // Bit 0x80 marks a grey depth: a 12-bit deep image has depth 128 + 12 = 140.
    if (currentCamera->GetFastestDepth() & 0x80)
        previewImage = new CDeepGrayGWorld(rect, short(currentCamera->GetCameraWidth()), nullptr, 0);
    else
        previewImage = new CGWorld(rect, 32, nullptr, 0);
}

CGWorld* CSnapperDIG16FrameGrabber::CapturePreview(Rect* requested)
{
    Trace("Capturing preview");
    if (capturing) {
        Trace("Preview capture failed because grabber busy");
        Failure(kSnapperBusy, 0);
    }
    CalcRects();
    Rect area = frameRect;
    // A request counts only if it lies wholly inside the frame. In a frame 640 wide, one reaching
    // to 700 is not clipped but replaced by the whole frame.
    if (requested) {
        Rect inside;
        SectRect(requested, &frameRect, &inside);
        if (SameRect(inside, *requested) && !EmptyRect(requested))
            area = inside;
    }
    if (previewImage) {
        MakePreviewGW(&area);
        if (!previewImage)
            Failure(memFullErr, 0);
        // The band is taken out for the capture and put back on the result below, if that is this
        // same 8-bit preview image.
        if (previewImage->GetDepth() == 8)
            SetGraySatBand(previewImage, 0);
    }
    CGWorld* result = CSnapperFrameGrabber::CapturePreview(&area);
    if (result && result == previewImage && result->GetDepth() == 8)
        SetGraySatBand(result, saturationBand);
    Trace("Captured preview");
    return result;
}

// Captures all frames into one buffer first and makes the layers afterwards, so layer work cannot
// hold up the camera. Cameras without a data stream take the base class's route instead.
void CSnapperDIG16FrameGrabber::CaptureMultipleFrames(Rect* source, Rect* destination, CLayerManager* layers,
    long count, long depth, CBetterString& baseName, long firstIndex)
{
    if (!currentCamera)
        Failure(short(gRB + kNoCamera), 0);
    if (!currentCamera->SupportsDatastream()) {
        CFrameGrabber::CaptureMultipleFrames(source, destination, layers, count, depth, baseName, firstIndex);
        return;
    }
    if (!layers || count < 1)
        Failure(paramErr, 0);
    Trace("Entered stream capture");
    WaitCaptureFinished();
    capturing = true;
    ScopeGuard notCapturing([this] { capturing = false; });
    CTimeStamp stamp;
    CheckAbort();
    // Masking off the grey bit makes depths 8 and 136 both count as 8-bit; other depths are
    // streamed as 16-bit.
    const bool eightBit = (depth & 0x7F) == 8;
    long bytesPerPixel = 1;
    short layerDepth = 136;
    if (eightBit) {
        if (currentCamera->GetDataMode() != kDataStream8Bit)
            currentCamera->InitStream8Bit();
        UseInverseLUT();
        Trace("Initialised for 8 bit stream");
    } else {
        if (currentCamera->GetDataMode() != kDataStream16Bit)
            currentCamera->InitStream16Bit();
        UseNormalLUT();
        Trace("Initialised for 16 bit stream");
        bytesPerPixel = 2;
        layerDepth = short(128 + currentCamera->GetCameraWidth());
    }
    lutUpdateForced = false;
    Rect stream = source ? *source : frameRect;
    currentCamera->SetStreamROI(&stream);
    // Computed after SetStreamROI, which gets the rectangle by pointer; buffer size and row width
    // must follow the rectangle as it stands then.
    const long pixels = long(stream.right - stream.left) * long(stream.bottom - stream.top);
    if (pixels <= 0)
        Failure(paramErr, 0);

    const ASLStatus made = TMG_image_create();
    FailASLError(made);
    // The call returns status and handle in one word; the handle is the low 16 bits, usable only
    // once the error check has passed.
    const ASLHandle streamImage = made & 0xFFFF;
    std::unique_ptr<std::uint8_t[]> buffer;
    // Declared after the buffer and so run before it is freed: the library's image lets go of the
    // pointer while the memory still exists.
    ScopeGuard release([&] {
        TMG_image_set_flags(streamImage, kGrabFlag, 0);
        TMG_image_set_ptr(streamImage, kDataPointer, nullptr);
        TMG_image_destroy(streamImage);
    });
    FailASLError(TMG_image_set_flags(streamImage, kStreamFlag, 1));
    CheckAbort();
    FailASLError(DIG16_set_parameter(snapper, 2, std::uint32_t(pixels * count)));
    // Room for every frame at once: ten 16-bit frames of 1,310,720 pixels take 26,214,400 bytes.
    // The casts come first, so that the product is formed in size_t, and nothrow turns a shortage
    // into memFullErr.
    buffer.reset(
        new (std::nothrow) std::uint8_t[std::size_t(bytesPerPixel) * std::size_t(pixels) * std::size_t(count)]);
    if (!buffer)
        Failure(memFullErr, 0);
    Trace("Allocated capture buffer");
    FailASLError(TMG_image_set_ptr(streamImage, kDataPointer, buffer.get()));
    FailASLError(TMG_image_set_flags(streamImage, kGrabFlag, 1));
    FailASLError(DIG16_set_image(snapper, streamImage));
    Trace("Locked capture buffer");
    // Keeps 10,000 bytes free for each layer to come, so 100 frames need 1,000,000 left after the
    // buffer.
    if (FreeMem() < count * kStreamSlackPerFrame)
        Failure(memFullErr, 0);
    currentCamera->PreStreamGrab();
    // Each frame counts for at least 200 ms: ten frames of 50 ms give 10 * 200 + 30,000 = 32,000
    // ms.
    const unsigned long streamTimeout
        = (unsigned long)(count) * (unsigned long)(std::max<long>(currentCamera->GetFrameTime(), 200)) + kStreamMargin;
    SendTimeouts(streamTimeout);
    CBetterString timeoutLine("Timeout is ");
    timeoutLine += long(streamTimeout);
    timeoutLine += "ms";
    SnapperTrace(timeoutLine);
    CheckAbort();
    Trace("Entered DIG16_capture_to_image");
    FailASLError(DIG16_capture_to_image(snapper, streamImage, kStart));
    Trace("Exit DIG16_capture_to_image");
    captureStarted = true;
    long long elapsed = 0, extra = 0;
    // The board is now writing into the buffer, so any failure must abort the capture before
    // unwinding frees that memory.
    try {
        extra = currentCamera->TriggerStreamGrab();
        // Taken right after the trigger; StreamIntoLayers uses it as the time of the first frame.
        stamp.UpdateTimestamp();
        const auto started = std::chrono::steady_clock::now();
        for (;;) {
            const ASLStatus status = DIG16_get_capture_status(snapper, kWaitPolling);
            FailASLError(status);
            if (status == kASLCaptureComplete)
                break;
            CThread::Yield(0);
            Trace("Waiting for capture to complete");
        }
        FailASLError(DIG16_get_capture_status(snapper, kWaitBlocking));
        Trace("Capture complete");
        elapsed
            = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
        currentCamera->PostStreamGrab();
        captureStarted = false;
    } catch (...) {
        DIG16_capture_to_image(snapper, streamImage, kAbort);
        captureStarted = false;
        throw;
    }
    // The interval is the mean in microseconds: 1,000,000 for ten frames, with no extra, gives
    // 100,000, and the frame at index 3 is stamped 300,000 after the first.
    StreamIntoLayers(buffer.get(), stream, source, destination, layers, count, layerDepth, baseName, firstIndex,
        (elapsed + extra) / count, bytesPerPixel, pixels, stamp);
    Trace("Exit stream capture");
}

void CSnapperDIG16FrameGrabber::StreamIntoLayers(const std::uint8_t* data, const Rect& stream, Rect* source,
    Rect* destination, CLayerManager* layers, long count, short depth, CBetterString& baseName, long firstIndex,
    long long interval, long bytesPerPixel, long pixels, const CTimeStamp& start)
{
    Trace("Moving data into layers");
    const Boolean wasBroadcasting = layers->IsBroadcasting();
    layers->SetBroadcasting(false);
    // Also runs after a failure or an early stop, so the layers added up to then are still
    // announced, in one notice.
    ScopeGuard release([&] {
        layers->SetBroadcasting(wasBroadcasting);
        layers->NotifyLayersAdded();
    });
    CProgress progress(count, short(gRB + kStreamTexts), kStreamTitle, 0, 180);
    progress.SetIndMessage(short(gRB + kStreamTexts), kStreamMessage);
    SInt64 first = 0;
    start.GetMicroseconds(&first);
    for (long i = 0; i < count; ++i) {
        CBetterString name = baseName;
        name += firstIndex + i;
        Str255 pascalName;
        name.GetPStr(pascalName);
        CLayer* layer = layers->AddNewLayer(1, depth, pascalName, false);
        FailIfNull(layer);
        if (layer->PrepareToDrawToImage()) {
            CGWorld* image = layer->GetImage();
            const Rect bounds = BoundsOf(*image);
            const Rect from = source ? *source : stream;
            const Rect to = destination ? *destination : bounds;
            if (bytesPerPixel == 1)
                CopyRawBits8Bit(data, stream, from, to, *image);
            else
                CopyRawBits16Bit(reinterpret_cast<const std::uint16_t*>(data), stream, from, to,
                    dynamic_cast<CDeepGrayGWorld&>(*image));
            layer->FinishDrawing();
        }
        // Moves on by a full stream frame even if the layer could not be drawn to; otherwise later
        // layers would show the wrong frames.
        data += bytesPerPixel * pixels;
        if (CTimeStamp* stamp = layer->GetTimeStamp())
            stamp->SetMicroseconds(first + SInt64(i) * interval);
        // Comes after the pixels and the time stamp are in place, so the hub is handed a finished
        // layer.
        CPlugIn* hub = ApplicationPlugIn(kCaptureHubSignature);
        if (!hub)
            Failure(memFullErr, 0);
        const short answer = hub->CallPlugIn(kCaptureMsgRebroadcastFrame, layer);
        if (answer != noErr)
            Failure(answer, 0);
        if (!progress.Update(i + 1))
            break;
    }
}

void CSnapperDIG16FrameGrabber::CopyRawBits8Bit(
    const std::uint8_t* data, const Rect& stream, const Rect& source, const Rect& destination, CGWorld& image)
{
    CGWLocker lock(image, false);
    const Rect bounds = BoundsOf(image);
    // A destination other than the full image may leave margins, which would otherwise keep
    // whatever the pixels held before.
    if (!SameRect(destination, bounds))
        image.Clear();
    const CopyArea area = ClipCopy(stream, source, destination, bounds);
    const long streamWidth = stream.right - stream.left;
    auto* base = reinterpret_cast<std::uint8_t*>(image.GetBaseAddress());
    // The top bits of a pixel map's row bytes are flags and not part of the length.
    const long rowBytes = image.GetRowBytes() & 0x3FFF;
    // Stream rows are packed without padding while image rows are rowBytes apart. With a stream
    // 640 wide, fromY 10 and fromX 5, the first row is read from byte 6405.
    for (long row = 0; row < area.rows; ++row)
        std::memcpy(base + (area.toY + row) * rowBytes + area.toX, data + streamWidth * (area.fromY + row) + area.fromX,
            std::size_t(area.columns));
}

void CSnapperDIG16FrameGrabber::CopyRawBits16Bit(
    const std::uint16_t* data, const Rect& stream, const Rect& source, const Rect& destination, CDeepGrayGWorld& image)
{
    const Rect bounds = BoundsOf(image);
    const bool blank = !SameRect(destination, bounds);
    const CopyArea area = ClipCopy(stream, source, destination, bounds);
    // Counted in 16-bit values and not bytes, as data is a pointer to such values; only the memcpy
    // length is doubled.
    const long streamWidth = stream.right - stream.left;
    // Each row is shown right after its copy, while it is still in the processor's cache.
    image.RewriteRows([&](long row, UInt16* values, long width) {
        // Must come before the early return and the copy, so that rows outside the area are
        // blanked too and copied pixels are not overwritten.
        if (blank)
            std::fill(values, values + width, std::uint16_t(0xFFFF));
        if (area.columns <= 0 || row < area.toY || row >= area.toY + area.rows)
            return;
        // row counts image rows here: with toY 20 and fromY 5, image row 22 takes stream row 7.
        std::memcpy(values + area.toX, data + streamWidth * (area.fromY + row - area.toY) + area.fromX,
            std::size_t(area.columns) * 2);
    });
}
