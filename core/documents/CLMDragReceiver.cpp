/*
 * Unpacks a drop on the layer view and passes its data on, flavour by flavour. ReceiveHandler
 * checks that the drag is wanted and turns a CException into an error code, and UnpackDrop walks
 * the items and their flavours, both numbered from 1.
 */
#include "documents/CLMDragReceiver.h"

#include "documents/CLayerPanorama.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "views/BusyCursors.h"

#include <memory>

namespace {

enum : OSType { kClearFlavour = 'klir', kLayerMoveFlavour = 'LMM+' };

void FailIfDragError(OSErr error)
{
    if (error != noErr)
        Failure(error, 0);
}

} // namespace

CLMDragReceiver::CLMDragReceiver(CLayerPanorama* view)
    : CDragMgrReceiver(view)
    , itsPanorama(view)
{
}

OSErr CLMDragReceiver::ReceiveHandler(WindowRef, DragRef drag)
{
    currentDrag = drag;
    if (!canAccept || !inView)
        return noErr;
    try {
        RemoveHilite();
        UnpackDrop(drag);
    } catch (const CException& failure) {
        return OSErr(failure.error);
    }
    return noErr;
}

void CLMDragReceiver::UnpackDrop(DragRef drag)
{
    SetWatchCursor();
    UInt16 items = 0;
    FailIfDragError(CountDragItems(drag, &items));
    Point mouse;
    FailIfDragError(GetDragMouse(drag, &mouse, nullptr));
    DragAttributes attributes = 0;
    FailIfDragError(GetDragAttributes(drag, &attributes));
    // GlobalToLocal converts for the current port, so the panorama has to be prepared first.
    itsPanorama->Prepare(true);
    GlobalToLocal(&mouse);
    // Item index 0 with no data marks the start, sent once before the first item.
    itsPanorama->Drop(mouse, kClearFlavour, 0, nullptr, 0, short(items));
    for (UInt16 index = 1; index <= items; ++index) {
        DragItemRef item;
        FailIfDragError(GetDragItemReferenceNumber(drag, index, &item));
        UInt16 flavours = 0;
        FailIfDragError(CountDragItemFlavors(drag, item, &flavours));
        for (UInt16 flavourIndex = 1; flavourIndex <= flavours; ++flavourIndex) {
            FlavorType type;
            FailIfDragError(GetFlavorType(drag, item, flavourIndex, &type));
            // A layer-move record names a document of this process: one from elsewhere is not read.
            if (type == kLayerMoveFlavour && !(attributes & kDragInsideSenderApplication))
                continue;
            Size size = 0;
            FailIfDragError(GetFlavorDataSize(drag, item, type, &size));
            std::unique_ptr<char[]> data(new (std::nothrow) char[size_t(size) + 1]);
            if (!data)
                Failure(memFullErr, 0);
            FailIfDragError(GetFlavorData(drag, item, type, data.get(), &size, 0));
            // The first nonzero result ends the whole drop; flavours already handed over are not
            // taken back. The buffer is freed after each call, so data is valid only during Drop.
            if (short result = itsPanorama->Drop(mouse, type, size, data.get(), short(index), short(items)))
                Failure(result, 0);
        }
    }
}
