/*
 * Wraps one incoming Apple event for its handler and keeps the chain of events in progress.
 * Construction links the wrapper in as currentEvent and opens a scope in CAppleEventObject;
 * destruction undoes both, so wrappers must end in the reverse order of their creation. Fixed-size
 * parameters go through ReadExactly, which refuses a value of another size, and errors become
 * failures unless the caller asked for an optional value. The direct object and the insertion
 * location are resolved on demand and kept in the wrapper, which disposes of them.
 */
#include "views/CAppleEvent.h"

#include "foundation/CArray.h"
#include "foundation/Failure.h"
#include "views/CAppleEventObject.h"
#include "views/CApplication.h"

#include <cstring>
#include <memory>
#include <vector>

CAppleEvent* CAppleEvent::currentEvent = nullptr;

namespace {

// The mask has two bits (0x30) and includes kAECanInteract (0x20), so a test must compare the
// whole mask, not just look for a non-zero result.
constexpr SInt32 kInteractBits = kAEAlwaysInteract;

// Disposes of a descriptor made on the way unless it was handed on.
class DescriptorHolder {
public:
    DescriptorHolder() { AEInitializeDesc(&desc); }
    ~DescriptorHolder() { AEDisposeDesc(&desc); }
    DescriptorHolder(const DescriptorHolder&) = delete;
    DescriptorHolder& operator=(const DescriptorHolder&) = delete;

    AEDesc* Out() { return &desc; }
    // Hands the data to the caller. The member goes back to null, or the destructor would dispose
    // of what was just given away.
    AEDesc Release()
    {
        AEDesc kept = desc;
        AEInitializeDesc(&desc);
        return kept;
    }

    AEDesc desc;
};

// Reads a value of exactly size bytes through read (which takes the buffer and its size and answers the actual
// size); the caller's buffer is written only when the size matches.
template <typename Reader> OSErr ReadExactly(long size, void* buffer, Reader read)
{
    std::vector<UInt8> temporary(size_t(size > 0 ? size : 0) + 1);
    Size actual = 0;
    OSErr err = read(temporary.data(), Size(size), &actual);
    if (err != noErr)
        return err;
    // The Apple Event Manager reports the full size even when it copied only a part, so longer
    // data is caught as well as shorter: for size 4, an actual size of 2 or of 8 ends here.
    if (actual != size)
        return errAETypeError;
    std::memcpy(buffer, temporary.data(), size_t(size));
    return noErr;
}

OSErr ReadParamPtr(const AppleEvent* event, AEKeyword key, DescType type, long size, void* buffer)
{
    return ReadExactly(size, buffer, [&](void* data, Size maximum, Size* actual) {
        DescType actualType;
        return AEGetParamPtr(event, key, type, &actualType, data, maximum, actual);
    });
}

OSErr ReadAttributePtr(const AppleEvent* event, AEKeyword key, DescType type, long size, void* buffer)
{
    return ReadExactly(size, buffer, [&](void* data, Size maximum, Size* actual) {
        DescType actualType;
        return AEGetAttributePtr(event, key, type, &actualType, data, maximum, actual);
    });
}

bool IsInsertionPosition(DescType position)
{
    switch (position) {
    case kAEBefore:
    case kAEAfter:
    case kAEReplace:
    case kAEBeginning:
    case kAEEnd:
        return true;
    default:
        return false;
    }
}

} // namespace

CAppleEvent::CAppleEvent(const AEDesc* event, AEDesc* reply, long refcon)
{
    // Stays outside the try block: when it throws, it has already unlinked itself and opened no
    // scope, and a second undo would pop the scope of an outer event.
    CAppleEventX();
    try {
        IAppleEvent(event, reply, refcon);
    } catch (...) {
        // A constructor that throws runs no destructor, so the scope and the link are taken back
        // by hand.
        CAppleEventObject::EndEvent();
        Unlink();
        throw;
    }
}

CAppleEvent::CAppleEvent()
{
    CAppleEventX();
}

void CAppleEvent::CAppleEventX()
{
    event = nullptr;
    reply = nullptr;
    refcon = 0;
    eventClass = 0;
    eventID = 0;
    interacted = false;
    directObjectIsObject = false;
    AEInitializeDesc(&directObject);
    AEInitializeDesc(&insertionLoc);
    insertionPosition = 0;
    notification = nullptr;
    idleProc = nullptr;
    previousEvent = currentEvent;
    currentEvent = this;
    try {
        CAppleEventObject::BeginEvent();
    } catch (...) {
        Unlink();
        throw;
    }
}

CAppleEvent::~CAppleEvent()
{
    // Unlinks first, so that currentEvent already names the outer event, or null, while EndEvent
    // deletes temporary objects.
    Unlink();
    CAppleEventObject::EndEvent();
    AEDisposeDesc(&directObject);
    AEDisposeDesc(&insertionLoc);
}

void CAppleEvent::Unlink()
{
    currentEvent = previousEvent;
}

void CAppleEvent::IAppleEvent(const AEDesc* event, AEDesc* reply, long refcon)
{
    this->event = event;
    this->reply = reply;
    this->refcon = refcon;
    GetAttributePtr(keyEventClassAttr, typeType, sizeof eventClass, &eventClass);
    GetAttributePtr(keyEventIDAttr, typeType, sizeof eventID, &eventID);
}

OSType CAppleEvent::GetEventClass()
{
    return eventClass;
}

OSType CAppleEvent::GetEventID()
{
    return eventID;
}

const AEDesc* CAppleEvent::GetEvent()
{
    return event;
}

AEDesc* CAppleEvent::GetReply()
{
    return reply;
}

long CAppleEvent::GetRefCon()
{
    return refcon;
}

void CAppleEvent::SetInteractionNotification(NMRecPtr request, AEIdleUPP idle)
{
    notification = request;
    idleProc = idle;
}

void CAppleEvent::GetRequiredParamDesc(AEKeyword key, DescType type, AEDesc* result)
{
    FailIfOSErr(AEGetParamDesc(event, key, type, result));
}

void CAppleEvent::GetRequiredParamPtr(AEKeyword key, DescType type, long size, void* buffer)
{
    FailIfOSErr(ReadParamPtr(event, key, type, size, buffer));
}

Boolean CAppleEvent::GetOptionalParamDesc(AEKeyword key, DescType type, AEDesc* result)
{
    OSErr err = AEGetParamDesc(event, key, type, result);
    if (err == errAEDescNotFound)
        return false;
    FailIfOSErr(err);
    return true;
}

Boolean CAppleEvent::GetOptionalParamPtr(AEKeyword key, DescType type, long size, void* buffer)
{
    OSErr err = ReadParamPtr(event, key, type, size, buffer);
    // Only absence is forgiven; a value of the wrong size still fails. The buffer is untouched
    // when the answer is false, so a caller can put a default there beforehand.
    if (err == errAEDescNotFound)
        return false;
    FailIfOSErr(err);
    return true;
}

void CAppleEvent::GetAttributeDesc(AEKeyword key, DescType type, AEDesc* result)
{
    FailIfOSErr(AEGetAttributeDesc(event, key, type, result));
}

void CAppleEvent::GetAttributePtr(AEKeyword key, DescType type, long size, void* buffer)
{
    FailIfOSErr(ReadAttributePtr(event, key, type, size, buffer));
}

void CAppleEvent::GetDescList(AEKeyword key, AEDesc* list)
{
    GetRequiredParamDesc(key, typeAEList, list);
}

CArray* CAppleEvent::DescListToArray(const AEDesc* list, DescType type, long size)
{
    auto array = std::make_unique<CArray>(size, CArray::kDefaultBlockSize);
    long count = 0;
    FailIfOSErr(AECountItems(list, &count));
    std::vector<UInt8> item(size_t(size > 0 ? size : 0) + 1);
    for (long index = 1; index <= count; ++index) {
        FailIfOSErr(ReadExactly(size, item.data(), [&](void* data, Size maximum, Size* actual) {
            AEKeyword keyword;
            DescType actualType;
            return AEGetNthPtr(list, index, type, &keyword, &actualType, data, maximum, actual);
        }));
        array->Add(item.data());
    }
    return array.release();
}

CArray* CAppleEvent::ExtractFromDescList(AEKeyword key, DescType type, long size)
{
    DescriptorHolder list;
    GetDescList(key, list.Out());
    return DescListToArray(&list.desc, type, size);
}

Boolean CAppleEvent::GotRequiredParams()
{
    DescType actualType;
    AEKeyword missed;
    Size actual;
    // The Manager answers with a required parameter nobody has read yet, so errAEDescNotFound is
    // the good outcome. The handler must have read its parameters before it asks.
    return AEGetAttributePtr(event, keyMissedKeywordAttr, typeWildCard, &actualType, &missed, sizeof missed, &actual)
        == errAEDescNotFound;
}

void CAppleEvent::FailMoreRequiredParams()
{
    if (!GotRequiredParams())
        Failure(errAEParamMissed, 0);
}

Boolean CAppleEvent::GetDirectObject(AEDesc* object)
{
    if (directObject.descriptorType == typeNull) {
        DescriptorHolder parameter;
        GetRequiredParamDesc(keyDirectObject, typeWildCard, parameter.Out());
        // Plain data is kept as it was sent and answered with false. The fields change only after
        // Resolve has succeeded, so a failure leaves nothing half set.
        if (parameter.desc.descriptorType == typeObjectSpecifier) {
            DescriptorHolder token;
            CAppleEventObject::Resolve(&parameter.desc, token.Out());
            directObject = token.Release();
            directObjectIsObject = true;
        } else {
            directObject = parameter.Release();
            directObjectIsObject = false;
        }
    }
    *object = directObject;
    // The caller's descriptor shares its data with the wrapper, so the caller must not dispose of
    // it.
    return directObjectIsObject;
}

void CAppleEvent::GetInsertionLoc(Boolean required, AEDesc* object, DescType* position)
{
    if (insertionPosition == 0) {
        DescriptorHolder location;
        OSErr err = AEGetParamDesc(event, keyAEInsertHere, typeInsertionLoc, location.Out());
        // When the location is not required, any error here counts as no location. The position
        // stays 0, so the next call looks again.
        if (err != noErr) {
            if (required)
                Failure(err, 0);
            *object = insertionLoc;
            *position = 0;
            return;
        }
        DescriptorHolder record;
        FailIfOSErr(AECoerceDesc(&location.desc, typeAERecord, record.Out()));
        DescriptorHolder specifier;
        FailIfOSErr(AEGetKeyDesc(&record.desc, keyAEObject, typeObjectSpecifier, specifier.Out()));
        // Holds when the record has no position: ReadExactly leaves the variable alone on an
        // error, and errAEDescNotFound is let through below.
        DescType where = kAEBeginning;
        err = ReadExactly(sizeof where, &where, [&](void* data, Size maximum, Size* actual) {
            DescType actualType;
            return AEGetKeyPtr(&record.desc, keyAEPosition, typeEnumerated, &actualType, data, maximum, actual);
        });
        if (err != errAEDescNotFound)
            FailIfOSErr(err);
        DescriptorHolder token;
        CAppleEventObject::Resolve(&specifier.desc, token.Out());
        if (token.desc.descriptorType == typeAEList || CAppleEventObject::IsMarkToken(&token.desc))
            Failure(errAENotASingleObject, 0);
        if (!IsInsertionPosition(where))
            Failure(errAECorruptData, 0);
        // Set only after the last check, because a position other than 0 marks the pair as
        // resolved for later calls.
        insertionLoc = token.Release();
        insertionPosition = where;
    }
    *object = insertionLoc;
    *position = insertionPosition;
}

OSErr CAppleEvent::RequestInteraction(long timeout)
{
    // An earlier grant is not enough in the background: there the Manager is asked again.
    if (interacted && !gInBackground)
        return noErr;
    OSErr err = AEInteractWithUser(timeout, notification, idleProc ? idleProc : AppleEventIdleProc);
    if (err != noErr)
        return err;
    interacted = true;
    return noErr;
}

Boolean CAppleEvent::InteractionPermitted(Boolean canInteract)
{
    SInt32 level = 0;
    if (ReadAttributePtr(event, keyInteractLevelAttr, typeLongInteger, sizeof level, &level) != noErr)
        return true;
    // With 0x30 the answer is true even if canInteract is false; with 0x20 it follows canInteract;
    // with 0x10 it is false.
    if ((level & kInteractBits) == kInteractBits)
        return true;
    return canInteract && (level & kAECanInteract) != 0;
}
