/*
 * Builds, copies, reads, edits and flattens Apple Event descriptors, lists, records and events. A
 * descriptor pairs a type code with an AEDescData store that it owns, holding raw bytes or a
 * vector of items; an event keeps its attributes apart from its parameters. Calls that put raw
 * bytes wrap them in a temporary descriptor first, and calls that read a value go through a
 * coercion step that yields a fresh copy. Reading a parameter marks it as read, and the
 * missed-keyword attribute is worked out from those marks. Returned descriptors belong to the
 * caller, who frees them with AEDisposeDesc.
 */
#include "toolbox/appleevents/AEDataModel.h"

#include "toolbox/appleevents/AECoercion.h"
#include "toolbox/appleevents/AEDescData.h"
#include "toolbox/appleevents/AEFlattener.h"
#include "toolbox/base/MacErrors.h"

#include <algorithm>
#include <cstring>
#include <new>

using toolbox::AEDescData;
using toolbox::AEDescItem;
using toolbox::DescData;

namespace {

const AEDesc kNullDesc = { typeNull, nullptr };

// A null pointer is acceptable only with a size of zero, which stands for an empty block.
bool BadBlock(const void* dataPtr, Size dataSize)
{
    return dataSize < 0 || (dataSize > 0 && !dataPtr);
}

// Only the three generic codes select a structured store. Data given under another type code, even
// one meant for a specialised record, is kept as plain bytes.
AEDescData::Kind KindOfType(DescType type)
{
    if (type == typeAEList)
        return AEDescData::Kind::List;
    if (type == typeAppleEvent)
        return AEDescData::Kind::Event;
    if (type == typeAERecord)
        return AEDescData::Kind::Record;
    return AEDescData::Kind::Plain;
}

// Copies the caller's bytes into a new store and writes result only on success, so the null
// descriptor set by AECreateDesc survives a failure. A size of zero still allocates a store, so
// the result has a non-null dataHandle with no bytes.
OSErr MakePlain(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result)
{
    auto* data = new (std::nothrow) AEDescData(AEDescData::Kind::Plain);
    if (!data)
        return memFullErr;
    try {
        if (dataSize > 0)
            data->bytes.assign(static_cast<const UInt8*>(dataPtr), static_cast<const UInt8*>(dataPtr) + dataSize);
    } catch (const std::bad_alloc&) {
        // result does not own the store yet, so it has to be freed here.
        delete data;
        return memFullErr;
    }
    result->descriptorType = typeCode;
    result->dataHandle = data;
    return noErr;
}

// The list, record or event store of a descriptor, or nullptr when it is none of them.
AEDescData* Structure(const AEDesc* desc)
{
    AEDescData* data = DescData(desc);
    return data && data->IsStructured() ? data : nullptr;
}

// Narrower than Structure: it refuses records and events, whose items are found by keyword and
// must not be added by position.
AEDescData* ListOf(const AEDesc* desc)
{
    AEDescData* data = Structure(desc);
    return data && data->kind == AEDescData::Kind::List ? data : nullptr;
}

// Accepts both records and events. In an event, items holds the parameters, which is why the
// parameter calls can forward to the record calls.
AEDescData* KeyedOf(const AEDesc* desc)
{
    AEDescData* data = Structure(desc);
    return data && data->kind != AEDescData::Kind::List ? data : nullptr;
}

AEDescData* EventOf(const AEDesc* desc)
{
    AEDescData* data = Structure(desc);
    return data && data->kind == AEDescData::Kind::Event ? data : nullptr;
}

// Puts a copy of desc into the keyed entries, replacing an entry with the same key.
OSErr PutKeyed(std::vector<AEDescItem>& entries, AEKeyword key, const AEDesc* desc)
{
    if (!desc)
        return errAENotAEDesc;
    AEDesc copy;
    // The copy is made before the entries are touched, so running out of memory leaves the old
    // value under this key in place.
    OSErr err = AEDuplicateDesc(desc, &copy);
    if (err != noErr)
        return err;
    if (AEDescItem* item = AEDescData::Find(entries, key)) {
        AEDisposeDesc(&item->desc);
        item->desc = copy;
        // A new value counts as unread, even if the handler had already read the one it replaces.
        item->read = false;
        return noErr;
    }
    try {
        entries.push_back({ key, copy, false });
    } catch (const std::bad_alloc&) {
        // The copy never reached the vector, so nothing else would free it.
        AEDisposeDesc(&copy);
        return memFullErr;
    }
    return noErr;
}

OSErr PutKeyedPtr(
    std::vector<AEDescItem>& entries, AEKeyword key, DescType typeCode, const void* dataPtr, Size dataSize)
{
    AEDesc desc;
    OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &desc);
    if (err == noErr)
        err = PutKeyed(entries, key, &desc);
    // PutKeyed stored its own copy, so the temporary goes in either case. If AECreateDesc failed,
    // desc is the null descriptor and disposing it does nothing.
    AEDisposeDesc(&desc);
    return err;
}

OSErr DeleteKeyed(std::vector<AEDescItem>& entries, AEKeyword key)
{
    auto found
        = std::find_if(entries.begin(), entries.end(), [key](const AEDescItem& item) { return item.key == key; });
    if (found == entries.end())
        return errAEDescNotFound;
    // The value is released while found is still valid; erase then closes the gap and keeps the
    // order of the other entries.
    AEDisposeDesc(&found->desc);
    entries.erase(found);
    return noErr;
}

// A copy of source in desiredType (typeWildCard: unchanged).
OSErr GetCoerced(const AEDesc* source, DescType desiredType, AEDesc* result)
{
    // Even when no conversion is needed the result is a duplicate, so callers can dispose it
    // without affecting the stored item.
    if (desiredType == typeWildCard || desiredType == source->descriptorType)
        return AEDuplicateDesc(source, result);
    return AECoerceDesc(source, desiredType, result);
}

// Coerces source into a temporary descriptor and copies as much of it as fits. The reported type
// and size describe the whole coerced value: a 10-byte value read into a 4-byte buffer copies 4
// bytes, sets actualSize to 10 and returns noErr, so callers compare the sizes to detect
// truncation.
OSErr CopyOut(
    const AEDesc* source, DescType desiredType, DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize)
{
    if (BadBlock(dataPtr, maximumSize))
        return paramErr;
    AEDesc value;
    // On failure value holds no data, so the early return has nothing to dispose.
    OSErr err = GetCoerced(source, desiredType, &value);
    if (err != noErr)
        return err;
    if (typeCode)
        *typeCode = value.descriptorType;
    if (actualSize)
        *actualSize = AEGetDescDataSize(&value);
    err = AEGetDescData(&value, dataPtr, maximumSize);
    AEDisposeDesc(&value);
    return err;
}

// The index-th (from 1) item of a list, record or event's parameters.
OSErr NthItem(const AEDescList* list, long index, AEDescItem** item)
{
    if (!list)
        return errAENotAEDesc;
    AEDescData* data = Structure(list);
    if (!data)
        return errAEWrongDataType;
    // The test for index below 1 comes first because a negative index cast to size_t would become
    // a huge number. With three items, 1 to 3 are valid and 0 or 4 gives errAEIllegalIndex.
    if (index < 1 || size_t(index) > data->items.size())
        return errAEIllegalIndex;
    *item = &data->items[size_t(index - 1)];
    return noErr;
}

// For a list, record or event the size is that of its flattened form, the same number of bytes
// AEGetDescData would deliver.
OSErr SizeOf(const AEDesc& desc, DescType* typeCode, Size* dataSize)
{
    if (typeCode)
        *typeCode = desc.descriptorType;
    if (dataSize)
        *dataSize = AEGetDescDataSize(&desc);
    return noErr;
}

// Hands out positive IDs from a counter shared by the whole process. The increment comes before
// the return, so the first ID is 0x1001; when the counter turns zero or negative it restarts at 1,
// so IDs can repeat after a full cycle.
AEReturnID NextReturnID()
{
    static AEReturnID next = 0x1000;
    if (++next <= 0)
        next = 1;
    return next;
}

// The first parameter that the handler has not read and the event does not list as optional.
bool FindMissedKeyword(const AEDescData& event, AEKeyword* missed)
{
    // The optional keywords are themselves an attribute, a list of keywords. Without that
    // attribute, every unread parameter counts as missed.
    const AEDescItem* optional = AEDescData::Find(event.attributes, keyOptionalKeywordAttr);
    for (const auto& param : event.items) {
        if (param.read)
            continue;
        bool isOptional = false;
        if (const AEDescData* keys = optional ? DescData(&optional->desc) : nullptr) {
            for (const auto& key : keys->items) {
                AEKeyword word = 0;
                // The size check rejects longer items, because AEGetDescData would cut them to
                // four bytes and still return noErr, giving a false match on the first four.
                if (AEGetDescData(&key.desc, &word, sizeof word) == noErr && AEGetDescDataSize(&key.desc) == 4
                    && word == param.key)
                    isOptional = true;
            }
        }
        if (!isOptional) {
            *missed = param.key;
            return true;
        }
    }
    return false;
}

// Shared lookup behind the attribute getters. It does not mark anything as read, since only
// parameters take part in the missed-keyword check.
OSErr GetAttribute(const AppleEvent* theAppleEvent, AEKeyword key, DescType desiredType, AEDesc* result)
{
    *result = kNullDesc;
    AEDescData* event = EventOf(theAppleEvent);
    // A null event pointer and a descriptor that is not an event both leave event null, so the
    // pointer is tested again to choose the error.
    if (!event)
        return theAppleEvent ? OSErr(errAEWrongDataType) : OSErr(errAENotAEDesc);
    // This attribute is not stored. It is computed at the time of the call, so its answer changes
    // as the handler reads parameters, and errAEDescNotFound means that no required parameter was
    // left unread.
    if (key == keyMissedKeywordAttr) {
        AEKeyword missed;
        if (!FindMissedKeyword(*event, &missed))
            return errAEDescNotFound;
        AEDesc word = { typeKeyword, nullptr };
        OSErr err = AECreateDesc(typeKeyword, &missed, sizeof missed, &word);
        if (err == noErr)
            err = GetCoerced(&word, desiredType, result);
        AEDisposeDesc(&word);
        return err;
    }
    const AEDescItem* item = AEDescData::Find(event->attributes, key);
    if (!item)
        return errAEDescNotFound;
    return GetCoerced(&item->desc, desiredType, result);
}

} // namespace

// Overwrites the descriptor without freeing it, so it is meant for a variable that does not yet
// own data.
void AEInitializeDesc(AEDesc* desc)
{
    if (desc)
        *desc = kNullDesc;
}

// Raw bytes are copied for plain types; for a list, record or event they are parsed as a flattened
// descriptor. Once result is non-null, a failure leaves it as the null descriptor, which lets
// callers dispose it without checking the error. Its previous contents are overwritten and not
// freed.
OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result)
{
    if (!result)
        return errAENotAEDesc;
    *result = kNullDesc;
    if (BadBlock(dataPtr, dataSize))
        return paramErr;
    AEDescData::Kind kind = KindOfType(typeCode);
    if (kind == AEDescData::Kind::Plain)
        return MakePlain(typeCode, dataPtr, dataSize, result);
    // No data means an empty list or record. An event cannot start out empty this way;
    // AECreateAppleEvent builds one with its class, ID and other attributes.
    if (dataSize == 0) {
        if (kind == AEDescData::Kind::Event)
            return errAECorruptData;
        return AECreateList(nullptr, 0, kind == AEDescData::Kind::Record, result);
    }
    // The data of a list, record or event is its flattened form.
    AEDesc parsed;
    OSStatus err = toolbox::AEFlattener::Unflatten(dataPtr, dataSize, &parsed);
    if (err != noErr)
        return OSErr(err);
    // The flattened bytes carry their own type, which must agree with the requested one. A
    // flattened list passed as typeAERecord, for example, is freed and reported as
    // errAECorruptData.
    if (parsed.descriptorType != typeCode) {
        AEDisposeDesc(&parsed);
        return errAECorruptData;
    }
    *result = parsed;
    return noErr;
}

// Resets the descriptor after freeing its store, so disposing the same variable twice is harmless.
// Another variable that was assigned from it by plain struct copy would be left pointing at freed
// data.
OSErr AEDisposeDesc(AEDesc* theAEDesc)
{
    if (!theAEDesc)
        return noErr;
    delete theAEDesc->dataHandle;
    *theAEDesc = kNullDesc;
    return noErr;
}

// Clones the store, so the two descriptors can be changed and disposed independently. A descriptor
// without a store is duplicated as its type code alone.
OSErr AEDuplicateDesc(const AEDesc* theAEDesc, AEDesc* result)
{
    if (!theAEDesc || !result)
        return errAENotAEDesc;
    AEDesc copy = { theAEDesc->descriptorType, nullptr };
    if (theAEDesc->dataHandle) {
        copy.dataHandle = theAEDesc->dataHandle->Clone();
        if (!copy.dataHandle) {
            *result = kNullDesc;
            return memFullErr;
        }
    }
    *result = copy;
    return noErr;
}

// Returns 0 when there is no store. Structured descriptors have no byte block of their own, so
// their flattened size is worked out on request.
Size AEGetDescDataSize(const AEDesc* theAEDesc)
{
    AEDescData* data = DescData(theAEDesc);
    if (!data)
        return 0;
    if (data->IsStructured())
        return toolbox::AEFlattener::FlattenedSize(theAEDesc);
    return Size(data->bytes.size());
}

// Copies at most maximumSize bytes and returns noErr even when the data is longer. A descriptor
// without a store also succeeds and leaves the buffer untouched, so check AEGetDescDataSize before
// relying on the contents.
OSErr AEGetDescData(const AEDesc* theAEDesc, void* dataPtr, Size maximumSize)
{
    if (!theAEDesc)
        return errAENotAEDesc;
    if (BadBlock(dataPtr, maximumSize))
        return paramErr;
    AEDescData* data = DescData(theAEDesc);
    if (!data)
        return noErr;
    if (data->IsStructured()) {
        // The structure is flattened in full into a temporary buffer, because the caller's buffer
        // may be smaller than the flattened form and should then receive just its beginning.
        Size flattenedSize = toolbox::AEFlattener::FlattenedSize(theAEDesc);
        std::vector<char> flat;
        try {
            flat.resize(size_t(flattenedSize));
        } catch (const std::bad_alloc&) {
            return memFullErr;
        }
        Size written = 0;
        OSStatus err = toolbox::AEFlattener::Flatten(theAEDesc, flat.data(), flattenedSize, &written);
        if (err != noErr)
            return OSErr(err);
        std::memcpy(dataPtr, flat.data(), size_t(std::min(written, maximumSize)));
        return noErr;
    }
    size_t count = std::min(data->bytes.size(), size_t(maximumSize));
    if (count)
        std::memcpy(dataPtr, data->bytes.data(), count);
    return noErr;
}

// The replacement is complete before the old value is disposed. A failure therefore leaves
// theAEDesc unchanged, and dataPtr may point into the data being replaced.
OSErr AEReplaceDescData(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* theAEDesc)
{
    if (!theAEDesc)
        return errAENotAEDesc;
    AEDesc replacement;
    OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &replacement);
    if (err != noErr)
        return err;
    AEDisposeDesc(theAEDesc);
    *theAEDesc = replacement;
    return noErr;
}

// Wraps the bytes in a temporary descriptor so that the coercion path is the same as in
// AECoerceDesc.
OSErr AECoercePtr(DescType typeCode, const void* dataPtr, Size dataSize, DescType toType, AEDesc* result)
{
    if (!result)
        return errAENotAEDesc;
    AEDesc source;
    OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &source);
    if (err != noErr) {
        *result = kNullDesc;
        return err;
    }
    err = AECoerceDesc(&source, toType, result);
    AEDisposeDesc(&source);
    return err;
}

// result must be a different variable from theAEDesc, because it is cleared before the source is
// read. Asking for the wildcard or the present type gives a duplicate and skips the coercion code.
OSErr AECoerceDesc(const AEDesc* theAEDesc, DescType toType, AEDesc* result)
{
    if (!theAEDesc || !result)
        return errAENotAEDesc;
    *result = kNullDesc;
    if (toType == typeWildCard || toType == theAEDesc->descriptorType)
        return AEDuplicateDesc(theAEDesc, result);
    return toolbox::AECoercion::Coerce(theAEDesc, toType, result);
}

// The first two parameters are accepted but ignored. The result is an empty list or, if isRecord
// is set, an empty generic record.
OSErr AECreateList(const void*, Size, Boolean isRecord, AEDescList* resultList)
{
    if (!resultList)
        return errAENotAEDesc;
    *resultList = kNullDesc;
    auto* data = new (std::nothrow) AEDescData(isRecord ? AEDescData::Kind::Record : AEDescData::Kind::List);
    if (!data)
        return memFullErr;
    *resultList = { DescType(isRecord ? typeAERecord : typeAEList), data };
    return noErr;
}

// For an event this counts the parameters and leaves out the attributes.
OSErr AECountItems(const AEDescList* theAEDescList, long* theCount)
{
    if (!theAEDescList)
        return errAENotAEDesc;
    AEDescData* data = Structure(theAEDescList);
    if (!data)
        return errAEWrongDataType;
    if (theCount)
        *theCount = long(data->items.size());
    return noErr;
}

// AEPutDesc copies the temporary into the list, so it is disposed whether or not the put
// succeeded.
OSErr AEPutPtr(AEDescList* theAEDescList, long index, DescType typeCode, const void* dataPtr, Size dataSize)
{
    AEDesc desc;
    OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &desc);
    if (err == noErr)
        err = AEPutDesc(theAEDescList, index, &desc);
    AEDisposeDesc(&desc);
    return err;
}

OSErr AEPutDesc(AEDescList* theAEDescList, long index, const AEDesc* theAEDesc)
{
    if (!theAEDescList || !theAEDesc)
        return errAENotAEDesc;
    AEDescData* list = ListOf(theAEDescList);
    if (!list)
        return errAEWrongDataType;
    // Index 0 and count + 1 both append, and 1 to count replaces. In a list of three, 0 or 4 adds
    // a fourth item, 2 replaces the second and 5 gives errAEIllegalIndex.
    if (index < 0 || size_t(index) > list->items.size() + 1)
        return errAEIllegalIndex;
    AEDesc copy;
    // Duplicating before the list changes keeps the old item intact if memory runs out, and lets a
    // list be put into itself.
    OSErr err = AEDuplicateDesc(theAEDesc, &copy);
    if (err != noErr)
        return err;
    if (index == 0 || size_t(index) == list->items.size() + 1) {
        try {
            // List items are found by position alone, so their key is set to 0.
            list->items.push_back({ 0, copy, false });
        } catch (const std::bad_alloc&) {
            AEDisposeDesc(&copy);
            return memFullErr;
        }
        return noErr;
    }
    AEDescItem& item = list->items[size_t(index - 1)];
    AEDisposeDesc(&item.desc);
    item.desc = copy;
    return noErr;
}

OSErr AEGetNthPtr(const AEDescList* theAEDescList, long index, DescType desiredType, AEKeyword* theAEKeyword,
    DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize)
{
    AEDescItem* item = nullptr;
    OSErr err = NthItem(theAEDescList, index, &item);
    if (err != noErr)
        return err;
    if (theAEKeyword)
        *theAEKeyword = item->key;
    // The item counts as read before the coercion is tried, so a failed conversion still keeps it
    // from being reported as missed. The const descriptor does not prevent this, since only the
    // pointer to the store is const.
    item->read = true;
    return CopyOut(&item->desc, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

OSErr AEGetNthDesc(
    const AEDescList* theAEDescList, long index, DescType desiredType, AEKeyword* theAEKeyword, AEDesc* result)
{
    if (!result)
        return errAENotAEDesc;
    *result = kNullDesc;
    AEDescItem* item = nullptr;
    OSErr err = NthItem(theAEDescList, index, &item);
    if (err != noErr)
        return err;
    if (theAEKeyword)
        *theAEKeyword = item->key;
    item->read = true;
    return GetCoerced(&item->desc, desiredType, result);
}

// Asking for the size leaves the read mark alone, so a handler that only measures a parameter has
// not yet accounted for it.
OSErr AESizeOfNthItem(const AEDescList* theAEDescList, long index, DescType* typeCode, Size* dataSize)
{
    AEDescItem* item = nullptr;
    OSErr err = NthItem(theAEDescList, index, &item);
    return err != noErr ? err : SizeOf(item->desc, typeCode, dataSize);
}

// Works on lists, records and events. Later items move down by one: after deleting item 2 of
// three, the old item 3 is item 2, so a loop that deletes as it goes should run from the end.
OSErr AEDeleteItem(AEDescList* theAEDescList, long index)
{
    AEDescItem* item = nullptr;
    OSErr err = NthItem(theAEDescList, index, &item);
    if (err != noErr)
        return err;
    AEDescData* data = Structure(theAEDescList);
    AEDisposeDesc(&item->desc);
    data->items.erase(data->items.begin() + (index - 1));
    return noErr;
}

// Puts a value into a record or, for an event, among its parameters. An existing entry with the
// same keyword is replaced, so keywords stay unique.
OSErr AEPutKeyPtr(AERecord* theAERecord, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr, Size dataSize)
{
    if (!theAERecord)
        return errAENotAEDesc;
    AEDescData* record = KeyedOf(theAERecord);
    return record ? PutKeyedPtr(record->items, theAEKeyword, typeCode, dataPtr, dataSize) : OSErr(errAEWrongDataType);
}

OSErr AEPutKeyDesc(AERecord* theAERecord, AEKeyword theAEKeyword, const AEDesc* theAEDesc)
{
    if (!theAERecord)
        return errAENotAEDesc;
    AEDescData* record = KeyedOf(theAERecord);
    return record ? PutKeyed(record->items, theAEKeyword, theAEDesc) : OSErr(errAEWrongDataType);
}

OSErr AEGetKeyPtr(const AERecord* theAERecord, AEKeyword theAEKeyword, DescType desiredType, DescType* typeCode,
    void* dataPtr, Size maximumSize, Size* actualSize)
{
    if (!theAERecord)
        return errAENotAEDesc;
    AEDescData* record = KeyedOf(theAERecord);
    if (!record)
        return errAEWrongDataType;
    AEDescItem* item = AEDescData::Find(record->items, theAEKeyword);
    if (!item)
        return errAEDescNotFound;
    // This mark is what tells FindMissedKeyword that the handler has dealt with the parameter; it
    // is set even if CopyOut then fails.
    item->read = true;
    return CopyOut(&item->desc, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

OSErr AEGetKeyDesc(const AERecord* theAERecord, AEKeyword theAEKeyword, DescType desiredType, AEDesc* result)
{
    if (!theAERecord || !result)
        return errAENotAEDesc;
    *result = kNullDesc;
    AEDescData* record = KeyedOf(theAERecord);
    if (!record)
        return errAEWrongDataType;
    AEDescItem* item = AEDescData::Find(record->items, theAEKeyword);
    if (!item)
        return errAEDescNotFound;
    item->read = true;
    return GetCoerced(&item->desc, desiredType, result);
}

// Reports the stored type and size without coercion and without marking the entry as read.
OSErr AESizeOfKeyDesc(const AERecord* theAERecord, AEKeyword theAEKeyword, DescType* typeCode, Size* dataSize)
{
    if (!theAERecord)
        return errAENotAEDesc;
    AEDescData* record = KeyedOf(theAERecord);
    if (!record)
        return errAEWrongDataType;
    const AEDescItem* item = AEDescData::Find(record->items, theAEKeyword);
    return item ? SizeOf(item->desc, typeCode, dataSize) : OSErr(errAEDescNotFound);
}

OSErr AEDeleteKeyDesc(AERecord* theAERecord, AEKeyword theAEKeyword)
{
    if (!theAERecord)
        return errAENotAEDesc;
    AEDescData* record = KeyedOf(theAERecord);
    return record ? DeleteKeyed(record->items, theAEKeyword) : OSErr(errAEWrongDataType);
}

// Tests the kind of the store and not the type code. An event returns false although the keyed
// calls accept it.
Boolean AECheckIsRecord(const AEDesc* theDesc)
{
    AEDescData* data = Structure(theDesc);
    return data && data->kind == AEDescData::Kind::Record;
}

// Builds the event in a local descriptor and hands it over only when every attribute has been
// stored, so a failed call leaves result as the null descriptor. A null target is allowed and
// gives an event with no address attribute.
OSErr AECreateAppleEvent(AEEventClass theAEEventClass, AEEventID theAEEventID, const AEAddressDesc* target,
    AEReturnID returnID, AETransactionID transactionID, AppleEvent* result)
{
    if (!result)
        return errAENotAEDesc;
    *result = kNullDesc;
    auto* data = new (std::nothrow) AEDescData(AEDescData::Kind::Event);
    if (!data)
        return memFullErr;
    AppleEvent event = { typeAppleEvent, data };
    // The ID must be settled before the attributes are written, because the event stores the
    // number and not the request to generate one.
    if (returnID == kAutoGenerateReturnID)
        returnID = NextReturnID();
    OSErr err = PutKeyedPtr(data->attributes, keyEventClassAttr, typeType, &theAEEventClass, 4);
    if (err == noErr)
        err = PutKeyedPtr(data->attributes, keyEventIDAttr, typeType, &theAEEventID, 4);
    if (err == noErr)
        err = PutKeyedPtr(data->attributes, keyReturnIDAttr, typeSInt16, &returnID, sizeof returnID);
    if (err == noErr)
        err = PutKeyedPtr(data->attributes, keyTransactionIDAttr, typeSInt32, &transactionID, sizeof transactionID);
    if (err == noErr && target)
        err = PutKeyed(data->attributes, keyAddressAttr, target);
    if (err != noErr) {
        // Disposing the local event also releases the store allocated above, together with what
        // was put in it so far.
        AEDisposeDesc(&event);
        return err;
    }
    *result = event;
    return noErr;
}

// An event's parameters are its store's keyed items, so this and the other parameter calls forward
// to the record calls. They therefore accept a plain record too.
OSErr AEPutParamPtr(
    AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr, Size dataSize)
{
    return AEPutKeyPtr(theAppleEvent, theAEKeyword, typeCode, dataPtr, dataSize);
}

OSErr AEPutParamDesc(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, const AEDesc* theAEDesc)
{
    return AEPutKeyDesc(theAppleEvent, theAEKeyword, theAEDesc);
}

OSErr AEGetParamPtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType, DescType* typeCode,
    void* dataPtr, Size maximumSize, Size* actualSize)
{
    return AEGetKeyPtr(theAppleEvent, theAEKeyword, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

OSErr AEGetParamDesc(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType, AEDesc* result)
{
    return AEGetKeyDesc(theAppleEvent, theAEKeyword, desiredType, result);
}

OSErr AESizeOfParam(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType* typeCode, Size* dataSize)
{
    return AESizeOfKeyDesc(theAppleEvent, theAEKeyword, typeCode, dataSize);
}

OSErr AEDeleteParam(AppleEvent* theAppleEvent, AEKeyword theAEKeyword)
{
    return AEDeleteKeyDesc(theAppleEvent, theAEKeyword);
}

// Goes through AEPutAttributeDesc instead of PutKeyedPtr, so the test for the computed attribute
// applies here as well.
OSErr AEPutAttributePtr(
    AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr, Size dataSize)
{
    AEDesc desc;
    OSErr err = AECreateDesc(typeCode, dataPtr, dataSize, &desc);
    if (err == noErr)
        err = AEPutAttributeDesc(theAppleEvent, theAEKeyword, &desc);
    AEDisposeDesc(&desc);
    return err;
}

OSErr AEPutAttributeDesc(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, const AEDesc* theAEDesc)
{
    if (!theAppleEvent)
        return errAENotAEDesc;
    AEDescData* event = EventOf(theAppleEvent);
    if (!event)
        return errAEWrongDataType;
    // GetAttribute computes this attribute and would never look at a stored value, so setting it
    // is refused.
    if (theAEKeyword == keyMissedKeywordAttr)
        return errAENotModifiable;
    return PutKeyed(event->attributes, theAEKeyword, theAEDesc);
}

OSErr AEGetAttributePtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
    DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize)
{
    if (BadBlock(dataPtr, maximumSize))
        return paramErr;
    AEDesc value;
    OSErr err = GetAttribute(theAppleEvent, theAEKeyword, desiredType, &value);
    if (err != noErr)
        return err;
    // value already has the desired type, so the wildcard stops CopyOut from coercing it a second
    // time.
    err = CopyOut(&value, typeWildCard, typeCode, dataPtr, maximumSize, actualSize);
    AEDisposeDesc(&value);
    return err;
}

OSErr AEGetAttributeDesc(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType, AEDesc* result)
{
    if (!result)
        return errAENotAEDesc;
    *result = kNullDesc;
    return GetAttribute(theAppleEvent, theAEKeyword, desiredType, result);
}

// Measures a temporary copy rather than the stored item, which also makes it work for the
// missed-keyword attribute that has no stored item. GetAttribute clears value first, so disposing
// it after an error is harmless.
OSErr AESizeOfAttribute(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType* typeCode, Size* dataSize)
{
    AEDesc value;
    OSErr err = GetAttribute(theAppleEvent, theAEKeyword, typeWildCard, &value);
    if (err == noErr)
        err = SizeOf(value, typeCode, dataSize);
    AEDisposeDesc(&value);
    return err;
}

// Differs from AEGetDescDataSize for plain descriptors: that call counts just the raw bytes, while
// this one asks the flattener for them too.
Size AESizeOfFlattenedDesc(const AEDesc* theAEDesc)
{
    return toolbox::AEFlattener::FlattenedSize(theAEDesc);
}

// Writes the form that AECreateDesc can parse back for lists, records and events. Size the buffer
// with AESizeOfFlattenedDesc beforehand.
OSStatus AEFlattenDesc(const AEDesc* theAEDesc, Ptr buffer, Size bufferSize, Size* actualSize)
{
    return toolbox::AEFlattener::Flatten(theAEDesc, buffer, bufferSize, actualSize);
}
