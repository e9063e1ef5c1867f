/*
 * Declares the value type and the C-style calls through which events are built, taken apart and
 * turned into bytes. An AEDesc pairs a four-character type code with a pointer to a store, and
 * lists, records, addresses and whole events are that same struct under other names. Typical use
 * creates an empty container, puts entries in by index or keyword, reads them back with a desired
 * type, and disposes of the descriptor at the end. Parameters and attributes of an event are two
 * separate sets with parallel calls, so a keyword is looked up in one set or the other.
 */
#pragma once

// Apple event descriptors: the descriptor, list, record and Apple event data model with its descriptor types,
// keywords and the calls that build and read them.

#include "toolbox/base/MacErrors.h"
#include "toolbox/base/MacTypes.h"

namespace toolbox {
// Declared without its members, so users of this header can hold and pass the pointer but cannot
// look into the store; the full class is in AEDescData.h.
class AEDescData;
}

// This and the next three are names for one integer type, so the compiler accepts a keyword where
// a type code is meant. Check the argument order by hand in calls that take both.
typedef FourCharCode DescType;
typedef FourCharCode AEKeyword;
typedef FourCharCode AEEventClass;
typedef FourCharCode AEEventID;
typedef SInt16 AEReturnID;
typedef SInt32 AETransactionID;
typedef SInt32 AESendMode;
typedef SInt16 AESendPriority;
typedef SInt8 AEArrayType;

// The data of a descriptor lives in a store of our own; callers reach it only through the calls below.
typedef toolbox::AEDescData* AEDataStorage;

// A plain struct without constructor or destructor: a local AEDesc starts with indeterminate
// members, and assignment copies the pointer, leaving two descriptors on one store. Treat one of
// them as the owner and use AEDuplicateDesc where a second independent descriptor is needed.
struct AEDesc {
    // For keyed records this may be a label such as 'obj ' or 'cmpd' instead of 'reco', so the
    // shape of the data is given by the kind in the store, not by this code alone.
    DescType descriptorType;
    AEDataStorage dataHandle;
};
typedef AEDesc* AEDescPtr;
// The names from here to AppleEvent are aliases, not distinct types. Passing a list to a call that
// expects a record compiles, and a mismatch can show up only at run time.
typedef AEDesc AEDescList;
typedef AEDesc AERecord;
typedef AEDesc AEAddressDesc;
typedef AEDesc AppleEvent;
typedef AppleEvent* AppleEventPtr;

struct AEKeyDesc {
    AEKeyword descKey;
    AEDesc descContent;
};

// Two separate 32-bit words, high word first. The flattener swaps them as two 4-byte words, not as
// one 8-byte number, so the high word stays in front in the flattened bytes too.
struct ProcessSerialNumber {
    UInt32 highLongOfPSN;
    UInt32 lowLongOfPSN;
};

// Several names share one code, for example typeChar and typeText ('TEXT') or typeSInt32 and
// typeLongInteger ('long'). A descriptor cannot tell which name it was made with, and a switch
// that lists both names of a pair does not compile.
enum : DescType {
    typeBoolean = FOUR_CHAR_CODE("bool"),
    typeChar = FOUR_CHAR_CODE("TEXT"),
    typeText = FOUR_CHAR_CODE("TEXT"),
    // The trailing space is part of the code; a type code has four characters, and shorter names
    // are padded.
    typeCharacter = FOUR_CHAR_CODE("cha "),
    typeIntlText = FOUR_CHAR_CODE("itxt"),
    typeUnicodeText = FOUR_CHAR_CODE("utxt"),
    typeSInt16 = FOUR_CHAR_CODE("shor"),
    typeShortInteger = FOUR_CHAR_CODE("shor"),
    typeSInt32 = FOUR_CHAR_CODE("long"),
    typeLongInteger = FOUR_CHAR_CODE("long"),
    typeUInt32 = FOUR_CHAR_CODE("magn"),
    typeMagnitude = FOUR_CHAR_CODE("magn"),
    typeSInt64 = FOUR_CHAR_CODE("comp"),
    typeComp = FOUR_CHAR_CODE("comp"),
    typeIEEE32BitFloatingPoint = FOUR_CHAR_CODE("sing"),
    typeShortFloat = FOUR_CHAR_CODE("sing"),
    typeIEEE64BitFloatingPoint = FOUR_CHAR_CODE("doub"),
    // Despite its name this is the 8-byte 'doub' type, not a C float; the 4-byte one is 'sing'.
    typeFloat = FOUR_CHAR_CODE("doub"),
    typeLongFloat = FOUR_CHAR_CODE("doub"),
    typeExtended = FOUR_CHAR_CODE("exte"),
    typeTrue = FOUR_CHAR_CODE("true"),
    typeFalse = FOUR_CHAR_CODE("fals"),
    typeType = FOUR_CHAR_CODE("type"),
    typeEnumerated = FOUR_CHAR_CODE("enum"),
    typeEnumeration = FOUR_CHAR_CODE("enum"),
    typeKeyword = FOUR_CHAR_CODE("keyw"),
    typeProperty = FOUR_CHAR_CODE("prop"),
    typeQDPoint = FOUR_CHAR_CODE("QDpt"),
    typeQDRectangle = FOUR_CHAR_CODE("qdrt"),
    typeFSRef = FOUR_CHAR_CODE("fsrf"),
    typeFSS = FOUR_CHAR_CODE("fss "),
    typeAlias = FOUR_CHAR_CODE("alis"),
    typeAEList = FOUR_CHAR_CODE("list"),
    typeAERecord = FOUR_CHAR_CODE("reco"),
    typeAppleEvent = FOUR_CHAR_CODE("aevt"),
    // Marks a descriptor without data, whose dataHandle is nullptr. It doubles as the neutral
    // starting value for results, so a failed call can leave something that holds no store.
    typeNull = FOUR_CHAR_CODE("null"),
    // As a desired type it asks for an item as it is, which is how AEDisposeToken reads list
    // items. In the accessor table it stands for any class or any container.
    typeWildCard = FOUR_CHAR_CODE("****"),
    typeBest = FOUR_CHAR_CODE("best"),
    typeProcessSerialNumber = FOUR_CHAR_CODE("psn "),
    typeApplSignature = FOUR_CHAR_CODE("sign"),
    typeKernelProcessID = FOUR_CHAR_CODE("kpid"),
    // This type and the object, comparison, logical and range descriptors below are keyed records
    // under their own labels. toolbox::IsRecordType lists them, so a new type of this sort has to
    // be added there as well.
    typeInsertionLoc = FOUR_CHAR_CODE("insl"),
    typeObjectSpecifier = FOUR_CHAR_CODE("obj "),
    typeCompDescriptor = FOUR_CHAR_CODE("cmpd"),
    typeLogicalDescriptor = FOUR_CHAR_CODE("logi"),
    typeRangeDescriptor = FOUR_CHAR_CODE("rang"),
    typeAbsoluteOrdinal = FOUR_CHAR_CODE("abso"),
    typeObjectBeingExamined = FOUR_CHAR_CODE("exmn"),
    typeCurrentContainer = FOUR_CHAR_CODE("ccnt"),
    typeToken = FOUR_CHAR_CODE("toke"),
};

enum : AEKeyword {
    keyDirectObject = FOUR_CHAR_CODE("----"),
    keyErrorNumber = FOUR_CHAR_CODE("errn"),
    keyErrorString = FOUR_CHAR_CODE("errs"),
    // Same four characters as typeProcessSerialNumber; here the code names an entry, there it
    // names the format of the data.
    keyProcessSerialNumber = FOUR_CHAR_CODE("psn "),
    keyTransactionIDAttr = FOUR_CHAR_CODE("tran"),
    keyReturnIDAttr = FOUR_CHAR_CODE("rtid"),
    keyEventClassAttr = FOUR_CHAR_CODE("evcl"),
    keyEventIDAttr = FOUR_CHAR_CODE("evid"),
    keyAddressAttr = FOUR_CHAR_CODE("addr"),
    keyOptionalKeywordAttr = FOUR_CHAR_CODE("optk"),
    keyTimeoutAttr = FOUR_CHAR_CODE("timo"),
    keyInteractLevelAttr = FOUR_CHAR_CODE("inte"),
    keyEventSourceAttr = FOUR_CHAR_CODE("esrc"),
    // Backed by the read flag that the store keeps on its entries.
    keyMissedKeywordAttr = FOUR_CHAR_CODE("miss"),
    // Has the same code as keyAEContainer in AEObjects.h. The two do not collide, because this one
    // names an event attribute and the other a field of an object specifier.
    keyOriginalAddressAttr = FOUR_CHAR_CODE("from"),
    keyAEInsertHere = FOUR_CHAR_CODE("insh"),
    keyAEObject = FOUR_CHAR_CODE("kobj"),
    keyAEPosition = FOUR_CHAR_CODE("kpos"),
};

enum : AEReturnID { kAutoGenerateReturnID = -1 };
enum : AETransactionID { kAnyTransactionID = 0 };

// Where an event came from (keyEventSourceAttr).
enum { kAEUnknownSource = 0, kAEDirectCall = 1, kAESameProcess = 2, kAELocalProcess = 3, kAERemoteProcess = 4 };

// Descriptors. The data of a list, record or Apple event, as AEGetDescData gives it and AECreateDesc takes it, is its
// flattened form.
void AEInitializeDesc(AEDesc* desc);
// Simple data is held in native byte order; conversion to big-endian happens when a descriptor is
// flattened, not here.
OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result);
// A store's destructor calls this for the entries it holds, so descriptors nested in a container
// go with it and must not be disposed of separately.
OSErr AEDisposeDesc(AEDesc* theAEDesc);
OSErr AEDuplicateDesc(const AEDesc* theAEDesc, AEDesc* result);
Size AEGetDescDataSize(const AEDesc* theAEDesc);
OSErr AEGetDescData(const AEDesc* theAEDesc, void* dataPtr, Size maximumSize);
OSErr AEReplaceDescData(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* theAEDesc);
OSErr AECoercePtr(DescType typeCode, const void* dataPtr, Size dataSize, DescType toType, AEDesc* result);
// The source stays with the caller. The specifier builders depend on this: they coerce a temporary
// 'reco' to its final label and then dispose of the temporary.
OSErr AECoerceDesc(const AEDesc* theAEDesc, DescType toType, AEDesc* result);

// Lists and records
OSErr AECreateList(const void* factoringPtr, Size factoredSize, Boolean isRecord, AEDescList* resultList);
// The count is also the last valid index, since items are numbered from 1: a list of three has
// items 1, 2 and 3.
OSErr AECountItems(const AEDescList* theAEDescList, long* theCount);
OSErr AEPutPtr(AEDescList* theAEDescList, long index, DescType typeCode, const void* dataPtr, Size dataSize);
OSErr AEPutDesc(AEDescList* theAEDescList, long index, const AEDesc* theAEDesc);
OSErr AEGetNthPtr(const AEDescList* theAEDescList, long index, DescType desiredType, AEKeyword* theAEKeyword,
    DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize);
// The result is the caller's to dispose of, separately from the list. theAEKeyword may be nullptr
// when the key is of no interest.
OSErr AEGetNthDesc(
    const AEDescList* theAEDescList, long index, DescType desiredType, AEKeyword* theAEKeyword, AEDesc* result);
OSErr AESizeOfNthItem(const AEDescList* theAEDescList, long index, DescType* typeCode, Size* dataSize);
OSErr AEDeleteItem(AEDescList* theAEDescList, long index);
OSErr AEPutKeyPtr(AERecord* theAERecord, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr, Size dataSize);
// The descriptor put in remains the caller's, which is why the builders in AEObjects.cpp can still
// dispose of their inputs afterwards.
OSErr AEPutKeyDesc(AERecord* theAERecord, AEKeyword theAEKeyword, const AEDesc* theAEDesc);
OSErr AEGetKeyPtr(const AERecord* theAERecord, AEKeyword theAEKeyword, DescType desiredType, DescType* typeCode,
    void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetKeyDesc(const AERecord* theAERecord, AEKeyword theAEKeyword, DescType desiredType, AEDesc* result);
OSErr AESizeOfKeyDesc(const AERecord* theAERecord, AEKeyword theAEKeyword, DescType* typeCode, Size* dataSize);
OSErr AEDeleteKeyDesc(AERecord* theAERecord, AEKeyword theAEKeyword);
Boolean AECheckIsRecord(const AEDesc* theDesc);

// Apple events: parameters and attributes
OSErr AECreateAppleEvent(AEEventClass theAEEventClass, AEEventID theAEEventID, const AEAddressDesc* target,
    AEReturnID returnID, AETransactionID transactionID, AppleEvent* result);
OSErr AEPutParamPtr(
    AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr, Size dataSize);
// Parameters are kept in the items of the event's store.
OSErr AEPutParamDesc(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, const AEDesc* theAEDesc);
OSErr AEGetParamPtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType, DescType* typeCode,
    void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetParamDesc(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType, AEDesc* result);
OSErr AESizeOfParam(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType* typeCode, Size* dataSize);
OSErr AEDeleteParam(AppleEvent* theAppleEvent, AEKeyword theAEKeyword);
OSErr AEPutAttributePtr(
    AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr, Size dataSize);
// Attributes are kept in a vector of their own, apart from the parameters, so the same keyword may
// stand in both without one replacing the other.
OSErr AEPutAttributeDesc(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, const AEDesc* theAEDesc);
OSErr AEGetAttributePtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
    DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEGetAttributeDesc(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType, AEDesc* result);
OSErr AESizeOfAttribute(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType* typeCode, Size* dataSize);

// Flattening: a descriptor as one block of bytes (big-endian); toolbox::AEFlattener reads it back.
Size AESizeOfFlattenedDesc(const AEDesc* theAEDesc);
OSStatus AEFlattenDesc(const AEDesc* theAEDesc, Ptr buffer, Size bufferSize, Size* actualSize);
