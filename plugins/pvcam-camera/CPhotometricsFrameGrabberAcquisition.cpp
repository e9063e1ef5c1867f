// The Photometrics grabber's acquisition: previews, single frames, sequences into layers, the colour of mosaic
// frames and the automatic white balance.

#include "CPhotometricsFrameGrabber.h"

#include "CPvcamCamera.h"
#include "controls/CProgress.h"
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
#include "plugin-host/CGrabberStateSaver.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/VideoUtilities.h"
#include "shared/cameras/GrabberSupport.h"
#include "shared/cameras/RGGBDemosaic.h"
#include "toolbox/base/Clock.h"
#include "views/BusyCursors.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The grain is in bytes and is the step in which LockBuffer enlarges a buffer; the margin is in
// milliseconds and keeps SequenceTimeOut above zero even with no exposure and a tiny buffer.
enum : long { kBufferGrain = 32768, kTimeOutMargin = 5000 };
enum : short { kProgressTexts = 0, kProgressMessage = 10, kProgressDone = 11 };

// 16.16 fixed point of a gain, truncated (negative gains give 0).
UInt32 Fixed1616(double gain)
{
    const double v = gain * 65536.0;
    // The upper clamp is needed because converting a double beyond the range of UInt32 is
    // undefined. A gain of 1.5 gives 98304, and one of 65536 or more gives 0xFFFFFFFF.
    return v > 0 ? (v < 4294967295.0 ? UInt32(v) : 0xFFFFFFFFu) : 0;
}

} // namespace

// One frame of 100 ms into 2,000,000 bytes may take 100 + 20000 + 5000 = 25100 ms. AcquireMultiple
// passes the size the buffer had before LockBuffer enlarged it.
unsigned long CPhotometricsFrameGrabber::SequenceTimeOut(long count, unsigned long exposureMs, unsigned long bufferSize)
{
    return (unsigned long)(count)*exposureMs + bufferSize / 100 + kTimeOutMargin;
}

// Any trigger item without a case of its own falls back to timed exposures. The result is part of
// SequenceSetup, so changing the item makes AcquireMultiple set the camera up again.
SInt16 CPhotometricsFrameGrabber::ExposureMode() const
{
    switch (triggerMode) {
    case 4:
        return STROBED_MODE;
    case 5:
        return BULB_MODE;
    case 3:
        return TRIGGER_FIRST_MODE;
    default:
        return TIMED_MODE;
    }
}

// PVCAM counts unbinned pixels and includes the last one, while a rectangle's right and bottom lie
// just outside it; hence the factor and the - 1. With hBin 2, left 10 and right 20 become s1 = 20
// and s2 = 39, which is 20 sensor columns read as 10 pixels.
rgn_type CPhotometricsFrameGrabber::RegionOf(const CRect& rect) const
{
    rgn_type region;
    region.s1 = uns16(rect.left * long(hBin));
    region.s2 = uns16(rect.right * long(hBin) - 1);
    region.sbin = uns16(hBin);
    region.p1 = uns16(rect.top * long(vBin));
    region.p2 = uns16(rect.bottom * long(vBin) - 1);
    region.pbin = uns16(vBin);
    return region;
}

// Rectangles are kept in binned pixels, so they must be computed again whenever a binning factor
// changes. The division drops an incomplete last bin: 1035 rows at vBin 2 give 517. With no camera
// open both rectangles keep their old values.
void CPhotometricsFrameGrabber::CalcRects()
{
    if (camera < 0)
        return;
    uns16 serial = 0, parallel = 0;
    FailPVErr(pl_ccd_get_ser_size(camera, &serial));
    FailPVErr(pl_ccd_get_par_size(camera, &parallel));
    const Rect whole = { 0, 0, short(parallel / std::max<UInt32>(vBin, 1)), short(serial / std::max<UInt32>(hBin, 1)) };
    maxRect = whole;
    frameRect = whole;
}

short CPhotometricsFrameGrabber::GetBestDepth()
{
    // Adding 128 marks a depth as deep grey: 12 bits are reported as 140. CopyFramesToLayers gets
    // the plain bit count back with & 0x7F.
    return ColourOutput() ? 32 : short(128 + bitDepth);
}

short CPhotometricsFrameGrabber::GetFastestDepth()
{
    return GetBestDepth();
}

// Answers 2 while exposing, 3 while reading out and 1 otherwise, which includes having no camera
// open.
short CPhotometricsFrameGrabber::GetStatus()
{
    int16 status = 0;
    uns32 arrived = 0;
    if (camera >= 0)
        pl_exp_check_status(camera, &status, &arrived);
    switch (status) {
    case EXPOSURE_IN_PROGRESS:
        return 2;
    case READOUT_IN_PROGRESS:
        return 3;
    default:
        return 1;
    }
}

// The exposure fills the first 80 percent and the readout the last 20. After 50 ms of a 200 ms
// exposure the answer is 20; with half of the buffer's bytes arrived it is 90. The zero checks
// guard the two divisions.
short CPhotometricsFrameGrabber::GetProgress()
{
    int16 status = 0;
    uns32 arrived = 0;
    if (camera >= 0)
        pl_exp_check_status(camera, &status, &arrived);
    if (status == EXPOSURE_IN_PROGRESS) {
        if (exposure == 0)
            return 80;
        const long long elapsed = sequenceTimer.ElapsedTimeLongLong() / 1000;
        return short(std::min<long long>(elapsed * 80 / exposure, 80));
    }
    if (sequenceBufferSize == 0)
        return 80;
    return short(80 + std::min<UInt64>(arrived, sequenceBufferSize) * 20 / sequenceBufferSize);
}

void CPhotometricsFrameGrabber::SetupPreview()
{
    // Makes the next AcquireMultiple program the camera even if its frames, region, mode and
    // exposure equal those of the last set-up.
    setupNeeded = 1;
    if (camera >= 0)
        CalcRects();
    CFrameGrabber::SetupPreview();
}

void CPhotometricsFrameGrabber::TearDownPreview()
{
    CFrameGrabber::TearDownPreview();
    if (camera < 0)
        return;
    // Must come before the delete: a preview still running in another thread may be writing
    // straight into this image's pixels.
    FinishSequence();
    delete previewImage;
    previewImage = nullptr;
}

void CPhotometricsFrameGrabber::StartCapture()
{
    setupNeeded = 1;
    CalcRects();
    CFrameGrabber::StartCapture();
}

void CPhotometricsFrameGrabber::FinishCapture()
{
    CFrameGrabber::FinishCapture();
    FinishSequence();
}

CGWorld* CPhotometricsFrameGrabber::MakePreviewGWorld(const CRect& rect)
{
    // Remembered because CapturePreview applies the saturation band only to deep grey previews.
    previewIsDeepGrey = !ColourOutput();
    CGWorld* image
        = previewIsDeepGrey ? new CDeepGrayGWorld(&rect, bitDepth, nullptr, 0) : new CGWorld(&rect, 32, nullptr, 0);
    image->Clear();
    return image;
}

void CPhotometricsFrameGrabber::WaitWhileBusy()
{
    // Threads are cooperative, so without the yield the one that is acquiring could never run on
    // and clear the flag.
    while (busy)
        CThread::Yield(0);
}

// The image returned stays the grabber's own: the next call or TearDownPreview deletes it, so a
// caller must not keep or delete it.
CGWorld* CPhotometricsFrameGrabber::CapturePreview(Rect* requested)
{
    CFrameGrabber::CapturePreview(requested);
    if (camera < 0)
        return nullptr;
    const CRect rect = PreviewRect(requested, frameRect);
    delete previewImage;
    // Cleared at once so that a failure while making the new image leaves no dangling pointer to
    // be deleted a second time.
    previewImage = nullptr;
    previewImage = MakePreviewGWorld(rect);
    FailIfNull(previewImage);
    const bool band = saturationBand != 0 && previewIsDeepGrey;
    if (band)
        SetGraySatBand(previewImage, 0);
    WaitWhileBusy();
    try {
        AcquireOne(rect, rect, *previewImage);
    } catch (...) {
        AbortSequence();
        throw;
    }
    if (band)
        SetGraySatBand(previewImage, short(saturationBand));
    return previewImage;
}

void CPhotometricsFrameGrabber::CaptureFrame(CGWorld* image, Rect* source, Rect* destination)
{
    if (!image)
        return;
    CRect from, to;
    CaptureTargets(*this, *image, source, destination, from, to);
    WaitWhileBusy();
    try {
        AcquireOne(from, to, *image);
    } catch (...) {
        AbortSequence();
        throw;
    }
}

// The camera writes its 16-bit values straight into a pixel handle, which works only for a deep
// grey image of exactly the source's size. Any other image is served through a separate one, which
// is then demosaiced or copied into the destination; in the direct case the destination plays no
// part.
void CPhotometricsFrameGrabber::AcquireOne(const CRect& source, const CRect& destination, CGWorld& image)
{
    Rect bounds;
    image.GetSize(&bounds);
    auto* deep = dynamic_cast<CDeepGrayGWorld*>(&image);
    std::unique_ptr<CDeepGrayGWorld> separate;
    if (!deep || CRect(bounds).Width() != source.Width() || CRect(bounds).Height() != source.Height()) {
        separate = std::make_unique<CDeepGrayGWorld>(&source, bitDepth, nullptr, 0);
        deep = separate.get();
    }
    {
        CGWLocker lock(*deep, false);
        // This combination takes two frames in one sequence and keeps only the second.
        if (frameTransfer && shutterMode == 3 && exposure == 0)
            AcquireSecondOfTwo(source, source, *deep);
        else
            AcquireMultiple(source, deep->GetPixels(), 1);
    }
    if (bitShift != 0)
        ShiftBits(deep, bitShift);
    if (deep->GetColourInfo() == bitDepth)
        RefreshDeepViewHere(*deep);
    else
        deep->SetBitsDepth(bitDepth, 0);
    if (!separate)
        return;
    if (ColourOutput()) {
        GrayToColour(deep, &image, &source, &destination);
    } else {
        Rect from;
        deep->GetSize(&from);
        image.CopyIn(deep, &from, &destination, srcCopy, nullptr);
    }
}

// Both frames arrive one after the other in a single buffer at two bytes a pixel. For 100 x 100
// pixels the buffer holds 40000 bytes and the second frame starts at byte 20000.
void CPhotometricsFrameGrabber::AcquireSecondOfTwo(
    const CRect& source, const CRect& destination, CDeepGrayGWorld& image)
{
    const long frameBytes = long(source.Width()) * source.Height() * 2;
    Handle buffer = NewHandle(frameBytes * 2);
    FailIfNull(buffer);
    ScopeGuard release([buffer] { DisposeHandle(buffer); });
    AcquireMultiple(source, buffer, 2);
    // AcquireMultiple hands the buffer back in its earlier, unlocked state, so it is locked again
    // before a raw pointer into it is used.
    HLock(buffer);
    const auto* second = reinterpret_cast<const unsigned short*>(*buffer + frameBytes);
    CopyRawBits16Bit(second, source, source, destination, image);
    HUnlock(buffer);
}

// Grows the buffer to the next higher multiple of the grain and locks it. 40000 bytes become
// 65536, and an exact 32768 also becomes 65536, so there is always some room beyond the frames.
// The block may move, so pointers taken earlier are void. The result is the old size, to be handed
// to UnlockBuffer.
long CPhotometricsFrameGrabber::LockBuffer(Handle buffer)
{
    QX_ASSERT(buffer);
    QX_ASSERT(*buffer);
    const long before = GetHandleSize(buffer);
    const SInt8 state = HGetState(buffer);
    // A locked block cannot move, which could make the growth fail although memory is free.
    HUnlock(buffer);
    SetHandleSize(buffer, (before / kBufferGrain) * kBufferGrain + kBufferGrain);
    // Read before HSetState, which sets the Memory Manager's error anew. The state is put back
    // before raising, so a failed growth leaves the handle as it was found.
    const OSErr grown = MemError();
    HSetState(buffer, state);
    FailIfOSErr(grown);
    HLock(buffer);
    return before;
}

// Undoes the growth only: the lock state found on entry is put back, and AcquireMultiple's guard
// restores the caller's own state later.
void CPhotometricsFrameGrabber::UnlockBuffer(Handle buffer, long sizeBefore)
{
    QX_ASSERT(buffer);
    QX_ASSERT(*buffer);
    if (GetHandleSize(buffer) == sizeBefore)
        return;
    const SInt8 state = HGetState(buffer);
    HUnlock(buffer);
    SetHandleSize(buffer, sizeBefore);
    HSetState(buffer, state);
}

// Returns when the sequence has ended, whether well or badly, and leaves it to the caller to look
// at the status. An abort or a time-out is raised instead. The status is tested first, so a
// sequence that is already complete wins over an abort request.
void CPhotometricsFrameGrabber::PollSequence(int16& status, uns32& arrived, unsigned long timeOut)
{
    const UInt64 start = toolbox::UpTimeMicroseconds();
    for (;;) {
        FailPVErr(pl_exp_check_status(camera, &status, &arrived));
        if (status == READOUT_COMPLETE || status == READOUT_FAILED)
            return;
        // Lets other threads run; only then can AbortSequence set the flag tested next.
        CThread::Yield(0);
        if (abortRequested)
            Failure(gRB + kPVAborted, 0);
        if (toolbox::UpTimeMicroseconds() - start > UInt64(timeOut) * 1000)
            Failure(gRB + kPVTimedOut, 0);
    }
}

// Runs one sequence of count frames into the buffer, which must already be large enough for them.
// Busy is set for the whole call and cleared on every way out, and the handle's lock state is
// restored. A caller should wait for an idle grabber first, since this method does not check.
void CPhotometricsFrameGrabber::AcquireMultiple(const CRect& rect, Handle buffer, int count)
{
    QX_ASSERT(buffer);
    QX_ASSERT(*buffer);
    if (camera < 0)
        Failure(paramErr, 0);
    const SInt8 state = HGetState(buffer);
    HLock(buffer);
    ScopeGuard restoreState([buffer, state] { HSetState(buffer, state); });
    abortRequested = false;
    busy = true;
    ScopeGuard idle([this] { busy = false; });
    // A starting value that is neither exposing nor reading out keeps the handler below from
    // aborting a sequence that never started.
    int16 status = READOUT_FAILED;
    // Taken before the buffer is enlarged, so the size check, the time-out and GetProgress all
    // reckon with the caller's size.
    sequenceBufferSize = UInt32(GetHandleSize(buffer));
    if (setpointPending) {
        try {
            SendTempSet();
        } catch (...) {
            // The set-point is sent again with the next sequence.
        }
        setpointPending = false;
    }
    SequenceSetup wanted;
    wanted.frames = count;
    wanted.region = RegionOf(rect);
    wanted.mode = ExposureMode();
    wanted.exposure = exposure;
    // Set-up is skipped when nothing it depends on has changed, as with successive previews. A new
    // setting that affects the sequence must either join SequenceSetup or set setupNeeded.
    if (setupNeeded || wanted.frames != lastSetup.frames || wanted.region != lastSetup.region
        || wanted.mode != lastSetup.mode || wanted.exposure != lastSetup.exposure) {
        Trace(CBetterString("Setup sequence"));
        UpdateParMode();
        uns32 required = 0;
        // Set before the call so that a set-up that fails is repeated next time; lastSetup is
        // recorded only after success.
        setupNeeded = 1;
        FailPVErr(pl_exp_setup_seq(camera, uns16(count), 1, &wanted.region, wanted.mode, wanted.exposure, &required));
        QX_ASSERT(sequenceBufferSize >= required);
        lastSetup = wanted;
        setupNeeded = 0;
        Trace(CBetterString("End of setup sequence"));
    }
    long sizeBefore = -1;
    try {
        sizeBefore = LockBuffer(buffer);
        // Catches an abort requested since the flag was cleared above, before the camera starts.
        if (abortRequested)
            Failure(gRB + kPVAborted, 0);
        Trace(CBetterString("Starting sequence"));
        FailPVErr(pl_exp_start_seq(camera, *buffer));
        const unsigned long timeOut = SequenceTimeOut(count, exposure, sequenceBufferSize);
        sequenceTimer.StartChrono();
        uns32 arrived = 0;
        PollSequence(status, arrived, timeOut);
        // Fetched before any further PVCAM call can replace the library's last error.
        const int16 code = pl_error_code();
        UnlockBuffer(buffer, sizeBefore);
        // Marks the size as already restored, so the handler does not do it a second time.
        sizeBefore = -1;
        if (status != READOUT_COMPLETE) {
            LogPVError(code);
            Failure(gRB + kPVSequenceFailed, 0);
        }
    } catch (...) {
        Trace(CBetterString("Error in acquisition"));
        SetWatchCursor();
        uns32 arrived = 0;
        // Stops a sequence that is still running, in at most ten attempts. A status check that
        // itself fails counts as stopped and ends the loop.
        for (int tries = 0; (status == EXPOSURE_IN_PROGRESS || status == READOUT_IN_PROGRESS) && tries < 10; ++tries) {
            Trace(CBetterString("Calling pl_exp_abort()"));
            pl_exp_abort(camera, CCS_NO_CHANGE);
            if (!pl_exp_check_status(camera, &status, &arrived))
                status = READOUT_FAILED;
            Trace(CBetterString("Called pl_exp_abort()"));
        }
        // A failed sequence leaves the camera to be set up anew.
        setupNeeded = 1;
        // Shrinking waits until after the abort, because a running readout still writes into the
        // buffer.
        if (sizeBefore >= 0)
            UnlockBuffer(buffer, sizeBefore);
        throw;
    }
}

// Asks the running acquisition to stop and waits until it has. It must not be called by the thread
// that holds busy, which would then wait for itself forever.
void CPhotometricsFrameGrabber::AbortSequence()
{
    SetWatchCursor();
    while (busy) {
        // Set again on each pass because AcquireMultiple clears the flag when it starts, which
        // would lose a single early request.
        abortRequested = true;
        CThread::Yield(0);
    }
}

void CPhotometricsFrameGrabber::FinishSequence()
{
    try {
        AbortSequence();
    } catch (...) {
        // Nothing to finish then.
    }
}

// Grey frames are taken as one sequence into one large handle and turned into layers only
// afterwards, so layer work does not slow the camera. Colour frames go to the base class instead,
// with the deep grey mark removed from the depth.
void CPhotometricsFrameGrabber::CaptureMultipleFrames(Rect* source, Rect* destination, CLayerManager* layers,
    long count, long depth, CBetterString& baseName, long firstIndex)
{
    setupNeeded = 1;
    if (ColourOutput()) {
        CFrameGrabber::CaptureMultipleFrames(source, destination, layers, count, depth & 0x7F, baseName, firstIndex);
        return;
    }
    FailIfNull(layers);
    if (count <= 0)
        return;
    CRect from = source ? CRect(*source) : CRect(frameRect);
    CRect to = destination ? CRect(*destination) : from;
    WaitWhileBusy();
    busy = true;
    abortRequested = false;
    ScopeGuard idle([this] { busy = false; });
    const CTimeStamp start;
    const long long frameBytes = (long long)(from.Width()) * from.Height() * 2;
    // Computed in 64 bits and refused from 2 GB on, raising the same error as a lack of memory.
    // Frames of 1000 x 1000 take 2,000,000 bytes each, so 1073 of them pass and 1074 do not.
    Handle buffer = frameBytes > 0 && frameBytes * count < 0x7FFFFFFF ? NewHandle(long(frameBytes * count)) : nullptr;
    FailIfNull(buffer);
    ScopeGuard release([buffer] { DisposeHandle(buffer); });
    HLock(buffer);
    CSimpleTimer timer(nullptr, 0);
    timer.StartChrono();
    AcquireMultiple(from, buffer, int(count));
    // AcquireMultiple cleared the flag on its way out; it is set again to keep other acquisitions
    // waiting while the layers are made.
    busy = true;
    const long long elapsed = timer.ElapsedTimeLongLong();
    CopyFramesToLayers(buffer, from, to, layers, count, depth, baseName, firstIndex, start, elapsed);
}

// The buffer must be locked by the caller, since a raw pointer into it is held through the whole
// loop while memory is being allocated.
void CPhotometricsFrameGrabber::CopyFramesToLayers(Handle buffer, const CRect& source, const CRect& destination,
    CLayerManager* layers, long count, long depth, CBetterString& baseName, long firstIndex, const CTimeStamp& start,
    long long elapsed)
{
    const long d = depth & 0x7F;
    const long frameValues = long(source.Width()) * source.Height();
    layers->SetBroadcasting(false);
    // Runs on a throw or an early stop too, so broadcasting is never left off and the layers made
    // so far are announced.
    ScopeGuard announce([layers] {
        layers->SetBroadcasting(true);
        layers->NotifyLayersAdded();
    });
    CProgress progress(count, CBetterString(), 1, 0);
    progress.SetIndMessage(short(gRB + kProgressTexts), kProgressMessage);
    const auto* frames = reinterpret_cast<const unsigned short*>(*buffer);
    SInt64 startMicroseconds = 0;
    start.GetMicroseconds(&startMicroseconds);
    for (long i = 0; i < count; ++i) {
        CBetterString name = baseName;
        name += firstIndex + i;
        Str255 pascalName;
        name.GetPStr(pascalName);
        CLayer* layer = layers->AddNewLayer(1, short(128 + d), pascalName, false);
        FailIfNull(layer);
        const unsigned short* frame = frames + i * frameValues;
        if (layer->PrepareToDrawToImage()) {
            ScopeGuard finish([layer] { layer->FinishDrawing(); });
            // An 8-bit layer cannot take the 16-bit values directly, so they pass through a deep
            // grey image that CopyIn converts.
            if (d == 8) {
                CDeepGrayGWorld temporary(&destination, bitDepth, nullptr, 0);
                CopyRawBits16Bit(frame, source, source, destination, temporary);
                Rect bounds;
                temporary.GetSize(&bounds);
                layer->GetImage()->CopyIn(&temporary, &bounds, &destination, srcCopy, nullptr);
            } else if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(layer->GetImage())) {
                CopyRawBits16Bit(frame, source, source, destination, *deep);
            }
        }
        // Frames carry no times of their own, so the elapsed time is spread evenly: 4 frames in
        // 1,000,000 microseconds are stamped 0, 250000, 500000 and 750000 after the start.
        if (layer->GetTimeStamp())
            layer->GetTimeStamp()->SetMicroseconds(startMicroseconds + SInt64(i) * (elapsed / count));
        CPlugIn* hub = ApplicationPlugIn(kCaptureHubSignature);
        if (!hub)
            Failure(memFullErr, 0);
        // Each layer is offered to the capture hub as soon as it is filled; any answer but noErr
        // ends the whole capture.
        const short answer = hub->CallPlugIn(kCaptureMsgRebroadcastFrame, layer);
        if (answer != noErr)
            Failure(answer, 0);
        if (i == count - 1)
            progress.SetIndMessage(short(gRB + kProgressTexts), kProgressDone);
        if (!progress.Update(i))
            break;
    }
}

void CPhotometricsFrameGrabber::GrayToColour(
    CGWorld* grey, CGWorld* colour, const Rect* source, const Rect* destination)
{
    if (!grey || !colour)
        Failure(memFullErr, 0);
    // The demosaicing writes 32-bit pixels only, so an image of another depth is filled through a
    // temporary one of the same bounds.
    if (colour->GetDepth() == 32) {
        TranslateGrayToColour(grey, colour, source, destination);
        return;
    }
    Rect bounds;
    colour->GetSize(&bounds);
    CGWorld temporary(&bounds, 32, nullptr, 0);
    TranslateGrayToColour(grey, &temporary, source, destination);
    colour->Copy(&temporary, srcCopy);
}

void CPhotometricsFrameGrabber::TranslateGrayToColour(
    CGWorld* grey, CGWorld* colour, const Rect* source, const Rect* destination)
{
    CGWLocker lockGrey(*grey, false);
    CGWLocker lockColour(*colour, false);
    Rect greyBounds, colourBounds;
    grey->GetSize(&greyBounds);
    colour->GetSize(&colourBounds);
    // The destination is held to the colour image; the source runs in step with it.
    Rect target;
    SectRect(destination, &colourBounds, &target);
    if (EmptyRect(&target))
        return;
    // How much was cut off at the left and top. A destination starting at -3 on an image starting
    // at 0 gives dx = 3.
    const long dx = target.left - destination->left, dy = target.top - destination->top;
    // The two flags tell whether the first pixel used lies on an odd row or column of the mosaic,
    // which decides its colour. With source left 2 and dx 3 the column is 5, so the flag is set.
    // This relies on the source rectangle keeping its position on the sensor; a wrong parity would
    // swap colours.
    TMosaicFrame frame = { reinterpret_cast<const UInt8*>(grey->GetBaseAddress()), grey->GetRowBytes(),
        greyBounds.right - greyBounds.left, greyBounds.bottom - greyBounds.top, ((source->top + dy) & 1) != 0,
        ((source->left + dx) & 1) != 0 };
    auto* base = reinterpret_cast<UInt8*>(colour->GetBaseAddress());
    auto* out = reinterpret_cast<UInt32*>(
        base + (target.top - colourBounds.top) * colour->GetRowBytes() + (target.left - colourBounds.left) * 4);
    frame.pixels += dy * frame.rowBytes + dx;
    frame.width -= dx;
    frame.height -= dy;
    const UInt32 gains[3] = { Fixed1616(redBalance), Fixed1616(greenBalance), Fixed1616(blueBalance) };
    DemosaicRGGB(frame, target.right - target.left, target.bottom - target.top, out, colour->GetRowBytes(), gains);
}

// Works only with colour output and raises paramErr otherwise. The measured gains go straight into
// the balance fields that TranslateGrayToColour uses.
void CPhotometricsFrameGrabber::AutoColourBalance()
{
    if (!ColourOutput())
        Failure(paramErr, 0);
    SetWatchCursor();
    CGrabberStateSaver saver(this);
    // Neutral gains first, or the measurement would see colours already scaled by the old balance.
    redBalance = greenBalance = blueBalance = 1.0;
    double gamma = 1.0;
    try {
        MeasureWhiteBalance(*this, short(gRB + kPVNoLight), gamma, redBalance, greenBalance, blueBalance);
    } catch (...) {
        // The old gains are gone even when the measurement fails, so the controls are told in that
        // case as well.
        for (long id : { 14L, 15L, 16L })
            BroadcastControl(id);
        throw;
    }
    for (long id : { 14L, 15L, 16L })
        BroadcastControl(id);
}
