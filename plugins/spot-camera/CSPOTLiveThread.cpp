/*
 * Streams frames into one shared image on a separate thread and copies them out for previews.
 * WaitForFrame prepares the image, starts the thread when none runs and yields until frameReady is
 * set. ThreadEntry sits in the library's live call, from within which Callback announces the
 * frames. Abort holds the grabber's abort flag up until the thread has ended. The image must not
 * be replaced while the stream writes to it, so SetSource aborts before it makes another.
 */
#include "CSPOTLiveThread.h"

#include "CSPOTCamera.h"
#include "CSPOTFrameGrabber.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CColourTable.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/base/Clock.h"

namespace {

enum : long { kStackSize = 64000 };
enum : short { kLiveTable = 140, kNoChannel = -1 };

// The library's channel of a colour mode; none for a mode it has no stream of.
short ChannelOf(long mode)
{
    switch (mode) {
    case CSPOTFrameGrabber::kMonochrome:
        return 10;
    case CSPOTFrameGrabber::kColour:
    case CSPOTFrameGrabber::kMosaic:
        return 0;
    case CSPOTFrameGrabber::kRedOnly:
        return 1;
    case CSPOTFrameGrabber::kGreenOnly:
        return 2;
    case CSPOTFrameGrabber::kBlueOnly:
        return 3;
    default:
        return kNoChannel;
    }
}

} // namespace

CSPOTLiveThread::CSPOTLiveThread(CSPOTFrameGrabber* owner)
    : CThread(0, kStackSize)
    , grabber(owner)
{
}

CSPOTLiveThread::~CSPOTLiveThread()
{
    DeleteLiveImage();
}

void CSPOTLiveThread::DeleteLiveImage()
{
    delete liveImage;
    liveImage = nullptr;
}

CGWorld* CSPOTLiveThread::MakeLiveImage(const CRect& rect)
{
    const long mode = grabber->GetColourMode();
    // A mosaic camera counts as colour only while the grabber says so: binned, it is grey and gets
    // an 8-bit image.
    const bool colour
        = mode == CSPOTFrameGrabber::kColour || (mode == CSPOTFrameGrabber::kMosaic && grabber->IsColour());
    if (colour)
        return new CGWorld(&rect, 32, nullptr, 0);
    auto* image = new CGWorld(&rect, 8, nullptr, 0);
    if (mode >= CSPOTFrameGrabber::kRedOnly && mode <= CSPOTFrameGrabber::kBlueOnly) {
        // Entry 255 takes the full colour here, whereas the grabber's preview image has it at
        // entry 0 of another table.
        CSPOTFrameGrabber::TintImage(*image, kLiveTable, 255, mode);
    } else {
        CColourTable table(kLiveTable);
        image->SetColours(table.GetMacCT(), 0);
    }
    return image;
}

// The same rectangle keeps its running stream. For a new one Abort ends the thread and frees the
// image, which is what the assertion below relies on.
void CSPOTLiveThread::SetSource(const CRect& rect)
{
    if (rect.Equal(source) && liveImage)
        return;
    Abort();
    source = rect;
    QX_ASSERT(liveImage == nullptr);
    liveImage = MakeLiveImage(rect);
    QX_ASSERT(liveImage);
    liveImage->Clear();
}

void CSPOTLiveThread::WaitForFrame(const CRect& from, const CRect& to, CGWorld& image)
{
    SetSource(from);
    if (!running) {
        frameReady = 0;
        // Set before the thread starts, or the loop below could take a thread that has not run yet
        // for a stream that has ended. It is taken back if the start fails.
        running = true;
        try {
            Start();
        } catch (...) {
            running = false;
            throw;
        }
    }
    const UInt64 giveUp = toolbox::UpTimeMicroseconds() + UInt64(grabber->TimeOutMilliseconds()) * 1000;
    while (!frameReady && running) {
        if (toolbox::UpTimeMicroseconds() > giveUp) {
            // A stream that delivers nothing is stopped rather than waited for for ever.
            Abort();
            image.Clear();
            Failure(gRB + kSPOTTimedOut, 0);
        }
        CThread::Yield(0);
        grabber->Trace(CBetterString("Waiting for RT live frame"));
    }
    grabber->Trace(CBetterString("Got frame"));
    // Uses the frame up, so that the next preview waits for a newer one.
    frameReady = 0;
    // The thread deletes its image on the way out, so a null image means the stream ended.
    if (!liveImage) {
        image.Clear();
        return;
    }
    Rect sourceRect = source, destination = to;
    image.CopyIn(liveImage, &sourceRect, &destination, srcCopy, nullptr);
}

void CSPOTLiveThread::ThreadEntry()
{
    grabber->Trace(CBetterString("Enter CSPOTLiveThread::ThreadEntry()"));
    // Runs on every way out, after the pixel lock in the try block is released. The image goes
    // before running falls, so whoever waits for running to fall finds no image left.
    ScopeGuard ended([this] {
        DeleteLiveImage();
        running = false;
        itsThread = kNoThreadID;
        grabber->Trace(CBetterString("Exit CSPOTLiveThread::ThreadEntry()"));
    });
    if (!liveImage)
        return;
    try {
        frameReady = 0;
        // The first frame after a start only lowers this to 0; the second is the first to set
        // frameReady.
        framesToSkip = 1;
        // The library is not relied on to clear the flag it stopped on.
        *grabber->AbortFlag() = 0;
        SpotClearStatus();
        // Scaled from binned to unbinned pixels, as in AcquireOne.
        const short b = std::max<short>(grabber->GetBinning(), 1);
        SpotRect area
            = { short(source.top * b), short(source.left * b), short(source.bottom * b), short(source.right * b) };
        grabber->FailSpotErr(SpotSetValue(kSpotImageRect, &area));
        const short channel = ChannelOf(grabber->GetColourMode());
        if (channel == kNoChannel)
            return;
        // Held for the whole live call, because the library keeps writing to this address until
        // the abort flag stops it.
        CGWLocker lock(*liveImage, false);
        grabber->FailSpotErr(
            SpotGetLiveImages(1, channel, 0, 0, 0, liveImage->GetBaseAddress(), liveImage->GetRowBytes()));
    } catch (...) {
        // The stream ends; a waiting preview gets a cleared image.
    }
}

void CSPOTLiveThread::Callback(long status, long)
{
    if (status != kSpotStatusLiveImage)
        return;
    callbackThread = CThread::GetCurrentThreadID();
    ++framesSeen;
    if (framesToSkip > 0)
        framesToSkip = framesToSkip - 1;
    else
        frameReady = 1;
}

void CSPOTLiveThread::Abort()
{
    grabber->Trace(CBetterString("Enter CSPOTLiveThread::Abort()"));
    // Repeated on each turn because ThreadEntry clears the flag when it begins, which would lose a
    // single request. Called on the streaming thread itself, this would never end.
    while (running) {
        *grabber->AbortFlag() = 1;
        CThread::Yield(0);
    }
    // Needed for an image whose thread never started.
    DeleteLiveImage();
    grabber->Trace(CBetterString("Exit CSPOTLiveThread::Abort()"));
}
