/*
 * Receives Apple events, finds the objects they name and lets those objects answer. GenericHandler
 * wraps an event in a CAppleEvent and gives it to a dispatch method that picks the target, where
 * DoAppleEvent selects a handler by class and ID. Resolving a specifier calls back into methods
 * such as MyAccessObject, which step from container to element and pass objects on as tokens.
 * Objects enter a global list and an ID map when built; BeginEvent and EndEvent mark stretches of
 * that list, so that temporary objects go with their event. Exceptions become OSErr codes at the
 * call-backs.
 */
#include "views/CAppleEventObject.h"

#include "foundation/AlertFunctions.h"
#include "foundation/CCollaborator.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/base/RandomNumbers.h"
#include "toolbox/base/TextUtils.h"
#include "views/CAppleEvent.h"
#include "views/CApplication.h"
#include "views/CProperty.h"
#include "views/CWatchDesc.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

// Newest object first, with next leading to older ones. Objects made since a certain moment
// therefore stand in front of the one that was head at that moment.
CAppleEventObject* CAppleEventObject::head = nullptr;
// For each nested event, the value of head when it began. Entries below stackTop are in use;
// DestackObject moves an entry on when its object dies.
CAppleEventObject* CAppleEventObject::stack[kMaxNestedEvents] = {};
short CAppleEventObject::stackTop = 0;
// Counts up and is not set back when objects die, so a token that outlives its object finds
// nothing instead of a newer object.
long CAppleEventObject::lastElementID = 0;
short CAppleEventObject::callbackFlags = 0;

// CAppleEvent::RequestInteraction falls back on this when the event was given no idle procedure of
// its own.
AEIdleUPP AppleEventIdleProc = nullptr;

const AEEventHandlerUPP GenericAppHandlerUPP = NewAEEventHandlerUPP(CAppleEventObject::GenericAppHandler);
const AEEventHandlerUPP GenericGopherHandlerUPP = NewAEEventHandlerUPP(CAppleEventObject::GenericGopherHandler);
const AEEventHandlerUPP GenericResultHandlerUPP = NewAEEventHandlerUPP(CAppleEventObject::GenericResultHandler);
const AEEventHandlerUPP GenericNoResultHandlerUPP = NewAEEventHandlerUPP(CAppleEventObject::GenericNoResultHandler);
const AEEventHandlerUPP GenericInsertionHandlerUPP = NewAEEventHandlerUPP(CAppleEventObject::GenericInsertionHandler);
const OSLAccessorUPP MyAccessObjectUPP = NewOSLAccessorUPP(CAppleEventObject::MyAccessObject);

namespace {

enum : AEEventID {
    kAECopy = FOUR_CHAR_CODE("copy"),
    kAECut = FOUR_CHAR_CODE("cut "),
    kAEPaste = FOUR_CHAR_CODE("past"),
    kAEIsUniform = FOUR_CHAR_CODE("isun"),
};

// The longest text a comparison takes (the Script Manager counts in 16 bits).
constexpr size_t kLongestText = 32767;

const AEDesc kNullDesc = { typeNull, nullptr };

// The answer of a call-back: 0, the low 16 bits of a failure's code, or -1708 for anything else thrown.
template <typename Work> OSErr Guarded(Work work)
{
    // No exception may leave a call-back, because its caller is the Apple Event Manager or the
    // Object Support Library, which expect an error code.
    try {
        work();
        return noErr;
    } catch (const CException& failure) {
        return OSErr(SInt16(failure.error));
    } catch (...) {
        return errAEEventNotHandled;
    }
}

CAppleEventObject* Application()
{
    // Null until the application exists. GenericHandler and ContainerObject check gApplication
    // first, so the code they lead to can use the answer directly.
    return gApplication;
}

// The data of a descriptor as bytes (empty for the null descriptor).
std::vector<UInt8> DataOf(const AEDesc* desc)
{
    Size size = desc->descriptorType == typeNull ? 0 : AEGetDescDataSize(desc);
    std::vector<UInt8> data(size_t(size > 0 ? size : 0));
    if (!data.empty())
        FailIfOSErr(AEGetDescData(desc, data.data(), size));
    return data;
}

// A copy of desc coerced to type, in out (which the caller watches).
void CoercedCopy(const AEDesc* desc, DescType type, AEDesc* out)
{
    // An equal type is duplicated, so the caller owns a separate descriptor in both cases and can
    // dispose of it without touching desc.
    if (desc->descriptorType == type)
        FailIfOSErr(AEDuplicateDesc(desc, out));
    else
        FailIfOSErr(AECoerceDesc(desc, type, out));
}

std::vector<UInt8> TextOf(const AEDesc* desc)
{
    AEDesc text = kNullDesc;
    CWatchDesc watch(text);
    CoercedCopy(desc, typeChar, &text);
    std::vector<UInt8> bytes = DataOf(&text);
    // Compare narrows lengths to 16 bits with a sign: 32768 bytes would become a negative length.
    if (bytes.size() > kLongestText)
        Failure(errAEEventNotHandled, 0);
    return bytes;
}

SInt16 Compare(const UInt8* a, size_t aLength, const UInt8* b, size_t bLength)
{
    return CompareText(a, b, SInt16(aLength), SInt16(bLength), nullptr);
}

// Whether b occurs in a, stepping over whole characters.
Boolean Contains(std::vector<UInt8>& a, const std::vector<UInt8>& b)
{
    // Both come from the event: a longer b can be nowhere in a, and would make the last start wrap below.
    if (b.size() > a.size())
        return false;
    // The last place where b still fits: with 5 bytes in a and 2 in b it is 3, so the starts 0 to
    // 3 are candidates.
    const size_t lastStart = a.size() - b.size();
    size_t position = 0;
    while (position <= lastStart) {
        if (Compare(a.data() + position, b.size(), b.data(), b.size()) == 0)
            return true;
        ++position;
        // Skips the remaining bytes of a multi-byte character, so that no match starts in its
        // middle. The bound keeps the position inside the text when the last character ends it.
        while (position < a.size()) {
            SInt16 kind = CharacterByteType(reinterpret_cast<Ptr>(a.data()), SInt16(position), 0);
            if (kind != smMiddleByte && kind != smLastByte)
                break;
            ++position;
        }
    }
    return false;
}

Boolean CompareTexts(DescType comparison, const AEDesc* first, const AEDesc* second)
{
    std::vector<UInt8> a = TextOf(first);
    std::vector<UInt8> b = TextOf(second);
    switch (comparison) {
    case kAEContains:
        return Contains(a, b);
    case kAEEndsWith:
        // The size check must come first, since the start would otherwise lie before the text. For
        // report.txt and .txt, the last 4 of 10 bytes are compared.
        return a.size() >= b.size() && Compare(a.data() + a.size() - b.size(), b.size(), b.data(), b.size()) == 0;
    case kAEBeginsWith:
        return a.size() >= b.size() && Compare(a.data(), b.size(), b.data(), b.size()) == 0;
    default:
        break;
    }
    // One three-way comparison serves the remaining operators; its sign tells whether a sorts
    // before or after b.
    SInt16 order = Compare(a.data(), a.size(), b.data(), b.size());
    switch (comparison) {
    case kAEEquals:
        return order == 0;
    case kAEGreaterThan:
        return order > 0;
    case kAEGreaterThanEquals:
        return order >= 0;
    case kAELessThan:
        return order < 0;
    case kAELessThanEquals:
        return order <= 0;
    default:
        Failure(errAEEventNotHandled, 0);
    }
}

double NumberOf(const AEDesc* desc)
{
    AEDesc number = kNullDesc;
    CWatchDesc watch(number);
    // Both operands become doubles, so a 16-bit 3 equals a floating-point 3.0. 32-bit integers fit
    // in a double without rounding.
    CoercedCopy(desc, typeIEEE64BitFloatingPoint, &number);
    double value = 0;
    CAppleEventObject::GetDescData(&number, &value, sizeof value);
    return value;
}

Boolean CompareNumbers(DescType comparison, const AEDesc* first, const AEDesc* second)
{
    double a = NumberOf(first);
    double b = NumberOf(second);
    switch (comparison) {
    case kAEEquals:
        return a == b;
    case kAEGreaterThan:
        return a > b;
    case kAEGreaterThanEquals:
        return a >= b;
    case kAELessThan:
        return a < b;
    case kAELessThanEquals:
        return a <= b;
    default:
        Failure(errAEEventNotHandled, 0);
    }
}

Boolean CompareBooleans(DescType comparison, const AEDesc* first, const AEDesc* second)
{
    if (comparison != kAEEquals)
        Failure(errAEEventNotHandled, 0);
    AEDesc a = kNullDesc;
    AEDesc b = kNullDesc;
    CWatchDesc watchA(a);
    CWatchDesc watchB(b);
    // Coercion brings typeTrue and typeFalse, which carry their value in the type alone, to the
    // same form as typeBoolean before the bytes are compared.
    CoercedCopy(first, typeBoolean, &a);
    CoercedCopy(second, typeBoolean, &b);
    return DataOf(&a) == DataOf(&b);
}

// Equality of any two descriptors: b is coerced to a's type, or failing that a to b's.
Boolean CompareOthers(DescType comparison, const AEDesc* first, const AEDesc* second)
{
    if (comparison != kAEEquals)
        Failure(errAEEventNotHandled, 0);
    AEDesc a = kNullDesc;
    AEDesc b = kNullDesc;
    CWatchDesc watchA(a);
    CWatchDesc watchB(b);
    // Works on copies, because MayCoerceDesc replaces a descriptor in place and the operands
    // belong to the caller.
    FailIfOSErr(AEDuplicateDesc(first, &a));
    FailIfOSErr(AEDuplicateDesc(second, &b));
    // The second attempt can start from b as it was, since a failed MayCoerceDesc leaves its
    // descriptor unchanged.
    if (a.descriptorType != b.descriptorType && CAppleEventObject::MayCoerceDesc(a.descriptorType, &b) != noErr)
        CAppleEventObject::MayCoerceDesc(b.descriptorType, &a);
    if (a.descriptorType != b.descriptorType)
        Failure(errAEEventNotHandled, 0);
    if (a.descriptorType == typeNull)
        return true;
    return DataOf(&a) == DataOf(&b);
}

// What the object accessor hands on to each container.
struct AccessArguments {
    DescType desiredClass;
    DescType keyForm;
    // Borrowed from the caller of MyAccessObject; it has to last only as long as the MapDesc call
    // that carries this struct.
    const AEDesc* keyData;
};

// The data type of a property that each object has. The answer 0 tells AccessObject that the
// property is not one of these, and the request goes on to the key forms.
DescType BasePropertyType(DescType property)
{
    switch (property) {
    case pBestType:
    case pClass:
    case pDefaultType:
        return typeType;
    case pIndex:
    case pID:
        return typeSInt32;
    case pName:
        return typeCharacter;
    default:
        return 0;
    }
}

} // namespace

// The ID has to be set before LinkObject runs, which files the object under that number.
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

// Objects not marked as temporary survive this call. A temporary one must have been made with new,
// and its caller may not touch it afterwards.
void CAppleEventObject::DeleteObject()
{
    if (temporary)
        delete this;
}

// ---- Events on this object ---------------------------------------------------------------------------------

void CAppleEventObject::DoAppleEvent(CAppleEvent* event, AEDesc* result)
{
    typedef void (CAppleEventObject::*Handler)(CAppleEvent*, AEDesc*);
    static const struct {
        AEEventClass eventClass;
        AEEventID eventID;
        Handler handler;
    } kHandlers[] = {
        { kAECoreSuite, kAEClone, &CAppleEventObject::DoCloneEvent },
        { kAECoreSuite, kAECountElements, &CAppleEventObject::DoCountElementsEvent },
        { kAECoreSuite, kAECreateElement, &CAppleEventObject::DoCreateElementEvent },
        { kAECoreSuite, kAEDelete, &CAppleEventObject::DoDeleteEvent },
        { kAECoreSuite, kAEGetDataSize, &CAppleEventObject::DoGetDataSizeEvent },
        { kAECoreSuite, kAEGetData, &CAppleEventObject::DoGetDataEvent },
        { kAECoreSuite, kAEMove, &CAppleEventObject::DoMoveEvent },
        { kAECoreSuite, kAESetData, &CAppleEventObject::DoSetDataEvent },
        { kAEMiscStandards, kAECopy, &CAppleEventObject::DoCopyEvent },
        { kAEMiscStandards, kAECut, &CAppleEventObject::DoCutEvent },
        { kAEMiscStandards, kAEIsUniform, &CAppleEventObject::DoIsUniformEvent },
        { kAEMiscStandards, kAEPaste, &CAppleEventObject::DoPasteEvent },
    };
    OSType eventClass = event->GetEventClass();
    OSType eventID = event->GetEventID();
    // Class and ID must both match, as an ID has a meaning only within its class. A pair without a
    // row drops out of the loop and fails as not handled.
    for (const auto& entry : kHandlers) {
        if (entry.eventClass == eventClass && entry.eventID == eventID) {
            (this->*entry.handler)(event, result);
            return;
        }
    }
    Failure(errAEEventNotHandled, 0);
}

void CAppleEventObject::DoCloneEvent(CAppleEvent*, AEDesc*)
{
    // The failure is the answer here: GenericHandler turns it into the error code that the sender
    // gets. The other events this class does not support end in the same way.
    Failure(errAEEventNotHandled, 0);
}

void CAppleEventObject::DoCountElementsEvent(CAppleEvent* event, AEDesc* result)
{
    DescType elementClass = 0;
    event->GetRequiredParamPtr(keyAEObjectClass, typeType, sizeof elementClass, &elementClass);
    // Must follow the reading of the class, because a required parameter not read so far counts as
    // missed.
    event->FailMoreRequiredParams();
    long count = 0;
    CountObjects(elementClass, &count);
    CreateLongDesc(typeSInt32, count, result);
}

void CAppleEventObject::DoCreateElementEvent(CAppleEvent*, AEDesc*)
{
    Failure(errAEEventNotHandled, 0);
}

void CAppleEventObject::DoDeleteEvent(CAppleEvent*, AEDesc*)
{
    Failure(errAEEventNotHandled, 0);
}

void CAppleEventObject::DoGetDataEvent(CAppleEvent* event, AEDesc* result)
{
    AEDesc requestedTypes = kNullDesc;
    CWatchDesc watch(requestedTypes);
    // If the sender names no type, the descriptor stays null, which CoerceDescList takes as a wish
    // already met.
    event->GetOptionalParamDesc(keyAERequestedType, typeWildCard, &requestedTypes);
    event->FailMoreRequiredParams();
    DoGetData(&requestedTypes, result);
    // The answer is ignored on purpose of the flow: if no requested type can be reached, the data
    // goes back in the form DoGetData gave it.
    CoerceDescList(&requestedTypes, result);
}

void CAppleEventObject::DoGetData(const AEDesc*, AEDesc* data)
{
    // An object with no data of its own answers with a reference to itself; the requested types
    // are not looked at.
    MakeSelfSpecifier(data);
}

void CAppleEventObject::DoGetDataSizeEvent(CAppleEvent* event, AEDesc* result)
{
    AEDesc data = kNullDesc;
    CWatchDesc watch(data);
    // Takes the whole get-data path and measures its result, so the size is that of the data after
    // coercion to the requested types, and the parameter check is done there too.
    DoGetDataEvent(event, &data);
    long size = data.descriptorType == typeNull ? 0 : long(AEGetDescDataSize(&data));
    CreateLongDesc(typeSInt32, size, result);
}

void CAppleEventObject::DoMoveEvent(CAppleEvent*, AEDesc*)
{
    Failure(errAEEventNotHandled, 0);
}

void CAppleEventObject::DoSetDataEvent(CAppleEvent*, AEDesc*)
{
    Failure(errAEEventNotHandled, 0);
}

void CAppleEventObject::DoCutEvent(CAppleEvent*, AEDesc*)
{
    Failure(errAEEventNotHandled, 0);
}

void CAppleEventObject::DoCopyEvent(CAppleEvent*, AEDesc*)
{
    Failure(errAEEventNotHandled, 0);
}

void CAppleEventObject::DoPasteEvent(CAppleEvent*, AEDesc*)
{
    Failure(errAEEventNotHandled, 0);
}

void CAppleEventObject::DoIsUniformEvent(CAppleEvent*, AEDesc*)
{
    Failure(errAEEventNotHandled, 0);
}

void CAppleEventObject::DoPropertyGetDataEvent(DescType property, DescType, AEDesc* result)
{
    // Only the properties that answer a type code reach the CreateDesc at the end; ID, index and
    // name build their own descriptors and return early.
    DescType code = 0;
    switch (property) {
    case pBestType:
        code = GetBestType();
        break;
    case pClass:
        code = GetClassID();
        break;
    case pDefaultType:
        code = GetDefaultType();
        break;
    case pID:
        CreateLongDesc(typeSInt32, elementID, result);
        return;
    case pIndex:
        CreateLongDesc(typeSInt32, GetElementIndex(), result);
        return;
    case pName:
        GetElementNameDesc(result);
        return;
    default:
        Failure(errAECantHandleClass, 0);
    }
    CreateDesc(typeType, &code, sizeof code, result);
}

void CAppleEventObject::DoPropertySetDataEvent(DescType, const AEDesc*)
{
    Failure(errAEEventNotHandled, 0);
}

// ---- Place in the object tree ------------------------------------------------------------------------------

void CAppleEventObject::BecomeSelection()
{
    Failure(errAEEventFailed, 0);
}

CCollaborator* CAppleEventObject::GetSelection()
{
    // Null means no selection, which AccessSelection reports as errAENoUserSelection.
    return nullptr;
}

CAppleEventObject* CAppleEventObject::GetContainer()
{
    // Null marks the top of the tree: MakeSelfSpecifier ends its recursion there, and
    // GetElementIndex answers 1.
    return nullptr;
}

DescType CAppleEventObject::GetClassID()
{
    return kObjectClass;
}

DescType CAppleEventObject::GetDefaultType()
{
    return kObjectType;
}

DescType CAppleEventObject::GetBestType()
{
    return GetDefaultType();
}

long CAppleEventObject::GetElementIndex()
{
    CAppleEventObject* container = GetContainer();
    if (!container)
        return 1;
    DescType elementClass = GetClassID();
    long count = 0;
    // The position is not stored but searched for: the container counts its elements of this
    // class, and each is fetched and compared until this object turns up. The cost grows with the
    // position.
    container->CountObjects(elementClass, &count);
    for (long index = 1; index <= count; ++index) {
        AEDesc token = kNullDesc;
        CWatchDesc watch(token);
        container->GetElementByIndex(elementClass, index, &token);
        if (EqualObject(TokenToPtr(&token)))
            return index;
    }
    // Not found among the container's elements: the answer is one past the end, such as 4 for 3
    // elements, which AccessByIndex refuses as too large.
    return count + 1;
}

void CAppleEventObject::GetElementName(Str255)
{
    Failure(errAEEventNotHandled, 0);
}

void CAppleEventObject::GetElementNameDesc(AEDesc* desc)
{
    Str255 name;
    GetElementName(name);
    // A Pascal string keeps its length in byte 0, so the text starts one byte later.
    CreateDesc(typeChar, name + 1, name[0], desc);
}

// ---- Access ------------------------------------------------------------------------------------------------

void CAppleEventObject::AccessObject(DescType desiredClass, DescType keyForm, const AEDesc* keyData, AEDesc* value)
{
    // Properties are tried before the key form is looked at. The key data must then be a type
    // code, or GetProperty fails.
    if (desiredClass == cProperty) {
        DescType property = GetProperty(keyData);
        if (DescType type = BasePropertyType(property)) {
            // Must not be deleted here: the token holds only its number, and a dead object could
            // no longer be found through it.
            CProperty* object = new CProperty(this, property, type);
            object->MakeToken(value);
            return;
        }
    }
    switch (keyForm) {
    case formName: {
        Str255 name;
        // A name longer than 255 bytes is cut, not refused, so the search then runs with its first
        // 255 bytes.
        GetDescAnyString(keyData, name, 255, true);
        GetElementByName(desiredClass, name, value);
        break;
    }
    case formUniqueID:
        GetElementByID(desiredClass, GetDescLong(keyData), value);
        break;
    case formAbsolutePosition:
        AccessByIndex(desiredClass, keyData, value);
        break;
    default:
        Failure(errAENotAnElement, 0);
    }
}

void CAppleEventObject::AccessByIndex(DescType desiredClass, const AEDesc* keyData, AEDesc* value)
{
    long count = 0;
    CountObjects(desiredClass, &count);
    // Comes before the ordinals, so that asking for the first, the middle or all elements of an
    // empty container fails too.
    if (count < 1)
        Failure(errAEIndexTooLarge, 0);
    long index = 0;
    if (keyData->descriptorType == typeSInt32) {
        index = GetDescLong(keyData);
        // Negative numbers count from the end. With 5 elements, -1 becomes 5 - 1 + 1 = 5 and -5
        // becomes 1; -6 becomes 0 and is refused, as a plain 0 is.
        if (index < 0)
            index = count + index + 1;
        if (index < 1 || index > count)
            Failure(errAEIndexTooLarge, 0);
    } else if (keyData->descriptorType == typeAbsoluteOrdinal) {
        DescType ordinal = DescType(GetDescLong(keyData));
        switch (ordinal) {
        case kAEFirst:
            index = 1;
            break;
        case kAELast:
            index = count;
            break;
        case kAEMiddle:
            // With 5 elements this gives 5 / 2 + 1 = 3; with 4 it also gives 3, the later of the
            // two in the middle.
            index = count / 2 + 1;
            break;
        case kAEAny:
            // Scales 0 to 65535 onto 1 to count. With 10 elements, 0 gives 1, and 65535 gives
            // 655350 / 65536 = 9, plus 1 is 10. The product is taken in long long, since it could
            // exceed 32 bits.
            index = long((long long)(UInt16(Random())) * count / 65536 + 1);
            QX_ASSERT(index >= 1 && index <= count);
            break;
        case kAEAll:
            // The result is a list of tokens in place of a single one; MapDesc and ApplyDesc take
            // such a list apart later.
            AccessAllElements(desiredClass, count, value);
            return;
        default:
            Failure(errAECorruptData, 0);
        }
    } else {
        Failure(errAENotAnElement, 0);
    }
    GetElementByIndex(desiredClass, index, value);
}

void CAppleEventObject::AccessAllElements(DescType desiredClass, long count, AEDesc* value)
{
    AEDescList list = kNullDesc;
    CWatchDesc watchList(list);
    CreateList(&list);
    for (long index = 1; index <= count; ++index) {
        AEDesc token = kNullDesc;
        try {
            GetElementByIndex(desiredClass, index, &token);
            // The list receives its own copy of the token, so this one is disposed of on each
            // round, whether or not the step succeeded.
            AppendDesc(&list, &token);
        } catch (...) {
            AEDisposeToken(&token);
            throw;
        }
        AEDisposeToken(&token);
    }
    // From here the list belongs to the caller; without Keep, the watch would dispose of it on
    // return.
    watchList.Keep();
    *value = list;
}

void CAppleEventObject::GetElementByIndex(DescType, long, AEDesc*)
{
    // This class has no elements. A container must supply this method and CountObjects as a pair,
    // valid for the indexes 1 to count, because the searches and AccessByIndex walk exactly that
    // range.
    Failure(errAENotAnElement, 0);
}

// Searches in index order and hands over the token of the first element that match accepts, so of
// two elements with the same name the one with the lower index wins. Tokens of the others are
// disposed of on the way.
template <typename Match> void CAppleEventObject::FindElement(DescType elementClass, AEDesc* value, Match match)
{
    long count = 0;
    CountObjects(elementClass, &count);
    for (long index = 1; index <= count; ++index) {
        AEDesc token = kNullDesc;
        CWatchDesc watch(token);
        GetElementByIndex(elementClass, index, &token);
        CAppleEventObject* element = TokenToPtr(&token);
        // A token that names no live object of this kind is passed over instead of ending the
        // search.
        if (element && match(element)) {
            watch.Keep();
            *value = token;
            return;
        }
    }
    Failure(errAENotAnElement, 0);
}

void CAppleEventObject::GetElementByName(DescType elementClass, ConstStr255Param name, AEDesc* value)
{
    FindElement(elementClass, value, [name](CAppleEventObject* element) {
        Str255 elementName;
        element->GetElementName(elementName);
        // The two false arguments make the comparison ignore case and diacritical marks, so RESUME
        // finds resume.
        return EqualString(elementName, name, false, false);
    });
}

void CAppleEventObject::GetElementByID(DescType elementClass, long id, AEDesc* value)
{
    // Looks only among the elements of this container and class; an object elsewhere with that ID
    // is not found.
    FindElement(elementClass, value, [id](CAppleEventObject* element) { return element->GetElementID() == id; });
}

void CAppleEventObject::AccessSelection(DescType desiredClass, DescType keyForm, const AEDesc* keyData, AEDesc* value)
{
    // A selected collaborator need not take part in Apple events. The cast gives null for such a
    // one just as for no selection, and both fail alike.
    CAppleEventObject* selection = dynamic_cast<CAppleEventObject*>(GetSelection());
    if (!selection)
        Failure(errAENoUserSelection, 0);
    selection->AccessObject(desiredClass, keyForm, keyData, value);
}

void CAppleEventObject::CountObjects(DescType, long*)
{
    // Fails instead of answering 0, so a search in an object without elements ends as not handled
    // rather than not found.
    Failure(errAEEventNotHandled, 0);
}

// ---- Comparisons and marks ---------------------------------------------------------------------------------

Boolean CAppleEventObject::CompareObjects(DescType comparison, Boolean thisFirst, const AEDesc* other)
{
    AEDesc mine = kNullDesc;
    AEDesc theirs = kNullDesc;
    CWatchDesc watchMine(mine);
    CWatchDesc watchTheirs(theirs);
    AEDesc type = kNullDesc;
    CWatchDesc watchType(type);
    // Objects are compared by their data, not by identity. Each is asked for the data in its own
    // default type, and CompareData settles any difference between the types.
    DescType defaultType = GetDefaultType();
    CreateDesc(typeType, &defaultType, sizeof defaultType, &type);
    DoGetData(&type, &mine);
    const AEDesc* otherData = other;
    // The other operand may be a token or plain data. Only for a token is the data fetched;
    // otherwise the descriptor is compared as it stands.
    if (CAppleEventObject* object = TokenToPtr(other)) {
        AEDesc otherType = kNullDesc;
        CWatchDesc watchOtherType(otherType);
        DescType otherDefault = object->GetDefaultType();
        CreateDesc(typeType, &otherDefault, sizeof otherDefault, &otherType);
        object->DoGetData(&otherType, &theirs);
        otherData = &theirs;
    }
    // Keeps the operands in the order in which they were asked. With the object on the right of a
    // less-than, swapping them would answer the opposite question.
    return thisFirst ? CompareData(comparison, &mine, otherData) : CompareData(comparison, otherData, &mine);
}

Boolean CAppleEventObject::EqualObject(CAppleEventObject* other)
{
    return other == this;
}

void CAppleEventObject::GetMarkToken(AEDesc*)
{
    Failure(errAEEventNotHandled, 0);
}

// Marks are ignored here without an error, but GetMarkToken fails, so this class issues no mark
// token in the first place.
void CAppleEventObject::MarkObject(const AEDesc*, long)
{
}

void CAppleEventObject::AdjustMarks(long, long)
{
}

Boolean CAppleEventObject::IsMarkObject()
{
    return false;
}

// ---- Specifiers and tokens ---------------------------------------------------------------------------------

void CAppleEventObject::MakeSelfSpecifier(AEDesc* specifier)
{
    AEInitializeDesc(specifier);
    AEDesc containerSpecifier = kNullDesc;
    AEDesc keyData = kNullDesc;
    CWatchDesc watchContainer(containerSpecifier);
    CWatchDesc watchKey(keyData);
    // Builds the chain through recursion: each container writes its own specifier first, and the
    // outermost object, having no container, leaves the container descriptor null.
    if (CAppleEventObject* container = GetContainer())
        container->MakeSelfSpecifier(&containerSpecifier);
    DescType keyForm = formAbsolutePosition;
    MakeSelfDescriptor(&keyForm, &keyData);
    // The false argument leaves the container and the key data to their watches; with true they
    // would be disposed of twice.
    FailIfOSErr(CreateObjSpecifier(GetClassID(), &containerSpecifier, keyForm, &keyData, false, specifier));
}

void CAppleEventObject::MakeSelfDescriptor(DescType* keyForm, AEDesc* keyData)
{
    *keyForm = formAbsolutePosition;
    // Names the object by its present place, so the specifier may mean another object once
    // elements are added or removed before it.
    CreateLongDesc(typeSInt32, GetElementIndex(), keyData);
}

// A token holds the object's unique number, never its address: a script can send any 'Tokn' descriptor it likes,
// and a number names at most a live object, which it could have named by ID anyway.
void CAppleEventObject::MakeToken(AEDesc* token)
{
    // Stored in 64 bits whatever the width of long is; TokenToPtr accepts exactly this size.
    SInt64 id = elementID;
    FailIfOSErr(AECreateDesc(typeObjectToken, &id, sizeof id, token));
}

// ---- Events to this process --------------------------------------------------------------------------------

void CAppleEventObject::MakeEventToThis(AEEventClass eventClass, AEEventID eventID, Boolean withSelf, AppleEvent* event)
{
    AEInitializeDesc(event);
    AEAddressDesc address = kNullDesc;
    CWatchDesc watchAddress(address);
    CApplication::MakeSelfAddress(&address);
    FailIfOSErr(AECreateAppleEvent(eventClass, eventID, &address, kAutoGenerateReturnID, kAnyTransactionID, event));
    // Watches the event only from the moment it exists. If the specifier cannot be added, the
    // half-built event is disposed of; on success Keep leaves it to the caller.
    CWatchDesc watchEvent(event);
    // Without the specifier the event has no direct object, and the dispatch methods for direct
    // objects then send it to the application.
    if (withSelf) {
        AEDesc specifier = kNullDesc;
        CWatchDesc watchSpecifier(specifier);
        MakeSelfSpecifier(&specifier);
        FailIfOSErr(AEPutParamDesc(event, keyDirectObject, &specifier));
    }
    watchEvent.Keep();
}

void CAppleEventObject::SendEventToThis(AEEventClass eventClass, AEEventID eventID, Boolean withSelf, long sendMode)
{
    AppleEvent event = kNullDesc;
    CWatchDesc watch(event);
    MakeEventToThis(eventClass, eventID, withSelf, &event);
    // With the kAEAlwaysInteract bits added, CAppleEvent::InteractionPermitted answers true on the
    // receiving side, whatever the caller's mode says about interaction.
    SendEventNoReply(&event, sendMode | kAEAlwaysInteract);
}

void CAppleEventObject::SendCreateElementToThis(DescType elementClass)
{
    AppleEvent event = kNullDesc;
    CWatchDesc watchEvent(event);
    MakeEventToThis(kAECoreSuite, kAECreateElement, false, &event);
    // An event without a location reaches the application through InsertionResult, so the
    // application needs none and other objects must name themselves.
    if (this != Application()) {
        AEDesc record = kNullDesc;
        AEDesc location = kNullDesc;
        AEDesc specifier = kNullDesc;
        CWatchDesc watchRecord(record);
        CWatchDesc watchLocation(location);
        CWatchDesc watchSpecifier(specifier);
        MakeSelfSpecifier(&specifier);
        FailIfOSErr(AECreateList(nullptr, 0, true, &record));
        FailIfOSErr(AEPutKeyDesc(&record, keyAEObject, &specifier));
        // Beginning lies inside the object, so InsertionResult picks the object itself; before or
        // after would lead to its container.
        DescType position = kAEBeginning;
        FailIfOSErr(AEPutKeyPtr(&record, keyAEPosition, typeEnumerated, &position, sizeof position));
        // GetInsertionLoc goes the opposite way: it coerces the location back to a record and
        // reads the same two keys.
        FailIfOSErr(AECoerceDesc(&record, typeInsertionLoc, &location));
        FailIfOSErr(AEPutParamDesc(&event, keyAEInsertHere, &location));
    }
    FailIfOSErr(AEPutParamPtr(&event, keyAEObjectClass, typeType, &elementClass, sizeof elementClass));
    SendEventNoReply(&event, kAEAlwaysInteract);
}

void CAppleEventObject::SendSetPropertyToThis(
    DescType property, DescType type, const void* data, long size, long sendMode)
{
    // Lives on the stack until the send has returned. An event handled meanwhile does not reach it
    // when it cleans up, since DoEndEvent stops at the objects that were there before that event.
    CProperty object(this, property, type);
    AppleEvent event = kNullDesc;
    CWatchDesc watchEvent(event);
    object.MakeEventToThis(kAECoreSuite, kAESetData, true, &event);
    FailIfOSErr(AEPutParamPtr(&event, keyAEData, type, data, size));
    SendEventNoReply(&event, sendMode | kAEAlwaysInteract);
}

void CAppleEventObject::SendEventNoReply(const AppleEvent* event, long sendMode)
{
    AppleEvent reply = kNullDesc;
    CWatchDesc watch(reply);
    // The reply is thrown away, but an error still raises a failure. A timeout does not, as the
    // false answer is dropped here.
    SendEvent(event, &reply, sendMode);
}

Boolean CAppleEventObject::SendEvent(const AppleEvent* event, AppleEvent* reply, long sendMode)
{
    // OR-ing in kAEWaitReply overrides any other reply mode: 1 | 3 and 2 | 3 both give 3. The send
    // therefore waits, and the handler's error arrives here.
    OSErr err = AESend(
        event, reply, AESendMode(sendMode | kAEWaitReply), kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
    if (err == noErr)
        return true;
    // A timeout is told apart from a failure: no answer came in time, which does not say that the
    // event was not handled.
    if (err == errAETimeout)
        return false;
    SInt32 number = 0;
    long message = 0;
    // GenericHandler puts the message number of a failure under this key, and it is picked up here
    // to go on with the new failure. A number equal to err would add nothing, so the message then
    // stays 0.
    if (reply && reply->descriptorType != typeNull
        && AEGetParamPtr(reply, keyErrorNumber, typeSInt32, nullptr, &number, sizeof number, nullptr) == noErr
        && number != err)
        message = number;
    // A cancel by the user is passed on as kSilentFailure in place of its own code; other errors
    // keep theirs.
    Failure(err == userCanceledErr ? long(kSilentFailure) : long(err), message);
}

// ---- The event scope ---------------------------------------------------------------------------------------

void CAppleEventObject::DoEndEvent(CAppleEventObject* mark)
{
    // Walks from the newest object back to the mark, which itself stays. A null mark means that
    // the list was empty when the event began, so the walk goes to the end.
    CAppleEventObject* object = head;
    while (object && object != mark) {
        // Read before the delete, because object may be gone after it.
        CAppleEventObject* older = object->next;
        object->DeleteObject();
        object = older;
    }
}

void CAppleEventObject::BeginEvent()
{
    // Refuses before anything is pushed. CAppleEventX relies on this: on a failure it unlinks the
    // wrapper and does not call EndEvent.
    if (stackTop >= kMaxNestedEvents)
        Failure(errAEEventNotHandled, 0);
    // With B and A in the list, B becomes the mark; an object C made during the event stands in
    // front of B and is met before it at the end.
    stack[stackTop++] = head;
}

void CAppleEventObject::EndEvent()
{
    QX_ASSERT(stackTop > 0);
    CAppleEventObject* mark = stack[--stackTop];
    // The call runs on head, which the loop may delete, so DoEndEvent must work with its locals
    // and the static list and not touch members of its own object.
    if (head)
        head->DoEndEvent(mark);
}

void CAppleEventObject::Resolve(const AEDesc* specifier, AEDesc* token)
{
    OSErr err = AEResolve(specifier, callbackFlags, token);
    if (err != noErr) {
        // Resets the token after an error, so that the watch or holder around it does not dispose
        // of leftovers.
        AEInitializeDesc(token);
        Failure(err, 0);
    }
}

short CAppleEventObject::SetCallbackFlags(short flags)
{
    short old = callbackFlags;
    callbackFlags = flags;
    // The old flags go back to the caller, who can restore them after a resolution that needs
    // others.
    return old;
}

CAppleEventObject* CAppleEventObject::TokenToPtr(const AEDesc* token)
{
    SInt64 id = 0;
    // Type and size are checked before the bytes are read, as a descriptor from a script may claim
    // any content.
    if (!token || token->descriptorType != typeObjectToken || AEGetDescDataSize(token) != Size(sizeof id))
        return nullptr;
    if (AEGetDescData(token, &id, sizeof id) != noErr)
        return nullptr;
    // Looks the number up instead of trusting it. If the object has died since, the answer is
    // null, and callers have to check for that.
    auto found = LiveObjects().find(long(id));
    return found == LiveObjects().end() ? nullptr : found->second;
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

// ---- Descriptor utilities ----------------------------------------------------------------------------------

Boolean CAppleEventObject::IsString(const AEDesc* desc)
{
    return desc->descriptorType == typeChar || desc->descriptorType == typeIntlText;
}

Boolean CAppleEventObject::IsNumber(const AEDesc* desc)
{
    // CompareData sends a pair with at least one of these types to CompareNumbers. A numeric type
    // left out here gets an order only when the other operand is listed.
    switch (desc->descriptorType) {
    case typeSInt16:
    case typeSInt32:
    case typeIEEE32BitFloatingPoint:
    case typeIEEE64BitFloatingPoint:
    case typeExtended:
    case typeComp:
    case typeMagnitude:
        return true;
    default:
        return false;
    }
}

Boolean CAppleEventObject::IsBoolean(const AEDesc* desc)
{
    return desc->descriptorType == typeBoolean;
}

DescType CAppleEventObject::GetProperty(const AEDesc* keyData)
{
    if (!keyData || keyData->descriptorType != typeType)
        Failure(errAETypeError, 0);
    DescType property = 0;
    GetDescData(keyData, &property, sizeof property);
    return property;
}

void CAppleEventObject::GetDescData(const AEDesc* desc, void* buffer, long size)
{
    // The size must match exactly, so the buffer is either filled completely or the call fails
    // before writing to it.
    if (AEGetDescDataSize(desc) != size)
        Failure(errAECorruptData, 0);
    FailIfOSErr(AEGetDescData(desc, buffer, size));
}

long CAppleEventObject::GetDescLong(const AEDesc* desc)
{
    SInt32 value = 0;
    // Nothing is coerced: any descriptor with 4 bytes of data will do. AccessByIndex reads
    // ordinals in this way, and CoerceDescList reads type codes.
    GetDescData(desc, &value, sizeof value);
    return value;
}

Boolean CAppleEventObject::GetDescBoolean(const AEDesc* desc)
{
    switch (desc->descriptorType) {
    case typeBoolean: {
        UInt8 value = 0;
        GetDescData(desc, &value, sizeof value);
        return value != 0;
    }
    // These two types say their value by the type itself and have no data to read.
    case typeTrue:
        return true;
    case typeFalse:
        return false;
    default:
        Failure(errAETypeError, 0);
    }
}

void CAppleEventObject::GetDescAnyString(
    const AEDesc* desc, unsigned char* buffer, long maximum, Boolean lengthPrefixed)
{
    std::vector<UInt8> text;
    if (desc->descriptorType == typeChar) {
        text = DataOf(desc);
    } else if (desc->descriptorType == typeIntlText) {
        text = DataOf(desc);
        if (text.size() < 4)
            Failure(errAECorruptData, 0);
        // International text begins with a script code and a language code of 2 bytes each; only
        // what follows them is the text.
        text.erase(text.begin(), text.begin() + 4);
    } else {
        AEDesc coerced = kNullDesc;
        CWatchDesc watch(coerced);
        FailIfOSErr(AECoerceDesc(desc, typeChar, &coerced));
        text = DataOf(&coerced);
    }
    // A length byte cannot hold more than 255, whatever the caller allows.
    if (lengthPrefixed)
        maximum = std::min(maximum, 255L);
    // Longer text is cut without an error, and a negative maximum counts as 0. The buffer needs
    // one byte beyond maximum, for the length byte or for the closing zero: 300 bytes with a
    // maximum of 255 fill 256 bytes.
    size_t length = std::min(text.size(), size_t(std::max(maximum, 0L)));
    if (lengthPrefixed) {
        buffer[0] = UInt8(length);
        std::memcpy(buffer + 1, text.data(), length);
    } else {
        std::memcpy(buffer, text.data(), length);
        buffer[length] = 0;
    }
}

void CAppleEventObject::GetDescStr(const AEDesc* desc, char* buffer, long maximum)
{
    GetDescAnyString(desc, reinterpret_cast<unsigned char*>(buffer), maximum, false);
}

void CAppleEventObject::GetDescString(const AEDesc* desc, Str255 text, long maximum)
{
    GetDescAnyString(desc, text, maximum, true);
}

void CAppleEventObject::GetDescPoint(const AEDesc* desc, Point* point)
{
    AEDesc coerced = kNullDesc;
    CWatchDesc watch(coerced);
    CoercedCopy(desc, typeQDPoint, &coerced);
    GetDescData(&coerced, point, sizeof *point);
}

void CAppleEventObject::GetDescRect(const AEDesc* desc, Rect* rect)
{
    AEDesc coerced = kNullDesc;
    CWatchDesc watch(coerced);
    CoercedCopy(desc, typeQDRectangle, &coerced);
    if (coerced.descriptorType != typeQDRectangle)
        Failure(errAETypeError, 0);
    GetDescData(&coerced, rect, sizeof *rect);
}

void CAppleEventObject::CreateDesc(DescType type, const void* data, long size, AEDesc* desc)
{
    FailIfOSErr(AECreateDesc(type, data, size, desc));
}

void CAppleEventObject::CreateLongDesc(DescType type, long value, AEDesc* desc)
{
    // Descriptors carry 32 bits even where long is wider, which matches the 4 bytes that
    // GetDescLong expects.
    SInt32 number = SInt32(value);
    CreateDesc(type, &number, sizeof number, desc);
}

void CAppleEventObject::CreateBooleanDesc(Boolean value, AEDesc* desc)
{
    UInt8 flag = value ? 1 : 0;
    CreateDesc(typeBoolean, &flag, sizeof flag, desc);
}

void CAppleEventObject::AppendDesc(AEDescList* list, const AEDesc* desc)
{
    // Index 0 means after the last item, so the list keeps the order of the calls.
    FailIfOSErr(AEPutDesc(list, 0, desc));
}

void CAppleEventObject::AppendPtr(AEDescList* list, DescType type, const void* data, long size)
{
    FailIfOSErr(AEPutPtr(list, 0, type, data, size));
}

void CAppleEventObject::CreateList(AEDescList* list)
{
    // The null prefix and size 0 mean that the items share no common beginning; false asks for a
    // list, not a record.
    FailIfOSErr(AECreateList(nullptr, 0, false, list));
}

void CAppleEventObject::GetNthDesc(const AEDescList* list, long index, DescType type, AEDesc* desc)
{
    AEKeyword keyword;
    FailIfOSErr(AEGetNthDesc(list, index, type, &keyword, desc));
}

void CAppleEventObject::CountItems(const AEDescList* list, long* count)
{
    FailIfOSErr(AECountItems(list, count));
}

void CAppleEventObject::CoerceDesc(DescType type, AEDesc* desc)
{
    FailIfOSErr(MayCoerceDesc(type, desc));
}

OSErr CAppleEventObject::MayCoerceDesc(DescType type, AEDesc* desc)
{
    if (desc->descriptorType == type || type == typeWildCard)
        return noErr;
    AEDesc coerced = kNullDesc;
    OSErr err = AECoerceDesc(desc, type, &coerced);
    if (err != noErr)
        return err;
    // The old data goes only once the new data exists, so desc is unchanged after an error.
    // CompareOthers and CoerceDescList depend on this when they try another type.
    AEDisposeDesc(desc);
    *desc = coerced;
    return noErr;
}

Boolean CAppleEventObject::CoerceDescList(const AEDesc* typeList, AEDesc* desc)
{
    auto reaches = [desc](DescType type) {
        // A wish for the best type is met by whatever form the data already has, so it ends the
        // search at once.
        if (type == typeBest)
            type = typeWildCard;
        return type == desc->descriptorType || type == typeWildCard || MayCoerceDesc(type, desc) == noErr;
    };
    switch (typeList->descriptorType) {
    case typeNull:
        return true;
    case typeType:
        return reaches(DescType(GetDescLong(typeList)));
    case typeAEList: {
        long count = 0;
        CountItems(typeList, &count);
        // The order of the list is a ranking: the first type that the data has or can be coerced
        // to wins, and later ones are not tried. An empty list answers false.
        for (long index = 1; index <= count; ++index) {
            DescType type = 0;
            Size size = 0;
            FailIfOSErr(AEGetNthPtr(typeList, index, typeType, nullptr, nullptr, &type, sizeof type, &size));
            if (reaches(type))
                return true;
        }
        return false;
    }
    default:
        Failure(errAETypeError, 0);
    }
}

Boolean CAppleEventObject::CompareData(DescType comparison, const AEDesc* first, const AEDesc* second)
{
    // The order of these tests decides mixed pairs: text goes before number, and number before
    // Boolean. The text 10 against the number 9 is compared as text, where 10 sorts before 9.
    if (IsString(first) || IsString(second))
        return CompareTexts(comparison, first, second);
    if (IsNumber(first) || IsNumber(second)) {
        // Containing, beginning and ending have no meaning for numbers, so they fail before any
        // operand is coerced.
        if (comparison == kAEContains || comparison == kAEBeginsWith || comparison == kAEEndsWith)
            Failure(errAEEventNotHandled, 0);
        return CompareNumbers(comparison, first, second);
    }
    if (IsBoolean(first) || IsBoolean(second))
        return CompareBooleans(comparison, first, second);
    return CompareOthers(comparison, first, second);
}

void CAppleEventObject::ApplyDesc(const AEDesc* desc, ApplyFunction f, void* param)
{
    if (desc->descriptorType != typeAEList) {
        f(desc, param);
        return;
    }
    long count = 0;
    CountItems(desc, &count);
    for (long index = 1; index <= count; ++index) {
        AEDesc item = kNullDesc;
        CWatchDesc watch(item);
        GetNthDesc(desc, index, typeWildCard, &item);
        // The recursion opens lists within lists, so f sees single items only, in list order. An
        // empty list calls f not at all, and a failure skips the items that remain.
        ApplyDesc(&item, f, param);
    }
}

void CAppleEventObject::MapDesc(const AEDesc* desc, MapFunction f, void* param, AEDesc* result)
{
    if (desc->descriptorType != typeAEList) {
        f(desc, param, result);
        return;
    }
    AEDescList results = kNullDesc;
    CWatchDesc watchResults(results);
    CreateList(&results);
    long count = 0;
    CountItems(desc, &count);
    for (long index = 1; index <= count; ++index) {
        AEDesc item = kNullDesc;
        AEDesc answer = kNullDesc;
        CWatchDesc watchItem(item);
        CWatchDesc watchAnswer(answer);
        GetNthDesc(desc, index, typeWildCard, &item);
        // Recursion gives the result the same shape as the input: a single item gives a single
        // answer, a list of 3 gives a list of 3, and an inner list stays an inner list.
        MapDesc(&item, f, param, &answer);
        AppendDesc(&results, &answer);
    }
    // The result is handed over only when the whole list is done; a failure on one item disposes
    // of the answers so far.
    watchResults.Keep();
    *result = results;
}

void CAppleEventObject::SumDesc(const AEDesc* desc, MapFunction f, void* param, AEDesc* result)
{
    if (desc->descriptorType != typeAEList) {
        f(desc, param, result);
        return;
    }
    long sum = 0;
    long count = 0;
    CountItems(desc, &count);
    for (long index = 1; index <= count; ++index) {
        AEDesc item = kNullDesc;
        AEDesc answer = kNullDesc;
        CWatchDesc watchItem(item);
        CWatchDesc watchAnswer(answer);
        GetNthDesc(desc, index, typeWildCard, &item);
        // Adds up one level of list: three items answering 2, 3 and 4 give 9. For an inner list
        // MapDesc answers with a list, which the type check below refuses.
        MapDesc(&item, f, param, &answer);
        if (answer.descriptorType != typeSInt32)
            Failure(errAEEventNotHandled, 0);
        sum += GetDescLong(&answer);
    }
    CreateLongDesc(typeSInt32, sum, result);
}

// ---- Handlers ----------------------------------------------------------------------------------------------

OSErr CAppleEventObject::GenericHandler(
    const AppleEvent* event, AppleEvent* reply, long refCon, DispatchFunction dispatch)
{
    // These values hold when something other than a CException is thrown.
    SInt32 error = errAEEventNotHandled;
    SInt32 message = 0;
    try {
        if (!gApplication)
            Failure(errAEEventNotHandled, 0);
        // Lives inside the try block, so the event's scope ends and its temporary objects go
        // before the error reply is written, and also when dispatch throws.
        std::unique_ptr<CAppleEvent> packaged(gApplication->PackageAppleEvent(event, reply, refCon));
        AEDesc answer = kNullDesc;
        CWatchDesc watch(answer);
        dispatch(packaged.get(), &answer);
        // The answer is copied into the reply while the event is still open. A null answer or a
        // null reply leaves nothing to put.
        if (answer.descriptorType != typeNull && reply && reply->descriptorType != typeNull)
            FailIfOSErr(AEPutParamDesc(reply, keyDirectObject, &answer));
        return noErr;
    } catch (const CException& failure) {
        error = failure.error;
        message = failure.message;
    } catch (...) {
    }
    OSErr code = OSErr(SInt16(error));
    // A failure whose low 16 bits are 0 counts as success here and writes no error into the reply.
    if (code == noErr)
        return noErr;
    if (reply && reply->descriptorType != typeNull) {
        Str255 text;
        GetErrorMsgText(code, message, text);
        // The results of these two puts are ignored: the code returned below reports the failure
        // even if the details cannot be added.
        if (text[0] != 0)
            AEPutParamPtr(reply, keyErrorString, typeChar, text + 1, text[0]);
        if (message != 0)
            AEPutParamPtr(reply, keyErrorNumber, typeSInt32, &message, sizeof message);
    }
    return code;
}

OSErr CAppleEventObject::GenericAppHandler(const AppleEvent* event, AppleEvent* reply, long refCon)
{
    return GenericHandler(event, reply, refCon, DispatchApp);
}

OSErr CAppleEventObject::GenericGopherHandler(const AppleEvent* event, AppleEvent* reply, long refCon)
{
    return GenericHandler(event, reply, refCon, DispatchGopher);
}

OSErr CAppleEventObject::GenericResultHandler(const AppleEvent* event, AppleEvent* reply, long refCon)
{
    return GenericHandler(event, reply, refCon, DispatchResult);
}

OSErr CAppleEventObject::GenericNoResultHandler(const AppleEvent* event, AppleEvent* reply, long refCon)
{
    return GenericHandler(event, reply, refCon, DispatchNoResult);
}

OSErr CAppleEventObject::GenericInsertionHandler(const AppleEvent* event, AppleEvent* reply, long refCon)
{
    return GenericHandler(event, reply, refCon, InsertionResult);
}

void CAppleEventObject::DispatchApp(CAppleEvent* event, AEDesc* result)
{
    Application()->DoAppleEvent(event, result);
}

void CAppleEventObject::DispatchGopher(CAppleEvent* event, AEDesc* result)
{
    // Works on the selection alone: without one that takes part in Apple events the event fails
    // and does not fall back to the application.
    CAppleEventObject* selection = dynamic_cast<CAppleEventObject*>(gApplication->GetSelection());
    if (!selection)
        Failure(errAEEventNotHandled, 0);
    selection->DoAppleEvent(event, result);
}

// An event without a direct object goes to the application.
void CAppleEventObject::DispatchResult(CAppleEvent* event, AEDesc* result)
{
    AEDesc object = kNullDesc;
    Boolean isObject = false;
    try {
        isObject = event->GetDirectObject(&object);
    } catch (const CException& failure) {
        // Only a missing direct parameter leads to the application. If an object was named but
        // cannot be found, the sender has to hear of it, or the application would answer in its
        // place.
        if (failure.error != errAEDescNotFound)
            throw;
    }
    // Direct parameters that are plain data are replaced by the null descriptor, which also ends
    // at the application. For a list of tokens MapDesc collects one answer per object. The
    // descriptor needs no watch, because the event wrapper owns it.
    MapDesc(isObject ? &object : &kNullDesc, GenericResultHandler1, event, result);
}

void CAppleEventObject::DispatchNoResult(CAppleEvent* event, AEDesc* result)
{
    AEDesc object = kNullDesc;
    Boolean isObject = false;
    try {
        isObject = event->GetDirectObject(&object);
    } catch (...) {
        // Unlike DispatchResult, any failure to get the direct object sends the event to the
        // application.
        isObject = false;
    }
    // Objects are called through ApplyDesc, which collects nothing, so result stays null and
    // GenericHandler adds no answer to the reply.
    if (isObject)
        ApplyDesc(&object, GenericNoResultHandler1, event);
    else
        Application()->DoAppleEvent(event, result);
}

void CAppleEventObject::InsertionResult(CAppleEvent* event, AEDesc* result)
{
    AEDesc location = kNullDesc;
    DescType position = 0;
    event->GetInsertionLoc(false, &location, &position);
    if (location.descriptorType == typeNull) {
        Application()->DoAppleEvent(event, result);
        return;
    }
    CAppleEventObject* object = TokenToPtr(&location);
    // Before, after and replace describe a place beside the object, so its container has to handle
    // the event. Beginning and end lie within the object itself.
    if (object && (position == kAEBefore || position == kAEAfter || position == kAEReplace))
        object = object->GetContainer();
    // Reached when the location is no live object, or when an outermost object has no container to
    // insert beside it.
    if (!object)
        Failure(errAEEventNotHandled, 0);
    object->DoAppleEvent(event, result);
}

void CAppleEventObject::GenericResultHandler1(const AEDesc* token, void* event, AEDesc* result)
{
    CAppleEventObject* object = TokenToPtr(token);
    // A token whose object has died must fail. Without this test it would look like a descriptor
    // that is no token, and the application would handle the event instead.
    if (!object && token->descriptorType == typeObjectToken)
        Failure(errAEEventNotHandled, 0);
    if (!object)
        object = Application();
    object->DoAppleEvent(static_cast<CAppleEvent*>(event), result);
}

void CAppleEventObject::GenericNoResultHandler1(const AEDesc* token, void* event)
{
    CAppleEventObject* object = TokenToPtr(token);
    if (!object)
        Failure(errAEEventNotHandled, 0);
    AEDesc ignored = kNullDesc;
    // The answer is wanted by nobody, but it has to be disposed of after each object.
    CWatchDesc watch(ignored);
    object->DoAppleEvent(static_cast<CAppleEvent*>(event), &ignored);
}

// ---- Object-model call-backs -------------------------------------------------------------------------------

CAppleEventObject* CAppleEventObject::ContainerObject(const AEDesc* token)
{
    // A specifier starts from the null container, which stands for the application.
    if (token->descriptorType == typeNull) {
        if (!gApplication)
            Failure(errAEEventNotHandled, 0);
        return Application();
    }
    CAppleEventObject* object = TokenToPtr(token);
    if (!object)
        Failure(errAEEventNotHandled, 0);
    return object;
}

void CAppleEventObject::AccessOne(const AEDesc* container, void* param, AEDesc* result)
{
    const AccessArguments* arguments = static_cast<const AccessArguments*>(param);
    // Takes one container at a time; MapDesc calls it for each token when the container is a list.
    ContainerObject(container)->AccessObject(arguments->desiredClass, arguments->keyForm, arguments->keyData, result);
}

OSErr CAppleEventObject::MyAccessObject(DescType desiredClass, const AEDesc* containerToken, DescType, DescType keyForm,
    const AEDesc* keyData, AEDesc* value, long)
{
    return Guarded([&] {
        // Set to null first, so that the caller has nothing to dispose of if the access fails.
        AEInitializeDesc(value);
        AccessArguments arguments = { desiredClass, keyForm, keyData };
        // The container may be a list left by an earlier step that asked for all elements. Two
        // containers asked for their first element then give a list of two tokens.
        MapDesc(containerToken, AccessOne, &arguments, value);
    });
}

OSErr CAppleEventObject::MyCountObjects(DescType desiredClass, DescType, const AEDesc* container, long* count)
{
    return Guarded([&] {
        // A list stands for objects already found, so its items are counted and the desired class
        // plays no part.
        if (container->descriptorType == typeAEList)
            CountItems(container, count);
        else
            ContainerObject(container)->CountObjects(desiredClass, count);
    });
}

OSErr CAppleEventObject::MyCompareObjects(
    DescType comparison, const AEDesc* object, const AEDesc* descOrObject, Boolean* result)
{
    return Guarded([&] {
        AEDesc first = kNullDesc;
        AEDesc second = kNullDesc;
        CWatchDesc watchFirst(first);
        CWatchDesc watchSecond(second);
        const AEDesc* a = object;
        const AEDesc* b = descOrObject;
        // Either operand may still be a specifier. The resolved token belongs to its watch, while
        // a and b merely point at whichever descriptor counts.
        if (a->descriptorType == typeObjectSpecifier) {
            Resolve(a, &first);
            a = &first;
        }
        if (b->descriptorType == typeObjectSpecifier) {
            Resolve(b, &second);
            b = &second;
        }
        // The object on the left leads the comparison if there is one; otherwise the one on the
        // right does, with false to keep the order. Two plain values are compared directly.
        if (CAppleEventObject* one = TokenToPtr(a))
            *result = one->CompareObjects(comparison, true, b);
        else if (CAppleEventObject* two = TokenToPtr(b))
            *result = two->CompareObjects(comparison, false, a);
        else
            *result = CompareData(comparison, a, b);
    });
}

OSErr CAppleEventObject::MyGetMarkToken(const AEDesc* containerToken, DescType, AEDesc* result)
{
    return Guarded([&] { ContainerObject(containerToken)->GetMarkToken(result); });
}

OSErr CAppleEventObject::MyMarkObject(const AEDesc* token, const AEDesc* markToken, long index)
{
    // Marks are kept by the object that issued the mark token, so the call goes to that object and
    // not to the one being marked.
    return Guarded([&] { ContainerObject(markToken)->MarkObject(token, index); });
}

OSErr CAppleEventObject::MyAdjustMarks(long newStart, long newStop, const AEDesc* markToken)
{
    return Guarded([&] { ContainerObject(markToken)->AdjustMarks(newStart, newStop); });
}

// ---- The object list ---------------------------------------------------------------------------------------

std::unordered_map<long, CAppleEventObject*>& CAppleEventObject::LiveObjects()
{
    // Never destroyed: objects that static destructors delete at exit still take themselves out.
    static auto* objects = new std::unordered_map<long, CAppleEventObject*>;
    // The map is made on the first call, so an object built during static initialization finds it
    // ready.
    return *objects;
}

void CAppleEventObject::LinkObject()
{
    LiveObjects()[elementID] = this;
    // New objects go in at the front; DoEndEvent relies on this order to find those made since a
    // mark.
    next = head;
    prev = nullptr;
    if (head)
        head->prev = this;
    head = this;
}

void CAppleEventObject::DelinkObject()
{
    LiveObjects().erase(elementID);
    // Has to run while next is still set, because DestackObject puts that neighbour in place of
    // this object.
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
    // Moves marks off a dying object to the next older one. With C, B, A in the list and B as
    // mark, the death of B makes A the mark, and the event still cleans up C alone. A mark no
    // longer in the list would let DoEndEvent run on into the objects of outer events.
    for (short i = 0; i < stackTop; ++i) {
        if (stack[i] == this)
            stack[i] = next;
    }
}
