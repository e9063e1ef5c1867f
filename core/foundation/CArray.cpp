#include "foundation/CArray.h"

#include "foundation/CArrayIterator.h"
#include "foundation/CStream.h"
#include "foundation/CanFailAllocation.h"
#include "foundation/Failure.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cstring>

TCL_DEFINE_CLASS_INFO(CArray)

namespace {

// A copy of the items block, made without drawing the memory reserve below its floor.
Handle DuplicateItems(Handle items)
{
    Boolean saved = SetAllocation(true);
    Handle copy = items;
    OSErr err = HandToHand(&copy);
    SetAllocation(saved);
    if (err != noErr)
        Failure(err, 0);
    return copy;
}

} // namespace

CArray::CArray()
    : CArray(0, kDefaultBlockSize)
{
}

CArray::CArray(long elementSize, short blockSize)
    : blockSize(blockSize)
    , slots(0)
    , hItems(nullptr)
    , elementSize(SInt32(elementSize))
    , lockChanges(false)
    , usingTemporary(false)
    , itsIterators(nullptr)
{
    if (elementSize != 0)
        IArray(elementSize);
}

CArray::CArray(const CArray& other)
    : CCollection(other)
    , blockSize(other.blockSize)
    , slots(other.slots)
    , hItems(nullptr)
    , elementSize(other.elementSize)
    , lockChanges(false)
    , usingTemporary(false)
    , itsIterators(nullptr)
{
    if (other.hItems)
        hItems = DuplicateItems(other.hItems);
}

CArray::~CArray()
{
    BroadcastChange(kArrayDestroyed, nullptr);
    TellIterators(kArrayDestroyed, 0);
    itsIterators = nullptr;
    if (hItems)
        DisposeHandle(hItems);
}

void CArray::IArray(long size)
{
    elementSize = SInt32(size);
    Handle items = NewHandleCanFail(size);
    FailIfNull(items);
    ClearBytes(items, 0, size);
    if (hItems)
        DisposeHandle(hItems);
    hItems = items;
    slots = 0;
    numItems = 0;
}

CCollaborator* CArray::Copy() const
{
    return new CArray(*this);
}

void CArray::SetBlockSize(short size)
{
    blockSize = size;
}

void CArray::InsertItem(long& index)
{
    if (lockChanges)
        return;
    if (numItems == slots)
        MoreSlots();
    if (index > numItems)
        index = numItems + 1;
    else
        MoveSlots(index, index + 1, numItems - index + 1);
    ++numItems;
}

void CArray::InsertAtIndex(void* item, long index)
{
    // Locked changes ignore the insertion entirely: storing the item anyway would overwrite an existing item
    // or write past the last slot.
    if (lockChanges)
        return;
    InsertItem(index);
    Store(item, index);
    BroadcastIndex(kArrayItemInserted, index);
    TellIterators(kArrayItemInserted, index);
}

void CArray::Add(void* item)
{
    InsertAtIndex(item, numItems + 1);
}

void CArray::DeleteItem(long index)
{
    if (lockChanges)
        return;
    --numItems;
    MoveSlots(index + 1, index, numItems - index + 1);
    if (!usingTemporary)
        ClearBytes(hItems, ItemOffset(numItems + 1), ItemOffset(numItems + 2));
    if (slots > numItems + blockSize)
        Resize(slots - blockSize);
    BroadcastIndex(kArrayItemDeleted, index);
    TellIterators(kArrayItemDeleted, index);
}

void CArray::Empty()
{
    if (lockChanges)
        return;
    while (numItems > 0)
        DeleteItem(1);
}

void CArray::MoveItemToIndex(long fromIndex, long toIndex)
{
    if (fromIndex == toIndex)
        return;
    CopyToTemporary(fromIndex);
    if (fromIndex < toIndex)
        MoveSlots(fromIndex + 1, fromIndex, toIndex - fromIndex);
    else
        MoveSlots(toIndex, toIndex + 1, fromIndex - toIndex);
    CopyFromTemporary(toIndex);
    long info[2] = { fromIndex, toIndex };
    BroadcastChange(kArrayItemMoved, info);
}

void CArray::SetArrayItem(void* item, long index)
{
    Store(item, index);
    BroadcastIndex(kArrayItemReplaced, index);
}

void CArray::GetArrayItem(void* item, long index) const
{
    Retrieve(item, index);
}

void CArray::SetItem(void* item, long index)
{
    SetArrayItem(item, index);
}

void CArray::GetItem(void* item, long index) const
{
    GetArrayItem(item, index);
}

void CArray::Swap(long index1, long index2)
{
    CopyToTemporary(index1);
    if (elementSize > 0)
        std::memmove(ItemAddress(index1), ItemAddress(index2), size_t(elementSize));
    CopyFromTemporary(index2);
    BroadcastIndex(kArrayItemReplaced, index1);
    BroadcastIndex(kArrayItemReplaced, index2);
}

long CArray::Search(const void* key, CompareFunc compare) const
{
    if (!hItems || elementSize < 1)
        return -1;
    HandleState state = HGetState(hItems);
    HLock(hItems);
    long found = -1;
    for (long index = 1; index <= numItems && found < 0; ++index) {
        if (compare(key, ItemAddress(index)) == 0)
            found = index;
    }
    HSetState(hItems, state);
    return found;
}

Boolean CArray::SetLockChanges(Boolean lock)
{
    Boolean previous = lockChanges;
    lockChanges = lock;
    return previous;
}

// Streams write the whole storage, spare slots included: bytes never stored must be zeros, not whatever the
// heap held before.
void CArray::ClearBytes(Handle items, long from, long to)
{
    if (to > from)
        std::memset(*items + from, 0, size_t(to - from));
}

void CArray::Resize(long slotCount)
{
    long oldSize = GetHandleSize(hItems);
    ResizeHandleCanFail(hItems, (slotCount + 1) * elementSize);
    FailIfOSErr(MemError());
    ClearBytes(hItems, oldSize, GetHandleSize(hItems));
    slots = SInt32(slotCount);
    if (numItems > slots)
        numItems = slots;
}

void CArray::MoreSlots()
{
    Resize(slots + blockSize);
}

void CArray::Store(void* item, long index)
{
    if (elementSize > 0)
        std::memcpy(ItemAddress(index), item, size_t(elementSize));
}

void CArray::Retrieve(void* item, long index) const
{
    if (elementSize > 0)
        std::memcpy(item, ItemAddress(index), size_t(elementSize));
}

void CArray::CopyToTemporary(long index)
{
    if (elementSize > 0)
        std::memcpy(ItemAddress(numItems + 1), ItemAddress(index), size_t(elementSize));
    usingTemporary = true;
}

void CArray::CopyFromTemporary(long index)
{
    if (elementSize > 0)
        std::memcpy(ItemAddress(index), ItemAddress(numItems + 1), size_t(elementSize));
    usingTemporary = false;
}

long CArray::ItemOffset(long index) const
{
    return (index - 1) * elementSize;
}

void CArray::PutTo(CStream& stream)
{
    stream.PutShort(blockSize);
    stream.PutLong(elementSize);
    CCollection::PutTo(stream);
    PutItems(stream);
}

void CArray::GetFrom(CStream& stream)
{
    SInt16 newBlockSize = stream.GetShort();
    SInt32 newElementSize = stream.GetLong();
    // A stream may not change what an item is: an array made for items of one size keeps that size.
    if (newBlockSize < 1 || newElementSize < 0 || (elementSize != 0 && newElementSize != elementSize))
        Failure(paramErr, 0);
    if (!hItems) {
        hItems = NewHandleCanFail(newElementSize);
        FailIfNull(hItems);
        slots = 0;
    }
    // What the array was, should its items not be readable.
    SInt16 oldBlockSize = blockSize;
    SInt32 oldElementSize = elementSize;
    SInt32 oldCount = numItems;
    try {
        CCollection::GetFrom(stream);
        if (numItems < 0)
            CStream::FailStream(kStreamNoMoreData);
        blockSize = newBlockSize;
        elementSize = newElementSize;
        lockChanges = false;
        usingTemporary = false;
        GetItems(stream);
    } catch (...) {
        blockSize = oldBlockSize;
        elementSize = oldElementSize;
        // A list that failed has already emptied itself; any other array keeps the items it had.
        numItems = numItems == 0 ? 0 : std::min(oldCount, slots);
        throw;
    }
}

void CArray::PutItems(CStream& stream)
{
    stream.PutLong(slots);
    stream.PutHandle(hItems);
}

void CArray::GetItems(CStream& stream)
{
    SInt32 newSlots = stream.GetLong();
    if (newSlots < numItems)
        CStream::FailStream(kStreamNoMoreData);
    long expected = (long(newSlots) + 1) * elementSize;
    stream.CheckRemaining(4 + expected);
    Handle items = stream.GetHandle();
    if (!items || GetHandleSize(items) != expected) {
        if (items)
            DisposeHandle(items);
        CStream::FailStream(kStreamNoMoreData);
    }
    if (hItems)
        DisposeHandle(hItems);
    hItems = items;
    slots = newSlots;
}

void CArray::TellIterators(long reason, long index)
{
    if (itsIterators)
        itsIterators->ArrayChanged(reason, &index);
}

void CArray::BroadcastIndex(long reason, long index)
{
    BroadcastChange(reason, &index);
}

char* CArray::ItemAddress(long index) const
{
    return *hItems + ItemOffset(index);
}

void CArray::MoveSlots(long fromIndex, long toIndex, long count)
{
    if (count > 0 && elementSize > 0)
        std::memmove(ItemAddress(toIndex), ItemAddress(fromIndex), size_t(count * elementSize));
}
