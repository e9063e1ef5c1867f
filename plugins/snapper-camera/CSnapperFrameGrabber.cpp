/*
 * Runs the part of a grab that is the same for the Snapper boards and leaves the capture itself to
 * subclass methods. InitSnappers fills a static table of base handles, and InitSnapper picks one
 * from it and creates the library objects the grabber owns. Both preview and capture start
 * snapping when needed. CapturePreview grabs into previewImage, while CaptureFrame first gets a
 * preview grab out of the way and then grabs into the caller's image. The flags snapping,
 * capturing and aborting, with the two thread ids, tell these paths what is under way.
 */
#include "CSnapperFrameGrabber.h"

#include "CSnapperCamera.h"
#include "SnapperGlue.h"
#include "SnapperLibrary.h"

#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/base/MacErrors.h"
#include "views/BusyCursors.h"

#include <chrono>
#include <utility>

// Shared by the grabbers. A zero marks an empty slot, which FindBoard and FinaliseSnappers skip.
ASLHandle CSnapperFrameGrabber::sBaseHandles[kSnapperBoardSlots] = {};

namespace {

enum : std::uint32_t { kGrabFlag = 1, kDataPointer = 100, kBoardTypeParameter = 9, kCaptureModuleParameter = 6 };
enum : short { kStandardGreyTable = 40, kDirectSlack = 64 };

bool SameRect(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

Rect BoundsOf(const CGWorld& image)
{
    Rect bounds;
    image.GetSize(&bounds);
    return bounds;
}

// The products are narrowed to 16 bits, so the scaled values must stay within that range. With
// factor 2, a 100 x 50 area at 10, 20 becomes 200 x 100 at 20, 40.
ASLROI Scaled(short x, short y, short width, short height, long factor)
{
    return { std::int16_t(x * factor), std::int16_t(y * factor), std::int16_t(width * factor),
        std::int16_t(height * factor) };
}

} // namespace

CSnapperFrameGrabber::CSnapperFrameGrabber()
{
    SetPlugIn(gSnapperCamera ? gSnapperCamera->GetPlugIn() : nullptr);
    UseErrorLog();
}

CSnapperFrameGrabber::~CSnapperFrameGrabber()
{
    DontUseErrorLog();
    // AbortCapture is pure virtual by now, so the flag is just cleared and StopSnapping is not
    // called.
    snapping = false;
    delete previewImage;
    previewImage = nullptr;
    FinaliseSnapper();
}

// Stops at the first error, which leaves the remaining slots as they were. The low 16 bits of a
// good status are the handle.
void CSnapperFrameGrabber::InitSnappers()
{
    for (ASLHandle& slot : sBaseHandles) {
        const ASLStatus status = BASE_create(0);
        if (ASLErrorOf(status))
            return;
        slot = status & 0xFFFF;
    }
}

void CSnapperFrameGrabber::FinaliseSnappers()
{
    for (ASLHandle& slot : sBaseHandles) {
        if (slot)
            BASE_destroy(slot);
        slot = 0;
    }
}

// The low three bits of the board's parameter are masked off before comparing: 0x2B matches type
// 0x28. A type with any of those bits set can therefore match no board.
ASLHandle CSnapperFrameGrabber::FindBoard(std::uint8_t type)
{
    for (ASLHandle slot : sBaseHandles)
        if (slot && (BASE_get_parameter(slot, kBoardTypeParameter) & 0xF8) == type)
            return slot;
    FailASLError(ASLError(kSnapperNoBoard));
    return 0;
}

void CSnapperFrameGrabber::InitSnapper(std::uint8_t type)
{
    baseBoard = FindBoard(type);
    boardType = type;
    snapper = BASE_get_parameter(baseBoard, kCaptureModuleParameter) & 0xFFFF;
    if (!snapper)
        FailASLError(ASLError(kSnapperNoBoard));
    // If a later step fails, the guard releases whatever has been created so far. FinaliseSnapper
    // skips handles that are still zero.
    ScopeGuard undo([this] { FinaliseSnapper(); });
    ASLStatus status = TMG_image_create();
    FailASLError(status);
    imageObject = status & 0xFFFF;
    status = TMG_display_create();
    FailASLError(status);
    display = status & 0xFFFF;
    LogSnapperInfo(baseBoard);
    undo.Dismiss();
}

void CSnapperFrameGrabber::FinaliseSnapper()
{
    if (imageObject) {
        TMG_image_set_flags(imageObject, kGrabFlag, 0);
        TMG_image_destroy(imageObject);
    }
    if (display)
        TMG_display_destroy(display);
    // Zeroed so that a second call, such as the destructor's, finds nothing to release.
    imageObject = display = 0;
}

ASLHandle CSnapperFrameGrabber::GetSnapper()
{
    return snapper;
}

ASLHandle CSnapperFrameGrabber::GetBaseBoard()
{
    return baseBoard;
}

void CSnapperFrameGrabber::ForceLUTUpdate()
{
    lutUpdateForced = true;
}

bool CSnapperFrameGrabber::IsAborting()
{
    return aborting;
}

// Restarts if already snapping, and does nothing without a board. The flag is set last, so a
// failure in CalcRects or SetupCaptureMode leaves the grabber not snapping.
void CSnapperFrameGrabber::StartSnapping()
{
    if (snapping)
        StopSnapping();
    if (!snapper)
        return;
    aborting = false;
    captureStarted = false;
    CalcRects();
    SetupCaptureMode();
    snapping = true;
}

// Failures of the abort and of the wait, including the wait's timeout, are swallowed, so the flag
// is cleared in any case and the caller can go on tearing down.
void CSnapperFrameGrabber::StopSnapping()
{
    try {
        AbortCapture();
    } catch (...) {
    }
    try {
        WaitCaptureFinished();
    } catch (...) {
    }
    snapping = false;
}

void CSnapperFrameGrabber::SetupPreview()
{
    if (!snapping)
        StartSnapping();
    CalcRects();
    MakePreviewGW(&frameRect);
    CFrameGrabber::SetupPreview();
}

CGWorld* CSnapperFrameGrabber::CapturePreview(Rect*)
{
    if (!previewRunning)
        SetupPreview();
    if (!previewImage || !snapping)
        return nullptr;
    // Lets TearDownPreview and CaptureFrame see whether the grab under way is the preview's, by
    // comparing with capturingThread. The guard resets it when the grab fails too.
    previewThread = CThread::GetCurrentThreadID();
    ScopeGuard clear([this] { previewThread = 0; });
    CGWLocker lock(previewImage, false);
    GrabOneFrame(previewImage, nullptr, nullptr);
    return previewImage;
}

void CSnapperFrameGrabber::TearDownPreview()
{
    // A capture still holding its lock goes on needing the board, so snapping continues in that
    // case.
    if (captureLockCount == 0)
        StopSnapping();
    CFrameGrabber::TearDownPreview();
    if (previewImage) {
        // A preview grab still running must be aborted before the image it was given is deleted.
        if (previewThread && previewThread == capturingThread)
            AbortCapture();
        delete previewImage;
        previewImage = nullptr;
    }
}

void CSnapperFrameGrabber::StartCapture()
{
    if (!snapping)
        StartSnapping();
    CalcRects();
    CFrameGrabber::StartCapture();
}

void CSnapperFrameGrabber::CaptureFrame(CGWorld* image, Rect* source, Rect* destination)
{
    if (!image)
        return;
    Rect from, to;
    const Rect bounds = BoundsOf(*image);
    // Both rectangles are needed. With either one missing, both are worked out from the image's
    // bounds.
    if (source && destination) {
        from = *source;
        to = *destination;
    } else {
        Rect requested = bounds;
        MakeTargetRects(&requested, &from, &to);
    }
    // When the target does not cover the whole image, the grab would leave old pixels around it,
    // so the image is cleared first.
    if (!(bounds.left >= to.left && bounds.top >= to.top && bounds.right <= to.right && bounds.bottom <= to.bottom))
        image->Clear();
    // Aborting the preview's grab spares this capture from waiting for it to run its course.
    if (previewThread && previewThread == capturingThread)
        AbortCapture();
    WaitCaptureFinished();
    GrabOneFrame(image, &from, &to);
}

void CSnapperFrameGrabber::FinishCapture()
{
    CFrameGrabber::FinishCapture();
    // The lock count is looked at after the base class has finished its part, and a running
    // preview keeps the board snapping.
    if (captureLockCount == 0 && snapping && !previewRunning)
        StopSnapping();
}

long CSnapperFrameGrabber::PixelsPerRow(CGWorld& image)
{
    // The mask drops the flag bits at the top of a pixel map's row bytes. At depth 16, 1312 bytes
    // give 656 pixels. The depth must be at least 8.
    return (image.GetRowBytes() & 0x3FFF) / (image.GetDepth() / 8);
}

// Prepares the library for one grab and returns the address to write to. After success the caller
// owes a TearDownOneGrab; after a failure the guard has already called it.
void* CSnapperFrameGrabber::SetupOneGrab(CGWorld* image, Rect* source, Rect* destination)
{
    buffered = !CanGoDirectToGWorld(image);
    const long rowPixels = PixelsPerRow(*image);
    const short destinationHeight = short(destination->bottom - destination->top);
    // Going direct needs the board's largest area to hold whole rows with their padding, room to
    // the right of the source, and a destination equal to the entire image. Otherwise the grab
    // goes through the buffer.
    if (maxRect.right - maxRect.left < rowPixels || maxRect.bottom - maxRect.top < destinationHeight
        || source->right + kDirectSlack > maxRect.right || !SameRect(*destination, BoundsOf(*image)))
        buffered = true;
    FailASLError(TMG_image_set_flags(imageObject, kGrabFlag, 1));
    ScopeGuard undo([this, image] { TearDownOneGrab(image); });
    ASLROI roi;
    if (buffered) {
        roi = Scaled(source->left, source->top, short(source->right - source->left),
            short(source->bottom - source->top), subSample);
        SetupBufferedGrab(image, &roi);
        FailASLError(TMG_display_init(display, image->GetPixMap(false)));
        ASLROI shown;
        RectToASLROI(*destination, shown);
        FailASLError(TMG_display_set_ROI(display, 1, &shown));
        UseNormalLUT();
    } else {
        FailASLError(TMG_image_set_ptr(imageObject, kDataPointer, image->GetBaseAddress()));
        // The width is that of a full row in memory, not of the source, so that successive lines
        // land on the image's own rows.
        roi = Scaled(source->left, source->top, short(rowPixels), destinationHeight, subSample);
        SetupDirectGrab(image, &roi);
        if (NeedInverseLUTforGWorld(image))
            UseInverseLUT();
        else
            UseNormalLUT();
    }
    void* address = GrabAddress();
    undo.Dismiss();
    return address;
}

void CSnapperFrameGrabber::UseNormalLUT()
{
    // lutUpdateForced starts out true, so the first grab loads a table whatever inverseLUTLoaded
    // says.
    if (inverseLUTLoaded || lutUpdateForced) {
        SetNormalLUT();
        inverseLUTLoaded = false;
    }
}

void CSnapperFrameGrabber::UseInverseLUT()
{
    if (!inverseLUTLoaded || lutUpdateForced) {
        SetInverseLUT();
        inverseLUTLoaded = true;
    }
}

void* CSnapperFrameGrabber::GrabAddress()
{
    // Cleared here because SetupOneGrab has chosen and loaded the table just before.
    lutUpdateForced = false;
    void* address = TMG_image_get_ptr(imageObject, kDataPointer);
    if (!address)
        Failure(memFullErr, 0);
    return address;
}

void CSnapperFrameGrabber::TearDownOneGrab(CGWorld*)
{
    TMG_image_set_flags(imageObject, kGrabFlag, 0);
    // In a direct grab the data belongs to the caller's image, so the pointer is dropped without
    // freeing anything.
    if (buffered && TMG_image_get_ptr(imageObject, kDataPointer))
        TMG_image_free_data(imageObject);
    FailASLError(TMG_image_set_ptr(imageObject, kDataPointer, nullptr));
}

bool CSnapperFrameGrabber::CanGoDirectToGWorld(CGWorld*)
{
    // Grabs are buffered unless a subclass overrides this.
    return false;
}

bool CSnapperFrameGrabber::NeedInverseLUTforGWorld(CGWorld* image)
{
    return image && image->GetDepth() == 8 && image->GetColourInfo() == kStandardGreyTable;
}

void CSnapperFrameGrabber::WaitCaptureFinished()
{
    if (!capturing)
        return;
    SetWatchCursor();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSnapperWaitMilliseconds);
    // Yielding lets the capturing thread run and clear the flag. The steady clock keeps the limit
    // unaffected by changes to the system time.
    while (capturing && std::chrono::steady_clock::now() < until)
        CThread::Yield(0);
    if (capturing)
        Failure(kSnapperBusy, 0);
}

void CSnapperFrameGrabber::BroadcastControlChange(long id)
{
    // The change record lives on the stack, so receivers must not keep its address.
    TGrabberControlChange change = { SInt32(id), GetControlValue(id) };
    BroadcastChange(kGrabberControlChanged, &change);
}

void CSnapperFrameGrabber::CheckAbort()
{
    if (aborting)
        Failure(kSnapperAborted, 0);
}

void CSnapperFrameGrabber::ByteSwap(void* buffer, long byteCount)
{
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    // With an odd count the last byte stays as it is.
    for (long i = 0; i + 1 < byteCount; i += 2)
        std::swap(bytes[i], bytes[i + 1]);
}
