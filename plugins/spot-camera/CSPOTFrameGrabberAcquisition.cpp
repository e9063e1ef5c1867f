// The SPOT grabber's acquisition: previews from a full exposure or the live stream, single frames at 16 bits
// (grey) or 32 bits (colour), the abort and the library's callback.

#include "CSPOTFrameGrabber.h"

#include "CSPOTCamera.h"
#include "app/CSessionLog.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CColourTable.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "plugin-host/VideoUtilities.h"
#include "shared/cameras/GrabberSupport.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"
#include "views/ToolboxUtilities.h"

#include <algorithm>

namespace {

enum : short { kLogError = 512, kGreyTable = 40 };
// Added to three exposures in TimeOutMilliseconds, so that even the shortest exposure leaves the
// library 5 s to answer.
enum : long { kTimeOutMargin = 5000 };

} // namespace

// Gives other threads the processor until status is back at 1. The waiting thread cannot change
// that itself: the acquisition it waits for has to run on and reset status at the end of
// AcquireOne.
void CSPOTFrameGrabber::WaitUntilIdle()
{
    while (status != 1)
        CThread::Yield(0);
}

// Returns an image the caller owns, of the kind the coming frame needs: 32 bits for colour, an
// 8-bit-range grey image at depth 136 for the live stream, or a deep grey one at the camera's bit
// depth.
CGWorld* CSPOTFrameGrabber::MakePreviewGWorld(const CRect& rect)
{
    CGWorld* image = nullptr;
    if (IsColour())
        image = new CGWorld(&rect, 32, nullptr, 0);
    else if (hasLiveMode && liveMode)
        image = new CGWorld(&rect, 136, nullptr, 0);
    else
        image = new CDeepGrayGWorld(&rect, short(bitDepth), nullptr, 0);
    // The range test depends on red, green and blue being the consecutive modes 2, 3 and 4.
    if (colourMode >= kRedOnly && colourMode <= kBlueOnly)
        TintImage(*image, kGreyTable, 0, colourMode);
    image->Clear();
    return image;
}

// Whatever is neither red nor green is tinted blue here, so callers check that the mode is one of
// the three first.
void CSPOTFrameGrabber::TintImage(CGWorld& image, short tableID, long entry, long mode)
{
    CColourTable table(tableID);
    RGBColor full = { 0, 0, 0 };
    (mode == kRedOnly ? full.red : mode == kGreenOnly ? full.green : full.blue) = 0xFFFF;
    table.SetColour(entry, &full);
    table.Blend(0, 255);
    image.SetColours(table.GetMacCT(), 0);
}

// Returns null while an acquisition is under way. The image returned stays the grabber's and is
// deleted by the next preview, so a caller must not keep it or delete it.
CGWorld* CSPOTFrameGrabber::CapturePreview(Rect* requested)
{
    CFrameGrabber::CapturePreview(requested);
    if (status != 1)
        return nullptr;
    const CRect rect = PreviewRect(requested, frameRect);
    delete previewImage;
    // Cleared before the new image is made: should that throw, the member would otherwise still
    // point at the deleted image and be deleted again.
    previewImage = nullptr;
    previewImage = MakePreviewGWorld(rect);
    FailIfNull(previewImage);
    const bool band = !IsColour() && saturationBand != 0;
    // The band is set to 0 while the frame is written and put back once the pixels are there.
    if (band)
        SetGraySatBand(previewImage, 0);
    if (hasLiveMode && liveMode)
        liveThread.WaitForFrame(rect, rect, *previewImage);
    else
        AcquireOne(rect, rect, *previewImage);
    if (band)
        SetGraySatBand(previewImage, short(saturationBand));
    return previewImage;
}

void CSPOTFrameGrabber::TearDownPreview()
{
    Trace(CBetterString("Entering TearDownPreview"));
    // Comes before the base class's part, as Abort returns only when the stream and an acquisition
    // have both ended.
    Abort();
    CFrameGrabber::TearDownPreview();
    Trace(CBetterString("Exiting TearDownPreview"));
}

// Unlike CapturePreview, this waits for an acquisition under way rather than giving up. A running
// stream is stopped first; the next live preview starts it again through WaitForFrame.
void CSPOTFrameGrabber::CaptureFrame(CGWorld* image, Rect* source, Rect* destination)
{
    if (!image)
        return;
    CRect from, to;
    CaptureTargets(*this, *image, source, destination, from, to);
    if (liveThread.IsRunning())
        liveThread.Abort();
    WaitUntilIdle();
    AcquireOne(from, to, *image);
}

// Takes one frame and owns the status around it: 1 on entry, 2 while it works, 1 again on success
// and on failure. A second call in between fails with kSPOTBusy before it touches anything.
void CSPOTFrameGrabber::AcquireOne(const CRect& source, const CRect& destination, CGWorld& image)
{
    Trace(CBetterString("Enter AcquireOne()"));
    if (status != 1) {
        Trace(CBetterString("Grabber is busy during acquire"));
        Failure(kSPOTBusy, 0);
    }
    // Critical, so that no thread switch falls between clearing the flag and clearing the
    // library's status.
    ThreadBeginCritical();
    abortFlag = 0;
    SpotClearStatus();
    ThreadEndCritical();
    try {
        CheckAbort();
        status = 2;
        ProgramExposure();
        ProgramColourMode();
        // The source is in binned pixels, the library's rectangle in unbinned ones: with binning
        // 2, top 10, left 20, bottom 30, right 60 becomes 20, 40, 60, 120. The lower limit of 1
        // keeps a factor of 0 from emptying it.
        const short b = std::max<short>(GetBinning(), 1);
        SpotRect area
            = { short(source.top * b), short(source.left * b), short(source.bottom * b), short(source.right * b) };
        SetValue(kSpotImageRect, &area);
        // An abort raised while the settings were programmed ends the frame here, before the
        // exposure begins.
        CheckAbort();
        if (IsColour()) {
            Trace(CBetterString("Acquiring 32"));
            if (image.GetDepth() == 32) {
                Acquire32(source, destination, image);
            } else {
                // The temporary image covers just the destination rectangle, in the same
                // coordinates, so one rectangle serves both sides of the copy.
                CGWorld temporary(&destination, 32, nullptr, 0);
                Acquire32(source, destination, temporary);
                temporary.CopyOut(&image, &destination, &destination, srcCopy, nullptr);
            }
            Trace(CBetterString("Acquired 32"));
        } else {
            Trace(CBetterString("Acquiring 16"));
            if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(&image)) {
                Acquire16(source, destination, *deep);
            } else {
                CDeepGrayGWorld temporary(&destination, short(bitDepth), nullptr, 0);
                Acquire16(source, destination, temporary);
                temporary.CopyOut(&image, &destination, &destination, srcCopy, nullptr);
            }
            Trace(CBetterString("Acquired 16"));
        }
    } catch (...) {
        // Without this reset a failed frame would leave status at 2: WaitUntilIdle and Abort would
        // never return, and each later frame would be refused as busy.
        abortFlag = 0;
        status = 1;
        LogFailureBeingHandled(kLogError);
        throw;
    }
    status = 1;
    abortFlag = 0;
    Trace(CBetterString("Exiting AcquireOne()"));
}

void CSPOTFrameGrabber::Acquire16(const CRect& source, const CRect& destination, CDeepGrayGWorld& image)
{
    QX_ASSERT(source.Width() == destination.Width());
    QX_ASSERT(source.Height() == destination.Height());
    {
        CGWLocker lock(image, false);
        Rect bounds;
        image.GetSize(&bounds);
        const long width = bounds.right - bounds.left;
        // The deep buffer has rows of exactly width 16-bit values, without padding. With bounds 32
        // wide and a destination 2 rows down and 4 pixels in, the first value is at 2 * 32 + 4 =
        // 68 and a row takes 64 bytes.
        auto* pixels = reinterpret_cast<UInt16*>(*image.GetPixels());
        UInt16* first = pixels + (destination.top - bounds.top) * width + (destination.left - bounds.left);
        GetImage(short(bitDepth), width * 2, first);
    }
    if (!abortFlag)
        image.DeepBufferToGWorld();
}

void CSPOTFrameGrabber::Acquire32(const CRect& source, const CRect& destination, CGWorld& image)
{
    QX_ASSERT(source.Width() == destination.Width());
    QX_ASSERT(source.Height() == destination.Height());
    QX_ASSERT(image.GetDepth() == 32);
    CGWLocker lock(image, false);
    Rect bounds;
    image.GetSize(&bounds);
    // Here rows are GetRowBytes apart, which may exceed the width, and a pixel takes 4 bytes
    // although the library is asked for a depth of 24.
    auto* first = reinterpret_cast<UInt8*>(image.GetBaseAddress())
        + (destination.top - bounds.top) * image.GetRowBytes() + (destination.left - bounds.left) * 4;
    GetImage(24, image.GetRowBytes(), first);
}

// An exposure of 2000 ms allows 3 * 2000 + 5000 = 11000 ms; a zero or negative one allows 5000.
long CSPOTFrameGrabber::TimeOutMilliseconds() const
{
    return std::max<long>(exposure, 0) * 3 + kTimeOutMargin;
}

// The library's call blocks, so the time limit is enforced from Callback, which compares the clock
// with deadline. A deadline of 0 means no image is being timed.
void CSPOTFrameGrabber::GetImage(short depth, long rowBytes, void* first)
{
    deadline = toolbox::UpTimeMicroseconds() + UInt64(TimeOutMilliseconds()) * 1000;
    timedOut = false;
    const int answer = SpotGetImage(depth, rowBytes, 0, 0, first, nullptr, nullptr, nullptr);
    deadline = 0;
    // Tested before the answer, since a time-out stops the library through the abort flag and
    // would otherwise be reported as whatever error that produces.
    if (timedOut)
        Failure(gRB + kSPOTTimedOut, 0);
    FailSpotErr(answer);
}

void CSPOTFrameGrabber::Abort()
{
    Trace(CBetterString("Enter Abort()"));
    abortFlag = 1;
    liveThread.Abort();
    // The flag is set anew on each turn because AcquireOne clears it when it starts. Never call
    // this from the acquiring thread, which would wait for itself.
    while (status != 1) {
        abortFlag = 1;
        CThread::Yield(0);
    }
    Trace(CBetterString("Exit Abort()"));
}

void CSPOTFrameGrabber::CheckAbort()
{
    if (!abortFlag)
        return;
    Trace(CBetterString("CheckAbort threw exception"));
    Failure(gRB + kSPOTAborted, 0);
}

void CSPOTFrameGrabber::CallbackProc(int status, long info, unsigned long grabber)
{
    QX_ASSERT(grabber);
    // The library hands back the number registered with the callback, which must be the address of
    // a grabber that still exists.
    reinterpret_cast<CSPOTFrameGrabber*>(grabber)->Callback(status, info);
}

// Runs inside the library's blocking calls. In live mode the live thread gets the status;
// otherwise 2 to 9, 12 and 13 give status 2, 14 and 15 give 3, and others leave it alone. Status 1
// is never set here, as AcquireOne alone decides when a frame is over.
void CSPOTFrameGrabber::Callback(long libraryStatus, long info)
{
    Trace(CBetterString("Enter Callback()"));
    if (liveMode) {
        liveThread.Callback(libraryStatus, info);
    } else if ((libraryStatus >= 2 && libraryStatus <= 9) || libraryStatus == 12 || libraryStatus == 13) {
        status = 2;
    } else if (libraryStatus == 14 || libraryStatus == 15) {
        status = 3;
    }
    if (AbortInQueue())
        abortFlag = 1;
    // A library that never finishes is stopped once the image is long overdue.
    if (deadline && toolbox::UpTimeMicroseconds() > deadline) {
        // The first flag tells GetImage why the call ended, the second makes the library end it.
        timedOut = true;
        abortFlag = 1;
    }
    // Lets waiting previews and abort loops run while the library holds this thread.
    CThread::Yield(0);
    Trace(CBetterString("Exit Callback()"));
}
