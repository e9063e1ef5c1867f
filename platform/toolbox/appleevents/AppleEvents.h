#pragma once

// The Apple Event Manager in process: event handlers, sending events to ourselves, the queue of incoming
// high-level events and interaction with the user.

#include "toolbox/appleevents/AEDataModel.h"
#include "toolbox/appleevents/AERegistry.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

struct EventRecord;
struct NMRec;
typedef NMRec* NMRecPtr;

typedef OSErr (*AEEventHandlerProcPtr)(const AppleEvent* theAppleEvent, AppleEvent* reply, long handlerRefcon);
typedef AEEventHandlerProcPtr AEEventHandlerUPP;
typedef Boolean (*AEIdleProcPtr)(EventRecord* theEvent, long* sleepTime, RgnHandle* mouseRgn);
typedef AEIdleProcPtr AEIdleUPP;
typedef Boolean (*AEFilterProcPtr)(
    EventRecord* theEvent, long returnID, long transactionID, const AEAddressDesc* sender);
typedef AEFilterProcPtr AEFilterUPP;

inline AEEventHandlerUPP NewAEEventHandlerUPP(AEEventHandlerProcPtr proc)
{
    return proc;
}
inline void DisposeAEEventHandlerUPP(AEEventHandlerUPP)
{
}
inline AEIdleUPP NewAEIdleUPP(AEIdleProcPtr proc)
{
    return proc;
}
inline void DisposeAEIdleUPP(AEIdleUPP)
{
}

enum : AESendMode {
    kAENoReply = 0x00000001,
    kAEQueueReply = 0x00000002,
    kAEWaitReply = 0x00000003,
    kAEDontReconnect = 0x00000080,
    kAEWantReceipt = 0x00000200,
    kAENeverInteract = 0x00000010,
    kAECanInteract = 0x00000020,
    kAEAlwaysInteract = 0x00000030,
    kAECanSwitchLayer = 0x00000040,
    kAEDontRecord = 0x00001000,
    kAEDontExecute = 0x00002000,
    kAEProcessNonReplyEvents = 0x00008000,
};

enum : AESendPriority { kAENormalPriority = 0x00000000, kAEHighPriority = 0x00000001 };

enum { kAEDefaultTimeout = -1, kNoTimeOut = -2 };

typedef SInt8 AEInteractAllowed;
enum : AEInteractAllowed { kAEInteractWithSelf = 0, kAEInteractWithLocal = 1, kAEInteractWithAll = 2 };

OSErr AEInstallEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler,
    long handlerRefcon, Boolean isSysHandler);
OSErr AERemoveEventHandler(
    AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler, Boolean isSysHandler);
OSErr AEGetEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP* handler,
    long* handlerRefcon, Boolean isSysHandler);

OSErr AESend(const AppleEvent* theAppleEvent, AppleEvent* reply, AESendMode sendMode, AESendPriority sendPriority,
    long timeOutInTicks, AEIdleUPP idleProc, AEFilterUPP filterProc);
OSErr AEProcessAppleEvent(const EventRecord* theEventRecord);

OSErr AEGetTheCurrentEvent(AppleEvent* theAppleEvent);
OSErr AESetTheCurrentEvent(const AppleEvent* theAppleEvent);

OSErr AEInteractWithUser(long timeOutInTicks, NMRecPtr nmReqPtr, AEIdleUPP idleProc);
OSErr AESetInteractionAllowed(AEInteractAllowed level);
OSErr AEGetInteractionAllowed(AEInteractAllowed* level);

namespace toolbox {

// Tells the event loop that a high-level event (kind 23; message = event class, where = event ID) is waiting.
// Answers the poster installed before.
typedef void (*HighLevelEventPoster)(AEEventClass eventClass, AEEventID eventID);
HighLevelEventPoster SetHighLevelEventPoster(HighLevelEventPoster poster);

// Queues a copy of the event as coming from another local process (as a script would send it) and posts its
// high-level event; AEProcessAppleEvent then handles the queued events in order.
OSErr PostAppleEventToSelf(const AppleEvent* theAppleEvent);
// Posts a quit-application event to this process, as the system asks a program to quit.
OSErr PostQuitAppleEventToSelf();

// The number of queued events that AEProcessAppleEvent has not handled yet.
size_t PendingAppleEventCount();

// Forgets the handlers, the queue and the interaction level, but keeps the event loop's poster (for tests).
void ResetAppleEventManager();

} // namespace toolbox
