// The AxioCam grabber's acquisition: the frame and sub-array rectangles, single frames at 16 or 48 bits, the fast
// acquisition behind the live preview, the library's callbacks and the white balance.

#include "CAxiocamFrameGrabber.h"

#include "CAxiocamCamera.h"
#include "app/CSessionLog.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "plugin-host/CGrabberStateSaver.h"
#include "plugin-host/VideoUtilities.h"
#include "shared/cameras/GrabberSupport.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/PixelComponents.h"
#include "views/BusyCursors.h"
#include "views/ToolboxUtilities.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The frame limit is in binned pixels. The pause is in ticks, so 4 of them are about 67 ms.
enum : short { kFrameLimit = 4080, kPreviewPauseTicks = 4, kLogError = 512 };
enum : long { kColourBits = 42, kTimeOutMargin = 5000 };

// Rounds towards minus infinity, where plain division would round a negative value towards zero:
// with a step of 4, 7 gives 4 and -5 gives -8. The step must be positive.
long RoundDown(long v, long step)
{
    return v >= 0 ? v / step * step : -((-v + step - 1) / step * step);
}

// Mirrors RoundDown through the sign: 5 with a step of 4 becomes -5, then -8, then 8.
long RoundUp(long v, long step)
{
    return -RoundDown(-v, step);
}

// One 14-bit value shifted and weighted: the shown byte.
UInt32 Shown(UInt32 value, int shift, UInt32 balance)
{
    UInt32 v = 0;
    // A negative shift moves left, as happens at high gain. Both directions are bounded because
    // shifting a 32-bit value by 32 or more is undefined.
    if (shift >= 0)
        v = value >> std::min(shift, 31);
    else
        v = -shift >= 32 ? 0 : value << -shift;
    // The balance carries 8 fraction bits, hence the division by 256, and the 64-bit product
    // cannot overflow. Value 16383 with shift 6 is 255; balance 256 keeps 255, while balance 512
    // gives 130560, past 0x10000, and is held at 255.
    const UInt64 product = UInt64(v) * balance;
    return product < 0x10000 ? UInt32(product / 256) : 255;
}

// Turns a balance into 8-bit fixed point, 1.5 becoming 384. Zero, negative and not-a-number
// balances give 0, which blacks out the channel. The upper bound is there because converting a
// double too large for UInt32 is undefined.
UInt32 Fixed8(double balance)
{
    return balance > 0 ? UInt32(std::min(balance * 256, 4294967295.0)) : 0;
}

} // namespace

// Both rectangles are in binned pixels, so they must be worked out again when the resolution or
// binning changes. maxRect is the whole image; frameRect is held to 4080 and made even by clearing
// the lowest bit. A 5000 x 1031 image at binning 1 keeps that maxRect but gets a 4080 x 1030
// frameRect.
void CAxiocamFrameGrabber::CalcRects()
{
    const TAxioResolution r = GetResolutionInfo(CurrentResolution());
    const long binning = CurrentBinning();
    const short bottom = short(r.height / binning), right = short(r.width / binning);
    maxRect = { 0, 0, bottom, right };
    frameRect
        = { 0, 0, short(std::min<short>(bottom, kFrameLimit) & ~1), short(std::min<short>(right, kFrameLimit) & ~1) };
}

// Deep grey is reported as 128 plus its bits, so 14 bits give 142.
short CAxiocamFrameGrabber::GetBestDepth()
{
    return IsColor() ? 32 : short(128 + CurrentDepth());
}

short CAxiocamFrameGrabber::GetFastestDepth()
{
    return GetBestDepth();
}

// 1 means idle, and the waiting loops depend on it. AcquireOne sets 2 for the length of a frame,
// and Callback moves between 2 and 3 with the library's phases.
short CAxiocamFrameGrabber::GetStatus()
{
    return short(status);
}

// The percentage from the latest Callback. AcquireOne sets it to 0 at the start and leaves the
// last value standing at the end.
short CAxiocamFrameGrabber::GetProgress()
{
    return short(progress);
}

// Scales up to sensor pixels, widens to whole pixels, then widens again to the alignment. With a
// 1300 x 1030 sensor, a 650 x 515 maximum and binning 2, columns 101 to 301 become 202 to 602,
// then 200 to 608; rows 51 to 151 become 102 to 302, then 100 to 304.
McamRect CAxiocamFrameGrabber::AlignedSAR(
    const CRect& requested, const CRect& maximum, long fullWidth, long fullHeight, long binning)
{
    // An empty maximum rectangle counts as one pixel, which avoids a division by zero.
    const double wScale = double(fullWidth) / std::max<long>(maximum.Width(), 1);
    const double hScale = double(fullHeight) / std::max<long>(maximum.Height(), 1);
    long left = long(std::floor(requested.left * wScale)), right = long(std::ceil(requested.right * wScale));
    long top = long(std::floor(requested.top * hScale)), bottom = long(std::ceil(requested.bottom * hScale));
    const long rows = 2 * binning, columns = 4 * binning;
    top = RoundDown(top, rows);
    bottom = RoundUp(bottom, rows);
    left = RoundDown(left, columns);
    right = RoundUp(right, columns);
    // Rounding up can pass the sensor's edge by less than one step, so one step back is enough for
    // a request inside the maximum. On 1030 rows at binning 2, a bottom of 1030 rounds to 1032 and
    // comes back to 1028; the sub-array may thus end short of the request.
    if (bottom > fullHeight)
        bottom -= rows;
    if (right > fullWidth)
        right -= columns;
    return { std::int32_t(left), std::int32_t(top), std::int32_t(right), std::int32_t(bottom) };
}

CRect CAxiocamFrameGrabber::GetSAR()
{
    // Without sub-array support the whole frameRect is delivered. SetSAR does nothing in that
    // case, so the two agree.
    if (!McamHasFrame())
        return CRect(frameRect);
    QX_ASSERT(!resolutions.empty());
    McamRect frame = {};
    FailAxioErr(McamGetCurrentFrameSize(&frame));
    const CRect maximum(maxRect);
    // The reverse of the scaling in AlignedSAR, with the first resolution standing for the full
    // sensor: 650 binned columns over 1300 sensor columns turn a left edge of 200 into 100.
    const double wScale = double(maximum.Width()) / resolutions[0].width;
    const double hScale = double(maximum.Height()) / resolutions[0].height;
    CRect sar;
    sar.left = short(std::lround(frame.left * wScale));
    sar.right = short(std::lround(frame.right * wScale));
    sar.top = short(std::lround(frame.top * hScale));
    sar.bottom = short(std::lround(frame.bottom * hScale));
    return sar;
}

void CAxiocamFrameGrabber::SetSAR(const CRect& requested)
{
    if (!McamHasFrame())
        return;
    QX_ASSERT(!resolutions.empty());
    const McamRect wanted
        = AlignedSAR(requested, CRect(maxRect), resolutions[0].width, resolutions[0].height, CurrentBinning());
    McamRect current = {};
    FailAxioErr(McamGetCurrentFrameSize(&current));
    // An unchanged sub-array returns here, which lets the fast acquisition run on from one preview
    // frame to the next.
    if (wanted.left == current.left && wanted.top == current.top && wanted.right == current.right
        && wanted.bottom == current.bottom)
        return;
    // The fast buffer was sized for the old sub-array, so the acquisition filling it must end
    // before the size changes. The next fast frame starts it again with a new buffer.
    StopFastAcquire();
    CBetterString text("Changing SAR to (");
    text += long(wanted.left);
    text += ",";
    text += long(wanted.top);
    text += ") - (";
    text += long(wanted.right);
    text += ",";
    text += long(wanted.bottom);
    text += ")";
    Trace(text);
    FailAxioErr(McamSetFrameSize(&wanted));
    Trace(CBetterString("Changed SAR"));
}

// The caller owns the returned image.
CGWorld* CAxiocamFrameGrabber::MakePreviewGWorld(const CRect& rect)
{
    CGWorld* image = IsColor() ? new CGWorld(&rect, 32, nullptr, 0)
                               : new CDeepGrayGWorld(&rect, short(CurrentDepth()), nullptr, 0);
    image->Clear();
    return image;
}

// Yields so that the thread inside AcquireOne can go on; that method puts the status back to 1 on
// success and on failure. There is no time limit here.
void CAxiocamFrameGrabber::WaitUntilIdle()
{
    while (status != 1)
        CThread::Yield(0);
}

void CAxiocamFrameGrabber::TearDownPreview()
{
    Trace(CBetterString("Entering TearDownPreview"));
    // Comes before the inherited teardown, so that the fast acquisition has stopped and the status
    // is back at 1 by then.
    Abort();
    CFrameGrabber::TearDownPreview();
    Trace(CBetterString("Exiting TearDownPreview"));
}

// The returned image stays the grabber's: the next call deletes it, so a caller must neither
// delete it nor hold on to it.
CGWorld* CAxiocamFrameGrabber::CapturePreview(Rect* requested)
{
    Trace(CBetterString("Enter capture preview"));
    CFrameGrabber::CapturePreview(requested);
    WaitUntilIdle();
    delete previewImage;
    // Cleared at once, because the steps below can return or fail before a new image is stored,
    // and the next call would delete the old one twice.
    previewImage = nullptr;
    // Checked after the wait, during which other threads run and may have ended the preview.
    if (!IsPreviewRunning())
        return nullptr;
    const CRect rect = PreviewRect(requested, frameRect);
    previewImage = MakePreviewGWorld(rect);
    FailIfNull(previewImage);
    // The saturation band applies to grey images. It is set to 0 while the frame is filled and put
    // back afterwards.
    const bool band = !IsColor() && saturationBand != 0;
    if (band)
        SetGraySatBand(previewImage, 0);
    AcquireOneFast(rect, rect, *previewImage);
    if (band)
        SetGraySatBand(previewImage, short(saturationBand));
    Trace(CBetterString("Exit capture preview"));
    return previewImage;
}

void CAxiocamFrameGrabber::CaptureFrame(CGWorld* image, Rect* source, Rect* destination)
{
    if (!image)
        return;
    Trace(CBetterString("Enter capture frame"));
    CRect from, to;
    CaptureTargets(*this, *image, source, destination, from, to);
    // AcquireOne fails when the grabber is busy, so a running frame is waited out first.
    WaitUntilIdle();
    AcquireOne(from, to, *image);
    Trace(CBetterString("Exit capture frame"));
}

// Takes one frame at the current depth, from setting the sub-array to the finished image. Grey
// goes through Acquire16 and colour through Acquire48; an image of another kind gets its pixels
// from a temporary one of the destination's size.
void CAxiocamFrameGrabber::AcquireOne(const CRect& source, const CRect& destination, CGWorld& image)
{
    Trace(CBetterString("Enter AcquireOne()"));
    if (status != 1) {
        Trace(CBetterString("Grabber is busy during acquire"));
        Failure(kErrGrabberCapture, 0);
    }
    StopFastAcquire();
    // Must follow StopFastAcquire, which leaves the flag raised; Callback would otherwise tell the
    // library to stop at its first report.
    abortRequested = false;
    progress = 0;
    // Set before the library is called, because Callback ignores the phases while the status is 1.
    status = 2;
    try {
        SetSAR(source);
        if (!IsColor()) {
            Trace(CBetterString("Acquiring 16"));
            if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(&image)) {
                Acquire16(source, destination, *deep);
            } else {
                CDeepGrayGWorld temporary(&destination, short(CurrentDepth()), nullptr, 0);
                Acquire16(source, destination, temporary);
                temporary.CopyOut(&image, &destination, &destination, srcCopy, nullptr);
            }
            Trace(CBetterString("Acquired 16"));
        } else {
            Trace(CBetterString("Acquiring 48"));
            if (image.GetDepth() == 32) {
                Acquire48(source, destination, image);
            } else {
                CGWorld temporary(&destination, 32, nullptr, 0);
                Acquire48(source, destination, temporary);
                temporary.CopyOut(&image, &destination, &destination, srcCopy, nullptr);
            }
            Trace(CBetterString("Acquired 48"));
        }
    } catch (...) {
        // The status has to return to idle on a failure too, or WaitUntilIdle and Abort would wait
        // forever.
        abortRequested = false;
        status = 1;
        LogFailureBeingHandled(kLogError);
        throw;
    }
    status = 1;
    abortRequested = false;
    Trace(CBetterString("Exiting AcquireOne()"));
}

void CAxiocamFrameGrabber::Acquire16(const CRect& source, const CRect& destination, CDeepGrayGWorld& image)
{
    // Pixels are copied one to one, so source and destination must have the same size.
    QX_ASSERT(source.Width() == destination.Width());
    QX_ASSERT(source.Height() == destination.Height());
    const CRect sar = GetSAR();
    Rect bounds;
    image.GetSize(&bounds);
    // When the sub-array is exactly the source and the image has its size, the library writes
    // straight into the image's pixels. Otherwise the aligned sub-array goes into a temporary
    // image and the source part is copied out of it.
    if (sar.Equal(source) && sar.Width() == CRect(bounds).Width() && sar.Height() == CRect(bounds).Height()) {
        {
            CGWLocker lock(image, false);
            Handle pixels = image.GetPixels();
            Acquisition(reinterpret_cast<unsigned short*>(*pixels), GetHandleSize(pixels));
        }
        if (gain != 0)
            ShiftBits(&image, gain);
        image.DeepBufferToGWorld();
        return;
    }
    CDeepGrayGWorld temporary(&sar, short(CurrentDepth()), nullptr, 0);
    {
        CGWLocker lock(temporary, false);
        Handle pixels = temporary.GetPixels();
        Acquisition(reinterpret_cast<unsigned short*>(*pixels), GetHandleSize(pixels));
    }
    temporary.DeepBufferToGWorld();
    if (gain != 0)
        ShiftBits(&temporary, gain);
    image.CopyIn(&temporary, &source, &destination, srcCopy, nullptr);
}

void CAxiocamFrameGrabber::Acquisition(unsigned short* buffer, long bytes)
{
    // The deadline is in microseconds, and Callback compares the clock with it while the library
    // works.
    deadline = toolbox::UpTimeMicroseconds() + UInt64(TimeOutMilliseconds()) * 1000;
    timedOut = false;
    const long answer = McamAcquisition(buffer, bytes, &CallbackProc);
    // Zero means no deadline, so a later callback cannot count as overdue.
    deadline = 0;
    // Looked at before the library's answer, so that a stop caused by the deadline is reported as
    // a time-out and not as whatever code the library returned.
    if (timedOut)
        Failure(gRB + kAxioTimedOut, 0);
    FailAxioErr(answer);
}

long CAxiocamFrameGrabber::TimeOutMilliseconds()
{
    // The exposure is in microseconds: 200000 gives 200 ms plus the margin, 5200 ms in all. A
    // negative exposure counts as 0.
    return std::max(0L, McamGetCurrentExposure()) / 1000 + kTimeOutMargin;
}

int CAxiocamFrameGrabber::Shift()
{
    // 42 bits are 14 for each channel, and 6 must go to leave a byte. Each step of gain takes one
    // off the shift and so doubles the brightness: gain 2 gives 4, and a gain above 6 gives a left
    // shift.
    return int(CurrentDepth() / 3 - gain - 8);
}

void CAxiocamFrameGrabber::Acquire48(const CRect& source, const CRect& destination, CGWorld& image)
{
    QX_ASSERT(source.Width() == destination.Width());
    QX_ASSERT(source.Height() == destination.Height());
    QX_ASSERT(image.GetDepth() == 32);
    const CRect sar = GetSAR();
    // Three values for each pixel, two bytes each: a 640 x 480 sub-array takes 921600 values,
    // passed on as 1843200 bytes.
    std::vector<unsigned short> buffer(std::size_t(std::max(0L, long(sar.Width()) * sar.Height() * 3)));
    Acquisition(buffer.data(), long(buffer.size() * 2));
    CopyRawBits48Bit(buffer.data(), sar, source, destination, image, Shift(), redBalance, greenBalance, blueBalance);
}

void CAxiocamFrameGrabber::CopyRawBits48Bit(const unsigned short* pixels, const CRect& buffer, const CRect& source,
    const CRect& destination, CGWorld& image, int shift, double red, double green, double blue)
{
    QX_ASSERT(image.GetDepth() == 32);
    CGWLocker lock(image, false);
    // In the buffer's channel order of blue, green, red, so that one index serves both the value
    // and its balance.
    const UInt32 balances[3] = { Fixed8(blue), Fixed8(green), Fixed8(red) };
    Rect bounds;
    image.GetSize(&bounds);
    auto* base = reinterpret_cast<UInt8*>(image.GetBaseAddress());
    const long rowBytes = image.GetRowBytes();
    const long imageWidth = bounds.right - bounds.left, imageHeight = bounds.bottom - bounds.top;
    // When the destination does not cover the whole image, the image is first made white. This
    // comes before the early return, so a copy with no overlap leaves a white image.
    if (!EqualRect(&destination, &bounds))
        std::fill(base, base + rowBytes * imageHeight, 0xFF);
    // Offsets into the buffer and the image: a source starting at column 202 in a sub-array
    // starting at 200 skips 2 pixels, that is 6 values in each row.
    const long fromX = source.left - buffer.left, fromY = source.top - buffer.top;
    const long toX = destination.left - bounds.left, toY = destination.top - bounds.top;
    // Held to the buffer and the image, so that rectangles reaching past either copy only what both hold.
    const long width = std::min({ long(destination.Width()), long(buffer.Width()) - fromX, imageWidth - toX });
    const long height = std::min({ long(destination.Height()), long(buffer.Height()) - fromY, imageHeight - toY });
    if (width <= 0 || height <= 0 || fromX < 0 || fromY < 0 || toX < 0 || toY < 0)
        return;
    for (long row = 0; row < height; ++row) {
        const unsigned short* in = pixels + ((fromY + row) * long(buffer.Width()) + fromX) * 3;
        auto* out = reinterpret_cast<UInt32*>(base + (toY + row) * rowBytes) + toX;
        for (long column = 0; column < width; ++column, in += 3)
            out[column] = toolbox::Pixel32(
                Shown(in[2], shift, balances[2]), Shown(in[1], shift, balances[1]), Shown(in[0], shift, balances[0]));
    }
}

void CAxiocamFrameGrabber::AcquireOneFast(const CRect& source, const CRect& destination, CGWorld& image)
{
    Trace(CBetterString("Enter AcquireOneFast()"));
    // Cleared before the pause, so that an abort asked for by another thread during the pause is
    // caught by the check after it.
    abortRequested = false;
    CThread::SleepTicks(kPreviewPauseTicks);
    CheckAbort();
    // A library without fast acquisition gives the preview single frames instead.
    if (!McamHasFastAcquisition()) {
        AcquireOne(source, destination, image);
        return;
    }
    if (!IsColor()) {
        Trace(CBetterString("Acquiring 16 Fast"));
        if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(&image)) {
            Acquire16Fast(source, destination, *deep);
        } else {
            CDeepGrayGWorld temporary(&destination, short(CurrentDepth()), nullptr, 0);
            Acquire16Fast(source, destination, temporary);
            temporary.CopyOut(&image, &destination, &destination, srcCopy, nullptr);
        }
        Trace(CBetterString("Acquired 16 Fast"));
    } else {
        Trace(CBetterString("Acquiring 48 Fast"));
        if (image.GetDepth() == 32) {
            Acquire48Fast(source, destination, image);
        } else {
            CGWorld temporary(&destination, 32, nullptr, 0);
            Acquire48Fast(source, destination, temporary);
            temporary.CopyOut(&image, &destination, &destination, srcCopy, nullptr);
        }
        Trace(CBetterString("Acquired 48 Fast"));
    }
    Trace(CBetterString("Exiting AcquireOneFast()"));
}

void CAxiocamFrameGrabber::Acquire16Fast(const CRect& source, const CRect& destination, CDeepGrayGWorld& image)
{
    QX_ASSERT(source.Width() == destination.Width());
    QX_ASSERT(source.Height() == destination.Height());
    // Comes before the running test, because a changed sub-array stops the fast acquisition and it
    // must then be started with a buffer of the new size.
    SetSAR(source);
    const CRect sar = GetSAR();
    if (!fastRunning)
        StartFastAcquire(sar);
    // The acquisition is left running after the frame, and the next call waits on the same buffer.
    WaitForFastAcquire();
    CopyRawBits16Bit(fastBuffer, sar, source, destination, image);
    if (gain != 0)
        ShiftBits(&image, gain);
    image.DeepBufferToGWorld();
}

void CAxiocamFrameGrabber::Acquire48Fast(const CRect& source, const CRect& destination, CGWorld& image)
{
    QX_ASSERT(source.Width() == destination.Width());
    QX_ASSERT(source.Height() == destination.Height());
    QX_ASSERT(image.GetDepth() == 32);
    SetSAR(source);
    const CRect sar = GetSAR();
    if (!fastRunning)
        StartFastAcquire(sar);
    WaitForFastAcquire();
    // The gain is already in the shift here, whereas the grey path shifts the finished image.
    CopyRawBits48Bit(fastBuffer, sar, source, destination, image, Shift(), redBalance, greenBalance, blueBalance);
}

void CAxiocamFrameGrabber::StartFastAcquire(const CRect& sar)
{
    if (fastRunning)
        return;
    Trace(CBetterString("Starting fast acquire"));
    delete[] fastBuffer;
    fastBuffer = nullptr;
    // Counted in values, not bytes; the calls that poll the library double it.
    fastBufferSize = SInt32(std::max(0L, long(sar.Width()) * sar.Height()) * (IsColor() ? 3 : 1));
    fastBuffer = new unsigned short[std::size_t(std::max<SInt32>(fastBufferSize, 1))]();
    // Frees the buffer if the library refuses to start. Once started, the library fills the
    // buffer, which must then live until the acquisition is stopped.
    ScopeGuard release([this] {
        delete[] fastBuffer;
        fastBuffer = nullptr;
    });
    FailAxioErr(McamStartFastAcquisition(fastBuffer));
    release.Dismiss();
    fastRunning = true;
    fastWaiting = false;
    // A stop just before, as from a changed sub-array, leaves the flag raised, and
    // WaitForFastAcquire would fail on it at once.
    abortRequested = false;
}

// Waits first for the pace of the exposure, then polls until the library has a frame. An abort, a
// time-out or a library error ends the fast acquisition and is passed on.
void CAxiocamFrameGrabber::WaitForFastAcquire()
{
    QX_ASSERT(IsFastRunning());
    QX_ASSERT(fastBuffer);
    // Tells StopFastAcquire that a thread is polling here, so that it waits for this one instead
    // of polling itself.
    fastWaiting = true;
    Trace(CBetterString("Waiting for fast frame"));
    try {
        const UInt64 pace = UInt64(std::max(0L, McamGetCurrentExposure()));
        // lastFastFrame is when the previous wait began polling, 0 before the first. With an
        // exposure of 100000 microseconds and a last start 30000 ago, 70 ms remain.
        while (lastFastFrame && toolbox::UpTimeMicroseconds() - lastFastFrame < pace) {
            CheckAbort();
            CThread::Yield(0);
        }
        lastFastFrame = toolbox::UpTimeMicroseconds();
        const UInt64 giveUp = lastFastFrame + UInt64(TimeOutMilliseconds()) * 1000;
        for (;;) {
            // 1 means a frame is ready and 0 not yet; another answer is an error, handed to
            // FailAxioErr with its sign turned.
            const long ready = McamIsFastAcquisitionReady(fastBuffer, fastBufferSize * 2, !abortRequested);
            if (ready == 1)
                break;
            if (ready != 0) {
                CBetterString text("Error in fast acquire: ");
                text += ready;
                Trace(text);
                FailAxioErr(-ready);
            }
            CheckAbort();
            if (toolbox::UpTimeMicroseconds() > giveUp)
                Failure(gRB + kAxioTimedOut, 0);
            CThread::Yield(0);
        }
        // An abort raised while the last poll succeeded still discards the frame.
        CheckAbort();
        CBetterString text("Fast frame acquired, fastRunning is ");
        text += long(fastRunning);
        Trace(text);
        fastWaiting = false;
    } catch (...) {
        fastWaiting = false;
        Trace(CBetterString("Fast running has been stopped because of an exception in WaitForFastAcquire()"));
        Trace(CBetterString("WaitForFastAcquire: Calling McamAbortFastAcquisition()"));
        McamAbortFastAcquisition();
        // Also ends the loop of a thread waiting in StopFastAcquire. The next fast frame starts
        // the acquisition afresh.
        fastRunning = false;
        CBetterString text("Fast frame failed, fastRunning is ");
        text += long(fastRunning);
        Trace(text);
        throw;
    }
}

void CAxiocamFrameGrabber::StopFastAcquire()
{
    if (!fastRunning) {
        Trace(CBetterString("Fast acquire not running"));
        return;
    }
    Trace(CBetterString("Stopping fast acquire"));
    if (fastWaiting) {
        Trace(CBetterString("StopFastAcquire: Waiting for frame to finish"));
        while (fastWaiting && fastRunning) {
            // Raised again on each turn because the acquiring methods clear it. The waiting thread
            // then fails in CheckAbort and lowers fastWaiting, which ends this loop.
            abortRequested = true;
            CThread::Yield(0);
        }
    } else {
        abortRequested = true;
        // With no thread waiting, the library is polled here until it answers something other than
        // 0, for at most 1000 turns. The buffer is released after that.
        for (int turn = 0; McamIsFastAcquisitionReady(fastBuffer, fastBufferSize * 2, false) == 0 && turn < 1000;
             ++turn)
            CThread::Yield(0);
    }
    fastRunning = false;
    delete[] fastBuffer;
    fastBuffer = nullptr;
    Trace(CBetterString("Stopped fast acquire"));
}

// Returns once the grabber is idle, with the flag still raised for the next acquisition to clear.
// It must not be called from the thread that is inside AcquireOne: that thread would wait for a
// status that it alone resets.
void CAxiocamFrameGrabber::Abort()
{
    Trace(CBetterString("Enter Abort()"));
    SetWatchCursor();
    abortRequested = true;
    StopFastAcquire();
    while (status != 1) {
        // Raised on each turn, since an acquisition just starting clears the flag.
        abortRequested = true;
        CThread::Yield(0);
        Trace(CBetterString("Waiting for grabber to become idle"));
    }
    Trace(CBetterString("Exit Abort()"));
}

// Turns the flag into a failure without clearing it. The fast path uses this; a single acquisition
// is stopped through Callback's return value.
void CAxiocamFrameGrabber::CheckAbort()
{
    if (!abortRequested)
        return;
    Trace(CBetterString("CheckAbort threw exception"));
    Failure(gRB + kAxioAborted, 0);
}

int CAxiocamFrameGrabber::CallbackProc(long done, long total, int phase)
{
    try {
        QX_ASSERT(sGrabber);
        return sGrabber->Callback(done, total, phase);
    } catch (...) {
        // A C++ exception must not pass through the library's code, so it ends here, and 0 lets
        // the acquisition go on.
        return 0;
    }
}

int CAxiocamFrameGrabber::Callback(long done, long total, int phase)
{
    // A report arriving when the grabber is idle must not change the status, or the loops waiting
    // for 1 would not end.
    if (status != 1) {
        if (phase == 1)
            status = 2;
        else if (phase == 2)
            status = 3;
    }
    if (AbortInQueue())
        abortRequested = true;
    // A library that never finishes is stopped once the frame is long overdue.
    if (deadline && toolbox::UpTimeMicroseconds() > deadline)
        timedOut = true;
    // 50 done of 200 gives 25; a total of 0 gives 0 instead of a division by zero.
    progress = SInt32(total > 0 ? done * 100 / total : 0);
    // Lets other threads run during the acquisition. One of them may call Abort, so the flag is
    // read after this.
    CThread::Yield(0);
    return abortRequested || timedOut ? 1 : 0;
}

void CAxiocamFrameGrabber::DoWhiteBalance()
{
    QX_ASSERT(IsColor());
    SetWatchCursor();
    CGrabberStateSaver saver(this);
    // Colour frames are weighted with the balances, so old ones must be gone before the
    // measurement or they would be measured along with the light.
    DoResetWhiteBalance();
    double gamma = 1.0;
    // The error passed in is the one for a scene without light. The gamma is local and is dropped
    // afterwards.
    MeasureWhiteBalance(*this, short(gRB + kAxioNoLight), gamma, redBalance, greenBalance, blueBalance);
}
