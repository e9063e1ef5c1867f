// The DCAM grabber's captures: previews, captures into a caller's image, arming the camera, the software trigger
// with its waits, time-outs and attempts, abort, and the copies of 8- and 16-bit frames out of the library's
// buffer.

#include "CDCamFrameGrabber.h"

#include "CDCamModule.h"
#include "CVideoAutoContrastPane.h"
#include "DCamLibrary.h"
#include "app/CSessionLog.h"
#include "foundation/CSimpleTimer.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "plugin-host/VideoUtilities.h"
#include "shared/cameras/GrabberSupport.h"
#include "toolbox/base/Clock.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

enum : short { kGreyDepth = 136, kLogWarning = 512, kErrGrabberCapture = 10901 };
// A frame the library reports that its one buffer cannot hold, or a buffer too small for the frame.
enum : short { kDCamBadFrame = 6 };
// DoCapture adds the margin to readout and exposure for each wait. The attempts count only the
// triggers fired after a first wait has failed, so a capture gives up after four waits, not three.
enum : long { kTimeOutMargin = 5000, kLeastRestartWait = 115, kAttempts = 3 };

CRect BoundsOf(const CGWorld& image)
{
    Rect bounds;
    image.GetSize(&bounds);
    return CRect(bounds);
}

// Position is ignored: the same size at another origin still counts as equal.
bool SameSize(const CRect& a, const CRect& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height();
}

// The requested rectangle within the frame delivered, and the target shrunk alike.
void ClipToFrame(const CRect& frame, CRect& requested, CRect& target)
{
    // Each target edge moves by as much as the matching requested edge was cut, so the copy stays
    // one to one. With a request of 0 to 100, a frame of 10 to 90 and a target of 200 to 300, the
    // target becomes 210 to 290. The request is overwritten last because its old edges are needed
    // for this.
    CRect inside = requested;
    inside.Sect(frame);
    target = CRect(short(target.left + inside.left - requested.left), short(target.top + inside.top - requested.top),
        short(target.right + inside.right - requested.right), short(target.bottom + inside.bottom - requested.bottom));
    requested = inside;
}

// Sleeps, letting the other threads run, until at least the milliseconds have passed on the microsecond clock.
void WaitAtLeast(long milliseconds)
{
    const UInt64 end = toolbox::UpTimeMicroseconds() + UInt64(milliseconds) * 1000;
    // The remainder is rounded up to whole milliseconds, so 1 microsecond left sleeps 1 ms instead
    // of spinning on 0. The clock is read again after each sleep, so one that returns early is
    // followed by another.
    for (UInt64 now = toolbox::UpTimeMicroseconds(); now < end; now = toolbox::UpTimeMicroseconds())
        CThread::SleepMS((unsigned long)((end - now + 999) / 1000));
}

} // namespace

// The kind of image follows previewFormat, not the format currently set, so CapturePreview sets
// the two alike before it acquires. The caller owns the result.
CGWorld* CDCamFrameGrabber::MakePreviewGWorld(const CRect& rect)
{
    Rect r = rect;
    CGWorld* image = nullptr;
    if (previewFormat == kDCamData8)
        image = new CGWorld(&r, kGreyDepth, nullptr, 0);
    else if (previewFormat == kDCamData16)
        image = new CDeepGrayGWorld(&r, short(bitsPerPixel), nullptr, 0);
    else
        quorvex_assertion_failed("FALSE", __FILE__, __LINE__);
    if (!image)
        Failure(memFullErr, 0);
    return image;
}

CGWorld* CDCamFrameGrabber::CapturePreview(Rect* requested)
{
    if (!camera)
        Failure(short(gRB + kDCamNoCamera), 0);
    // A preview is refused while an acquisition runs, where CaptureFrame waits for its turn. Both
    // flags are tested because capturing spans the whole of CaptureFrame, while busy drops before
    // the last copies are made.
    if (capturing || busy)
        Failure(kErrGrabberCapture, 0);
    CFrameGrabber::CapturePreview(requested);
    // A capture may have left the camera in the other format. AcquireOne branches on the current
    // format, and the image made below must match it to be filled directly.
    SetFormat(previewFormat);
    const CRect r = PreviewRect(requested, frameRect);
    // The image returned by the previous preview dies here, so callers may not keep it across
    // calls. The pointer is cleared before the new image is made, so a failure there leaves no
    // dangling pointer to be deleted again.
    delete previewImage;
    previewImage = nullptr;
    previewImage = MakePreviewGWorld(r);
    if (saturationBand != 0)
        SetGraySatBand(previewImage, 0);
    AcquireOne(r, r, *previewImage);
    if (saturationBand != 0)
        SetGraySatBand(previewImage, short(saturationBand));
    return previewImage;
}

void CDCamFrameGrabber::TearDownPreview()
{
    // A capture into a caller's image is left to finish: Abort would make it fail and wait for it
    // to unwind.
    if (camera && !capturing)
        Abort();
    CFrameGrabber::TearDownPreview();
}

void CDCamFrameGrabber::CaptureFrame(CGWorld* image, Rect* source, Rect* destination)
{
    if (!camera)
        Failure(short(gRB + kDCamNoCamera), 0);
    QX_ASSERT(image);
    CRect from, to;
    CaptureTargets(*this, *image, source, destination, from, to);
    // Waits for a running acquisition to end and for an abort to complete. Threads are
    // cooperative, so no other one can slip in between the last test and the setting of capturing.
    while (busy || abortRequested)
        CThread::Yield(0);
    capturing = 1;
    // The flag must fall on failure too, or every later preview would be refused and
    // TearDownPreview would no longer stop the camera.
    ScopeGuard done([this] { capturing = 0; });
    const bool deep = dynamic_cast<CDeepGrayGWorld*>(image) != nullptr;
    const std::int32_t wanted = deep ? kDCamData16 : kDCamData8;
    // The image's own kind is preferred and the other is the fallback: a deep image on a camera
    // without 16-bit data is captured in 8 bits and converted through a temporary.
    const std::int32_t used
        = (formatCaps & std::uint32_t(wanted)) ? wanted : (wanted == kDCamData16 ? kDCamData8 : kDCamData16);
    SetFormat(used);
    if (used == wanted) {
        AcquireOne(from, to, *image);
        return;
    }
    // The temporary has the target's bounds, so the same rectangle serves as source and
    // destination and CopyOut changes only the kind of pixel.
    Rect bounds = to;
    std::unique_ptr<CGWorld> temporary(used == kDCamData8
            ? new CGWorld(&bounds, kGreyDepth, nullptr, 0)
            : new CDeepGrayGWorld(&bounds, short(bitsPerPixel), nullptr, 0));
    AcquireOne(from, to, *temporary);
    temporary->CopyOut(image, &bounds, &bounds, 0, nullptr);
}

void CDCamFrameGrabber::AcquireOne(const CRect& requested, const CRect& target, CGWorld& image)
{
    Trace(CBetterString("Entering AcquireOne()"));
    busy = true;
    // Abort and CaptureFrame loop until busy falls, so it has to be cleared on every way out,
    // exceptions included.
    ScopeGuard idle([this] { busy = false; });
    if (!camera)
        Failure(short(gRB + kDCamNoCamera), 0);
    // This comes before the clipping because programmedROI then tells what the camera will
    // deliver, which the sub-array grid can make different from the request.
    ProgramSubArray(requested);
    CRect from = requested, to = target;
    ClipToFrame(programmedROI, from, to);
    const CRect bounds = BoundsOf(image);
    auto* deep = dynamic_cast<CDeepGrayGWorld*>(&image);
    // The image is filled directly when it is the area asked for in the frame's kind; else a temporary of the
    // whole programmed sub-array takes the frame, and the area asked for is copied out of it.
    const bool direct = SameSize(bounds, requested) && from.Equal(requested)
        && (format == kDCamData8 ? image.GetDepth() == 8 && !deep : deep != nullptr);
    std::unique_ptr<CGWorld> temporary;
    if (!direct) {
        Rect r = programmedROI;
        temporary.reset(format == kDCamData8 ? new CGWorld(&r, kGreyDepth, nullptr, 0)
                                             : new CDeepGrayGWorld(&r, short(bitsPerPixel), nullptr, 0));
    }
    CGWorld& into = direct ? image : *temporary;
    // The copy routines take this area in the same coordinates as programmedROI and subtract its
    // origin. A direct copy starting at 110 in a sub-array starting at 100 skips 10 columns.
    copyArea = direct ? requested : programmedROI;
    if (format == kDCamData8) {
        AcquireMono8(into);
    } else {
        AcquireMono16(into);
        auto& received = dynamic_cast<CDeepGrayGWorld&>(into);
        if (received.GetBitsDepth() == bitsPerPixel)
            received.DeepBufferToGWorld();
        else
            received.SetBitsDepth(short(bitsPerPixel), false);
        // Contrast is processed before the copy out of a temporary, so the caller's image receives
        // the processed pixels. With a temporary, it works on the whole programmed sub-array, not
        // just the area asked for.
        CVideoAutoContrastPane::ProcessImage(received, *this);
    }
    // The camera's part is over, and the remaining copy touches only the two images, so threads
    // waiting on busy may go on.
    busy = false;
    if (temporary) {
        Trace(CBetterString("Temp GWorld used for acquisition"));
        // Both rectangles were clipped alike. If the request and the frame do not overlap, the
        // caller's image is left as it was.
        Rect source = from, destination = to;
        if (!EmptyRect(&source))
            image.CopyIn(temporary.get(), &source, &destination, 0, nullptr);
    }
    Trace(CBetterString("Exiting AcquireOne()"));
}

void CDCamFrameGrabber::InitCapture()
{
    Trace(CBetterString("Entering InitCapture()"));
    try {
        const std::int32_t status = Status();
        // An earlier capture is stopped and its buffer released before a new one is allocated. The
        // results are not checked here; the calls that follow are.
        if (status == kDCamStatusBusy || status == kDCamStatusReady) {
            dcam::idle(camera);
            dcam::freeframe(camera);
        }
        FailDCam(dcam::precapture(camera, 1));
        FailDCam(dcam::allocframe(camera, 1));
        std::uint32_t size = 0;
        FailDCam(dcam::getdatasize(camera, &size));
        // Width is in the low 16 bits and height in the high 16: 0x04000500 is 1280 by 1024.
        const long frameWidth = long(size & 0xFFFF), frameHeight = long(size >> 16);
        CBetterString text("Requested frame %1x%2, got frame %3x%4");
        text.Replace(CBetterString("%1"), CBetterString(long(programmedROI.Width())));
        text.Replace(CBetterString("%2"), CBetterString(long(programmedROI.Height())));
        text.Replace(CBetterString("%3"), CBetterString(frameWidth));
        text.Replace(CBetterString("%4"), CBetterString(frameHeight));
        Trace(text);
        // The copy routines compute their offsets from programmedROI, so a frame of another size
        // would be read at the wrong places.
        QX_ASSERT(frameWidth == programmedROI.Width());
        QX_ASSERT(frameHeight == programmedROI.Height());
        FailDCam(dcam::capture(camera));
        // An abort requested during arming is not lost, since Abort sets the flag again on each
        // pass while busy holds. The count restarts at zero because WaitForFrame recognizes a new
        // frame by a count that differs from frameCount.
        abortRequested = false;
        frameCount = 0;
    } catch (...) {
        Trace(CBetterString("Error in InitCapture()"));
        throw;
    }
    Trace(CBetterString("Exiting InitCapture()"));
}

void CDCamFrameGrabber::Trigger(long readout, bool traceRestart)
{
    if (dcam::extended(camera, kDCamSoftwareTrigger, nullptr, 0))
        return;
    Trace(CBetterString("DCAM_IDMSG_SOFTWARE_TRIGGER failed, restarting capture"));
    // Re-arming also resets frameCount, which the next WaitForFrame compares against. A readout of
    // 40 ms then waits 115 ms, one of 300 ms waits 300. A second refusal is a failure.
    InitCapture();
    // The camera needs a readout's time after arming; other threads run meanwhile.
    WaitAtLeast(std::max<long>(kLeastRestartWait, readout));
    FailDCam(dcam::extended(camera, kDCamSoftwareTrigger, nullptr, 0));
    if (traceRestart)
        Trace(CBetterString("Capture restarted"));
}

bool CDCamFrameGrabber::WaitForFrame(std::int32_t& newest, std::int32_t& count, long timeOut)
{
    CSimpleTimer timer(nullptr, 1);
    timer.SetTimer(timeOut);
    for (;;) {
        // The count is tested before the clock, so a frame that arrives just as the time runs out
        // is still taken. An abort wins over a frame found in the same pass.
        FailDCam(dcam::gettransferinfo(camera, &newest, &count));
        CheckAbort();
        if (count != frameCount) {
            // One frame buffer: the newest frame must be in it.
            if (newest != 0)
                Failure(short(gRB + kDCamBadFrame), 0);
            return true;
        }
        if (timer.GetTimeRemaining() <= 0)
            return false;
        // A sleep of a millisecond lets the other threads run and the clock move on while the frame comes.
        CThread::SleepMS(1);
    }
}

void CDCamFrameGrabber::StopCapture()
{
    // Results are ignored because this also runs while DoCapture handles an exception, and a new
    // failure would hide the first one.
    dcam::idle(camera);
    dcam::freeframe(camera);
    // Stopped, the camera is armed again at the next acquisition.
    requestedRect = CRect();
}

long CDCamFrameGrabber::DoCapture()
{
    Trace(CBetterString("Entering DoCapture()"));
    std::int32_t newest = -1;
    try {
        const double readout = GetFrameReadoutTime();
        // A readout of 50 ms and an exposure of 100 ms give 5150 ms for each wait.
        const long timeOut = long(readout) + GetExposure() + kTimeOutMargin;
        Trigger(long(readout), true);
        std::int32_t count = frameCount;
        if (!WaitForFrame(newest, count, timeOut)) {
            for (long attempt = 1;; ++attempt) {
                CBetterString line("DCAM timed out during capture, acquisition attemp %1 of 3...");
                line.Replace(CBetterString("%1"), CBetterString(attempt));
                if (gSessionLog)
                    gSessionLog->AddMessage(line, kLogWarning);
                Trigger(long(readout), false);
                if (WaitForFrame(newest, count, timeOut))
                    break;
                // Tested after the wait, so the third attempt gets its full time before the
                // capture fails.
                if (attempt == kAttempts) {
                    if (gSessionLog)
                        gSessionLog->AddMessage(CBetterString("DCAM Capture failed, aborting"), kLogWarning);
                    Failure(kDCamCaptureFailed, 0);
                }
            }
        }
        // The camera stays armed after a success. The next call only triggers and waits for a
        // count other than this one.
        frameCount = count;
    } catch (...) {
        Trace(CBetterString("Exception thrown in DoCapture()"));
        StopCapture();
        throw;
    }
    Trace(CBetterString("Exiting DoCapture()"));
    return newest;
}

void CDCamFrameGrabber::CheckAbort()
{
    // The failure unwinds through DoCapture, which stops the camera, and AcquireOne, which clears
    // busy; that releases the loop in Abort.
    if (abortRequested) {
        Trace(CBetterString("CheckAbort() threw exception"));
        Failure(short(gRB + kDCamAborted), 0);
    }
}

void CDCamFrameGrabber::Abort()
{
    Trace(CBetterString("Aborting..."));
    // Must run on another thread than the acquisition, which has to get its turn to see the flag
    // and unwind.
    while (busy) {
        abortRequested = true;
        CThread::Yield(0);
    }
    const std::int32_t status = Status();
    if (status == kDCamStatusBusy || status == kDCamStatusReady) {
        Trace(CBetterString("Abort() call idle and freeframe"));
        StopCapture();
    }
    // Cleared last, since CaptureFrame waits on this flag and would otherwise start while the
    // camera is being stopped.
    abortRequested = false;
    Trace(CBetterString("Abort complete"));
}

const std::uint8_t* CDCamFrameGrabber::LockFrame(long frame, long bytesPerPixel, std::int32_t& rowBytes)
{
    void* data = nullptr;
    rowBytes = 0;
    FailDCam(dcam::lockdata(camera, &data, &rowBytes, std::int32_t(frame)));
    // Rows may be longer than the sub-array but not shorter, and must hold whole pixels: 640
    // columns of 16 bits need at least 1280 bytes, and 1281 is refused. The buffer is unlocked
    // here because the caller sets up its own unlocking only after this returns.
    if (!data || rowBytes < programmedROI.Width() * bytesPerPixel || rowBytes % bytesPerPixel != 0) {
        dcam::unlockdata(camera);
        Failure(short(gRB + kDCamBadFrame), 0);
    }
    return static_cast<const std::uint8_t*>(data);
}

void CDCamFrameGrabber::AcquireMono8(CGWorld& image)
{
    Trace(CBetterString("Entering AcquireMono8()"));
    QX_ASSERT(image.GetDepth() == 8);
    // The image is locked only once the frame has come, so it is not held through the waits, in
    // which other threads run.
    const long frame = DoCapture();
    CGWLocker lock(image, false);
    std::int32_t rowBytes = 0;
    const std::uint8_t* data = LockFrame(frame, 1, rowBytes);
    ScopeGuard unlock([this] { dcam::unlockdata(camera); });
    // Grey images keep 0 as white.
    std::uint8_t table[256];
    for (int v = 0; v < 256; ++v) {
        // Left shifts saturate at 255 and right shifts drop low bits, then the value is inverted.
        // With a shift of 2, 10 becomes 40 and is stored as 215, while 100 saturates and is stored
        // as 0.
        const int converted = shift > 0 ? std::min(v << std::min<std::int32_t>(shift, 8), 255)
            : shift < 0                 ? v >> std::min<std::int32_t>(-shift, 8)
                                        : v;
        table[v] = std::uint8_t(255 - converted);
    }
    const CRect bounds = BoundsOf(image);
    const long rows = std::min<long>(copyArea.Height(), bounds.Height());
    const long columns = std::min<long>(copyArea.Width(), bounds.Width());
    // Rows advance by the library's row length, which may include padding beyond the sub-array's
    // width.
    const std::uint8_t* source
        = data + (copyArea.left - programmedROI.left) + long(copyArea.top - programmedROI.top) * rowBytes;
    auto* destination = reinterpret_cast<std::uint8_t*>(image.GetBaseAddress());
    const long destinationRowBytes = image.GetRowBytes();
    for (long row = 0; row < rows; ++row) {
        const std::uint8_t* in = source + row * rowBytes;
        std::uint8_t* out = destination + row * destinationRowBytes;
        for (long column = 0; column < columns; ++column)
            out[column] = table[in[column]];
    }
    Trace(CBetterString("Exiting AcquireMono8()"));
}

void CDCamFrameGrabber::AcquireMono16(CGWorld& image)
{
    Trace(CBetterString("Entering AcquireMono16()"));
    auto* deepGW = dynamic_cast<CDeepGrayGWorld*>(&image);
    QX_ASSERT(deepGW);
    const long frame = DoCapture();
    CGWLocker lock(image, false);
    std::int32_t rowBytes = 0;
    const std::uint8_t* data = LockFrame(frame, 2, rowBytes);
    ScopeGuard unlock([this] { dcam::unlockdata(camera); });
    // CopyRawBits16Bit steps in 16-bit values, so a row of 1344 bytes counts as 672.
    frameRowValues = rowBytes / 2;
    Rect roi = programmedROI, requested = copyArea, target = BoundsOf(image);
    CopyRawBits16Bit(
        reinterpret_cast<unsigned short*>(const_cast<std::uint8_t*>(data)), roi, requested, target, deepGW);
    Trace(CBetterString("Exiting AcquireMono16()"));
}

void CDCamFrameGrabber::CopyRawBits16Bit(
    unsigned short* data, const Rect& roi, const Rect& requestedArea, const Rect& targetArea, CDeepGrayGWorld* image)
{
    CGWLocker lock(image, false);
    const CRect bounds = BoundsOf(*image);
    const long bufferWidth = bounds.Width();
    auto* buffer = reinterpret_cast<UInt16*>(*image->GetPixels());
    CRect requested(requestedArea), target(targetArea);
    // Both rectangles become zero-based, the request within the frame and the target within the
    // image, so their edges serve directly as buffer offsets.
    OffsetRect(&requested, short(-roi.left), short(-roi.top));
    OffsetRect(&target, short(-bounds.left), short(-bounds.top));
    // Only a target that leaves part of the image uncovered needs the background filled.
    if (!target.Equal(CRect(0, 0, bounds.Width(), bounds.Height())))
        std::fill(buffer, buffer + bufferWidth * bounds.Height(), UInt16(65535));
    const long roiWidth = roi.right - roi.left, roiHeight = roi.bottom - roi.top;
    // A recorded row length shorter than the sub-array, such as the initial zero, falls back to
    // the sub-array's width.
    const long frameWidth = std::max<long>(frameRowValues, roiWidth);
    const long width = std::min<long>(roiWidth - requested.left, target.Width());
    const long rows = std::min<long>(roiHeight - requested.top, target.Height());
    if (width > 0 && rows > 0 && requested.left >= 0 && requested.top >= 0 && target.left >= 0 && target.top >= 0) {
        const unsigned short* from = data + long(requested.top) * frameWidth + requested.left;
        UInt16* to = buffer + long(target.top) * bufferWidth + target.left;
        // One block copy works only when neither side has gaps between rows; otherwise each row is
        // placed on its own.
        if (frameWidth == bufferWidth && bufferWidth == width)
            std::memcpy(to, from, std::size_t(rows * width) * sizeof(UInt16));
        else
            for (long row = 0; row < rows; ++row)
                std::memcpy(to + row * bufferWidth, from + row * frameWidth, std::size_t(width) * sizeof(UInt16));
    }
    // Shifting follows the copy and works on the image, so the library's buffer keeps its raw
    // values.
    if (shift != 0)
        ShiftBits(image, shift);
}
