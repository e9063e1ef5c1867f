/*
 * Runs drags from creation to drop: a drag gathers items with typed flavours of data, is tracked
 * across windows, and is offered to receive handlers where it ends. The live drags, the one being
 * tracked and the two handler lists are shared state at file level. TrackDrag follows the mouse
 * and DropFromOtherProgram jumps straight to a point, but both drive a DragTracker, which sends
 * the tracking messages, and then call Drop on the window it reached. Handlers read the drag
 * through the accessor functions while that runs. A drag must be filled before it is tracked or
 * dropped, and DisposeDrag refuses it until that has ended.
 */
#include "toolbox/ui/Drag.h"

#include "toolbox/events/EventQueue.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/Regions.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace {

struct Flavor {
    FlavorType type = 0;
    FlavorFlags flags = 0;
    std::vector<UInt8> data;
    // Set when the flavour was added without data; SetDragItemFlavorData clears it, and until then
    // GetFlavorData refuses to read.
    bool promised = false;
};

struct DragItem {
    DragItemRef ref = 0;
    Rect bounds {};
    std::vector<Flavor> flavors;
};

// A proc and its window together identify an entry; refCon is just handed back to the proc and
// plays no part in matching.
template <typename Proc> struct Handler {
    Proc proc = nullptr;
    WindowRef window = nullptr; // null: every window
    void* refCon = nullptr;
};
typedef Handler<DragTrackingHandlerUPP> TrackingHandler;
typedef Handler<DragReceiveHandlerUPP> ReceiveHandler;

std::vector<TrackingHandler> gTrackingHandlers;
std::vector<ReceiveHandler> gReceiveHandlers;

} // namespace

// The state behind a DragRef. The drag owns its items and the hilite region, while image is a
// handle it merely remembers. mouse is the last point given to the tracker, in global coordinates.
struct OpaqueDragRef {
    std::vector<DragItem> items;
    Point origin {};
    Point mouse {};
    SInt16 downModifiers = 0;
    SInt16 upModifiers = 0;
    PixMapHandle image = nullptr;
    Point imageOffset {};
    DragImageFlags imageFlags = 0;
    DragBehaviors behaviors = kDragBehaviorZoomBackAnimation;
    bool tracking = false;
    bool fromThisProgram = true;
    bool dataRead = false; // a handler has read flavour data since the drop began
    WindowRef senderWindow = nullptr;
    // Sticky: once the drag has been outside the sender's window this stays true even if it comes
    // back, until TrackDrag starts again.
    bool leftSenderWindow = false;
    RgnHandle hilite = nullptr; // the band drawn by ShowDragHilite, in hilitePort's coordinates
    GrafPtr hilitePort = nullptr;
};

namespace {

std::set<DragRef> gDrags;
// Non-null while a drag is tracked or dropped. Both entry points refuse to start when it is set,
// so a handler cannot begin a second drag from inside the first.
DragRef gTrackedDrag = nullptr;

// Looks the pointer up without following it, so a null or already disposed reference gives
// badDragRefErr instead of a read of freed memory. Callers must test this before touching any
// field.
bool Known(DragRef drag)
{
    return drag && gDrags.count(drag);
}

// The pointer leads into the items vector, so adding another item can invalidate it.
DragItem* FindItem(DragRef drag, DragItemRef ref)
{
    auto found = std::find_if(drag->items.begin(), drag->items.end(), [&](const DragItem& i) { return i.ref == ref; });
    return found == drag->items.end() ? nullptr : &*found;
}

Flavor* FindFlavor(DragItem& item, FlavorType type)
{
    auto found
        = std::find_if(item.flavors.begin(), item.flavors.end(), [&](const Flavor& f) { return f.type == type; });
    return found == item.flavors.end() ? nullptr : &*found;
}

// The flavour, or the error that says which part of the way to it is missing.
OSErr LookUp(DragRef drag, DragItemRef ref, FlavorType type, Flavor** flavor)
{
    if (!Known(drag))
        return badDragRefErr;
    DragItem* item = FindItem(drag, ref);
    if (!item)
        return badDragItemErr;
    *flavor = FindFlavor(*item, type);
    return *flavor ? OSErr(noErr) : OSErr(badDragFlavorErr);
}

// The same proc may be installed for several windows and once more for every window, since null
// counts as a window of its own here. Installing the same pair again with another refCon is still
// a duplicate and leaves the first refCon in place.
template <typename Proc> OSErr Install(std::vector<Handler<Proc>>& handlers, Proc proc, WindowRef window, void* refCon)
{
    if (!proc)
        return paramErr;
    for (const auto& h : handlers) {
        if (h.proc == proc && h.window == window)
            return duplicateHandlerErr;
    }
    handlers.push_back({ proc, window, refCon });
    return noErr;
}

// The window must match exactly: passing null removes the every-window entry and leaves those the
// proc has for particular windows.
template <typename Proc> OSErr Remove(std::vector<Handler<Proc>>& handlers, Proc proc, WindowRef window)
{
    auto found = std::find_if(
        handlers.begin(), handlers.end(), [&](const auto& h) { return h.proc == proc && h.window == window; });
    if (found == handlers.end())
        return handlerNotFoundErr;
    handlers.erase(found);
    return noErr;
}

// The window's own handlers first, then those for every window.
template <typename Proc>
std::vector<Handler<Proc>> HandlersFor(const std::vector<Handler<Proc>>& handlers, WindowRef window)
{
    // The result is a copy, so handlers that install or remove others while being called do not
    // disturb the loop over it.
    std::vector<Handler<Proc>> result;
    // Over no window nothing is served, not even the handlers for every window.
    if (!window)
        return result;
    for (const auto& h : handlers) {
        if (h.window == window)
            result.push_back(h);
    }
    for (const auto& h : handlers) {
        // The real window replaces the null one, so the proc learns which window the drag is over.
        // A proc installed both ways is listed twice.
        if (!h.window)
            result.push_back({ h.proc, window, h.refCon });
    }
    return result;
}

// Compares the proc alone, not the window. One proc installed for windows A and B therefore counts
// as the same handler when the drag passes from A to B.
bool Serves(const std::vector<TrackingHandler>& handlers, DragTrackingHandlerUPP proc)
{
    return std::any_of(handlers.begin(), handlers.end(), [&](const TrackingHandler& h) { return h.proc == proc; });
}

WindowRef WindowUnder(Point where)
{
    WindowRef window = nullptr;
    FindWindow(where, &window);
    return window;
}

// Follows one drag across the windows, sending the tracking messages.
class DragTracker {
public:
    explicit DragTracker(DragRef drag)
        : mDrag(drag)
    {
    }

    void MoveTo(Point where)
    {
        // The first call counts as a movement even when the point equals the drag's initial mouse
        // position.
        bool moved = !mStarted || where.h != mDrag->mouse.h || where.v != mDrag->mouse.v;
        mStarted = true;
        // Stored before any message goes out, so that a handler calling GetDragMouse sees the new
        // point.
        mDrag->mouse = where;
        WindowRef window = WindowUnder(where);
        if (window != mDrag->senderWindow)
            mDrag->leftSenderWindow = true;
        // Entering a window already sends an in-window message, so a change of window and a
        // movement inside one are handled as alternatives. A mouse at rest sends nothing.
        if (window != mWindow)
            Enter(window);
        else if (moved)
            Send(mHandlers, kDragTrackingInWindow);
    }

    // Leaves the window (and so every handler) the drag is over.
    void LeaveAll() { Enter(nullptr); }

    WindowRef Window() const { return mWindow; }

private:
    // Switches from the old window to the new one, either of which may be null. Going from A to B,
    // where P serves both and Q just A, P gets leave window, Q gets leave window and leave
    // handler, and P then gets enter window and in window. P sees no leave or enter handler
    // message, because it serves on both sides.
    void Enter(WindowRef window)
    {
        std::vector<TrackingHandler> next = HandlersFor(gTrackingHandlers, window);
        if (mWindow) {
            Send(mHandlers, kDragTrackingLeaveWindow);
            // Takes away a band the old window's handlers left drawn, before the next window's
            // handlers may draw their own.
            HideDragHilite(mDrag);
            for (const auto& h : mHandlers) {
                if (!Serves(next, h.proc))
                    Send({ h }, kDragTrackingLeaveHandler);
            }
        }
        for (const auto& h : next) {
            if (!Serves(mHandlers, h.proc))
                Send({ h }, kDragTrackingEnterHandler);
        }
        // Replaced after the enter-handler loop, which still needs the old list to tell which
        // procs are new.
        mWindow = window;
        mHandlers = next;
        Send(mHandlers, kDragTrackingEnterWindow);
        Send(mHandlers, kDragTrackingInWindow);
    }

    void Send(const std::vector<TrackingHandler>& handlers, DragTrackingMessage message)
    {
        for (const auto& h : handlers)
            h.proc(message, h.window, h.refCon, mDrag);
    }

    DragRef mDrag;
    WindowRef mWindow = nullptr;
    std::vector<TrackingHandler> mHandlers;
    bool mStarted = false;
};

bool IsKey(EventKind what)
{
    return what == keyDown || what == autoKey || what == keyUp;
}

// autoKey counts as well as keyDown, but releasing Escape does not cancel.
bool IsCancelKey(const EventRecord& event)
{
    UInt8 ch = UInt8(event.message & charCodeMask);
    return event.what != keyUp && (ch == 0x1B || (ch == '.' && (event.modifiers & cmdKey)));
}

// Takes the events at the front of the queue that are not the mouse's, so that the tracking wait sees
// the movements behind them: keys are read (Escape and Cmd-. cancel), the others set aside for later.
bool TakeNonMouseEvents(std::vector<EventRecord>& setAside)
{
    auto& queue = toolbox::EventQueue::Shared();
    bool cancelled = false;
    EventRecord front;
    // Stops at the first mouse record and leaves it in the queue for StillDown and WaitMouseUp to
    // find.
    while (queue.Front(&front) && front.what != toolbox::kMouseMoveRecord && front.what != mouseUp
        && front.what != mouseDown) {
        queue.PopFront();
        if (IsKey(front.what))
            cancelled = cancelled || IsCancelKey(front);
        else
            setAside.push_back(front);
    }
    return cancelled;
}

// Follows the mouse until the release; false when the user cancelled.
bool FollowMouse(DragTracker& tracker)
{
    std::vector<EventRecord> setAside;
    bool cancelled = false;
    Point where;
    // The queue is cleared of other events before StillDown is asked, and the assignment keeps the
    // reason the loop ended: true for a cancel, false for a release.
    while (!(cancelled = TakeNonMouseEvents(setAside)) && StillDown()) {
        GetGlobalMouse(&where);
        tracker.MoveTo(where);
    }
    if (!cancelled) {
        // Takes the mouse-up that ended the drag out of the queue, so the event loop does not see
        // it as a separate click. The position is then read once more, so that the drop goes to
        // the window under the release point.
        WaitMouseUp();
        GetGlobalMouse(&where);
        tracker.MoveTo(where);
    }
    // Posted back only after tracking ends; doing it inside the loop would make TakeNonMouseEvents
    // pick them up again. They keep their order among themselves.
    for (const EventRecord& event : setAside)
        toolbox::EventQueue::Shared().Post(event);
    return !cancelled;
}

// Offers the drag to the receive handlers in turn, the window's own first, and stops at the first
// that returns noErr. A null window has no handlers and gives false.
bool Drop(DragRef drag, WindowRef window)
{
    for (const auto& h : HandlersFor(gReceiveHandlers, window)) {
        if (h.proc(h.window, h.refCon, drag) == noErr)
            return true;
    }
    return false;
}

} // namespace

// ---- Handlers ----------------------------------------------------------------------------------------

OSErr InstallTrackingHandler(DragTrackingHandlerUPP trackingHandler, WindowRef theWindow, void* handlerRefCon)
{
    return Install(gTrackingHandlers, trackingHandler, theWindow, handlerRefCon);
}

OSErr InstallReceiveHandler(DragReceiveHandlerUPP receiveHandler, WindowRef theWindow, void* handlerRefCon)
{
    return Install(gReceiveHandlers, receiveHandler, theWindow, handlerRefCon);
}

OSErr RemoveTrackingHandler(DragTrackingHandlerUPP trackingHandler, WindowRef theWindow)
{
    return Remove(gTrackingHandlers, trackingHandler, theWindow);
}

OSErr RemoveReceiveHandler(DragReceiveHandlerUPP receiveHandler, WindowRef theWindow)
{
    return Remove(gReceiveHandlers, receiveHandler, theWindow);
}

namespace toolbox {

void ForgetDragHandlersOf(WindowRef window)
{
    // A null window would match the handlers installed for every window and remove them all.
    if (!window)
        return;
    auto ofWindow = [window](const auto& handler) { return handler.window == window; };
    std::erase_if(gTrackingHandlers, ofWindow);
    std::erase_if(gReceiveHandlers, ofWindow);
}

OSErr NewDragFromOtherProgram(DragRef* theDrag)
{
    OSErr error = NewDrag(theDrag);
    if (error == noErr)
        (*theDrag)->fromThisProgram = false;
    return error;
}

// Plays a whole drag at one point: enter messages, drop, leave messages. It takes only drags made
// by NewDragFromOtherProgram.
OSErr DropFromOtherProgram(DragRef theDrag, Point where)
{
    if (!Known(theDrag))
        return badDragRefErr;
    if (theDrag->fromThisProgram || gTrackedDrag)
        return paramErr;
    gTrackedDrag = theDrag;
    theDrag->tracking = true;
    theDrag->origin = where;
    // Cleared before the tracker runs, so data read by a tracking handler counts as well as data
    // read by a receive handler.
    theDrag->dataRead = false;
    DragTracker tracker(theDrag);
    tracker.MoveTo(where);
    theDrag->upModifiers = SInt16(GetCurrentKeyModifiers());
    // Drop has to run first, as dataRead is usually set by the handlers it calls. A handler that
    // returns noErr without calling GetFlavorData successfully does not count as taking the drag.
    bool taken = Drop(theDrag, tracker.Window()) && theDrag->dataRead;
    tracker.LeaveAll();
    theDrag->tracking = false;
    gTrackedDrag = nullptr;
    return taken ? OSErr(noErr) : OSErr(dragNotAcceptedErr);
}

} // namespace toolbox

// ---- Making a drag -----------------------------------------------------------------------------------

OSErr NewDrag(DragRef* theDrag)
{
    if (!theDrag)
        return paramErr;
    *theDrag = new OpaqueDragRef;
    gDrags.insert(*theDrag);
    return noErr;
}

// Refused during tracking, because the tracker and the functions around it go on using the drag
// after a handler returns. The hilite region is freed but not erased from the screen.
OSErr DisposeDrag(DragRef theDrag)
{
    if (!Known(theDrag) || theDrag->tracking)
        return badDragRefErr;
    if (theDrag->hilite)
        DisposeRgn(theDrag->hilite);
    gDrags.erase(theDrag);
    delete theDrag;
    return noErr;
}

// The first flavour given for an item reference creates the item, so items are numbered in the
// order they first appear here. Null data makes a promise, and dataSize is then not used:
// GetFlavorDataSize reports 0 until the data is set.
OSErr AddDragItemFlavor(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, const void* dataPtr, Size dataSize,
    FlavorFlags theFlags)
{
    if (!Known(theDrag))
        return badDragRefErr;
    if (dataSize < 0)
        return paramErr;
    DragItem* item = FindItem(theDrag, theItemRef);
    if (!item) {
        theDrag->items.push_back({ theItemRef, {}, {} });
        // Fetched again after push_back, which may have moved the vector's storage.
        item = &theDrag->items.back();
    }
    if (FindFlavor(*item, theType))
        return duplicateFlavorErr;
    Flavor flavor { theType, theFlags, {}, dataPtr == nullptr };
    if (dataPtr) {
        const UInt8* bytes = static_cast<const UInt8*>(dataPtr);
        flavor.data.assign(bytes, bytes + dataSize);
    }
    item->flavors.push_back(std::move(flavor));
    return noErr;
}

OSErr SetDragItemFlavorData(
    DragRef theDrag, DragItemRef theItemRef, FlavorType theType, const void* dataPtr, Size dataSize, UInt32 dataOffset)
{
    Flavor* flavor = nullptr;
    if (OSErr err = LookUp(theDrag, theItemRef, theType, &flavor))
        return err;
    if (!dataPtr || dataSize < 0)
        return paramErr;
    // The data grows to fit but never shrinks. With 4 bytes held, writing 3 at offset 6 makes end
    // 9: the size becomes 9, and bytes 4 and 5 are zero.
    size_t end = size_t(dataOffset) + size_t(dataSize);
    if (flavor->data.size() < end)
        flavor->data.resize(end);
    std::memcpy(flavor->data.data() + dataOffset, dataPtr, size_t(dataSize));
    flavor->promised = false;
    return noErr;
}

OSErr SetDragItemBounds(DragRef theDrag, DragItemRef theItemRef, const Rect* itemBounds)
{
    if (!Known(theDrag))
        return badDragRefErr;
    DragItem* item = FindItem(theDrag, theItemRef);
    if (!item)
        return badDragItemErr;
    if (!itemBounds)
        return paramErr;
    item->bounds = *itemBounds;
    return noErr;
}

OSErr GetDragItemBounds(DragRef theDrag, DragItemRef theItemRef, Rect* itemBounds)
{
    if (!Known(theDrag))
        return badDragRefErr;
    DragItem* item = FindItem(theDrag, theItemRef);
    if (!item)
        return badDragItemErr;
    if (!itemBounds)
        return paramErr;
    *itemBounds = item->bounds;
    return noErr;
}

OSErr SetDragImage(
    DragRef theDrag, PixMapHandle imagePixMap, RgnHandle, Point imageOffsetPt, DragImageFlags theImageFlags)
{
    if (!Known(theDrag))
        return badDragRefErr;
    // Just the handle is stored, and DisposeDrag does not dispose it, so the pixmap stays the
    // caller's to free.
    theDrag->image = imagePixMap;
    theDrag->imageOffset = imageOffsetPt;
    theDrag->imageFlags = theImageFlags;
    return noErr;
}

OSErr ChangeDragBehaviors(DragRef theDrag, DragBehaviors inBehaviorsToSet, DragBehaviors inBehaviorsToClear)
{
    if (!Known(theDrag))
        return badDragRefErr;
    // Clearing comes last, so a behaviour named in both masks ends up off.
    theDrag->behaviors = (theDrag->behaviors | inBehaviorsToSet) & ~inBehaviorsToClear;
    return noErr;
}

OSErr GetDragBehaviors(DragRef theDrag, DragBehaviors* outBehaviors)
{
    if (!Known(theDrag))
        return badDragRefErr;
    if (!outBehaviors)
        return paramErr;
    *outBehaviors = theDrag->behaviors;
    return noErr;
}

// Blocks until the button is released or the user cancels. userCanceledErr covers both a cancel
// and a drop that no handler accepted, so the caller cannot tell them apart by the result.
OSErr TrackDrag(DragRef theDrag, const EventRecord* theEvent, RgnHandle)
{
    if (!Known(theDrag))
        return badDragRefErr;
    if (!theEvent || gTrackedDrag)
        return paramErr;
    gTrackedDrag = theDrag;
    theDrag->tracking = true;
    theDrag->origin = theEvent->where;
    theDrag->downModifiers = SInt16(theEvent->modifiers);
    // Must be known before the first MoveTo, which compares against it to decide whether the drag
    // has left its sender.
    theDrag->senderWindow = theDrag->fromThisProgram ? WindowUnder(theEvent->where) : nullptr;
    theDrag->leftSenderWindow = false;
    DragTracker tracker(theDrag);
    tracker.MoveTo(theEvent->where);
    bool released = FollowMouse(tracker);
    // Taken before Drop, so receive handlers can already ask for the modifiers at release.
    theDrag->upModifiers = SInt16(GetCurrentKeyModifiers());
    bool accepted = released && Drop(theDrag, tracker.Window());
    // Runs after Drop, so receive handlers are called while the tracking handlers still regard the
    // drag as inside the window. After a cancel too, this gives them their leave messages and
    // removes the band.
    tracker.LeaveAll();
    theDrag->tracking = false;
    gTrackedDrag = nullptr;
    return accepted ? OSErr(noErr) : OSErr(userCanceledErr);
}

// ---- Reading a drag ----------------------------------------------------------------------------------

OSErr CountDragItems(DragRef theDrag, UInt16* numItems)
{
    if (!Known(theDrag))
        return badDragRefErr;
    if (!numItems)
        return paramErr;
    *numItems = UInt16(theDrag->items.size());
    return noErr;
}

OSErr GetDragItemReferenceNumber(DragRef theDrag, UInt16 index, DragItemRef* theItemRef)
{
    if (!Known(theDrag))
        return badDragRefErr;
    // Indexes count from 1: with two items, 1 and 2 are valid, while 0 and 3 give badDragItemErr.
    if (index < 1 || index > theDrag->items.size())
        return badDragItemErr;
    if (!theItemRef)
        return paramErr;
    *theItemRef = theDrag->items[index - 1].ref;
    return noErr;
}

OSErr CountDragItemFlavors(DragRef theDrag, DragItemRef theItemRef, UInt16* numFlavors)
{
    if (!Known(theDrag))
        return badDragRefErr;
    DragItem* item = FindItem(theDrag, theItemRef);
    if (!item)
        return badDragItemErr;
    if (!numFlavors)
        return paramErr;
    *numFlavors = UInt16(item->flavors.size());
    return noErr;
}

OSErr GetFlavorType(DragRef theDrag, DragItemRef theItemRef, UInt16 index, FlavorType* theType)
{
    if (!Known(theDrag))
        return badDragRefErr;
    DragItem* item = FindItem(theDrag, theItemRef);
    if (!item)
        return badDragItemErr;
    if (index < 1 || index > item->flavors.size())
        return badDragFlavorErr;
    if (!theType)
        return paramErr;
    *theType = item->flavors[index - 1].type;
    return noErr;
}

OSErr GetFlavorFlags(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, FlavorFlags* theFlags)
{
    Flavor* flavor = nullptr;
    if (OSErr err = LookUp(theDrag, theItemRef, theType, &flavor))
        return err;
    if (!theFlags)
        return paramErr;
    *theFlags = flavor->flags | (flavor->promised ? FlavorFlags(flavorDataPromised) : FlavorFlags(0));
    return noErr;
}

OSErr GetFlavorDataSize(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, Size* dataSize)
{
    Flavor* flavor = nullptr;
    if (OSErr err = LookUp(theDrag, theItemRef, theType, &flavor))
        return err;
    if (!dataSize)
        return paramErr;
    *dataSize = Size(flavor->data.size());
    return noErr;
}

OSErr GetFlavorData(
    DragRef theDrag, DragItemRef theItemRef, FlavorType theType, void* dataPtr, Size* dataSize, UInt32 dataOffset)
{
    Flavor* flavor = nullptr;
    if (OSErr err = LookUp(theDrag, theItemRef, theType, &flavor))
        return err;
    if (flavor->promised)
        return cantGetFlavorErr;
    // An offset equal to the size is allowed and reads 0 bytes; one beyond it is an error. A null
    // dataPtr is accepted when *dataSize is 0.
    if (!dataSize || *dataSize < 0 || (*dataSize > 0 && !dataPtr) || dataOffset > flavor->data.size())
        return paramErr;
    // dataSize holds the room on entry and the bytes copied on return. For 10 bytes of data,
    // offset 8 and room for 5, count is min(5, 2) = 2, so a caller can read in pieces until it
    // gets 0.
    size_t count = std::min(size_t(*dataSize), flavor->data.size() - dataOffset);
    if (count)
        std::memcpy(dataPtr, flavor->data.data() + dataOffset, count);
    *dataSize = Size(count);
    theDrag->dataRead = true;
    return noErr;
}

OSErr GetDragMouse(DragRef theDrag, Point* mouse, Point* globalPinnedMouse)
{
    if (!Known(theDrag))
        return badDragRefErr;
    if (mouse)
        *mouse = theDrag->mouse;
    if (globalPinnedMouse)
        *globalPinnedMouse = theDrag->mouse;
    return noErr;
}

OSErr GetDragOrigin(DragRef theDrag, Point* globalInitialMouse)
{
    if (!Known(theDrag))
        return badDragRefErr;
    if (globalInitialMouse)
        *globalInitialMouse = theDrag->origin;
    return noErr;
}

OSErr GetDragModifiers(DragRef theDrag, SInt16* modifiers, SInt16* mouseDownModifiers, SInt16* mouseUpModifiers)
{
    if (!Known(theDrag))
        return badDragRefErr;
    // Live keys while the drag is under way, including during the drop; afterwards the state saved
    // at release.
    if (modifiers)
        *modifiers = theDrag->tracking ? SInt16(GetCurrentKeyModifiers()) : theDrag->upModifiers;
    if (mouseDownModifiers)
        *mouseDownModifiers = theDrag->downModifiers;
    if (mouseUpModifiers)
        *mouseUpModifiers = theDrag->upModifiers;
    return noErr;
}

OSErr GetDragAttributes(DragRef theDrag, DragAttributes* flags)
{
    if (!Known(theDrag))
        return badDragRefErr;
    if (!flags)
        return paramErr;
    *flags = 0;
    // A drag from another program has no sender window here, so it reports no attributes at all.
    if (!theDrag->fromThisProgram)
        return noErr;
    *flags |= kDragInsideSenderApplication;
    if (theDrag->leftSenderWindow)
        *flags |= kDragHasLeftSenderWindow;
    // Worked out afresh from the current mouse position, so it can be set together with
    // kDragHasLeftSenderWindow once the drag has gone out and come back.
    if (theDrag->senderWindow && WindowUnder(theDrag->mouse) == theDrag->senderWindow)
        *flags |= kDragInsideSenderWindow;
    return noErr;
}

// ---- Highlighting ------------------------------------------------------------------------------------

OSErr ShowDragHilite(DragRef theDrag, RgnHandle hiliteFrame, Boolean inside)
{
    if (!Known(theDrag))
        return badDragRefErr;
    if (!hiliteFrame)
        return paramErr;
    // A drag has at most one band, so the previous one is erased and freed before its handle is
    // overwritten.
    HideDragHilite(theDrag);
    constexpr short kBand = 2;
    // A plain handle, since the drag takes it over below and HideDragHilite or DisposeDrag frees
    // it; inner lasts just for this call.
    RgnHandle outer = NewRgn();
    toolbox::OwnedRegion inner;
    CopyRgn(hiliteFrame, outer);
    // The band is outer minus inner. For a frame from (0, 0) to (100, 50), inside shrinks inner to
    // (2, 2)-(98, 48), so the band lies within the frame; otherwise outer grows to (-2, -2)-(102,
    // 52) and the band surrounds it.
    CopyRgn(hiliteFrame, inner.get());
    if (inside)
        InsetRgn(inner.get(), kBand, kBand);
    else
        InsetRgn(outer, -kBand, -kBand);
    DiffRgn(outer, inner.get(), outer);
    PaintRgn(outer);
    theDrag->hilite = outer;
    // The region is in the coordinates of the port current now, so that port is kept for the
    // erase, which may happen when another one is current.
    GetPort(&theDrag->hilitePort);
    return noErr;
}

// Having no band is not an error, so this can be called freely, as Enter does whenever the drag
// leaves a window.
OSErr HideDragHilite(DragRef theDrag)
{
    if (!Known(theDrag))
        return badDragRefErr;
    if (!theDrag->hilite)
        return noErr;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(theDrag->hilitePort);
    // Fills the band with the port's background and does not restore what was under it.
    EraseRgn(theDrag->hilite);
    SetPort(saved);
    DisposeRgn(theDrag->hilite);
    theDrag->hilite = nullptr;
    return noErr;
}

// ---- Zooming -----------------------------------------------------------------------------------------

OSErr ZoomRects(const Rect* fromRect, const Rect* toRect, SInt16 zoomSteps, ZoomAcceleration acceleration)
{
    constexpr SInt16 kMinSteps = 4;
    constexpr SInt16 kMaxSteps = 25;
    // Both step limits are included: 4 and 25 pass, 3 and 26 give paramErr.
    if (!fromRect || !toRect || zoomSteps < kMinSteps || zoomSteps > kMaxSteps || acceleration < kZoomNoAcceleration
        || acceleration > kZoomDecelerate)
        return paramErr;
    return noErr;
}
