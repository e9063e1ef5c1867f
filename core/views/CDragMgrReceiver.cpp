/*
 * Lets panes receive drags while each window has just one tracking and one receive callback
 * installed. Two static maps list the receivers of each window; the first to join installs the
 * callbacks, the last to leave removes them, and the static stubs pass each call on through
 * AskReceivers. Entering a window decides canAccept, moving inside it keeps inView and the
 * highlight in step with the mouse, and a drop is broadcast as kDragReceived only when both flags
 * are set. Both handlers store currentDrag first, because the later steps read the drag from
 * there.
 */
#include "views/CDragMgrReceiver.h"

#include "foundation/CArray.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "views/CPane.h"

namespace {

enum : short { kTypesBlockSize = 3 };

// Adapts the typed comparison to the untyped signature that CArray::Search takes.
long SearchTypes(const void* key, const void* item)
{
    return CDragMgrReceiver_SearchTypes(static_cast<const UInt32*>(key), static_cast<const UInt32*>(item));
}

// Calls handler on every receiver registered for window in map, stopping at the first failure. The set is
// copied first: a receiver may go away while it is asked, and one that did is not asked.
template <typename Call> OSErr AskReceivers(CDragMgrReceiver::HandlerMap& map, WindowRef window, Call handler)
{
    OSErr result = noErr;
    try {
        auto found = map.find(window);
        if (found == map.end())
            quorvex_assertion_failed(&map == &CDragMgrReceiver::sTrackingHandlerMap ? "i != sTrackingHandlerMap.end()"
                                                                                    : "j != sReceiveHandlerMap.end()",
                __FILE__, __LINE__);
        const std::set<CDragMgrReceiver*> receivers = found->second;
        for (CDragMgrReceiver* receiver : receivers) {
            // Looked up afresh on each turn, because a handler may erase the window's whole entry
            // and leave found dangling.
            auto current = map.find(window);
            if (current == map.end() || !current->second.count(receiver))
                continue;
            if (OSErr error = handler(receiver))
                result = error;
        }
    } catch (const CException&) {
    }
    return result;
}

} // namespace

// 0 means a match; 1 says only that the values differ, not which is greater.
long CDragMgrReceiver_SearchTypes(const UInt32* key, const UInt32* item)
{
    return *key == *item ? 0 : 1;
}

CDragMgrReceiver::HandlerMap CDragMgrReceiver::sTrackingHandlerMap;
CDragMgrReceiver::HandlerMap CDragMgrReceiver::sReceiveHandlerMap;
// Both are made once, by the first receiver, and then serve every window.
DragTrackingHandlerUPP CDragMgrReceiver::sTrackUPP = nullptr;
DragReceiveHandlerUPP CDragMgrReceiver::sReceiveUPP = nullptr;

CDragMgrReceiver::CDragMgrReceiver(CView* view)
    : itsView(view)
    , currentDrag(nullptr)
    , inView(false)
    , canAccept(false)
    , itsTypes(nullptr)
    , itsWindow(nullptr)
{
    // Registers at once, so the view must already be in its window when the receiver is made.
    AddHandlers();
}

CDragMgrReceiver::~CDragMgrReceiver()
{
    // A destructor must not let an exception out, as that would end the program; the type list is
    // still deleted afterwards.
    try {
        RemoveHandlers();
    } catch (const CException&) {
    }
    delete itsTypes;
}

void CDragMgrReceiver::AddHandlers()
{
    if (!sTrackUPP)
        sTrackUPP = NewDragTrackingHandlerUPP(TrackingHandlerStub);
    if (!sReceiveUPP)
        sReceiveUPP = NewDragReceiveHandlerUPP(ReceiveHandlerStub);
    // Kept as the map key, so that RemoveHandlers finds the same entry even if the view's window
    // has changed since.
    itsWindow = itsView->GetMacWindow();
    itsView->DependUpon(this);
    // Indexing makes an empty set for a new window, so an empty set marks the first receiver, the
    // one that installs the callback.
    auto& tracking = sTrackingHandlerMap[itsWindow];
    if (tracking.empty())
        InstallTrackingHandler(sTrackUPP, itsWindow, itsWindow);
    tracking.insert(this);
    auto& receiving = sReceiveHandlerMap[itsWindow];
    if (receiving.empty())
        InstallReceiveHandler(sReceiveUPP, itsWindow, itsWindow);
    receiving.insert(this);
}

void CDragMgrReceiver::RemoveHandlers()
{
    auto i = sTrackingHandlerMap.find(itsWindow);
    if (i == sTrackingHandlerMap.end())
        quorvex_assertion_failed("i != sTrackingHandlerMap.end()", __FILE__, __LINE__);
    i->second.erase(this);
    // The callback stays while other receivers share the window. With the last one gone the entry
    // goes too, which AskReceivers notices in mid-loop.
    if (i->second.empty()) {
        RemoveTrackingHandler(sTrackUPP, itsWindow);
        sTrackingHandlerMap.erase(i);
    }
    auto j = sReceiveHandlerMap.find(itsWindow);
    if (j == sReceiveHandlerMap.end())
        quorvex_assertion_failed("j != sReceiveHandlerMap.end()", __FILE__, __LINE__);
    j->second.erase(this);
    if (j->second.empty()) {
        RemoveReceiveHandler(sReceiveUPP, itsWindow);
        sReceiveHandlerMap.erase(j);
    }
}

// The unnamed reference argument is not needed, since the window alone finds the receivers.
OSErr CDragMgrReceiver::TrackingHandlerStub(short message, WindowRef window, void*, DragRef drag)
{
    return AskReceivers(sTrackingHandlerMap, window,
        [&](CDragMgrReceiver* receiver) { return receiver->TrackingHandler(message, window, drag); });
}

OSErr CDragMgrReceiver::ReceiveHandlerStub(WindowRef window, void*, DragRef drag)
{
    return AskReceivers(
        sReceiveHandlerMap, window, [&](CDragMgrReceiver* receiver) { return receiver->ReceiveHandler(window, drag); });
}

OSErr CDragMgrReceiver::TrackingHandler(short message, WindowRef, DragRef drag)
{
    currentDrag = drag;
    switch (message) {
    case kDragTrackingEnterHandler:
        return EnterHandler();
    case kDragTrackingEnterWindow:
        return EnterWindow();
    case kDragTrackingInWindow:
        // A drag that was not accepted on entering the window is ignored here, so no highlight is
        // drawn or removed for it.
        return canAccept ? InWindow() : OSErr(noErr);
    case kDragTrackingLeaveWindow:
        return canAccept ? LeaveWindow() : OSErr(noErr);
    case kDragTrackingLeaveHandler:
        return LeaveHandler();
    default:
        return noErr;
    }
}

OSErr CDragMgrReceiver::ReceiveHandler(WindowRef, DragRef drag)
{
    currentDrag = drag;
    // inView is left from the last tracking call, so a drop elsewhere in the window is not
    // reported by this receiver.
    if (!canAccept || !inView)
        return noErr;
    try {
        // The highlight goes before the dependents are told, so it is not in the way when they
        // redraw.
        RemoveHilite();
        BroadcastChange(kDragReceived, drag);
    } catch (const CException&) {
        SysBeep(0);
        // The failure is returned as an error code, because an exception must not travel up
        // through the Drag Manager.
        return OSErr(gLastError);
    }
    return noErr;
}

OSErr CDragMgrReceiver::EnterHandler()
{
    return noErr;
}

OSErr CDragMgrReceiver::EnterWindow()
{
    // Decided once per entry and reused on each mouse move. Clearing inView makes the first move
    // over the pane draw the highlight again.
    canAccept = CanAcceptDrag();
    inView = false;
    return noErr;
}

OSErr CDragMgrReceiver::LeaveWindow()
{
    RemoveHilite();
    return noErr;
}

OSErr CDragMgrReceiver::LeaveHandler()
{
    return noErr;
}

OSErr CDragMgrReceiver::InWindow()
{
    CPane* pane = GetPane();
    // Makes the pane's port current, which GlobalToLocal below needs to turn the global mouse
    // position into the pane's window coordinates.
    pane->Prepare(true);
    LongRect aperture;
    pane->GetAperture(&aperture);
    Rect area;
    pane->FrameToQDR(&aperture, &area);
    Point mouse {};
    GetDragMouse(currentDrag, &mouse, nullptr);
    GlobalToLocal(&mouse);
    if (PtInRect(mouse, &area)) {
        // The highlight is drawn only on the move that crosses into the pane, not on each move
        // within it.
        if (!inView) {
            DoHilite();
            inView = true;
        }
        return InView();
    }
    if (inView) {
        RemoveHilite();
        inView = false;
    }
    return noErr;
}

OSErr CDragMgrReceiver::InView()
{
    return noErr;
}

void CDragMgrReceiver::DoHilite()
{
    CPane* pane = GetPane();
    LongRect aperture;
    pane->GetAperture(&aperture);
    Rect area;
    pane->FrameToQDR(&aperture, &area);
    RgnHandle region = NewRgn();
    if (!region)
        Failure(memFullErr, 0);
    ScopeGuard disposeRegion([&] { DisposeRgn(region); });
    RectRgn(region, &area);
    pane->Prepare(true);
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    // Declared after the region's guard, so it runs first; the colours come back even when
    // ShowDragHilite fails.
    ScopeGuard restoreColours([&] {
        RGBForeColor(&fore);
        RGBBackColor(&back);
    });
    BackColor(whiteColor);
    ForeColor(redColor);
    FailIfOSErr(ShowDragHilite(currentDrag, region, true));
}

void CDragMgrReceiver::RemoveHilite()
{
    GetPane()->Prepare(true);
    RGBColor back;
    GetBackColor(&back);
    ScopeGuard restoreColour([&] { RGBBackColor(&back); });
    // White as in DoHilite, so the highlight is hidden against the same background it was drawn
    // on.
    BackColor(whiteColor);
    FailIfOSErr(HideDragHilite(currentDrag));
}

void CDragMgrReceiver::AddType(unsigned long type)
{
    if (!itsTypes) {
        // The nothrow form returns null when memory runs out, which is then reported through
        // Failure like other errors.
        itsTypes = new (std::nothrow) CArray(sizeof(UInt32), kTypesBlockSize);
        if (!itsTypes)
            Failure(memFullErr, 0);
    }
    // Narrowed to the array's item size, because Add copies the item from its address and unsigned
    // long may be wider.
    UInt32 item = UInt32(type);
    itsTypes->Add(&item);
}

void CDragMgrReceiver::RemoveType(unsigned long type)
{
    if (!itsTypes)
        return;
    UInt32 key = UInt32(type);
    long index = itsTypes->Search(&key, SearchTypes);
    // Positions count from 1, so 0 means the type was not listed.
    if (index <= 0)
        return;
    itsTypes->DeleteItem(index);
    // An emptied list is deleted, and without a list CanAcceptDrag accepts every drag. Removing
    // the last type therefore widens what is accepted.
    if (itsTypes->GetNumItems() == 0) {
        delete itsTypes;
        itsTypes = nullptr;
    }
}

Boolean CDragMgrReceiver::CanAcceptDrag()
{
    if (!itsTypes)
        return true;
    UInt16 items = 0;
    FailIfOSErr(CountDragItems(currentDrag, &items));
    // Items and flavours are numbered from 1. One listed flavour in one item is enough: of two
    // items, a match in the second alone accepts the whole drag.
    for (UInt16 i = 1; i <= items; ++i) {
        DragItemRef item = 0;
        FailIfOSErr(GetDragItemReferenceNumber(currentDrag, i, &item));
        UInt16 flavours = 0;
        FailIfOSErr(CountDragItemFlavors(currentDrag, item, &flavours));
        for (UInt16 f = 1; f <= flavours; ++f) {
            FlavorType type = 0;
            FailIfOSErr(GetFlavorType(currentDrag, item, f, &type));
            UInt32 key = type;
            if (itsTypes->Search(&key, SearchTypes) > 0)
                return true;
        }
    }
    return false;
}

CPane* CDragMgrReceiver::GetPane() const
{
    // The cast is unchecked, so the view given to the constructor must be a CPane.
    return static_cast<CPane*>(itsView);
}
