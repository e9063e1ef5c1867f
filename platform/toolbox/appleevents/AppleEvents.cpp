/*
 * Delivers Apple events inside one process: a sent event is either handled during the send or
 * copied into a queue until the event loop passes its record to AEProcessAppleEvent. Both paths
 * meet in Dispatch, which looks up the handler, makes the event current while it runs and notes a
 * failure in the reply. Handlers, queue, poster, interaction level and current event live in one
 * shared ManagerState. The queue owns its event copies, while the current event is only borrowed.
 * Interaction checks read attributes that were put on the copy before delivery.
 */
#include "toolbox/appleevents/AppleEvents.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/events/Events.h"

#include <algorithm>
#include <deque>
#include <new>
#include <utility>
#include <vector>

namespace {

struct InstalledHandler {
    AEEventClass eventClass;
    AEEventID eventID;
    AEEventHandlerUPP handler;
    long refcon;
};

// The queue owns the event's data handle until AEProcessAppleEvent takes the entry out or
// ResetAppleEventManager disposes it.
struct QueuedEvent {
    AppleEvent event;
    bool queueReply;
};

struct ManagerState {
    std::vector<InstalledHandler> handlers;
    std::deque<QueuedEvent> queue;
    toolbox::HighLevelEventPoster poster = nullptr;
    AEInteractAllowed interaction = kAEInteractWithLocal;
    AppleEvent current = { typeNull, nullptr };
};

ManagerState& State()
{
    static ManagerState state;
    return state;
}

// At most one entry can match, because AEInstallEventHandler overwrites an existing pair. The
// pointer goes stale once the handler vector grows or shrinks.
InstalledHandler* FindExact(AEEventClass eventClass, AEEventID eventID)
{
    for (auto& entry : State().handlers) {
        if (entry.eventClass == eventClass && entry.eventID == eventID)
            return &entry;
    }
    return nullptr;
}

// The handler for an event: an exact one first, then those installed for any ID, any class, or both.
const InstalledHandler* FindHandler(AEEventClass eventClass, AEEventID eventID)
{
    // An aevt/odoc event tries aevt/odoc, aevt/any, any/odoc and any/any in turn, so a handler for
    // the whole class wins over one for the ID alone.
    const InstalledHandler* found = FindExact(eventClass, eventID);
    if (!found)
        found = FindExact(eventClass, typeWildCard);
    if (!found)
        found = FindExact(typeWildCard, eventID);
    if (!found)
        found = FindExact(typeWildCard, typeWildCard);
    return found;
}

bool IsAppleEvent(const AppleEvent* event)
{
    return event && event->descriptorType == typeAppleEvent && event->dataHandle;
}

OSType ReadCode(const AppleEvent* event, AEKeyword key)
{
    OSType code = 0;
    AEGetAttributePtr(event, key, typeType, nullptr, &code, sizeof code, nullptr);
    return code;
}

long ReadLongAttribute(const AppleEvent* event, AEKeyword key, long missing)
{
    SInt32 value = 0;
    if (AEGetAttributePtr(event, key, typeSInt32, nullptr, &value, sizeof value, nullptr) != noErr)
        return missing;
    return value;
}

// Runs the event's handler with the event as the current one. A failing handler's result goes into the reply
// as keyErrorNumber unless the handler put an error number there itself.
OSErr Dispatch(const AppleEvent* event, AppleEvent* reply)
{
    const InstalledHandler* entry = FindHandler(ReadCode(event, keyEventClassAttr), ReadCode(event, keyEventIDAttr));
    OSErr err = errAEEventNotHandled;
    if (entry) {
        ManagerState& state = State();
        // A handler may send further events, which are dispatched inside this one. Restoring the
        // outer event lets the handler's later AEInteractWithUser calls see the right one.
        AppleEvent previous = state.current;
        state.current = *event;
        // The entry must not be used after this call, as the handler may install or remove
        // handlers and so move the table.
        err = entry->handler(event, reply, entry->refcon);
        state.current = previous;
    }
    if (err != noErr && IsAppleEvent(reply) && AESizeOfParam(reply, keyErrorNumber, nullptr, nullptr) != noErr) {
        SInt32 number = err;
        AEPutParamPtr(reply, keyErrorNumber, typeSInt32, &number, sizeof number);
    }
    return err;
}

OSErr MakeReply(const AppleEvent* event, AppleEvent* reply)
{
    AEReturnID returnID = 0;
    AEGetAttributePtr(event, keyReturnIDAttr, typeSInt16, nullptr, &returnID, sizeof returnID, nullptr);
    return AECreateAppleEvent(kCoreEventClass, kAEAnswer, nullptr, returnID, kAnyTransactionID, reply);
}

// A copy of the event as it reaches its handler: where it came from and how far it may interact.
OSErr CopyForDelivery(const AppleEvent* event, SInt16 source, AESendMode sendMode, AppleEvent* copy)
{
    OSErr err = AEDuplicateDesc(event, copy);
    if (err == noErr && AESizeOfAttribute(copy, keyEventSourceAttr, nullptr, nullptr) != noErr)
        err = AEPutAttributePtr(copy, keyEventSourceAttr, typeSInt16, &source, sizeof source);
    // kAEAlwaysInteract (0x30) covers both interaction bits and so serves as the mask: a mode of
    // 0x23 leaves 0x20, kAECanInteract. With neither bit set nothing is written, and
    // AEInteractWithUser takes a missing level as kAECanInteract.
    SInt32 level = sendMode & kAEAlwaysInteract;
    if (err == noErr && level != 0)
        err = AEPutAttributePtr(copy, keyInteractLevelAttr, typeSInt32, &level, sizeof level);
    // A failed copy is disposed here, so callers own one only after noErr.
    if (err != noErr)
        AEDisposeDesc(copy);
    return err;
}

OSErr Enqueue(const AppleEvent* event, SInt16 source, AESendMode sendMode, bool queueReply)
{
    AppleEvent copy;
    OSErr err = CopyForDelivery(event, source, sendMode, &copy);
    if (err != noErr)
        return err;
    ManagerState& state = State();
    try {
        // The entry shares the copy's data handle and owns it from here on, so the copy is
        // disposed only when the push fails.
        state.queue.push_back({ copy, queueReply });
    } catch (const std::bad_alloc&) {
        AEDisposeDesc(&copy);
        return memFullErr;
    }
    // The event is already queued when the poster runs, so a poster that processes events at once
    // finds it.
    if (state.poster)
        state.poster(ReadCode(&copy, keyEventClassAttr), ReadCode(&copy, keyEventIDAttr));
    return noErr;
}

OSErr SendAndWait(const AppleEvent* event, AESendMode sendMode, AppleEvent* reply)
{
    AppleEvent delivered;
    OSErr err = CopyForDelivery(event, kAESameProcess, sendMode, &delivered);
    if (err != noErr)
        return err;
    AppleEvent answer;
    err = MakeReply(event, &answer);
    if (err == noErr)
        err = Dispatch(&delivered, &answer);
    AEDisposeDesc(&delivered);
    // The answer is handed over even when the handler failed, since it can then carry the error
    // number.
    if (reply)
        *reply = answer;
    else
        AEDisposeDesc(&answer);
    return err;
}

bool SourceMayInteract(SInt16 source, AEInteractAllowed allowed)
{
    switch (source) {
    case kAEDirectCall:
    case kAESameProcess:
        return true;
    // The levels rise from self (0) through local (1) to all (2), so a comparison is enough. The
    // initial level of 1 admits a local process but not an unknown source, which falls to the
    // default case.
    case kAELocalProcess:
        return allowed >= kAEInteractWithLocal;
    default:
        return allowed >= kAEInteractWithAll;
    }
}

} // namespace

OSErr AEInstallEventHandler(
    AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler, long handlerRefcon, Boolean)
{
    // Dispatch calls the stored pointer without a check, and AERemoveEventHandler takes null to
    // mean whichever handler is installed.
    if (!handler)
        return paramErr;
    if (InstalledHandler* entry = FindExact(theAEEventClass, theAEEventID)) {
        entry->handler = handler;
        entry->refcon = handlerRefcon;
        return noErr;
    }
    try {
        State().handlers.push_back({ theAEEventClass, theAEEventID, handler, handlerRefcon });
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

OSErr AERemoveEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler, Boolean)
{
    auto& handlers = State().handlers;
    for (auto entry = handlers.begin(); entry != handlers.end(); ++entry) {
        if (entry->eventClass == theAEEventClass && entry->eventID == theAEEventID
            && (!handler || entry->handler == handler)) {
            handlers.erase(entry);
            return noErr;
        }
    }
    return errAEHandlerNotFound;
}

OSErr AEGetEventHandler(
    AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP* handler, long* handlerRefcon, Boolean)
{
    // Looks for the exact pair with no wildcard fallback, so it can answer errAEHandlerNotFound
    // for an event that Dispatch would still handle.
    const InstalledHandler* entry = FindExact(theAEEventClass, theAEEventID);
    if (!entry)
        return errAEHandlerNotFound;
    if (handler)
        *handler = entry->handler;
    if (handlerRefcon)
        *handlerRefcon = entry->refcon;
    return noErr;
}

// Every event goes to this process. A waited-for event is handled at once and its reply comes back with the
// handler's result; the others are queued as high-level events.
OSErr AESend(const AppleEvent* theAppleEvent, AppleEvent* reply, AESendMode sendMode, AESendPriority, long, AEIdleUPP,
    AEFilterUPP)
{
    AEInitializeDesc(reply);
    if (!IsAppleEvent(theAppleEvent))
        return errAENotAppleEvent;
    // The reply modes are numbers, not separate flags: kAEWaitReply (3) contains the bits of
    // kAENoReply (1) and kAEQueueReply (2). It therefore works as the mask, and the modes are told
    // apart by equality.
    AESendMode replyMode = sendMode & kAEWaitReply;
    if (replyMode == 0)
        return errAEUnknownSendMode;
    // An event sent only to be recorded is not handled; nothing here records.
    if (sendMode & kAEDontExecute)
        return noErr;
    if (replyMode == kAEWaitReply)
        return SendAndWait(theAppleEvent, sendMode, reply);
    return Enqueue(theAppleEvent, kAESameProcess, sendMode, replyMode == kAEQueueReply);
}

// The record names the event by its class (message) and ID (where); the oldest queued event of that kind is
// handled, so a record the loop dropped never makes another event's record handle the wrong event.
OSErr AEProcessAppleEvent(const EventRecord* theEventRecord)
{
    if (!theEventRecord || theEventRecord->what != kHighLevelEvent)
        return errAENotAppleEvent;
    AEEventClass eventClass = AEEventClass(theEventRecord->message);
    // The ID is split over the point, high half in v and low half in h: quit is 0x71756974, so v
    // is 0x7175 and h is 0x6974. The UInt16 casts stop a negative h from spreading its sign bits
    // over the high half.
    AEEventID eventID = (UInt32(UInt16(theEventRecord->where.v)) << 16) | UInt16(theEventRecord->where.h);
    auto& queue = State().queue;
    auto found = std::find_if(queue.begin(), queue.end(), [&](const QueuedEvent& queued) {
        return ReadCode(&queued.event, keyEventClassAttr) == eventClass
            && ReadCode(&queued.event, keyEventIDAttr) == eventID;
    });
    if (found == queue.end())
        return errAENotAppleEvent;
    // The entry leaves the queue before dispatch, because a handler may queue or process events
    // itself and so invalidate the iterator.
    QueuedEvent next = *found;
    queue.erase(found);
    AppleEvent reply = { typeNull, nullptr };
    OSErr err = next.queueReply ? MakeReply(&next.event, &reply) : OSErr(noErr);
    if (err == noErr)
        err = Dispatch(&next.event, &reply);
    // The reply becomes a queued event of its own, aevt/ansr, with queueReply false so that
    // handling it does not produce yet another reply.
    if (next.queueReply && IsAppleEvent(&reply))
        Enqueue(&reply, kAESameProcess, 0, false);
    AEDisposeDesc(&reply);
    AEDisposeDesc(&next.event);
    return err;
}

// Hands out the same data handle as the current event, not a duplicate, so the caller must not
// dispose it.
OSErr AEGetTheCurrentEvent(AppleEvent* theAppleEvent)
{
    if (!theAppleEvent)
        return errAENotAEDesc;
    *theAppleEvent = State().current;
    return noErr;
}

OSErr AESetTheCurrentEvent(const AppleEvent* theAppleEvent)
{
    if (!theAppleEvent)
        return errAENotAEDesc;
    if (theAppleEvent->descriptorType != typeNull && !IsAppleEvent(theAppleEvent))
        return errAENotAppleEvent;
    State().current = *theAppleEvent;
    return noErr;
}

// In process the program is always in front, so interaction depends only on what the sender allowed and on
// where the current event came from.
OSErr AEInteractWithUser(long, NMRecPtr, AEIdleUPP)
{
    ManagerState& state = State();
    if (!IsAppleEvent(&state.current))
        return noErr;
    long level = ReadLongAttribute(&state.current, keyInteractLevelAttr, kAECanInteract);
    if ((level & kAEAlwaysInteract) == kAENeverInteract)
        return errAENoUserInteraction;
    SInt16 source = kAEUnknownSource;
    AEGetAttributePtr(&state.current, keyEventSourceAttr, typeSInt16, nullptr, &source, sizeof source, nullptr);
    return SourceMayInteract(source, state.interaction) ? OSErr(noErr) : OSErr(errAENoUserInteraction);
}

OSErr AESetInteractionAllowed(AEInteractAllowed level)
{
    if (level < kAEInteractWithSelf || level > kAEInteractWithAll)
        return paramErr;
    State().interaction = level;
    return noErr;
}

OSErr AEGetInteractionAllowed(AEInteractAllowed* level)
{
    if (!level)
        return paramErr;
    *level = State().interaction;
    return noErr;
}

namespace toolbox {

HighLevelEventPoster SetHighLevelEventPoster(HighLevelEventPoster poster)
{
    return std::exchange(State().poster, poster);
}

OSErr PostAppleEventToSelf(const AppleEvent* theAppleEvent)
{
    if (!IsAppleEvent(theAppleEvent))
        return errAENotAppleEvent;
    // Marked as local rather than same process, so AEInteractWithUser refuses interaction for it
    // when the level is kAEInteractWithSelf.
    return Enqueue(theAppleEvent, kAELocalProcess, 0, false);
}

OSErr PostQuitAppleEventToSelf()
{
    AppleEvent quit;
    OSErr err = AECreateAppleEvent(
        kCoreEventClass, kAEQuitApplication, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &quit);
    if (err != noErr)
        return err;
    err = PostAppleEventToSelf(&quit);
    AEDisposeDesc(&quit);
    return err;
}

size_t PendingAppleEventCount()
{
    return State().queue.size();
}

void ResetAppleEventManager()
{
    ManagerState& state = State();
    // Clearing the queue would not free the events' data, so each one is disposed first. The
    // current event is borrowed and is merely forgotten.
    for (auto& queued : state.queue)
        AEDisposeDesc(&queued.event);
    state.queue.clear();
    state.handlers.clear();
    state.interaction = kAEInteractWithLocal;
    state.current = { typeNull, nullptr };
}

} // namespace toolbox
