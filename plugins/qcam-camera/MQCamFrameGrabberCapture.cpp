// The QCam grabber's captures: previews, captures into a caller's image, the frame exchange with the library
// (queue, trigger, wait, time-out, retries, abort), the copies into images with software binning, white balance.

#include "MQCamFrameGrabber.h"

#include "Bayer2RGB.h"
#include "CQImagingModule.h"
#include "QCamLibrary.h"
#include "app/CSessionLog.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "plugin-host/CGrabberStateSaver.h"
#include "plugin-host/VideoUtilities.h"
#include "shared/cameras/GrabberSupport.h"
#include "toolbox/base/PixelComponents.h"
#include "views/BusyCursors.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// AcquireOne passes kGreyDepth as the depth of the temporary image for 8-bit grey frames;
// kLogWarning goes with the retry and give-up lines in the session log.
enum : short { kGreyDepth = 136, kLogWarning = 512 };
// STR# gRB: a retry (%1 the attempt, %2 the error) and giving up.
enum : short { kRetryLine = 3, kGiveUpLine = 5 };
// Compared with the count of failures already retried in one DoCapture call; the count starts
// again from 0 for the next frame.
enum : int { kMostRetries = 2 };
// White balance without light in the measured area.
enum : short { kQCamNoLight = 91 };

// A library error on its way through the frame exchange.
struct QCamError {
    // Besides the library's own codes this carries two signals inside DoCapture: kQCamAborted for
    // a requested abort, and kQCamSuccess, together with the timedOut flag, for a frame that did
    // not come in time.
    QCam_Err error;
};

// A frame buffer of the grabber's own, released on the way out.
class FrameBuffer {
public:
    // Keeps a reference, not a copy, so the frame must outlive this object: declare it after the
    // frame. The pointer is read at destruction, so the guard may be made before the buffer is
    // allocated, as AcquireBayer16 does for its RGB frame.
    explicit FrameBuffer(QCam_Frame& frame)
        : frame(frame)
    {
    }
    ~FrameBuffer()
    {
        // Expects a buffer from NewPtr, or null when allocation failed or was not reached. A frame
        // that points into an image's own pixels must not be given to this class.
        if (frame.pBuffer)
            DisposePtr(static_cast<Ptr>(frame.pBuffer));
        frame.pBuffer = nullptr;
    }
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

private:
    QCam_Frame& frame;
};

// Whether the image has a 16-bit deep buffer. CaptureFrame picks the camera format by this and
// AcquireOne decides by it whether it can fill the caller's image directly.
bool IsDeep(const CGWorld& image)
{
    return dynamic_cast<const CDeepGrayGWorld*>(&image) != nullptr;
}

CRect BoundsOf(const CGWorld& image)
{
    Rect bounds;
    image.GetSize(&bounds);
    return CRect(bounds);
}

// Shifts left for a positive shift, right for a negative one. Only the left shift can pass the
// limit, so only it is clamped: 200 shifted by 1 with a limit of 255 gives 255, by -1 it gives
// 100. Capping the distance at 16 keeps a 16-bit value within 32 bits; callers pass no more than
// that.
unsigned Shifted(unsigned value, int shift, unsigned most)
{
    if (shift > 0)
        return std::min<unsigned>(value << std::min(shift, 16), most);
    if (shift < 0)
        return value >> std::min(-shift, 16);
    return value;
}

// Runs body, tracing its failure before passing it on.
template <typename Body> void Traced(const MQCamFrameGrabber& grabber, const char* failure, Body body)
{
    try {
        // The body does the work that can fail once the buffers exist. Whatever it throws leaves
        // here unchanged, so the caller's FrameBuffer objects still release their memory.
        body();
    } catch (...) {
        grabber.Trace(CBetterString(failure));
        throw;
    }
}

} // namespace

void MQCamFrameGrabber::SetupPreview()
{
    CFrameGrabber::SetupPreview();
}

// The running acquisition is ended before the base class tears anything down, so that no frame is
// still being written into the preview meanwhile.
void MQCamFrameGrabber::TearDownPreview()
{
    Trace(CBetterString("Entrering TearDownPreview()"));
    Abort();
    CFrameGrabber::TearDownPreview();
    Trace(CBetterString("Preview torn"));
}

// Brings the camera format in line with the user's choice, makes a fresh image and fills it
// through AcquireOne. The grabber keeps ownership of the returned image, which is deleted at the
// next call, so a caller must not hold on to it.
CGWorld* MQCamFrameGrabber::CapturePreview(Rect* requested)
{
    Trace(CBetterString("Entering CapturePreview()"));
    if (!camera)
        Failure(short(gRB + kQCamNoCamera), 0);
    // A preview gives way to a running acquisition by failing, whereas CaptureFrame aborts the
    // running one and goes on.
    if (capturing)
        Failure(short(gRB + kQCamBusyAcquiring), 0);
    CFrameGrabber::CapturePreview(requested);
    const std::uint32_t format = GetCameraFormat();
    // An unbinned Bayer camera previews in 8-bit mosaic whatever the user format is, even 16-bit.
    // The other branches accept either the mono or the Bayer format of the chosen depth and set
    // the user format again only when the camera has neither.
    if ((GetSupportedFormats() & kQCamMaskBayer) && GetCameraBinning() == 1) {
        if (format != kQCamFormatBayer8)
            SetCameraFormat(kQCamFormatBayer8);
    } else if (userFormat == kQCamUser8Bit) {
        if (format != kQCamFormatMono8 && format != kQCamFormatBayer8)
            SetUserFormat(kQCamUser8Bit);
    } else if (userFormat == kQCamUser16Bit) {
        if (format != kQCamFormatMono16 && format != kQCamFormatBayer16)
            SetUserFormat(kQCamUser16Bit);
    } else if (userFormat == kQCamUserColourFilter && format != kQCamFormatXRGB32) {
        SetUserFormat(kQCamUserColourFilter);
    }
    const CRect r = PreviewRect(requested, frameRect);
    // The pointer is cleared before the new image is made, so a failure in between cannot leave it
    // pointing at a deleted image.
    delete previewImage;
    previewImage = nullptr;
    previewImage = MakePreviewGWorld(r);
    if (!previewImage)
        Failure(memFullErr, 0);
    // For grey previews the saturation band is set to 0 while the frame is brought in and put back
    // afterwards. Colour previews skip both steps.
    const bool band = saturationBand != 0 && !IsColour();
    if (band)
        SetGraySatBand(previewImage, 0);
    AcquireOne(r, r, *previewImage);
    if (band)
        SetGraySatBand(previewImage, short(saturationBand));
    return previewImage;
}

// Works out the source and target rectangles, ends any running acquisition, chooses the camera
// format from the kind of image passed in and lets AcquireOne fill it.
void MQCamFrameGrabber::CaptureFrame(CGWorld* image, Rect* source, Rect* destination)
{
    if (!camera)
        Failure(short(gRB + kQCamNoCamera), 0);
    QX_ASSERT(image);
    CRect from, to;
    CaptureTargets(*this, *image, source, destination, from, to);
    // Has to come before the format is changed below, or the settings would change under a frame
    // still being acquired.
    Abort();
    const unsigned long mask = GetSupportedFormats();
    const bool bayer = (mask & kQCamMaskBayer) != 0;
    std::uint32_t format = GetCameraFormat();
    // The order of the tests matters: a deep image asks for 16 bits before anything else, and a
    // Bayer camera is served before the colour filter is considered. When no test applies, the
    // camera's present format stays.
    if (IsDeep(*image))
        format = bayer ? kQCamFormatBayer16 : kQCamFormatMono16;
    else if (bayer)
        format = kQCamFormatBayer8;
    else if (userFormat == kQCamUserColourFilter)
        format = kQCamFormatXRGB32;
    else if (mask & kQCamMaskMono)
        format = kQCamFormatMono8;
    // The camera is reprogrammed only when the format differs, which spares repeated captures the
    // change of settings.
    if (format != GetCameraFormat())
        SetCameraFormat(format);
    AcquireOne(from, to, *image);
}

// Ends a running acquisition and waits for it. CheckAbort throws in the acquiring thread,
// DoCapture cancels the frame, and the guard in AcquireOne clears capturing, which ends this loop.
// With nothing running it returns at once.
void MQCamFrameGrabber::Abort()
{
    Trace(CBetterString("Entering Abort()"));
    while (capturing) {
        // Yielding lets the acquiring thread run and reach its next check; without it the loop
        // could hold up the very thread it waits for.
        abortRequested = true;
        CThread::Yield(0);
    }
    // A request left standing would abort the next acquisition at its first check.
    abortRequested = false;
    Trace(CBetterString("Exiting Abort()"));
}

// Polled by DoCapture while it waits. The exception is a QCamError, which DoCapture catches to
// cancel the queued frame, so calls belong inside its try block.
void MQCamFrameGrabber::CheckAbort()
{
    if (abortRequested) {
        Trace(CBetterString("CheckAbort() threw exception"));
        throw QCamError { kQCamAborted };
    }
}

// userPtr is the grabber that DoCapture passed when queueing the frame. As this may run on a
// thread of the library, it touches nothing but the atomic flag; the copying is left to the
// acquiring thread.
void MQCamFrameGrabber::AsyncCallback(void* userPtr, std::uint32_t, QCam_Err, std::uint32_t)
{
    static_cast<MQCamFrameGrabber*>(userPtr)->grabDone = true;
}

// True when the camera has reduced the rows but still delivers full-width columns, so the copies
// must sum columns here. A factor of 1 needs no summing even in this mode.
bool MQCamFrameGrabber::SoftwareBinning()
{
    return binningMode == kBinVertical && GetCameraBinning() > 1;
}

// Programs the region, picks the acquire method for the camera's format and fills either the
// caller's image directly or a temporary one that is then copied in. Direct filling needs an image
// of the right kind and depth, of the same size as the source, and a camera region equal to the
// source.
void MQCamFrameGrabber::AcquireOne(const CRect& source, const CRect& destination, CGWorld& image)
{
    Trace(CBetterString("Entering AcquireOne()"));
    capturing = true;
    // Set up before anything can fail, so that capturing is cleared on every way out; if it stayed
    // set, Abort would wait for ever and previews would be refused.
    ScopeGuard idle([this] { capturing = false; });
    const CRect bounds = BoundsOf(image);
    bool temporaryNeeded = bounds.Width() != source.Width() || bounds.Height() != source.Height();
    if (!camera)
        Failure(short(gRB + kQCamNoCamera), 0);
    // For the region the user requested, the camera's present region is taken as it is; another
    // source is programmed first, and the camera may settle on a different rectangle than the one
    // asked for.
    const CRect region = source.Equal(requestedRegion) ? GetCameraROI() : ProgramSubArray(source, GetCameraBinning());
    if (!region.Equal(source))
        temporaryNeeded = true;
    const bool colour = IsColour();
    const std::uint32_t format = GetCameraFormat();
    const bool deep = IsDeep(image);
    const short depth = image.GetDepth();
    std::unique_ptr<CGWorld> temporary;
    // Returns the image to fill: the caller's when direct is true and the sizes agree, otherwise a
    // new temporary as large as the camera's region. A temporaryDepth of 0 stands for a deep
    // image, which is what makes the casts to CDeepGrayGWorld below hold.
    const auto into = [&](bool direct, short temporaryDepth) -> CGWorld& {
        if (direct && !temporaryNeeded)
            return image;
        Rect r = GetCameraROI();
        temporary.reset(temporaryDepth == 0 ? new CDeepGrayGWorld(&r, short(bitDepth), nullptr, 0)
                                            : new CGWorld(&r, temporaryDepth, nullptr, 0));
        return *temporary;
    };
    // Colour goes by format to three methods. When the result is grey, Bayer formats are read just
    // like mono ones, which serves a Bayer camera whose binned frames are grey.
    if (colour) {
        if (format == kQCamFormatBayer16)
            AcquireBayer16(dynamic_cast<CDeepGrayGWorld&>(into(deep, 0)));
        else if (format == kQCamFormatXRGB32)
            AcquireColourFilter(into(depth == 32 && !deep, 32));
        else if (format == kQCamFormatBayer8)
            AcquireBayer8(into(depth == 32 && !deep, 32));
        else
            QX_ASSERT(false);
    } else if (format == kQCamFormatMono8 || format == kQCamFormatBayer8) {
        AcquireMono8(into(depth == 8 && !deep, kGreyDepth));
    } else if (format == kQCamFormatMono16 || format == kQCamFormatBayer16) {
        AcquireMono16(dynamic_cast<CDeepGrayGWorld&>(into(deep, 0)));
    }
    if (temporary) {
        Rect from = source, to = destination;
        // The binned pixels fill only the left part of the temporary, which is as wide as the
        // unbinned frame. With a factor of 4, a request 200 wide and a camera region from 400 to
        // 1200, the result lies in columns 400 to 600, so that part is copied instead of the
        // source rectangle.
        if (SoftwareBinning()) {
            Trace(CBetterString("Temp GWorld used for software binning acquisition"));
            from = CRect(region.left, region.top, short(region.left + requestedRegion.Width()),
                short(region.top + requestedRegion.Height()));
        }
        image.CopyIn(temporary.get(), &from, &to, 0, nullptr);
    }
    Trace(CBetterString("Exiting AcquireOne()"));
}

// Allocates a buffer for one frame of the region in the camera's present format, so the format
// must be set beforehand. The caller owns the buffer and hands it to a FrameBuffer. A region of
// 640 by 480 in 16 bits takes 614400 bytes.
void MQCamFrameGrabber::MakeQCamFrame(const CRect& region, QCam_Frame& frame)
{
    std::size_t bytes = 1;
    switch (GetCameraFormat()) {
    case kQCamFormatMono8:
    case kQCamFormatBayer8:
        break;
    case kQCamFormatMono16:
    case kQCamFormatBayer16:
        bytes = 2;
        break;
    case kQCamFormatXRGB32:
        bytes = 4;
        break;
    default:
        QX_ASSERT(false);
    }
    // Clears the pointer too, so a failure below leaves no stray address in the frame.
    std::memset(&frame, 0, sizeof frame);
    // Negative sides count as 0. An empty region still gets a one-byte allocation, while
    // bufferSize reports the true 0 to the library.
    const std::size_t size
        = std::size_t(std::max<long>(region.Width(), 0)) * std::size_t(std::max<long>(region.Height(), 0)) * bytes;
    frame.pBuffer = NewPtr(Size(std::max<std::size_t>(size, 1)));
    if (!frame.pBuffer)
        Failure(memFullErr, 0);
    frame.bufferSize = std::uint32_t(size);
}

// Queues the frame, triggers it if needed and polls grabDone until the callback sets it. Library
// errors and time-outs are retried with the same frame; an abort is not. The caller's buffer must
// stay allocated throughout, since the library writes into it.
void MQCamFrameGrabber::DoCapture(QCam_Frame& frame)
{
    using Clock = std::chrono::steady_clock;
    Trace(CBetterString("Entering DoCapture()"));
    // No other frame may be outstanding. Every failing way out therefore sets grabDone back to
    // true, or the next capture would stop here.
    QX_ASSERT(grabDone);
    grabDone = false;
    // Colour-filter frames are given three exposures and twice the margin. With an exposure of 100
    // ms and the margin of 5000 ms that is 10300 ms, against 5100 ms for the other formats.
    const std::chrono::milliseconds timeOut = GetCameraFormat() == kQCamFormatXRGB32
        ? std::chrono::milliseconds(exposure) * 3 + timeOutMargin * 2
        : std::chrono::milliseconds(exposure) + timeOutMargin;
    int attempts = 0;
    while (!grabDone) {
        // Computed anew for each attempt, so a retry has the full time again.
        const Clock::time_point deadline = Clock::now() + timeOut;
        bool timedOut = false;
        try {
            if (QCam_Err e = QCam_QueueFrame(camera, &frame, &AsyncCallback, 1, this, 0))
                throw QCamError { e };
            // The trigger follows the queueing, so that a buffer is already waiting when the
            // exposure starts.
            if (softwareTrigger)
                if (QCam_Err e = QCam_Trigger(camera))
                    throw QCamError { e };
            while (!grabDone) {
                CheckAbort();
                // The time-out travels the same road as a library error. It has no library code,
                // so timedOut tells the handler what the success code means.
                if (Clock::now() >= deadline) {
                    timedOut = true;
                    throw QCamError { kQCamSuccess };
                }
                CThread::Yield(0);
            }
        } catch (const QCamError& thrown) {
            const QCam_Err e = thrown.error;
            // The library is told to drop the frame before the failure is raised, because the
            // unwinding that follows frees the buffer.
            if (e == kQCamAborted) {
                QCam_Abort(camera);
                grabDone = true;
                FailQCam(kQCamAborted);
            }
            // attempts counts the failures already retried. With the limit at 2, the first three
            // failures are logged and retried, and the fourth finds attempts at 3 and gives up.
            if (attempts > kMostRetries || (e == kQCamSuccess && !timedOut)) {
                if (gSessionLog)
                    gSessionLog->AddMessage(Text(0, kGiveUpLine), kLogWarning);
                grabDone = true;
                QCam_Abort(camera);
                // A time-out carries the success code, so it needs a failure number of its own;
                // other errors are reported through FailQCam.
                if (timedOut)
                    Failure(kQCamFrameTimedOut, 0);
                FailQCam(e);
            }
            ++attempts;
            if (gSessionLog) {
                CBetterString line = Text(0, kRetryLine);
                // The first retry is logged as 1. After a time-out the error shown is the success
                // code.
                line.Replace(CBetterString("%1"), CBetterString(long(attempts)));
                line.Replace(CBetterString("%2"), CBetterString(long(e)));
                gSessionLog->AddMessage(line, kLogWarning);
            }
            // The earlier queueing is cancelled first, since the same frame and buffer are queued
            // again on the next pass.
            QCam_Abort(camera);
            // A callback that arrives late, after the time-out or during the abort, may have set
            // the flag; left so, the loop would end as if a good frame had come.
            grabDone = false;
            // Streaming is switched off for the pause and on again before the frame is queued
            // anew.
            QCam_SetStreaming(camera, 0);
            std::this_thread::sleep_for(retryPause);
            QCam_SetStreaming(camera, 1);
        }
    }
    Trace(CBetterString("Exiting DoCapture()"));
}

// Reads one 8-bit frame into a buffer of the camera's region, then copies it inverted into the
// image, summing columns on the way when binning is done in software.
void MQCamFrameGrabber::AcquireMono8(CGWorld& image)
{
    Trace(CBetterString("Entering AcquireMono8()"));
    QX_ASSERT(image.GetDepth() == 8);
    QCam_Frame frame;
    MakeQCamFrame(GetCameraROI(), frame);
    FrameBuffer release(frame);
    Traced(*this, "Exception thrown in AcquireMono8()", [&] {
        DoCapture(frame);
        if (SoftwareBinning())
            BinCopyMono8ToGWorld(frame, image);
        else
            CopyMono8ToGWorld(frame, image);
    });
    Trace(CBetterString("Exiting AcquireMono8()"));
}

// Without software binning the camera writes into the image's own deep buffer, which saves a copy;
// with it, the full-width frame needs a separate buffer from which the columns are summed.
void MQCamFrameGrabber::AcquireMono16(CDeepGrayGWorld& image)
{
    Trace(CBetterString("Entering AcquireMono16()"));
    if (SoftwareBinning()) {
        QCam_Frame frame;
        MakeQCamFrame(BoundsOf(image), frame);
        FrameBuffer release(frame);
        Traced(*this, "Exception thrown in AcquireMono16() - software binning path", [&] {
            DoCapture(frame);
            BinCopyMono16ToGWorld(frame, image);
        });
    } else {
        Traced(*this, "Exception thrown in AcquireMono16()", [&] {
            // The camera writes straight into the image.
            CGWLocker lock(image, false);
            // The handle is dereferenced only while the image is locked, and the lock lasts until
            // the frame is complete, as the library keeps the bare address.
            Handle pixels = image.GetPixels();
            QCam_Frame frame;
            std::memset(&frame, 0, sizeof frame);
            // These pixels belong to the image, so no FrameBuffer guards this frame.
            frame.pBuffer = *pixels;
            frame.bufferSize = std::uint32_t(GetHandleSize(pixels));
            DoCapture(frame);
            const CRect bounds = BoundsOf(image);
            QX_ASSERT(long(frame.width) == bounds.Width() && long(frame.height) == bounds.Height());
            // In this path the shift is applied in place after the frame has arrived; the binning
            // copy applies it pixel by pixel instead.
            if (bitShift)
                ShiftBits(&image, bitShift);
        });
    }
    // Follows both paths, once the deep buffer holds its final, shifted values.
    image.DeepBufferToGWorld();
    Trace(CBetterString("Exiting AcquireMono16()"));
}

// The frame arrives as finished 32-bit colour and is copied row by row; neither the white-balance
// gains nor bitShift is applied to the pixels here.
void MQCamFrameGrabber::AcquireColourFilter(CGWorld& image)
{
    Trace(CBetterString("Entering AcquireColourFilter()"));
    QX_ASSERT(image.GetDepth() == 32);
    QCam_Frame frame;
    MakeQCamFrame(GetCameraROI(), frame);
    FrameBuffer release(frame);
    Traced(*this, "Exception thrown in AcquireColourFilter()", [&] {
        DoCapture(frame);
        CopyXRGB32ToGWorld(frame, image);
    });
    Trace(CBetterString("Exiting AcquireColourFilter()"));
}

namespace {

// The camera's pattern re-expressed for a region starting at an odd column (bit 0) or row (bit 1).
short PhaseOf(std::uint32_t pattern, const CRect& region)
{
    // Patterns above kBayerBGGR are passed through untouched. For the others an odd left edge
    // flips bit 0 and an odd top edge bit 1: pattern 0 in a region at left 3, top 2 becomes 1, at
    // left 3, top 5 it becomes 3.
    if (pattern > kBayerBGGR)
        return short(pattern);
    if (region.left & 1)
        pattern ^= 1;
    if (region.top & 1)
        pattern ^= 2;
    return short(pattern);
}

void CheckFrameSize(const QCam_Frame& frame, const CRect& bounds)
{
    QX_ASSERT(long(frame.width) == bounds.Width());
    QX_ASSERT(long(frame.height) == bounds.Height());
}

} // namespace

// Turns an 8-bit mosaic into 32-bit colour with the white-balance gains applied. The pattern phase
// is worked out from the camera's region, because the colour of the first pixel depends on where
// that region starts.
void MQCamFrameGrabber::AcquireBayer8(CGWorld& image)
{
    Trace(CBetterString("Entering AcquireBayer8()"));
    QX_ASSERT(image.GetDepth() == 32);
    QCam_Frame frame;
    const CRect region = GetCameraROI();
    MakeQCamFrame(region, frame);
    FrameBuffer release(frame);
    // Declared outside the body so that it can still be traced after the capture.
    short phase = 0;
    Traced(*this, "Exception thrown in AcquireBayer8()", [&] {
        DoCapture(frame);
        Rect bounds = BoundsOf(image);
        CheckFrameSize(frame, CRect(bounds));
        // The whole buffer must hold the frame the library reports.
        QX_ASSERT(std::uint64_t(frame.width) * frame.height <= frame.bufferSize);
        phase = PhaseOf(frame.bayerPattern, region);
        Rect frameRect = { 0, 0, short(frame.height), short(frame.width) };
        const auto* samples = static_cast<const std::uint8_t*>(frame.pBuffer);
        // Colour is worked out at full width first and binned afterwards. Neighbouring columns of
        // the mosaic lie under different filters, so summing raw samples would mix the colours.
        if (SoftwareBinning()) {
            std::unique_ptr<CGWorld> converted(new CGWorld(&bounds, 32, nullptr, 0));
            QX_ASSERT(converted);
            BayerToGWorld8bit(
                nullptr, samples, &frameRect, &bounds, *converted, phase, redGain, greenGain, blueGain, 0);
            BinColourGWorld(*converted, image, requestedRegion);
        } else {
            BayerToGWorld8bit(nullptr, samples, &frameRect, &bounds, image, phase, redGain, greenGain, blueGain, 0);
        }
    });
    CBetterString text("The bayer pattern is: ");
    text += long(phase);
    Trace(text);
    Trace(CBetterString("Exiting AcquireBayer8()"));
}

// Has the library turn a 16-bit mosaic into 48-bit RGB and then reduces each pixel to one grey
// value for the deep image. The phase is worked out here only for the trace.
void MQCamFrameGrabber::AcquireBayer16(CDeepGrayGWorld& image)
{
    Trace(CBetterString("Entering AcquireBayer16()"));
    QCam_Frame frame;
    const CRect region = GetCameraROI();
    MakeQCamFrame(region, frame);
    FrameBuffer release(frame);
    QCam_Frame rgb;
    std::memset(&rgb, 0, sizeof rgb);
    FrameBuffer releaseRGB(rgb);
    short phase = 0;
    Traced(*this, "Exception thrown in AcquireBayer16()", [&] {
        DoCapture(frame);
        CheckFrameSize(frame, BoundsOf(image));
        phase = PhaseOf(frame.bayerPattern, region);
        // Three samples of two bytes for each pixel: 100 by 50 pixels take 30000 bytes.
        const std::size_t size
            = std::size_t(std::max<long>(region.Width(), 0)) * std::size_t(std::max<long>(region.Height(), 0)) * 6;
        rgb.pBuffer = NewPtr(Size(std::max<std::size_t>(size, 1)));
        if (!rgb.pBuffer)
            Failure(memFullErr, 0);
        rgb.bufferSize = std::uint32_t(size);
        // Buffer, size and format describe the output to the library, so they are set before the
        // conversion is called.
        rgb.format = kQCamFormatRGB48;
        QCam_BayerToRgb(kQCamBayerAverage4, &frame, &rgb);
        BinCopyColour16ToGWorld(rgb, image);
        image.DeepBufferToGWorld();
    });
    CBetterString text("The bayer pattern is: ");
    text += long(phase);
    Trace(text);
    Trace(CBetterString("Exiting AcquireBayer16()"));
}

// Copies a frame of exactly the image's size. Frame rows follow one another without gaps, while
// image rows are rowBytes apart, so the two are stepped separately.
void MQCamFrameGrabber::CopyMono8ToGWorld(const QCam_Frame& frame, CGWorld& image)
{
    QX_ASSERT(image.GetDepth() == 8);
    const CRect bounds = BoundsOf(image);
    const long width = long(frame.width), height = long(frame.height);
    QX_ASSERT(bounds.Width() == width);
    QX_ASSERT(bounds.Height() == height);
    QX_ASSERT(std::uint64_t(frame.width) * frame.height <= frame.bufferSize);
    Trace(CBetterString("8 bit copy begins"));
    CGWLocker lock(image, false);
    auto* base = reinterpret_cast<std::uint8_t*>(image.GetBaseAddress());
    const long rowBytes = image.GetRowBytes();
    const auto* in = static_cast<const std::uint8_t*>(frame.pBuffer);
    std::uint8_t table[256];
    // Shift and inversion are worked out once for each of the 256 values, leaving one lookup per
    // pixel. With a bitShift of 1, a sample of 10 becomes 20 and is stored as 235.
    for (unsigned v = 0; v < 256; ++v)
        table[v] = std::uint8_t(255 - Shifted(v, bitShift, 255));
    for (long row = 0; row < height; ++row) {
        const std::uint8_t* from = in + row * width;
        std::uint8_t* to = base + row * rowBytes;
        for (long column = 0; column < width; ++column)
            to[column] = table[from[column]];
    }
    Trace(CBetterString("8 bit copy succeeded"));
}

// Sums each run of factor neighbouring samples into one pixel; the rows were already binned by the
// camera. Reading starts at the frame's first column and row.
void MQCamFrameGrabber::BinCopyMono8ToGWorld(const QCam_Frame& frame, CGWorld& image)
{
    QX_ASSERT(image.GetDepth() == 8);
    const long factor = long(std::max<unsigned long>(GetCameraBinning(), 1));
    const CRect bounds = BoundsOf(image);
    const long frameWidth = long(frame.width);
    // Nothing outside the frame or the image is read or written.
    const long columns = std::min<long>({ requestedRegion.Width(), frameWidth / factor, bounds.Width() });
    const long rows = std::min<long>({ requestedRegion.Height(), long(frame.height), bounds.Height(),
        long(frame.bufferSize / std::max<std::uint32_t>(frame.width, 1)) });
    Trace(CBetterString("8 bit copy begins"));
    CGWLocker lock(image, false);
    auto* base = reinterpret_cast<std::uint8_t*>(image.GetBaseAddress());
    const long rowBytes = image.GetRowBytes();
    const auto* in = static_cast<const std::uint8_t*>(frame.pBuffer);
    for (long row = 0; row < rows; ++row) {
        const std::uint8_t* from = in + row * frameWidth;
        std::uint8_t* to = base + row * rowBytes;
        for (long column = 0; column < columns; ++column, from += factor) {
            unsigned sum = 0;
            for (long n = 0; n < factor; ++n)
                sum += from[n];
            // The sum is capped before the shift, so a negative shift cannot bring back what was
            // cut off: 100, 90, 80 and 70 add up to 340, become 255, and with a bitShift of -1
            // give 127, stored as 128.
            to[column] = std::uint8_t(255 - Shifted(std::min(sum, 255u), bitShift, 255));
        }
    }
    Trace(CBetterString("8 bit copy succeeded"));
}

void MQCamFrameGrabber::BinCopyMono16ToGWorld(const QCam_Frame& frame, CDeepGrayGWorld& image)
{
    const long factor = long(std::max<unsigned long>(GetCameraBinning(), 1));
    // The largest value of the bit depth, 4095 for 12 bits. The clamp keeps the shift within 1 to
    // 16 whatever bitDepth holds.
    const unsigned most = (1u << std::clamp<std::uint32_t>(bitDepth, 1, 16)) - 1;
    const CRect region = GetCameraROI();
    const CRect bounds = BoundsOf(image);
    const long frameWidth = long(frame.width);
    // The camera's region may start left of or above the one requested, so the surplus is skipped.
    // Columns are unbinned in the frame, hence the factor: a requested left of 101 with a factor
    // of 4 is column 404, which is 4 into a region starting at 400. Rows are already binned and
    // need no factor.
    const long firstColumn = requestedRegion.left * factor - region.left;
    const long firstRow = requestedRegion.top - region.top;
    const long samples = long(frame.bufferSize / 2);
    const long columns
        = std::min<long>({ requestedRegion.Width(), (frameWidth - firstColumn) / factor, bounds.Width() });
    const long rows = std::min<long>({ requestedRegion.Height(), long(frame.height) - firstRow, bounds.Height(),
        samples / std::max<long>(frameWidth, 1) - firstRow });
    Trace(CBetterString("16 bit copy begins"));
    // If the frame does not cover the start of the request, or nothing is left to copy, the image
    // stays as it was.
    if (firstColumn >= 0 && firstRow >= 0 && columns > 0 && rows > 0) {
        CGWLocker lock(image, false);
        auto* out = reinterpret_cast<std::uint16_t*>(*image.GetPixels());
        const auto* in = static_cast<const std::uint16_t*>(frame.pBuffer) + firstColumn + firstRow * frameWidth;
        for (long row = 0; row < rows; ++row) {
            const std::uint16_t* from = in + row * frameWidth;
            // The deep buffer is stepped by the image's width in samples, not by rowBytes.
            std::uint16_t* to = out + row * bounds.Width();
            for (long column = 0; column < columns; ++column, from += factor) {
                unsigned sum = 0;
                for (long n = 0; n < factor; ++n)
                    sum += from[n];
                // Four samples of 1500 add up to 6000 and are capped at 4095 for 12 bits before
                // the shift. Unlike the 8-bit copies, the result is not inverted.
                to[column] = std::uint16_t(std::min(Shifted(std::min(sum, most), bitShift, most), most));
            }
        }
    }
    Trace(CBetterString("16 bit copy succeeded"));
}

void MQCamFrameGrabber::BinCopyColour16ToGWorld(const QCam_Frame& frame, CDeepGrayGWorld& image)
{
    // Columns are summed only for software binning. When the camera has binned both axes itself,
    // the factor stays 1, or the frame would be binned twice.
    const long factor = SoftwareBinning() ? long(GetCameraBinning()) : 1;
    const unsigned most = (1u << std::clamp<std::uint32_t>(bitDepth, 1, 16)) - 1;
    const unsigned channelMost = most + 1;
    const CRect bounds = BoundsOf(image);
    const long frameWidth = long(frame.width);
    const long columns = std::min<long>({ requestedRegion.Width(), frameWidth / factor, bounds.Width() });
    // Six bytes make one RGB pixel, so the last term is the number of full rows the buffer holds.
    const long rows = std::min<long>({ requestedRegion.Height(), long(frame.height), bounds.Height(),
        long(frame.bufferSize / 6 / std::max<std::uint32_t>(frame.width, 1)) });
    Trace(CBetterString("16 bit copy begins"));
    CGWLocker lock(image, false);
    auto* out = reinterpret_cast<std::uint16_t*>(*image.GetPixels());
    const auto* in = static_cast<const std::uint16_t*>(frame.pBuffer);
    for (long row = 0; row < rows; ++row) {
        const std::uint16_t* from = in + row * frameWidth * 3;
        std::uint16_t* to = out + row * bounds.Width();
        for (long column = 0; column < columns; ++column) {
            // Each channel is summed over the binned columns on its own, and the brightest becomes
            // the grey value: 300, 900 and 500 give 900 when the limit is 4095.
            unsigned sums[3] = {};
            for (long n = 0; n < factor; ++n, from += 3)
                for (int c = 0; c < 3; ++c)
                    sums[c] += from[c];
            unsigned brightest = 0;
            for (unsigned sum : sums)
                brightest = std::max(brightest, std::min(sum, channelMost));
            to[column] = std::uint16_t(std::min(brightest, most));
        }
    }
    Trace(CBetterString("16 bit copy succeeded"));
}

// The frame must match the camera's region, but only the part that fits both the image and the
// buffer is copied.
void MQCamFrameGrabber::CopyXRGB32ToGWorld(const QCam_Frame& frame, CGWorld& image)
{
    QX_ASSERT(image.GetDepth() == 32);
    const CRect programmedROI = GetCameraROI();
    QX_ASSERT(long(frame.width) == programmedROI.Width());
    QX_ASSERT(long(frame.height) == programmedROI.Height());
    const CRect bounds = BoundsOf(image);
    const long width = std::min<long>(long(frame.width), bounds.Width());
    const long height = std::min<long>(
        { long(frame.height), bounds.Height(), long(frame.bufferSize / 4 / std::max<std::uint32_t>(frame.width, 1)) });
    CGWLocker lock(image, false);
    auto* base = reinterpret_cast<std::uint8_t*>(image.GetBaseAddress());
    const long rowBytes = image.GetRowBytes();
    const auto* in = static_cast<const std::uint8_t*>(frame.pBuffer);
    for (long row = 0; row < height; ++row)
        std::memcpy(base + row * rowBytes, in + row * long(frame.width) * 4, std::size_t(width) * 4);
}

// Sums columns channel by channel from one 32-bit image into another. Only the width and height of
// region count; reading and writing start at the first pixel of each image.
void MQCamFrameGrabber::BinColourGWorld(CGWorld& source, CGWorld& destination, const CRect& region)
{
    QX_ASSERT(source.GetDepth() == 32);
    QX_ASSERT(destination.GetDepth() == 32);
    const long factor = long(std::max<unsigned long>(GetCameraBinning(), 1));
    const CRect from = BoundsOf(source), to = BoundsOf(destination);
    const long columns = std::min<long>({ region.Width(), from.Width() / factor, to.Width() });
    const long rows = std::min<long>({ region.Height(), from.Height(), to.Height() });
    CGWLocker lockSource(source, false);
    CGWLocker lockDestination(destination, false);
    const auto* in = reinterpret_cast<const std::uint8_t*>(source.GetBaseAddress());
    auto* out = reinterpret_cast<std::uint8_t*>(destination.GetBaseAddress());
    // Selects the bits outside the three colour components, so the destination keeps what it holds
    // there.
    constexpr std::uint32_t kKept = ~toolbox::ComponentsMask(32);
    for (long row = 0; row < rows; ++row) {
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(in + row * source.GetRowBytes());
        auto* binned = reinterpret_cast<std::uint32_t*>(out + row * destination.GetRowBytes());
        for (long column = 0; column < columns; ++column) {
            unsigned red = 0, green = 0, blue = 0;
            for (long n = 0; n < factor; ++n, ++pixels) {
                red += toolbox::Red32(*pixels);
                green += toolbox::Green32(*pixels);
                blue += toolbox::Blue32(*pixels);
            }
            // Each channel is capped by itself, so an overflow in one cannot spill into the next:
            // reds of 100, 90 and 80 add up to 270 and are stored as 255.
            binned[column] = (binned[column] & kKept)
                | toolbox::Pixel32(std::min(red, 255u), std::min(green, 255u), std::min(blue, 255u));
        }
    }
}

// Measures new channel gains with the old ones taken out, then tells the controls their new
// values. The state saver covers the whole run, measurement included.
void MQCamFrameGrabber::DoWhiteBalance()
{
    SetWatchCursor();
    CGrabberStateSaver saver(this);
    // The 8-bit Bayer conversion multiplies by these fields, so old gains left in place would
    // distort the measurement.
    redGain = greenGain = blueGain = 1.0;
    const bool colourFilter = GetCameraFormat() == kQCamFormatXRGB32;
    // The colour-filter copy does not use the gains, so the exposure is programmed again with its
    // own value after they change: here after the reset, and once more after the measurement.
    if (colourFilter)
        SetCameraExposure(GetCameraExposure());
    double gamma = 1.0;
    MeasureWhiteBalance(*this, short(gRB + kQCamNoLight), gamma, redGain, greenGain, blueGain);
    // Sent after the measurement, so that the controls show the gains it has just set.
    BroadcastControl(14, GetControlValue(14));
    BroadcastControl(15, GetControlValue(15));
    BroadcastControl(16, GetControlValue(16));
    if (colourFilter)
        SetCameraExposure(GetCameraExposure());
}
