/*
 * Builds one Drag Manager drag and tracks it. Construction makes the drag reference and an empty
 * outline; flavours, item bounds, outline and image are then attached, and StartDrag hands them to
 * TrackDrag with the hit point. Local coordinates are converted through the current port, so the
 * port they were measured in must be current at those calls.
 */
#include "views/CDragMgrSender.h"

#include "foundation/Failure.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/Gestalt.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/storage/MacMemory.h"
#include "views/COffscreenBuffer.h"

namespace {

enum : SInt32 { kDragManagerBits = 1 | 4, kImageSupportBit = 4 };
enum : OSErr { kNoDragManager = 371 };
enum : DragImageFlags { kDragImageFlags = 17 };

// The global position of the current port's local (0, 0).
Point LocalOrigin()
{
    Point origin { 0, 0 };
    LocalToGlobal(&origin);
    return origin;
}

} // namespace

CDragMgrSender::CDragMgrSender()
    : itsDrag(nullptr)
    , dragRegion(nullptr)
    , hitPoint { 0, 0 }
    , hasDragManager(false)
    , hasImageSupport(false)
    , imageOffset { 0, 0 }
    , itsImage(nullptr)
{
    CheckDragManagerInfo();
    if (!hasDragManager)
        Failure(kNoDragManager, 0);
    FailIfOSErr(NewDrag(&itsDrag));
    dragRegion = NewRgn();
    // A constructor that throws gets no destructor call, so the drag made above is disposed here.
    if (!dragRegion) {
        DisposeDrag(itsDrag);
        Failure(memFullErr, 0);
    }
}

CDragMgrSender::~CDragMgrSender()
{
    // The drag goes before the image, whose pixels it may still refer to.
    if (itsDrag)
        DisposeDrag(itsDrag);
    if (dragRegion)
        DisposeRgn(dragRegion);
    delete itsImage;
}

void CDragMgrSender::CheckDragManagerInfo()
{
    SInt32 response = 0;
    // Both mask bits must be set: a response of 1 gives 1 and fails, 7 gives 5 and passes.
    hasDragManager
        = Gestalt(gestaltDragMgrAttr, &response) == noErr && (response & kDragManagerBits) == kDragManagerBits;
    hasImageSupport = hasDragManager && (response & kImageSupportBit) != 0;
}

void CDragMgrSender::AddFlavour(unsigned long item, Handle data, unsigned long type, unsigned long flags)
{
    OSErr error = noErr;
    if (!data) {
        error = AddDragItemFlavor(itsDrag, DragItemRef(item), FlavorType(type), nullptr, 0, FlavorFlags(flags));
    } else {
        // The call gets a bare pointer into the block, so the handle is locked meanwhile; the
        // error waits until the caller's lock state is back.
        SInt8 state = HGetState(data);
        HLock(data);
        error = AddDragItemFlavor(
            itsDrag, DragItemRef(item), FlavorType(type), *data, GetHandleSize(data), FlavorFlags(flags));
        HSetState(data, state);
    }
    FailIfOSErr(error);
}

void CDragMgrSender::AddFlavourReference(unsigned long item, unsigned long type, unsigned long flags)
{
    AddFlavour(item, nullptr, type, flags);
}

void CDragMgrSender::SetItemBounds(unsigned long item, Rect* bounds)
{
    // Shifts the caller's rectangle in place: with the port's origin at global 100, a left edge of
    // 10 becomes 110. Passing the same rectangle again would shift it twice.
    Point origin = LocalOrigin();
    OffsetRect(bounds, origin.h, origin.v);
    FailIfOSErr(SetDragItemBounds(itsDrag, DragItemRef(item), bounds));
}

void CDragMgrSender::AddRegion(RgnHandle region)
{
    Point origin = LocalOrigin();
    OffsetRgn(region, origin.h, origin.v);
    UnionRgn(dragRegion, region, dragRegion);
}

void CDragMgrSender::SetHitPoint(Point local)
{
    LocalToGlobal(&local);
    hitPoint = local;
}

Point CDragMgrSender::GetHitPoint()
{
    return hitPoint;
}

void CDragMgrSender::SetDragImagePicture(PicHandle picture, Point offset)
{
    if (!hasImageSupport)
        return;
    if (!picture)
        Failure(memFullErr, 0);
    Rect bounds;
    QDGetPictureBounds(picture, &bounds);
    OffsetRect(&bounds, -bounds.left, -bounds.top);
    delete itsImage;
    // Cleared first, so a failure while making the new buffer leaves no deleted pointer for the
    // destructor.
    itsImage = nullptr;
    itsImage = new COffscreenBuffer(bounds, 8);
    itsImage->DrawPicture(picture, bounds);
    imageOffset = offset;
    // The drag shows the pixels until it goes: they stay locked as long as the image lives.
    itsImage->Lock();
    OSErr error = SetDragImage(itsDrag, itsImage->GetPixMap(), nullptr, offset, kDragImageFlags);
    if (error) {
        delete itsImage;
        itsImage = nullptr;
        Failure(error, 0);
    }
}

Boolean CDragMgrSender::StartDrag()
{
    // TrackDrag wants the mouse-down that began the drag, so one is made up from the hit point,
    // which is (0, 0) until SetHitPoint is called.
    EventRecord event {};
    event.what = mouseDown;
    event.message = 0;
    event.when = TickCount();
    event.where = hitPoint;
    event.modifiers = 0;
    OSErr error = TrackDrag(itsDrag, &event, dragRegion);
    if (error == userCanceledErr)
        return false;
    FailIfOSErr(error);
    return true;
}
