/*
 * Builds an Apple event, delivers it and turns the outcome into a return value or a failure. The
 * constructors create the event, the PutParam methods add to it, a send method refills the reply,
 * and the GetReply methods read that. Each send disposes of the previous reply first, so a reply
 * must be read before the next send. SendWaitMsg builds on SendWait and adds the alert.
 */
#include "views/CAppleEventSender.h"

#include "foundation/Failure.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/events/Processes.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CAppleEventObject.h"
#include "views/CWatchDesc.h"

#include <algorithm>
#include <cstring>

CAppleEventSender::CAppleEventSender()
{
    AEInitializeDesc(&event);
    AEInitializeDesc(&reply);
}

// Delegating to the default constructor makes both descriptors null and counts the object as
// constructed, so the destructor still disposes of them when a later step here throws.
CAppleEventSender::CAppleEventSender(
    AEEventClass eventClass, AEEventID eventID, const ProcessSerialNumber* process, long transactionID)
    : CAppleEventSender()
{
    AEAddressDesc target = { typeNull, nullptr };
    CWatchDesc watch(target);
    FailIfOSErr(AECreateDesc(typeProcessSerialNumber, process, sizeof *process, &target));
    MakeEvent(eventClass, eventID, &target, transactionID);
}

CAppleEventSender::CAppleEventSender(
    AEEventClass eventClass, AEEventID eventID, const AEAddressDesc* target, long transactionID)
    : CAppleEventSender()
{
    MakeEvent(eventClass, eventID, target, transactionID);
}

CAppleEventSender::~CAppleEventSender()
{
    AEDisposeDesc(&event);
    AEDisposeDesc(&reply);
}

void CAppleEventSender::MakeEvent(
    AEEventClass eventClass, AEEventID eventID, const AEAddressDesc* target, long transactionID)
{
    FailIfOSErr(
        AECreateAppleEvent(eventClass, eventID, target, kAutoGenerateReturnID, AETransactionID(transactionID), &event));
}

// Starting from the serial number { 0, 0 } makes GetNextProcess answer the first process; the end
// of the list comes back as its error, which ends the loop.
OSErr CAppleEventSender::FindProcess(OSType processType, OSType signature, ProcessSerialNumber* process)
{
    *process = { 0, 0 };
    for (;;) {
        OSErr err = GetNextProcess(process);
        if (err != noErr)
            return err;
        // Zeroed so that the name and file pointers in it are null and nothing is written through
        // them.
        ProcessInfoRec info = {};
        info.processInfoLength = sizeof info;
        if (GetProcessInformation(process, &info) != noErr)
            continue;
        if (info.processType == processType && info.processSignature == signature)
            return noErr;
    }
}

void CAppleEventSender::PutParamPtr(AEKeyword key, DescType type, const void* data, long size)
{
    FailIfOSErr(AEPutParamPtr(&event, key, type, data, size));
}

void CAppleEventSender::PutParamDesc(AEKeyword key, AEDesc* desc, Boolean dispose)
{
    // The error is held until desc has been disposed of, because FailIfOSErr would leave before
    // that.
    OSErr err = AEPutParamDesc(&event, key, desc);
    if (dispose)
        AEDisposeDesc(desc);
    FailIfOSErr(err);
}

void CAppleEventSender::PutParamInsertionLoc(AEDesc* object, DescType position, Boolean dispose)
{
    // Watched before the first call that can fail, so that dispose holds on the failure paths too.
    CWatchDesc watchObject(object);
    if (!dispose)
        watchObject.Keep();
    AERecord record = { typeNull, nullptr };
    CWatchDesc watchRecord(record);
    FailIfOSErr(AECreateList(nullptr, 0, true, &record));
    FailIfOSErr(AEPutKeyDesc(&record, keyAEObject, object));
    FailIfOSErr(AEPutKeyPtr(&record, keyAEPosition, typeEnumerated, &position, sizeof position));
    FailIfOSErr(AEPutParamDesc(&event, keyAEInsertHere, &record));
}

long CAppleEventSender::SendWait(long timeout, long sendMode)
{
    // This also makes the reply typeNull, which the test after the send relies on to tell that no
    // reply came.
    AEDisposeDesc(&reply);
    // sendMode should bring no reply bits of its own, since they are merged: kAENoReply (1) with
    // kAEQueueReply (2) would give kAEWaitReply (3).
    OSErr err = AESend(
        &event, &reply, AESendMode(sendMode | kAEWaitReply), kAENormalPriority, timeout, AppleEventIdleProc, nullptr);
    // A handler's failure comes back in the reply's error number; this process's own handlers also give it as
    // the result of the send.
    SInt32 number = 0;
    OSErr readErr = errAEDescNotFound;
    if (reply.descriptorType != typeNull)
        readErr = AEGetParamPtr(&reply, keyErrorNumber, typeSInt32, nullptr, &number, sizeof number, nullptr);
    // Without an error number in the reply, the result of the send decides. With one, that number
    // is returned and err is not looked at.
    if (readErr == errAEDescNotFound) {
        FailIfOSErr(err);
        return 0;
    }
    FailIfOSErr(readErr);
    return number;
}

void CAppleEventSender::SendNoWait(long sendMode)
{
    AEDisposeDesc(&reply);
    FailIfOSErr(AESend(&event, &reply, AESendMode(sendMode | kAENoReply), kAENormalPriority, kAEDefaultTimeout,
        AppleEventIdleProc, nullptr));
}

void CAppleEventSender::SendWaitMsg(long timeout, long sendMode, short alertID, ConstStr255Param text)
{
    long number = SendWait(timeout, sendMode);
    if (number == 0)
        return;
    Str255 numberText;
    NumToString(number, numberText);
    AEEventID eventID = 0;
    FailIfOSErr(AEGetAttributePtr(&event, keyEventIDAttr, typeType, nullptr, &eventID, sizeof eventID, nullptr));
    Str255 idText;
    idText[0] = sizeof eventID;
    // Highest byte first, so that the ID reads as its four characters: for 'quit' the shifts are
    // 24, 16, 8 and 0, giving q, u, i, t.
    for (size_t i = 0; i < sizeof eventID; ++i)
        idText[1 + i] = UInt8(eventID >> (8 * (sizeof eventID - 1 - i)));
    Str255 errorText;
    GetErrorString(errorText);
    static const unsigned char kEmpty[1] = { 0 };
    ParamText(idText, errorText, numberText, text ? text : kEmpty);
    StopAlert(alertID, nullptr);
    Failure(kSilentFailure, 0);
}

void CAppleEventSender::GetReplyParamPtr(AEKeyword key, DescType type, void* buffer, long size)
{
    FailIfOSErr(AEGetParamPtr(&reply, key, type, nullptr, buffer, size, nullptr));
}

void CAppleEventSender::GetReplyParamDesc(AEKeyword key, DescType type, AEDesc* desc)
{
    FailIfOSErr(AEGetParamDesc(&reply, key, type, desc));
}

void CAppleEventSender::GetErrorString(Str255 text)
{
    text[0] = 0;
    if (reply.descriptorType == typeNull)
        return;
    Size size = 0;
    // The size answered is that of the whole text, even when only 255 bytes fitted: a text of 300
    // bytes gets the length byte 255.
    if (AEGetParamPtr(&reply, keyErrorString, typeChar, nullptr, text + 1, 255, &size) == noErr)
        text[0] = UInt8(std::min<Size>(size, 255));
}
