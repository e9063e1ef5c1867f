#include "views/CAppleEventObject.h"

#include "app/FailureReporting.h"
#include "foundation/Failure.h"
#include "toolbox/AEObjects.h"

#include <cstring>

CAppleEventObject* CAppleEventObject::head = nullptr;
CAppleEventObject* CAppleEventObject::stack[kMaxNestedEvents] = {};
short CAppleEventObject::stackTop = 0;
long CAppleEventObject::lastElementID = 0;
short CAppleEventObject::callbackFlags = 0;

AEIdleUPP AppleEventIdleProc = nullptr;

CAppleEventObject::CAppleEventObject(unsigned char temporary)
    : elementID(lastElementID++)
    , next(nullptr)
    , prev(nullptr)
    , temporary(temporary)
{
    LinkObject();
}

CAppleEventObject::~CAppleEventObject()
{
    DelinkObject();
}

void CAppleEventObject::DeleteObject()
{
    if (temporary)
        delete this;
}

void CAppleEventObject::MakeToken(AEDesc* token)
{
    CAppleEventObject* self = this;
    FailIfOSErr(AECreateDesc(typeObjectToken, &self, sizeof self, token));
}

Boolean CAppleEventObject::IsMarkObject()
{
    return false;
}

void CAppleEventObject::DoEndEvent(CAppleEventObject* mark)
{
    CAppleEventObject* object = head;
    while (object && object != mark) {
        CAppleEventObject* older = object->next;
        object->DeleteObject();
        object = older;
    }
}

void CAppleEventObject::BeginEvent()
{
    if (stackTop >= kMaxNestedEvents)
        Failure(errAEEventNotHandled, 0);
    stack[stackTop++] = head;
}

void CAppleEventObject::EndEvent()
{
    QX_ASSERT(stackTop > 0);
    CAppleEventObject* mark = stack[--stackTop];
    if (head)
        head->DoEndEvent(mark);
}

void CAppleEventObject::Resolve(const AEDesc* specifier, AEDesc* token)
{
    OSErr err = AEResolve(specifier, callbackFlags, token);
    if (err != noErr) {
        AEInitializeDesc(token);
        Failure(err, 0);
    }
}

short CAppleEventObject::SetCallbackFlags(short flags)
{
    short old = callbackFlags;
    callbackFlags = flags;
    return old;
}

CAppleEventObject* CAppleEventObject::TokenToPtr(const AEDesc* token)
{
    CAppleEventObject* object = nullptr;
    if (!token || token->descriptorType != typeObjectToken || AEGetDescDataSize(token) != Size(sizeof object))
        return nullptr;
    if (AEGetDescData(token, &object, sizeof object) != noErr)
        return nullptr;
    return object;
}

Boolean CAppleEventObject::IsMarkToken(const AEDesc* token)
{
    CAppleEventObject* object = TokenToPtr(token);
    return object && object->IsMarkObject();
}

void CAppleEventObject::DisposeToken(AEDesc* token)
{
    AEDisposeDesc(token);
}

void CAppleEventObject::LinkObject()
{
    next = head;
    prev = nullptr;
    if (head)
        head->prev = this;
    head = this;
}

void CAppleEventObject::DelinkObject()
{
    DestackObject();
    if (prev)
        prev->next = next;
    else if (head == this)
        head = next;
    if (next)
        next->prev = prev;
    next = prev = nullptr;
}

void CAppleEventObject::DestackObject()
{
    for (short i = 0; i < stackTop; ++i) {
        if (stack[i] == this)
            stack[i] = next;
    }
}
