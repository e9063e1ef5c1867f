#pragma once

#include "toolbox/appleevents/AEDataModel.h"
#include "toolbox/appleevents/AppleEvents.h"

class CArray;

// One incoming Apple event and its reply, for the time a handler works on it. Parameters and attributes are read
// with one set of failure rules (a failure carries the Apple Event Manager's error and no message); the direct
// object and the insertion location are fetched and resolved once and kept. While a wrapper exists it is
// currentEvent, so that any code can tell whether it runs inside an event; wrappers nest.
class CAppleEvent {
public:
    // The event handled now; null outside any event.
    static CAppleEvent* currentEvent;

    // Fails -1708 when five events are already being handled, and with the error of reading the event's class
    // or ID (-10001 when one is not 4 bytes). A failed construction leaves currentEvent as it was.
    CAppleEvent(const AEDesc* event, AEDesc* reply, long refcon);
    // The same construction split in two: clear, link and begin here, IAppleEvent later.
    CAppleEvent();
    virtual ~CAppleEvent();
    CAppleEvent(const CAppleEvent&) = delete;
    CAppleEvent& operator=(const CAppleEvent&) = delete;

    void IAppleEvent(const AEDesc* event, AEDesc* reply, long refcon);

    virtual OSType GetEventClass();
    virtual OSType GetEventID();
    virtual const AEDesc* GetEvent();
    virtual AEDesc* GetReply();
    virtual long GetRefCon();
    // The direct parameter, resolved to a token when it is an object specifier (the answer is then true). Read
    // on the first call only; the descriptor stays the wrapper's.
    virtual Boolean GetDirectObject(AEDesc* object);
    // The resolved 'insh' object and its position; without 'insh' and not required: the null descriptor and 0.
    virtual void GetInsertionLoc(Boolean required, AEDesc* object, DescType* position);
    // Every item of a list read as type, each of exactly size bytes, in a new array that the caller owns.
    virtual CArray* DescListToArray(const AEDesc* list, DescType type, long size);
    virtual void GetDescList(AEKeyword key, AEDesc* list);
    virtual CArray* ExtractFromDescList(AEKeyword key, DescType type, long size);
    // True when the handler read every required parameter the sender gave.
    virtual Boolean GotRequiredParams();
    // Fails -1715 unless GotRequiredParams.
    virtual void FailMoreRequiredParams();
    // 0 when interaction is granted (at once when in front and already granted); else the error, not raised.
    virtual OSErr RequestInteraction(long timeout);
    virtual Boolean InteractionPermitted(Boolean canInteract);

    void GetRequiredParamDesc(AEKeyword key, DescType type, AEDesc* result);
    void GetRequiredParamPtr(AEKeyword key, DescType type, long size, void* buffer);
    // False when the parameter is missing; other errors fail.
    Boolean GetOptionalParamDesc(AEKeyword key, DescType type, AEDesc* result);
    Boolean GetOptionalParamPtr(AEKeyword key, DescType type, long size, void* buffer);
    void GetAttributeDesc(AEKeyword key, DescType type, AEDesc* result);
    void GetAttributePtr(AEKeyword key, DescType type, long size, void* buffer);

    Boolean HasInteracted() const { return interacted; }
    CAppleEvent* GetPreviousEvent() const { return previousEvent; }
    void SetInteractionNotification(NMRecPtr request, AEIdleUPP idle);

protected:
    // Clears the fields, links to the current event, becomes current and begins the event in the object tree.
    void CAppleEventX();

private:
    void Unlink();

    const AEDesc* event;
    AEDesc* reply;
    // Pointer-sized: a handler's reference constant may carry an address.
    long refcon;
    OSType eventClass;
    OSType eventID;
    Boolean interacted;
    Boolean directObjectIsObject;
    AEDesc directObject;
    AEDesc insertionLoc;
    DescType insertionPosition;
    CAppleEvent* previousEvent;
    NMRecPtr notification;
    AEIdleUPP idleProc;
};
