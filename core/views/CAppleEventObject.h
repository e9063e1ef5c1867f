#pragma once

#include "toolbox/AEDataModel.h"
#include "toolbox/AppleEvents.h"

// The scripting-object base: every object an Apple event can name is linked into one list of live objects,
// newest first. An event handled inside a CAppleEvent wrapper is one BeginEvent ... EndEvent scope; temporary
// objects made during it delete themselves when it ends. Only the object-tree bookkeeping, tokens and
// resolution are here so far.
class CAppleEventObject {
public:
    enum { kMaxNestedEvents = 5 };
    static constexpr DescType typeObjectToken = FOUR_CHAR_CODE("Tokn");

    explicit CAppleEventObject(unsigned char temporary);
    virtual ~CAppleEventObject();
    CAppleEventObject(const CAppleEventObject&) = delete;
    CAppleEventObject& operator=(const CAppleEventObject&) = delete;

    // Deletes the object when it is temporary.
    virtual void DeleteObject();
    virtual void MakeToken(AEDesc* token);
    virtual Boolean IsMarkObject();
    // Deletes every temporary object made after mark (exclusive), newest first.
    virtual void DoEndEvent(CAppleEventObject* mark);

    long GetElementID() const { return elementID; }
    Boolean IsTemporary() const { return temporary; }

    // Fails -1708 when five events are already in progress.
    static void BeginEvent();
    static void EndEvent();
    static short EventDepth() { return stackTop; }

    // AEResolve with the class-wide callback flags; on an error the token becomes the null descriptor and the
    // error is raised.
    static void Resolve(const AEDesc* specifier, AEDesc* token);
    static short SetCallbackFlags(short flags);
    // The object a 'Tokn' descriptor stands for; null for any other descriptor.
    static CAppleEventObject* TokenToPtr(const AEDesc* token);
    static Boolean IsMarkToken(const AEDesc* token);
    static void DisposeToken(AEDesc* token);

private:
    void LinkObject();
    void DelinkObject();
    void DestackObject();

    static CAppleEventObject* head;
    static CAppleEventObject* stack[kMaxNestedEvents];
    static short stackTop;
    static long lastElementID;
    static short callbackFlags;

    long elementID;
    CAppleEventObject* next;
    CAppleEventObject* prev;
    Boolean temporary;
};

// The idle procedure handed to the Apple Event Manager while the program waits for a reply or for permission
// to interact; the switchboard sets it up. Null until then.
extern AEIdleUPP AppleEventIdleProc;
