#pragma once

#include "toolbox/appleevents/AEDataModel.h"
#include "toolbox/appleevents/AppleEvents.h"

// Builds an Apple event to another process (or this one), sends it and reads the reply. Lives on its user's
// stack: build, send, read the reply, destroy. Every Apple Event Manager error becomes a failure, except a
// reply without an error number after a wait, which means success.
class CAppleEventSender {
public:
    CAppleEventSender();
    // To the process with that serial number.
    CAppleEventSender(
        AEEventClass eventClass, AEEventID eventID, const ProcessSerialNumber* process, long transactionID);
    CAppleEventSender(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc* target, long transactionID);
    ~CAppleEventSender();
    CAppleEventSender(const CAppleEventSender&) = delete;
    CAppleEventSender& operator=(const CAppleEventSender&) = delete;

    // The first running process of that type and signature; 0, or the error that ended the walk.
    static OSErr FindProcess(OSType processType, OSType signature, ProcessSerialNumber* process);

    void PutParamPtr(AEKeyword key, DescType type, const void* data, long size);
    // Disposes of desc afterwards when dispose is set (also when adding it fails).
    void PutParamDesc(AEKeyword key, AEDesc* desc, Boolean dispose);
    // The insertion location 'insh': object and position (an enumeration such as 'end ').
    void PutParamInsertionLoc(AEDesc* object, DescType position, Boolean dispose);

    // Sends and waits; answers the reply's error number, 0 when it has none.
    long SendWait(long timeout, long sendMode);
    void SendNoWait(long sendMode);
    // As SendWait; an error is shown in the stop alert alertID (^0 the event ID, ^1 the reply's error text,
    // ^2 the error number, ^3 text) and then fails silently.
    void SendWaitMsg(long timeout, long sendMode, short alertID, ConstStr255Param text);

    void GetReplyParamPtr(AEKeyword key, DescType type, void* buffer, long size);
    void GetReplyParamDesc(AEKeyword key, DescType type, AEDesc* desc);
    // The reply's error text; empty without a reply or a text.
    void GetErrorString(Str255 text);

    const AppleEvent* GetEvent() const { return &event; }
    const AppleEvent* GetReply() const { return &reply; }

private:
    void MakeEvent(AEEventClass eventClass, AEEventID eventID, const AEAddressDesc* target, long transactionID);

    AppleEvent event;
    AppleEvent reply;
};
