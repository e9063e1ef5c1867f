#pragma once

// The Drag Manager: drags of items with typed flavours between windows of the program. TrackDrag
// follows the mouse from the press that started the drag until its release, telling the tracking
// handlers of the windows it passes, and gives the drop to the receive handlers of the window under
// the release.
//
// Tracking messages, per handler: enter handler when the drag first reaches a window the handler
// serves, enter window, in window (on entering and at every movement), leave window, and leave handler
// once the drag is over a window the handler does not serve. On a drop the window's receive handlers
// are called in the order they were installed until one answers noErr; the window's tracking handlers
// then get leave window and leave handler. A handler is the same handler in every window it was
// installed for (procedures compare equal). Handlers installed for no window serve every window, after
// the window's own.

#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/ui/Windows.h"

typedef struct OpaqueDragRef* DragRef;
typedef DragRef DragReference;
typedef UInt32 DragItemRef;
typedef OSType FlavorType;
typedef UInt32 FlavorFlags;
typedef SInt16 DragTrackingMessage;
typedef UInt32 DragImageFlags;
typedef UInt32 DragBehaviors;

enum {
    badDragRefErr = -1850,
    badDragItemErr = -1851,
    badDragFlavorErr = -1852,
    duplicateFlavorErr = -1853,
    cantGetFlavorErr = -1854,
    duplicateHandlerErr = -1855,
    handlerNotFoundErr = -1856,
    dragNotAcceptedErr = -1857
};

enum : DragTrackingMessage {
    kDragTrackingEnterHandler = 1,
    kDragTrackingEnterWindow = 2,
    kDragTrackingInWindow = 3,
    kDragTrackingLeaveWindow = 4,
    kDragTrackingLeaveHandler = 5
};

enum : FlavorFlags {
    flavorSenderOnly = 0x0001,
    flavorSenderTranslated = 0x0002,
    flavorNotSaved = 0x0004,
    flavorSystemTranslated = 0x0100,
    flavorDataPromised = 0x0200
};

enum : DragImageFlags {
    kDragStandardTranslucency = 0,
    kDragDarkTranslucency = 1,
    kDragDarkerTranslucency = 2,
    kDragOpaqueTranslucency = 3,
    kDragRegionAndImage = 0x10
};

enum : DragBehaviors { kDragBehaviorNone = 0, kDragBehaviorZoomBackAnimation = 1 };

typedef UInt32 DragAttributes;
enum : DragAttributes {
    kDragHasLeftSenderWindow = 1 << 0,
    kDragInsideSenderApplication = 1 << 1,
    kDragInsideSenderWindow = 1 << 2
};

typedef SInt16 ZoomAcceleration;
enum : ZoomAcceleration { kZoomNoAcceleration = 0, kZoomAccelerate = 1, kZoomDecelerate = 2 };

typedef OSErr (*DragTrackingHandlerProcPtr)(
    DragTrackingMessage message, WindowRef theWindow, void* handlerRefCon, DragRef theDrag);
typedef OSErr (*DragReceiveHandlerProcPtr)(WindowRef theWindow, void* handlerRefCon, DragRef theDrag);
typedef DragTrackingHandlerProcPtr DragTrackingHandlerUPP;
typedef DragReceiveHandlerProcPtr DragReceiveHandlerUPP;

inline DragTrackingHandlerUPP NewDragTrackingHandlerUPP(DragTrackingHandlerProcPtr proc)
{
    return proc;
}
inline DragReceiveHandlerUPP NewDragReceiveHandlerUPP(DragReceiveHandlerProcPtr proc)
{
    return proc;
}
inline void DisposeDragTrackingHandlerUPP(DragTrackingHandlerUPP)
{
}
inline void DisposeDragReceiveHandlerUPP(DragReceiveHandlerUPP)
{
}

// ---- Handlers ----------------------------------------------------------------------------------------

// theWindow null: every window. duplicateHandlerErr when the procedure is installed for that window
// already; handlerNotFoundErr when removing one that is not.
OSErr InstallTrackingHandler(DragTrackingHandlerUPP trackingHandler, WindowRef theWindow, void* handlerRefCon);
OSErr InstallReceiveHandler(DragReceiveHandlerUPP receiveHandler, WindowRef theWindow, void* handlerRefCon);
OSErr RemoveTrackingHandler(DragTrackingHandlerUPP trackingHandler, WindowRef theWindow);
OSErr RemoveReceiveHandler(DragReceiveHandlerUPP receiveHandler, WindowRef theWindow);

// ---- Making a drag -----------------------------------------------------------------------------------

OSErr NewDrag(DragRef* theDrag);
// badDragRefErr for a drag that is unknown or being tracked.
OSErr DisposeDrag(DragRef theDrag);
// The item is made by its first flavour. A null dataPtr promises the data (SetDragItemFlavorData gives
// it later). duplicateFlavorErr for a type the item has already.
OSErr AddDragItemFlavor(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, const void* dataPtr, Size dataSize,
    FlavorFlags theFlags);
// Replaces the flavour's data from dataOffset on (the data grows as needed).
OSErr SetDragItemFlavorData(
    DragRef theDrag, DragItemRef theItemRef, FlavorType theType, const void* dataPtr, Size dataSize, UInt32 dataOffset);
// Global coordinates.
OSErr SetDragItemBounds(DragRef theDrag, DragItemRef theItemRef, const Rect* itemBounds);
OSErr GetDragItemBounds(DragRef theDrag, DragItemRef theItemRef, Rect* itemBounds);
// The image that follows the mouse, offset from it; the drag keeps the pixel map handle, which must
// live until the drag is disposed.
OSErr SetDragImage(
    DragRef theDrag, PixMapHandle imagePixMap, RgnHandle imageRgn, Point imageOffsetPt, DragImageFlags theImageFlags);
OSErr ChangeDragBehaviors(DragRef theDrag, DragBehaviors inBehaviorsToSet, DragBehaviors inBehaviorsToClear);
OSErr GetDragBehaviors(DragRef theDrag, DragBehaviors* outBehaviors);

// Follows the mouse from theEvent (the press) until the release. noErr when a receive handler took the
// drop; userCanceledErr when nobody took it or the user pressed Escape or Cmd-period; paramErr while
// another drag is tracked. dragRegion (global) is the outline the user sees; it may be null.
OSErr TrackDrag(DragRef theDrag, const EventRecord* theEvent, RgnHandle dragRegion);

// ---- Reading a drag ----------------------------------------------------------------------------------

OSErr CountDragItems(DragRef theDrag, UInt16* numItems);
// index counts from 1.
OSErr GetDragItemReferenceNumber(DragRef theDrag, UInt16 index, DragItemRef* theItemRef);
OSErr CountDragItemFlavors(DragRef theDrag, DragItemRef theItemRef, UInt16* numFlavors);
OSErr GetFlavorType(DragRef theDrag, DragItemRef theItemRef, UInt16 index, FlavorType* theType);
OSErr GetFlavorFlags(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, FlavorFlags* theFlags);
OSErr GetFlavorDataSize(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, Size* dataSize);
// Copies at most *dataSize bytes from dataOffset on and sets *dataSize to the number copied.
// cantGetFlavorErr for a promise not yet kept; paramErr for an offset past the end.
OSErr GetFlavorData(
    DragRef theDrag, DragItemRef theItemRef, FlavorType theType, void* dataPtr, Size* dataSize, UInt32 dataOffset);
// Global; during tracking where the mouse is, afterwards where it was released. Pinned is the same place.
OSErr GetDragMouse(DragRef theDrag, Point* mouse, Point* globalPinnedMouse);
OSErr GetDragOrigin(DragRef theDrag, Point* globalInitialMouse);
OSErr GetDragModifiers(DragRef theDrag, SInt16* modifiers, SInt16* mouseDownModifiers, SInt16* mouseUpModifiers);
// Inside sender application: the drag was made by this program (a drag from another program never is);
// inside sender window: the mouse is over the window in which the drag started; has left sender window: it
// has been outside that window since.
OSErr GetDragAttributes(DragRef theDrag, DragAttributes* flags);

// ---- Highlighting ------------------------------------------------------------------------------------

// Draws a 2-pixel band just inside (or outside) hiliteFrame, in the current port's coordinates and
// foreground colour. HideDragHilite erases it with the background of the port it was drawn in; leaving
// the window hides it as well.
OSErr ShowDragHilite(DragRef theDrag, RgnHandle hiliteFrame, Boolean inside);
OSErr HideDragHilite(DragRef theDrag);

// ---- Zooming -----------------------------------------------------------------------------------------

// The animation from one global rectangle to another. The screen shows no animation (nothing is left
// drawn); paramErr for a step count outside 4..25 or an unknown acceleration.
OSErr ZoomRects(const Rect* fromRect, const Rect* toRect, SInt16 zoomSteps, ZoomAcceleration acceleration);

namespace toolbox {

// Removes the tracking and receive handlers installed for a window that is going away.
void ForgetDragHandlersOf(WindowRef window);

// A drag as it arrives from another program: made and tracked as any other, but not from this one.
OSErr NewDragFromOtherProgram(DragRef* theDrag);

// Gives a drag from another program, released at where (global), to the window there as TrackDrag does: the
// window's tracking handlers see it enter, its receive handlers get the drop, then it leaves. noErr when a receive
// handler took the drop and read its data; dragNotAcceptedErr when none did.
OSErr DropFromOtherProgram(DragRef theDrag, Point where);

} // namespace toolbox
