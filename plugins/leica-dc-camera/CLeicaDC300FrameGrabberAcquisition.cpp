// The DC300 grabber's acquisitions: the scan area and the library's region of interest, one polled asynchronous
// acquisition per frame, and the three pixel formats of its scan modes.

#include "CLeicaDC300FrameGrabber.h"

#include "CLeicaDCCamera.h"
#include "app/CSessionLog.h"
#include "foundation/CRect.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "plugin-host/VideoUtilities.h"
#include "shared/cameras/GrabberSupport.h"
#include "views/BusyCursors.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

enum : short { kLogWarning = 512 };
// Below version 5 the library counts its region of interest in scan pixels, so GetSAR and SetSAR
// convert it to and from the frame's pixels.
enum : std::int32_t { kOldestROIInFrame = 5 };

CRect SizeOf(const CGWorld& image)
{
    Rect bounds;
    image.GetSize(&bounds);
    return CRect(bounds);
}

CRect ToCRect(const DFCRect& r)
{
    return CRect(r.left, r.top, r.right, r.bottom);
}

DFCRect ToDFCRect(const Rect& r)
{
    return { r.top, r.left, r.bottom, r.right };
}

// r scaled from one rectangle to another, each edge truncated.
CRect MapBetween(const CRect& r, const CRect& from, const CRect& to)
{
    // Multiplies before it divides: with a frame 348 wide and a scan 1392 wide, edge 10 becomes 10
    // * 1392 / 348 = 40. An empty source rectangle sends the edge to the target's start, which
    // avoids a division by zero.
    auto map = [](long value, long fromStart, long fromSize, long toStart, long toSize) {
        return short(fromSize ? (value - fromStart) * toSize / fromSize + toStart : toStart);
    };
    return CRect(map(r.left, from.left, from.Width(), to.left, to.Width()),
        map(r.top, from.top, from.Height(), to.top, to.Height()),
        map(r.right, from.left, from.Width(), to.left, to.Width()),
        map(r.bottom, from.top, from.Height(), to.top, to.Height()));
}

bool SameRect(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// Counts r from the top left corner of the other rectangle: (5, 3, 101, 51) relative to (4, 2,
// 102, 52) is (1, 1, 97, 49).
CRect Relative(const CRect& r, const CRect& to)
{
    return CRect(short(r.left - to.left), short(r.top - to.top), short(r.right - to.left), short(r.bottom - to.top));
}

} // namespace

// Takes the corner from the stored region but the size from DFCGetBounds, in frame pixels. Callers
// must therefore expect an area that differs from the one they gave SetSAR.
CRect CLeicaDC300FrameGrabber::GetSAR() const
{
    CRect area = ToCRect(imageParams.roi);
    if (DFCGetAPIVersion() < kOldestROIInFrame) {
        std::int32_t width = 0, height = 0;
        if (std::int32_t error = DFCGetScanSize(&imageParams, &width, &height))
            Failure(error, 0);
        area = MapBetween(area, CRect(short(width), short(height)), CRect(frameRect));
    }
    std::int32_t width = 0, height = 0, components = 0, bytes = 0;
    FailDC300Err(DFCGetBounds(&imageParams, &width, &height, &components, &bytes));
    area.right = short(area.left + width);
    area.bottom = short(area.top + height);
    return area;
}

// Takes frame pixels and validates the region only when it differs from the stored one or
// regionToValidate is set. AcquireOne clears the flags before this call, because the
// partial-region flag is decided at the end here.
void CLeicaDC300FrameGrabber::SetSAR(const CRect& rect)
{
    CRect wanted = rect;
    if (DFCGetAPIVersion() < kOldestROIInFrame) {
        std::int32_t width = 0, height = 0;
        if (std::int32_t error = DFCGetScanSize(&imageParams, &width, &height))
            Failure(error, 0);
        const CRect scan { short(width), short(height) };
        wanted = MapBetween(wanted, CRect(frameRect), scan);
        wanted.Sect(scan);
    }
    // The area is compared as asked, before the rounding below, so a colour request with odd edges
    // never matches its stored even region and is validated at each call.
    if (!SameRect(wanted, ToCRect(imageParams.roi)) || regionToValidate) {
        DFCRect roi = ToDFCRect(wanted);
        // Colour regions grow outwards to even edges: left 5, top 3, right 101, bottom 51 become
        // 4, 2, 102, 52. The acquire methods later take the wanted part out of the larger area.
        if (IsColor()) {
            roi.top = std::int16_t(roi.top - roi.top % 2);
            roi.left = std::int16_t(roi.left - roi.left % 2);
            roi.bottom = std::int16_t(roi.bottom + roi.bottom % 2);
            roi.right = std::int16_t(roi.right + roi.right % 2);
        }
        imageParams.roi = roi;
        FailDC300Err(DFCValidateROI(&imageParams));
        regionToValidate = false;
    }
    if (SameRect(wanted, frameRect))
        imageParams.flags &= ~kDFCPartialROI;
    else
        imageParams.flags |= kDFCPartialROI;
}

// Needs imageData and rowBytes set, and pixels that stay in place until it returns. The size is
// checked before the first attempt, so a frame too large for the buffer is not started at all.
void CLeicaDC300FrameGrabber::AcquireAndWait(unsigned long bufferSize)
{
    QX_ASSERT(imageParams.imageData);
    std::int32_t width = 0, height = 0, components = 0, bytes = 0;
    FailDC300Err(DFCGetBounds(&imageParams, &width, &height, &components, &bytes));
    const unsigned long captureSize = (unsigned long)(std::max(width, 0)) * (unsigned long)(std::max(height, 0))
        * (unsigned long)(std::max(components, 0)) * (unsigned long)(std::max(bytes, 0));
    QX_ASSERT(bufferSize >= captureSize);
    CBetterString text("Capture size is %1, buffer size is %2");
    text.Replace(CBetterString("%1"), CBetterString(long(captureSize)));
    text.Replace(CBetterString("%2"), CBetterString(long(bufferSize)));
    Trace(text);
    // Cleared here and not between the attempts: an earlier Abort doesn't stop this frame, while
    // one that arrives during the first attempt still prevents the second.
    abortRequested = false;
    // Both attempts hand this copy to the library, so a change to imageParams while the wait
    // yields to other threads doesn't reach the frame under way.
    inFlight = imageParams;
    for (int attemptsLeft = 2;;) {
        try {
            OneAttempt();
            return;
        } catch (...) {
            if (abortRequested) {
                Trace(CBetterString("Capture aborted"));
                throw;
            }
            if (--attemptsLeft == 0) {
                Trace(CBetterString("Error in capture - failing"));
                throw;
            }
            Trace(CBetterString("Error in capture - retrying"));
        }
    }
}

void CLeicaDC300FrameGrabber::OneAttempt()
{
    Trace(CBetterString("Calling DFCAcquireAsync()"));
    FailDC300Err(DFCAcquireAsync(&inFlight));
    Trace(CBetterString("Waiting for capture complete"));
    // An exposure of 100 ms with the margin of 5000 ms gives a limit of 5.1 seconds, counted
    // afresh for each attempt.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(exposure) + timeOutMargin;
    for (;;) {
        unsigned char done = 0;
        FailDC300Err(DFCAcquireDone(&inFlight, &done));
        // Tested before done, so an abort wins even over a frame that has just finished.
        if (abortRequested) {
            DFCAcquireAbort(&inFlight);
            FailDC300Err(kDC300Aborted);
        }
        if (done)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            DFCAcquireAbort(&inFlight);
            Trace(CBetterString("The camera did not finish the frame in time"));
            Failure(short(gRB + kDC300TimedOut), 0);
        }
        CThread::Yield(0);
    }
    Trace(CBetterString("Capture complete"));
}

// Holds the grabber busy for one frame: status is 1 when idle and 2 from here until backToIdle. A
// call in between fails with 10901, which is why CaptureFrame and CapturePreview wait for 1 first.
// Source and destination must have the same size, as nothing here scales.
void CLeicaDC300FrameGrabber::AcquireOne(const CRect& source, const CRect& destination, CGWorld& image)
{
    Trace(CBetterString("Enter AcquireOne()"));
    if (status != 1) {
        Trace(CBetterString("Grabber is busy during acquire"));
        Failure(10901, 0);
    }
    status = 2;
    imageParams.flags = 0;
    // Needed on success and on failure alike. The pixels are unlocked or freed once the acquire
    // method is done, so the pointer must go, and a status left at 2 would keep Abort and the next
    // capture waiting for ever.
    auto backToIdle = [this] {
        imageParams.imageData = nullptr;
        status = 1;
    };
    try {
        SetSAR(source);
        const bool grey = !IsColor();
        const bool packed = IsColor() && imageParams.bitsPerComponent == 8;
        Trace(CBetterString(grey ? "Acquiring 16" : packed ? "Acquiring 32" : "Acquiring 48"));
        auto acquire = [&](const CRect& to, CGWorld& into) {
            if (grey)
                Acquire16(source, to, into);
            else if (packed)
                Acquire32(source, to, into);
            else
                Acquire48(source, to, into);
        };
        // Grey can be received only in a CDeepGrayGWorld and colour only in a 32-bit image; other
        // images get their pixels from a temporary one through CopyIn.
        const bool direct = grey ? dynamic_cast<CDeepGrayGWorld*>(&image) != nullptr : image.GetDepth() == 32;
        if (direct) {
            acquire(destination, image);
        } else {
            CRect whole(destination.Width(), destination.Height());
            std::unique_ptr<CGWorld> temporary(grey
                    ? new CDeepGrayGWorld(&whole, short(GetBestDepth() - 128), nullptr, 0)
                    : new CGWorld(&whole, 32, nullptr, 0));
            acquire(whole, *temporary);
            image.CopyIn(temporary.get(), &whole, &destination, 0, nullptr);
        }
        Trace(CBetterString(grey ? "Acquired 16" : packed ? "Acquired 32" : "Acquired 48"));
    } catch (...) {
        backToIdle();
        if (!abortRequested && gSessionLog)
            gSessionLog->LogFailure(kLogWarning, nullptr, nullptr, nullptr);
        throw;
    }
    backToIdle();
    Trace(CBetterString("Exiting AcquireOne()"));
}

// Works in place. In a 12-bit mode with gain 0 the shift is 12 + 0 - 16 = -4, so 0x7FF0 becomes
// 0x7FF. With gain 5 the shift is 1, and the same sample becomes 0xFFE0 and is cut to 4095.
void CLeicaDC300FrameGrabber::ScaleSamples(UInt16* samples, unsigned long count) const
{
    const long shift = imageParams.bitsPerComponent + digitalGain - 16;
    const UInt32 largest = UInt32(LargestLevel());
    for (unsigned long n = 0; n < count; ++n) {
        const UInt32 sample = samples[n];
        UInt32 scaled;
        // C++ leaves shifts of 32 or more undefined for a 32-bit value, so the extremes are
        // handled apart: far to the right nothing remains, far to the left any sample but zero is
        // full.
        if (shift < 0)
            scaled = shift <= -32 ? 0 : sample >> -shift;
        else
            scaled = shift >= 16 ? (sample ? largest : 0) : sample << shift;
        samples[n] = UInt16(std::min(scaled, largest));
    }
}

void CLeicaDC300FrameGrabber::Acquire16(const CRect& src, const CRect& dest, CGWorld& image)
{
    QX_ASSERT(src.Width() == dest.Width());
    QX_ASSERT(src.Height() == dest.Height());
    QX_ASSERT(imageParams.components == 1);
    QX_ASSERT(imageParams.bitsPerComponent > 8);
    const CRect area = GetSAR();
    const CRect bounds = SizeOf(image);
    // The lock lasts through the whole wait, because the library fills the buffer through a bare
    // pointer while other threads run. ScaleSamples then treats the area as one unbroken block of
    // samples.
    auto receive = [this, &area](CDeepGrayGWorld& into) {
        CGWLocker lock(into, false);
        Handle pixels = into.GetPixels();
        imageParams.imageData = *pixels;
        imageParams.rowBytes = 0;
        const CRect size = SizeOf(into);
        AcquireAndWait((unsigned long)(size.Width()) * (unsigned long)(size.Height()) * sizeof(UInt16));
        ScaleSamples(reinterpret_cast<UInt16*>(*pixels), (unsigned long)(area.Width()) * (unsigned long)(area.Height()));
        into.DeepBufferToGWorld();
    };
    // The rows follow each other without gaps, so the image can take them directly only if it has
    // exactly the area's size; in a wider one they would slip sideways.
    if (SameRect(src, area) && bounds.Width() == area.Width() && bounds.Height() == area.Height()) {
        receive(dynamic_cast<CDeepGrayGWorld&>(image));
        return;
    }
    CRect whole(area.Width(), area.Height());
    CDeepGrayGWorld frame(&whole, short(imageParams.bitsPerComponent), nullptr, 0);
    receive(frame);
    const CRect from = Relative(src, area);
    image.CopyIn(&frame, &from, &dest, 0, nullptr);
}

void CLeicaDC300FrameGrabber::Acquire32(const CRect& src, const CRect& dest, CGWorld& image)
{
    QX_ASSERT(src.Width() == dest.Width());
    QX_ASSERT(src.Height() == dest.Height());
    CGWorld& destGW = image;
    QX_ASSERT(destGW.GetDepth() == 32);
    const CRect area = GetSAR();
    // The library applies these factors itself, so it needs them before the frame starts.
    // Acquire48 applies them afterwards, in its copy.
    FailDC300Err(DFCSetWhiteBalance(redFactor, greenFactor, blueFactor));
    imageParams.flags |= kDFCColour8Bit | kDFCPacked32;
    QX_ASSERT(imageParams.components == 3);
    QX_ASSERT(imageParams.bitsPerComponent == 8);
    // The library gets the image's own row length, so padded rows land in place and the buffer
    // size includes the padding.
    auto receive = [this](CGWorld& into, long rows) {
        CGWLocker lock(into, false);
        imageParams.imageData = into.GetBaseAddress();
        imageParams.rowBytes = std::int32_t(into.GetRowBytes());
        AcquireAndWait((unsigned long)(into.GetRowBytes()) * (unsigned long)(rows));
    };
    const CRect bounds = SizeOf(image);
    if (SameRect(src, area) && bounds.Width() >= area.Width() && bounds.Height() >= area.Height()) {
        receive(image, bounds.Height());
        return;
    }
    CRect whole(area.Width(), area.Height());
    CGWorld frame(&whole, 32, nullptr, 0);
    receive(frame, area.Height());
    const CRect from = Relative(src, area);
    image.CopyIn(&frame, &from, &dest, 0, nullptr);
}

void CLeicaDC300FrameGrabber::Acquire48(const CRect& src, const CRect& dest, CGWorld& image)
{
    QX_ASSERT(src.Width() == dest.Width());
    QX_ASSERT(src.Height() == dest.Height());
    CGWorld& destGW = image;
    QX_ASSERT(destGW.GetDepth() == 32);
    QX_ASSERT(imageParams.components == 3);
    QX_ASSERT(imageParams.bitsPerComponent > 8);
    const CRect area = GetSAR();
    imageParams.flags &= ~kDFCPacked32;
    std::int32_t width = 0, height = 0, components = 0, bytes = 0;
    FailDC300Err(DFCGetBounds(&imageParams, &width, &height, &components, &bytes));
    const unsigned long n = ((unsigned long)(std::max(width, 0)) * (unsigned long)(std::max(height, 0))
                                * (unsigned long)(std::max(components, 0)) * (unsigned long)(std::max(bytes, 0)))
        & ~1UL;
    // n counts bytes: 348 x 260 pixels of 3 components with 2 bytes each make 542880, hence 271441
    // words. The extra word keeps the array from being empty.
    std::unique_ptr<UInt16[]> buffer(new (std::nothrow) UInt16[n / 2 + 1]);
    if (!buffer)
        Failure(memFullErr, 0);
    imageParams.imageData = buffer.get();
    imageParams.rowBytes = 0;
    AcquireAndWait(n);
    CopyRawBits48BitRGB(buffer.get(), area, src, dest, image, int(digitalGain + imageParams.bitsPerComponent - 16),
        redFactor, greenFactor, blueFactor, int(blackLevel), int(whiteLevel), gamma);
}

void CLeicaDC300FrameGrabber::CaptureFrame(CGWorld* image, Rect* source, Rect* destination)
{
    Trace(CBetterString("Enter capture frame"));
    if (!image)
        return;
    CRect from, to;
    CaptureTargets(*this, *image, source, destination, from, to);
    while (status != 1)
        CThread::Yield(0);
    AcquireOne(from, to, *image);
    Trace(CBetterString("Exit capture frame"));
}

// The image returned still belongs to the grabber, and the next call deletes it. The result is
// null when no preview is running.
CGWorld* CLeicaDC300FrameGrabber::CapturePreview(Rect* requested)
{
    Trace(CBetterString("Enter capture preview"));
    CFrameGrabber::CapturePreview(requested);
    while (status != 1)
        CThread::Yield(0);
    // Deleted only after the wait, since a frame under way might still be written into it.
    delete previewImage;
    previewImage = nullptr;
    if (IsPreviewRunning()) {
        CRect r = PreviewRect(requested, frameRect);
        previewImage = MakePreviewGWorld(&r);
        if (!previewImage)
            Failure(memFullErr, 0);
        const bool band = !IsColor() && saturationBand != 0;
        if (band)
            SetGraySatBand(previewImage, 0);
        AcquireOne(r, r, *previewImage);
        if (band)
            SetGraySatBand(previewImage, short(saturationBand));
    }
    Trace(CBetterString("Exit capture preview"));
    return previewImage;
}

CGWorld* CLeicaDC300FrameGrabber::MakePreviewGWorld(Rect* rect)
{
    CGWorld* image = IsColor() ? new CGWorld(rect, 32, nullptr, 0)
                               : new CDeepGrayGWorld(rect, short(imageParams.bitsPerComponent), nullptr, 0);
    image->Clear();
    return image;
}

void CLeicaDC300FrameGrabber::TearDownPreview()
{
    Trace(CBetterString("Entering TearDownPreview"));
    // Comes first, so that the base class tears the preview down with no frame under way.
    Abort();
    CFrameGrabber::TearDownPreview();
    Trace(CBetterString("Exiting TearDownPreview"));
}

// Sets the flag that OneAttempt polls, then waits for AcquireOne to return the status to 1; an
// idle grabber costs no wait. It must not run on the acquiring thread, which would then wait for
// itself.
void CLeicaDC300FrameGrabber::Abort()
{
    Trace(CBetterString("Enter Abort()"));
    SetWatchCursor();
    abortRequested = true;
    Trace(CBetterString("Waiting for camera to become idle"));
    while (status != 1)
        CThread::Yield(0);
    Trace(CBetterString("Exit Abort()"));
}
