// The C14 grabber's acquisitions: single frames for captures, the fast continuous acquisition for the preview,
// the scan area, the copies of 16- and 48-bit samples into images, abort, progress and the frame time-out.

#include "shared/cameras/CC14BaseFrameGrabber.h"

#include "shared/cameras/GrabberSupport.h"

#include "app/CSessionLog.h"
#include "controls/CProgress.h"
#include "foundation/CRect.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "foundation/SystemChecks.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "plugin-host/VideoUtilities.h"
#include "views/BusyCursors.h"
#include "views/ToolboxUtilities.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

enum : short { kGreyBits = 14, kLogWarning = 512 };
// Rows copied into a deep image between two refreshes of its display: they stay in the processor's cache.
const meRect kSensor = { 0, 0, kC14SensorHeight, kC14SensorWidth };

// meRect is filled top, left, bottom, right while CRect's constructor takes left, top, right,
// bottom; these two helpers are where the order changes.
meRect ToMeRect(const Rect& r)
{
    return { r.top, r.left, r.bottom, r.right };
}

CRect ToCRect(const meRect& r)
{
    return CRect(r.left, r.top, r.right, r.bottom);
}

// Down to even for top and left, up to even for bottom and right (the remainder keeps the value's sign).
void RoundToEven(meRect& r)
{
    // An area with top 5 and bottom 9 becomes 4 to 10, so positive values only grow the rectangle.
    // For a negative value the remainder is negative too: a bottom of -5 becomes -6.
    r.top = std::int16_t(r.top - r.top % 2);
    r.left = std::int16_t(r.left - r.left % 2);
    r.bottom = std::int16_t(r.bottom + r.bottom % 2);
    r.right = std::int16_t(r.right + r.right % 2);
}

bool SameRect(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

CRect SizeOf(const CGWorld& image)
{
    Rect bounds;
    image.GetSize(&bounds);
    return CRect(bounds);
}

// The nothrow form yields null when memory runs out, which is turned into a memFullErr failure.
// The samples are not initialised, and the caller must release them with delete[].
UInt16* AllocateSamples(unsigned long count)
{
    auto* samples = new (std::nothrow) UInt16[count];
    if (!samples)
        Failure(memFullErr, 0);
    return samples;
}

} // namespace

// The area is kept in sensor pixels and converted with the current scan mode at each call.
CRect CC14BaseFrameGrabber::GetSAR() const
{
    return ToCRect(C14FrameArea(imageParams.SAR, imageParams.scanMode));
}

// Rounds in frame coordinates, maps to the sensor, clips to it and rounds again, because mapping
// and clipping can bring back odd edges. The resulting area can therefore differ from the one
// asked for, so callers read it back with GetSAR.
void CC14BaseFrameGrabber::SetSAR(const CRect& area)
{
    meRect r = ToMeRect(area);
    RoundToEven(r);
    r = C14MapRect(r, ToMeRect(frameRect), kSensor);
    CRect sensorArea = ToCRect(r);
    sensorArea.Sect(ToCRect(kSensor));
    r = ToMeRect(sensorArea);
    RoundToEven(r);
    // An unchanged area returns before the stop below, which lets successive preview frames share
    // one running fast acquisition.
    if (std::memcmp(&r, &imageParams.SAR, sizeof r) == 0)
        return;
    // The fast buffer was sized for the old area, so the acquisition has to end before the area
    // changes.
    StopFastAcquire();
    imageParams.SAR = r;
}

std::chrono::milliseconds CC14BaseFrameGrabber::FrameTimeOut() const
{
    // With an exposure of 200 ms and the default margin of 5000 ms, a frame is given up on after
    // 5200 ms.
    return std::chrono::milliseconds(ExposureMilliseconds()) + timeOutMargin;
}

void CC14BaseFrameGrabber::StartFrameClock()
{
    timedOut = false;
    frameDeadline = std::chrono::steady_clock::now() + FrameTimeOut();
}

bool CC14BaseFrameGrabber::FrameOverdue() const
{
    return std::chrono::steady_clock::now() > frameDeadline;
}

// Callback sets timedOut once the deadline has passed. That flag is tested before the library's
// result, so that an overdue frame is reported as kC14TimedOut and not as whatever status the
// cancelled call returned. The buffer is only lent to imageParams; the caller keeps ownership.
void CC14BaseFrameGrabber::RunAcquisition(UInt16* buffer)
{
    imageParams.image = buffer;
    StartFrameClock();
    const std::int32_t result = meAcquisition(&imageParams);
    if (timedOut) {
        Trace(CBetterString("The camera did not finish the frame in time"));
        Failure(kC14TimedOut, 0);
    }
    FailC14Err(result);
}

// A status of 1 means idle and 2 means a single acquisition is under way; CaptureFrame,
// CapturePreview and Abort wait on it. Finding the grabber busy here is a failure, not a wait, so
// callers wait first.
void CC14BaseFrameGrabber::AcquireOne(const CRect& source, const CRect& destination, CGWorld& image)
{
    Trace(CBetterString("Enter AcquireOne()"));
    StopFastAcquire();
    if (status != 1) {
        Trace(CBetterString("Grabber is busy during acquire"));
        Failure(kGrabberBusy, 0);
    }
    // This reset must come after StopFastAcquire, which leaves the flag set when it ends a running
    // acquisition.
    abortRequested = false;
    progress = 0;
    status = 2;
    // Runs on success and on failure alike. Without it a failed frame would leave status at 2, and
    // those waiting for 1 would wait forever; imageParams would also keep a pointer to a buffer
    // that has been released.
    auto backToIdle = [this] {
        imageParams.image = nullptr;
        status = 1;
        abortRequested = false;
    };
    try {
        SetSAR(source);
        AcquireInto(image, source, destination, false);
    } catch (...) {
        backToIdle();
        if (gSessionLog)
            gSessionLog->LogFailure(kLogWarning, nullptr, nullptr, nullptr);
        throw;
    }
    backToIdle();
    Trace(CBetterString("Exiting AcquireOne()"));
}

void CC14BaseFrameGrabber::AcquireInto(CGWorld& image, const CRect& source, const CRect& destination, bool fast)
{
    const char* suffix = fast ? " Fast" : "";
    CBetterString before(colour ? "Acquiring 48" : "Acquiring 16");
    before += suffix;
    Trace(before);
    auto acquire = [&](const CRect& to, CGWorld& into) {
        if (colour)
            fast ? Acquire48Fast(source, to, into) : Acquire48(source, to, into);
        else
            fast ? Acquire16Fast(source, to, into) : Acquire16(source, to, into);
    };
    // Colour frames can go straight into any 32-bit image, but grey ones need a CDeepGrayGWorld,
    // because Acquire16 and Acquire16Fast cast the image to that type.
    const bool direct = colour ? image.GetDepth() == 32 : dynamic_cast<CDeepGrayGWorld*>(&image) != nullptr;
    if (direct) {
        acquire(destination, image);
    } else {
        // A temporary of the acquisition's own kind receives the frame and is copied out over destination.
        CRect whole(destination.Width(), destination.Height());
        std::unique_ptr<CGWorld> temporary(colour ? new CGWorld(&whole, 32, nullptr, 0)
                                                  : new CDeepGrayGWorld(&whole, kGreyBits, nullptr, 0));
        acquire(whole, *temporary);
        image.CopyIn(temporary.get(), &whole, &destination, 0, nullptr);
    }
    CBetterString after(colour ? "Acquired 48" : "Acquired 16");
    after += suffix;
    Trace(after);
}

void CC14BaseFrameGrabber::Acquire16(const CRect& src, const CRect& dest, CGWorld& image)
{
    QX_ASSERT(src.Width() == dest.Width());
    QX_ASSERT(src.Height() == dest.Height());
    auto& deep = dynamic_cast<CDeepGrayGWorld&>(image);
    const CRect area = GetSAR();
    const CRect bounds = SizeOf(image);
    // Only when the source is the whole scan area and the image has its exact size can the camera
    // write straight into the image's pixels. The rounding in SetSAR can make the area larger than
    // the source, and then the buffered way below is taken.
    if (SameRect(src, area) && bounds.Width() == area.Width() && bounds.Height() == area.Height()) {
        CGWLocker lock(image, false);
        RunAcquisition(reinterpret_cast<UInt16*>(*deep.GetPixels()));
        if (gain)
            ShiftBits(&deep, gain);
        deep.DeepBufferToGWorld();
        return;
    }
    // The whole scan area into a buffer, then the source part of it into the image.
    const unsigned long samples = (unsigned long)(area.Width()) * (unsigned long)(area.Height());
    std::unique_ptr<UInt16[]> buffer(AllocateSamples(samples));
    RunAcquisition(buffer.get());
    CRect whole(area.Width(), area.Height());
    CDeepGrayGWorld frame(&whole, kGreyBits, nullptr, 0);
    CopyRawBits16Bit(buffer.get(), area, area, whole, frame);
    if (gain)
        ShiftBits(&frame, gain);
    CRect from = src;
    // Moves the source rectangle into the coordinates of the temporary frame, which begins at the
    // area's corner: a source left of 110 in an area starting at 100 becomes 10.
    from.Place(short(src.left - area.left), short(src.top - area.top));
    image.CopyIn(&frame, &from, &dest, 0, nullptr);
}

void CC14BaseFrameGrabber::Acquire48(const CRect& src, const CRect& dest, CGWorld& image)
{
    QX_ASSERT(src.Width() == dest.Width());
    QX_ASSERT(src.Height() == dest.Height());
    CGWorld& destGW = image;
    QX_ASSERT(destGW.GetDepth() == 32);
    const CRect area = GetSAR();
    const unsigned long pixels = (unsigned long)(area.Width()) * (unsigned long)(area.Height());
    // One extra sample is allocated behind the frame as a guard. For 1300 x 1030 pixels the frame
    // takes samples 0 to 4016999, and the marker sits at 4017000; if it has changed after the
    // acquisition, the library wrote past the frame.
    std::unique_ptr<UInt16[]> owned(AllocateSamples(pixels * 3 + 1));
    UInt16* buffer = owned.get();
    buffer[pixels * 3] = 0xDEAD;
    RunAcquisition(buffer);
    QX_ASSERT(buffer == imageParams.image);
    QX_ASSERT(buffer[pixels * 3] == 0xDEAD);
    CopyRawBits48BitBGR(buffer, area, src, dest, image, int(gain), redFactor, greenFactor, blueFactor, int(blackLevel),
        int(whiteLevel), gamma);
}

void CC14BaseFrameGrabber::AcquireOneFast(const CRect& source, const CRect& destination, CGWorld& image)
{
    Trace(CBetterString("Enter AcquireOneFast()"));
    // On Mac OS X the micro-scanned modes are previewed with single acquisitions.
    if (gImportFlags.onMacOSX && imageParams.scanMode > 10) {
        AcquireOne(source, destination, image);
    } else {
        // A pending abort must be noticed here, because StartFastAcquire clears the flag. This
        // path leaves status at 1, so waiting for idle does not wait for a fast frame;
        // StopFastAcquire does that.
        CheckAbort();
        SetSAR(source);
        AcquireInto(image, source, destination, true);
    }
    Trace(CBetterString("Exiting AcquireOneFast()"));
}

// The first call starts the continuous acquisition and later ones only wait for its next frame.
// The returned area describes the layout of fastBuffer, which the copy routines need to find the
// source within it.
CRect CC14BaseFrameGrabber::NextFastFrame(const CRect& src, const CRect& dest)
{
    QX_ASSERT(src.Width() == dest.Width());
    QX_ASSERT(src.Height() == dest.Height());
    const CRect area = GetSAR();
    if (!fastRunning)
        StartFastAcquire(area);
    WaitForFastAcquire();
    return area;
}

void CC14BaseFrameGrabber::Acquire16Fast(const CRect& src, const CRect& dest, CGWorld& image)
{
    // This call has to come before fastBuffer is read, since it may be what allocates the buffer.
    const CRect area = NextFastFrame(src, dest);
    auto& deep = dynamic_cast<CDeepGrayGWorld&>(image);
    CopyRawBits16Bit(fastBuffer, area, src, dest, deep);
    if (gain)
        ShiftBits(&deep, gain);
}

void CC14BaseFrameGrabber::Acquire48Fast(const CRect& src, const CRect& dest, CGWorld& image)
{
    const CRect area = NextFastFrame(src, dest);
    CopyRawBits48BitBGR(fastBuffer, area, src, dest, image, int(gain), redFactor, greenFactor, blueFactor,
        int(blackLevel), int(whiteLevel), gamma);
}

// The leading :: selects the free function; without it the call would find this member again and
// recurse without end.
void CC14BaseFrameGrabber::CopyRawBits16Bit(const UInt16* buffer, const CRect& area, const CRect& source,
    const CRect& destination, CDeepGrayGWorld& image)
{
    ::CopyRawBits16Bit(buffer, area, source, destination, image);
}

// Does nothing while an acquisition runs, even for another area, so SetSAR stops the old one
// first. A colour pixel takes three samples: 650 x 515 pixels need 1004250.
void CC14BaseFrameGrabber::StartFastAcquire(const CRect& area)
{
    if (fastRunning)
        return;
    Trace(CBetterString("Starting fast acquire"));
    const unsigned long length
        = (unsigned long)(area.Width()) * (unsigned long)(area.Height()) * (colour ? 3UL : 1UL);
    UInt16* buffer = AllocateSamples(length);
    // The guard owns the buffer until the library has accepted it; any failure before Dismiss
    // releases it.
    ScopeGuard release([buffer] { delete[] buffer; });
    imageParams.image = buffer;
    const std::int32_t result = meStartFastAcquisition(&imageParams);
    // Cleared before FailC14Err, whose failure would free the buffer and leave this pointer
    // dangling.
    if (result != 0)
        imageParams.image = nullptr;
    FailC14Err(result);
    release.Dismiss();
    fastBuffer = buffer;
    fastBufferLength = length;
    fastRunning = true;
    // StopFastAcquire may have left the flag set, and WaitForFastAcquire would then reject the
    // first frame.
    abortRequested = false;
    waitingForFastFrame = false;
}

// Polls the library until a frame is ready (1), yielding while it is not (0); other results are
// negated and reported as errors. Any failure, abort or time-out ends the whole fast acquisition
// before it is passed on, so the next preview frame starts a new one.
void CC14BaseFrameGrabber::WaitForFastAcquire()
{
    QX_ASSERT(IsFastRunning());
    QX_ASSERT(fastBuffer);
    waitingForFastFrame = true;
    Trace(CBetterString("Waiting for fast frame"));
    StartFrameClock();
    try {
        for (;;) {
            const std::int32_t r = meIsFastAcquisitionReady(abortRequested ? 0 : 1);
            if (r == 1) {
                // Checked even though a frame has arrived: StopFastAcquire on another thread may
                // be waiting for this one to fail and clear fastRunning.
                CheckAbort();
                CBetterString text("Fast frame acquired, fastRunning is ");
                text += long(fastRunning);
                Trace(text);
                waitingForFastFrame = false;
                return;
            }
            if (r == 0) {
                CheckAbort();
                if (FrameOverdue()) {
                    Trace(CBetterString("The camera did not finish the frame in time"));
                    Failure(kC14TimedOut, 0);
                }
                CThread::Yield(0);
                continue;
            }
            waitingForFastFrame = false;
            CBetterString text("Error in fast acquire: ");
            text += long(r);
            Trace(text);
            FailC14Err(-r);
        }
    } catch (...) {
        // Must be false before StopFastAcquire is called below. Otherwise that call would wait for
        // the waiting thread, which is this one, and never return.
        waitingForFastFrame = false;
        Trace(CBetterString("Fast running has been stopped because of an exception in WaitForFastAcquire()"));
        Trace(CBetterString("WaitForFastAcquire: Calling meAbortFastAcquisition()"));
        meAbortAcquisition();
        StopFastAcquire();
        abortRequested = false;
        CBetterString text("Fast frame failed, fastRunning is ");
        text += long(fastRunning);
        Trace(text);
        throw;
    }
}

// Either tells a waiting thread to do the stopping, or drains the acquisition itself. The second
// way leaves abortRequested set; AcquireOne, StartFastAcquire and Abort clear it afterwards.
void CC14BaseFrameGrabber::StopFastAcquire()
{
    if (!fastRunning) {
        Trace(CBetterString("Fast acquire not running"));
        return;
    }
    Trace(CBetterString("Stopping fast acquire"));
    if (waitingForFastFrame) {
        // The waiting thread sees the abort and stops the acquisition on its way out.
        Trace(CBetterString("StopFastAcquire: Waiting for frame to finish"));
        while (fastRunning) {
            abortRequested = true;
            CThread::Yield(0);
        }
        return;
    }
    abortRequested = true;
    StartFrameClock();
    // The library still holds the buffer while it reports 0, so the buffer is freed only after
    // this loop, or after an explicit abort once the deadline has passed.
    while (meIsFastAcquisitionReady(0) == 0) {
        if (FrameOverdue()) {
            meAbortAcquisition();
            break;
        }
        abortRequested = true;
        CThread::Yield(0);
    }
    fastRunning = false;
    imageParams.image = nullptr;
    delete[] fastBuffer;
    fastBuffer = nullptr;
    fastBufferLength = 0;
    Trace(CBetterString("Stopped fast acquire"));
}

void CC14BaseFrameGrabber::CaptureFrame(CGWorld* image, Rect* source, Rect* destination)
{
    Trace(CBetterString("Enter capture frame"));
    if (!image)
        return;
    CRect from, to;
    CaptureTargets(*this, *image, source, destination, from, to);
    // AcquireOne fails with kGrabberBusy unless the grabber is idle, so a frame in progress is
    // waited out here.
    while (status != 1)
        CThread::Yield(0);
    AcquireOne(from, to, *image);
    Trace(CBetterString("Exit capture frame"));
}

// The returned image belongs to the grabber and is deleted by the next call, so callers must not
// keep it. The result is null when the preview is not running.
CGWorld* CC14BaseFrameGrabber::CapturePreview(Rect* requested)
{
    Trace(CBetterString("Enter capture preview"));
    CFrameGrabber::CapturePreview(requested);
    while (status != 1)
        CThread::Yield(0);
    delete previewImage;
    // Cleared at once, because a failure while making the new image would otherwise leave a
    // pointer that the next call deletes again.
    previewImage = nullptr;
    if (IsPreviewRunning()) {
        CRect r = PreviewRect(requested, frameRect);
        previewImage = MakePreviewGWorld(&r);
        if (!previewImage)
            Failure(memFullErr, 0);
        const bool band = !colour && saturationBand != 0;
        if (band)
            SetGraySatBand(previewImage, 0);
        AcquireOneFast(r, r, *previewImage);
        if (band)
            SetGraySatBand(previewImage, short(saturationBand));
    }
    Trace(CBetterString("Exit capture preview"));
    return previewImage;
}

// Makes the kind of image that AcquireInto accepts directly, so preview frames need no temporary.
CGWorld* CC14BaseFrameGrabber::MakePreviewGWorld(Rect* rect)
{
    CGWorld* image = colour ? new CGWorld(rect, 32, nullptr, 0) : new CDeepGrayGWorld(rect, kGreyBits, nullptr, 0);
    image->Clear();
    return image;
}

void CC14BaseFrameGrabber::TearDownPreview()
{
    Trace(CBetterString("Entering TearDownPreview"));
    // Acquisitions have to be idle before the base class takes the preview down.
    Abort();
    CFrameGrabber::TearDownPreview();
    Trace(CBetterString("Exiting TearDownPreview"));
}

void CC14BaseFrameGrabber::Abort()
{
    Trace(CBetterString("Enter Abort()"));
    SetWatchCursor();
    abortRequested = true;
    StopFastAcquire();
    while (status != 1) {
        // Set again on each pass, because AcquireOne clears the flag when it starts and when it
        // ends.
        abortRequested = true;
        CThread::Yield(0);
        Trace(CBetterString("Waiting for grabber to become idle"));
    }
    abortRequested = false;
    Trace(CBetterString("Exit Abort()"));
}

void CC14BaseFrameGrabber::CheckAbort() const
{
    if (abortRequested) {
        Trace(CBetterString("CheckAbort threw exception"));
        Failure(kC14Aborted, 0);
    }
}

unsigned char CC14BaseFrameGrabber::Callback(long done, long total, unsigned long)
{
    if (AbortInQueue())
        abortRequested = true;
    if (FrameOverdue()) {
        // Lets RunAcquisition tell an overdue frame from one the user cancelled, as both set
        // abortRequested.
        timedOut = true;
        abortRequested = true;
    }
    progress = SInt32(total > 0 ? done * 100 / total : 0);
    // Other threads run here and may call Abort; the flag is read after the yield, so their
    // request takes effect in this same callback.
    CThread::Yield(0);
    return abortRequested ? 1 : 0;
}

// The refcon carries the grabber's address. A progress display whose Update returns false cancels
// the frame, just as a nonzero result from Callback does.
unsigned char CC14BaseFrameGrabber::CallbackProc(long done, long total, unsigned long refcon)
{
    auto* grabber = reinterpret_cast<CC14BaseFrameGrabber*>(refcon);
    QX_ASSERT(grabber);
    unsigned char cancelled = 0;
    if (grabber->itsProgress)
        cancelled = grabber->itsProgress->Update(total > 0 ? done * 100 / total : 0) ? 0 : 1;
    // The single | makes Callback run even after a cancel, so that progress, the deadline and the
    // yield are still handled.
    return (cancelled | grabber->Callback(done, total, refcon)) ? 1 : 0;
}
