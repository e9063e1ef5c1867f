#pragma once

#include "toolbox/appleevents/AEDataModel.h"
#include "toolbox/appleevents/AEObjects.h"
#include "toolbox/appleevents/AppleEvents.h"

#include <unordered_map>

class CAppleEvent;
class CCollaborator;

// The scripting-object base: every object an Apple event can name. Each live object is linked into one list,
// newest first, and has a unique number (its 'ID  ' property). An event handled inside a CAppleEvent wrapper is
// one BeginEvent ... EndEvent scope; temporary objects made during it (property objects, for instance) delete
// themselves when it ends, so the tokens that name them must not outlive the event.
//
// A subclass that is a container supplies CountObjects and GetElementByIndex; every object supplies
// GetContainer, GetClassID and GetDefaultType. Access by name, ID and position, the index of an object, its
// specifier, comparisons for whose-tests and the count and get-data events work from these.
class CAppleEventObject {
public:
    enum { kMaxNestedEvents = 5 };
    static constexpr DescType typeObjectToken = FOUR_CHAR_CODE("Tokn");
    static constexpr DescType kObjectClass = FOUR_CHAR_CODE("cobj");
    static constexpr DescType kObjectType = FOUR_CHAR_CODE("obj ");

    explicit CAppleEventObject(unsigned char temporary);
    virtual ~CAppleEventObject();
    CAppleEventObject(const CAppleEventObject&) = delete;
    CAppleEventObject& operator=(const CAppleEventObject&) = delete;

    // Deletes the object when it is temporary.
    virtual void DeleteObject();

    // The Core and Miscellaneous suite events on this object; any other event fails -1708. The answer, if
    // any, goes into result.
    virtual void DoAppleEvent(CAppleEvent* event, AEDesc* result);
    virtual void DoCloneEvent(CAppleEvent* event, AEDesc* result);
    virtual void DoCountElementsEvent(CAppleEvent* event, AEDesc* result);
    virtual void DoCreateElementEvent(CAppleEvent* event, AEDesc* result);
    virtual void DoDeleteEvent(CAppleEvent* event, AEDesc* result);
    virtual void DoGetDataEvent(CAppleEvent* event, AEDesc* result);
    // The object's data; the base answers its specifier.
    virtual void DoGetData(const AEDesc* requestedType, AEDesc* data);
    virtual void DoGetDataSizeEvent(CAppleEvent* event, AEDesc* result);
    virtual void DoMoveEvent(CAppleEvent* event, AEDesc* result);
    virtual void DoSetDataEvent(CAppleEvent* event, AEDesc* result);
    virtual void DoCutEvent(CAppleEvent* event, AEDesc* result);
    virtual void DoCopyEvent(CAppleEvent* event, AEDesc* result);
    virtual void DoPasteEvent(CAppleEvent* event, AEDesc* result);
    virtual void DoIsUniformEvent(CAppleEvent* event, AEDesc* result);
    // The base properties: best type, class, default type, ID, index and name. Others fail -10010.
    virtual void DoPropertyGetDataEvent(DescType property, DescType type, AEDesc* result);
    // Fails -1708: no base property may be set.
    virtual void DoPropertySetDataEvent(DescType property, const AEDesc* data);

    virtual void BecomeSelection();
    // The selection of this object's content; null when it has none. Its scripting object answers for the
    // selection and insertion-point properties.
    virtual CCollaborator* GetSelection();
    virtual CAppleEventObject* GetContainer();
    virtual DescType GetClassID();
    virtual DescType GetDefaultType();
    virtual DescType GetBestType();
    // The position among the container's elements of this class: count + 1 when the container does not list
    // it, 1 without a container.
    virtual long GetElementIndex();
    // Fails -1708: the base has no name.
    virtual void GetElementName(Str255 name);
    virtual void GetElementNameDesc(AEDesc* desc);

    // The element or property accessor: the token of what desiredClass, keyForm and keyData name goes into
    // value.
    virtual void AccessObject(DescType desiredClass, DescType keyForm, const AEDesc* keyData, AEDesc* value);
    // Fails -10008.
    virtual void GetElementByIndex(DescType elementClass, long index, AEDesc* value);
    // Name comparison ignores case and diacritical marks. No match fails -10008.
    virtual void GetElementByName(DescType elementClass, ConstStr255Param name, AEDesc* value);
    virtual void GetElementByID(DescType elementClass, long id, AEDesc* value);
    // The access handed on to the scripting object of the selection; no selection fails -10013.
    virtual void AccessSelection(DescType desiredClass, DescType keyForm, const AEDesc* keyData, AEDesc* value);
    // Fails -1708.
    virtual void CountObjects(DescType elementClass, long* count);

    // Compares this object's data with other (a token or data), this object first when thisFirst.
    virtual Boolean CompareObjects(DescType comparison, Boolean thisFirst, const AEDesc* other);
    virtual Boolean EqualObject(CAppleEventObject* other);
    // The base has no marks: GetMarkToken fails -1708, MarkObject and AdjustMarks do nothing.
    virtual void GetMarkToken(AEDesc* markToken);
    virtual void MarkObject(const AEDesc* token, long count);
    virtual void AdjustMarks(long newStart, long newStop);

    virtual void MakeSelfSpecifier(AEDesc* specifier);
    // The base names itself by index: 'indx' and the element index as 'long'.
    virtual void MakeSelfDescriptor(DescType* keyForm, AEDesc* keyData);
    virtual void MakeToken(AEDesc* token);
    virtual Boolean IsMarkObject();

    // An event to this process, with this object's specifier as the direct object when withSelf.
    virtual void MakeEventToThis(AEEventClass eventClass, AEEventID eventID, Boolean withSelf, AppleEvent* event);
    virtual void SendEventToThis(AEEventClass eventClass, AEEventID eventID, Boolean withSelf, long sendMode);
    // A create-element event for a new element of elementClass, at the beginning of this object (no location
    // for the application).
    virtual void SendCreateElementToThis(DescType elementClass);
    virtual void SendSetPropertyToThis(DescType property, DescType type, const void* data, long size, long sendMode);
    virtual void SendEventNoReply(const AppleEvent* event, long sendMode);
    // Sends and waits for the reply: true when it came, false on a time-out; other errors fail (a cancel as
    // the silent failure 1), with the reply's error number as the message reference.
    virtual Boolean SendEvent(const AppleEvent* event, AppleEvent* reply, long sendMode);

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
    // The live object a 'Tokn' descriptor stands for; null for any other descriptor and for a token whose
    // object is gone.
    static CAppleEventObject* TokenToPtr(const AEDesc* token);
    static Boolean IsMarkToken(const AEDesc* token);
    static void DisposeToken(AEDesc* token);

    static Boolean IsString(const AEDesc* desc);
    static Boolean IsNumber(const AEDesc* desc);
    static Boolean IsBoolean(const AEDesc* desc);
    // The property code of a 'type' key: another type fails -10001, another size -1702.
    static DescType GetProperty(const AEDesc* keyData);

    // Descriptor utilities; each fails with the Apple Event Manager's error.
    static void GetDescData(const AEDesc* desc, void* buffer, long size);
    static long GetDescLong(const AEDesc* desc);
    static Boolean GetDescBoolean(const AEDesc* desc);
    // The text of a descriptor, at most maximum bytes, length-prefixed or zero-terminated.
    static void GetDescAnyString(const AEDesc* desc, unsigned char* buffer, long maximum, Boolean lengthPrefixed);
    static void GetDescStr(const AEDesc* desc, char* buffer, long maximum);
    static void GetDescString(const AEDesc* desc, Str255 text, long maximum);
    static void GetDescPoint(const AEDesc* desc, Point* point);
    static void GetDescRect(const AEDesc* desc, Rect* rect);
    static void CreateDesc(DescType type, const void* data, long size, AEDesc* desc);
    static void CreateLongDesc(DescType type, long value, AEDesc* desc);
    static void CreateBooleanDesc(Boolean value, AEDesc* desc);
    static void AppendDesc(AEDescList* list, const AEDesc* desc);
    static void AppendPtr(AEDescList* list, DescType type, const void* data, long size);
    static void CreateList(AEDescList* list);
    static void GetNthDesc(const AEDescList* list, long index, DescType type, AEDesc* desc);
    static void CountItems(const AEDescList* list, long* count);
    static void CoerceDesc(DescType type, AEDesc* desc);
    static OSErr MayCoerceDesc(DescType type, AEDesc* desc);
    // Coerces desc to the first of the requested types (a 'type' or a list of them) that it reaches; false,
    // and desc unchanged, when none is reached.
    static Boolean CoerceDescList(const AEDesc* typeList, AEDesc* desc);
    // Whether a comparison of two data descriptors holds.
    static Boolean CompareData(DescType comparison, const AEDesc* first, const AEDesc* second);

    // Run f over a descriptor or over each item of a list: Apply without answers, Map into one answer per
    // item (a list for a list), Sum into the 'long' total of the answers.
    typedef void (*ApplyFunction)(const AEDesc* desc, void* param);
    typedef void (*MapFunction)(const AEDesc* desc, void* param, AEDesc* result);
    static void ApplyDesc(const AEDesc* desc, ApplyFunction f, void* param);
    static void MapDesc(const AEDesc* desc, MapFunction f, void* param, AEDesc* result);
    static void SumDesc(const AEDesc* desc, MapFunction f, void* param, AEDesc* result);

    // The Apple Event Manager's entry points. Each handler packages the event through the application,
    // lets the object it names answer and puts the answer into the reply; a failure becomes the handler's
    // result and the reply's error text and number.
    static OSErr GenericAppHandler(const AppleEvent* event, AppleEvent* reply, long refCon);
    static OSErr GenericGopherHandler(const AppleEvent* event, AppleEvent* reply, long refCon);
    static OSErr GenericResultHandler(const AppleEvent* event, AppleEvent* reply, long refCon);
    static OSErr GenericNoResultHandler(const AppleEvent* event, AppleEvent* reply, long refCon);
    static OSErr GenericInsertionHandler(const AppleEvent* event, AppleEvent* reply, long refCon);

    // The object-model call-backs.
    static OSErr MyAccessObject(DescType desiredClass, const AEDesc* containerToken, DescType containerClass,
        DescType keyForm, const AEDesc* keyData, AEDesc* value, long refCon);
    static OSErr MyCompareObjects(
        DescType comparison, const AEDesc* object, const AEDesc* descOrObject, Boolean* result);
    static OSErr MyCountObjects(DescType desiredClass, DescType containerClass, const AEDesc* container, long* count);
    static OSErr MyGetMarkToken(const AEDesc* containerToken, DescType containerClass, AEDesc* result);
    static OSErr MyMarkObject(const AEDesc* token, const AEDesc* markToken, long index);
    static OSErr MyAdjustMarks(long newStart, long newStop, const AEDesc* markToken);

private:
    typedef void (*DispatchFunction)(CAppleEvent* event, AEDesc* result);
    static OSErr GenericHandler(const AppleEvent* event, AppleEvent* reply, long refCon, DispatchFunction dispatch);
    static void DispatchApp(CAppleEvent* event, AEDesc* result);
    static void DispatchGopher(CAppleEvent* event, AEDesc* result);
    static void DispatchResult(CAppleEvent* event, AEDesc* result);
    static void DispatchNoResult(CAppleEvent* event, AEDesc* result);
    static void InsertionResult(CAppleEvent* event, AEDesc* result);
    static void GenericResultHandler1(const AEDesc* token, void* event, AEDesc* result);
    static void GenericNoResultHandler1(const AEDesc* token, void* event);
    // The object a container token stands for: the application for the null descriptor.
    static CAppleEventObject* ContainerObject(const AEDesc* token);
    static void AccessOne(const AEDesc* container, void* arguments, AEDesc* result);

    void AccessByIndex(DescType desiredClass, const AEDesc* keyData, AEDesc* value);
    void AccessAllElements(DescType desiredClass, long count, AEDesc* value);
    // Every element of the class in turn until match accepts one (left in value); -10008 when none does.
    template <typename Match> void FindElement(DescType elementClass, AEDesc* value, Match match);

    // The live objects by unique number, so that a token is checked before it is used.
    static std::unordered_map<long, CAppleEventObject*>& LiveObjects();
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

// The entry points as the switchboard installs them.
extern const AEEventHandlerUPP GenericAppHandlerUPP;
extern const AEEventHandlerUPP GenericGopherHandlerUPP;
extern const AEEventHandlerUPP GenericResultHandlerUPP;
extern const AEEventHandlerUPP GenericNoResultHandlerUPP;
extern const AEEventHandlerUPP GenericInsertionHandlerUPP;
extern const OSLAccessorUPP MyAccessObjectUPP;
