#pragma once

#include "foundation/CCollection.h"
#include "foundation/TCL_CClassInfo.h"

class CArrayIterator;

// Change codes an array broadcasts to its dependents; the info points at the long values named.
enum : long {
    kArrayItemInserted = 'ARR0', // its index
    kArrayItemDeleted = 'ARR1', // its former index
    kArrayItemMoved = 'ARR2', // two longs: from, to
    kArrayDestroyed = 'ARR3', // null
    kArrayItemReplaced = 'ARR4' // its index
};

// Items of one fixed byte size in one relocatable block, numbered from 1. The block holds one slot more than
// the allocated slots: the temporary slot used by moves and swaps, so that they never need memory. Indices
// are the caller's responsibility: insertion takes 1 to count + 1 (larger values append), every other
// operation 1 to count. While changes are locked, insertions and deletions are ignored.
class CArray : public CCollection {
public:
    enum { kDefaultBlockSize = 3 };

    // Search answers the first item for which compare (key, item) is 0.
    typedef long (*CompareFunc)(const void* key, const void* item);

    CArray();
    CArray(long elementSize, short blockSize = kDefaultBlockSize);
    CArray(const CArray& other);
    ~CArray() override;

    void IArray(long elementSize);
    CCollaborator* Copy() const override;

    virtual void SetBlockSize(short blockSize);
    virtual void InsertAtIndex(void* item, long index);
    virtual void Add(void* item);
    virtual void DeleteItem(long index);
    virtual void Empty();
    virtual void MoveItemToIndex(long fromIndex, long toIndex);
    virtual void SetArrayItem(void* item, long index);
    virtual void GetArrayItem(void* item, long index) const;
    virtual void SetItem(void* item, long index);
    virtual void GetItem(void* item, long index) const;
    virtual void Swap(long index1, long index2);
    virtual long Search(const void* key, CompareFunc compare) const;
    virtual Boolean SetLockChanges(Boolean lock);
    virtual void Resize(long slotCount);
    virtual void MoreSlots();
    virtual void Store(void* item, long index);
    virtual void Retrieve(void* item, long index) const;
    virtual void CopyToTemporary(long index);
    virtual void CopyFromTemporary(long index);
    virtual long ItemOffset(long index) const;
    // The allocated slot count, then the items block as a handle of raw bytes in memory order.
    virtual void PutItems(CStream& stream);
    virtual void GetItems(CStream& stream);
    virtual void InsertItem(long& index);

    // Block size (2 bytes), element size (4), count (4), then the items.
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    long GetElementSize() const { return elementSize; }
    long GetSlots() const { return slots; }
    short GetBlockSize() const { return blockSize; }
    Boolean GetLockChanges() const { return lockChanges; }

protected:
    // Tells every attached iterator of an insertion or a deletion.
    void TellIterators(long reason, long index);
    void BroadcastIndex(long reason, long index);
    char* ItemAddress(long index) const;
    void MoveSlots(long fromIndex, long toIndex, long count);
    static void ClearBytes(Handle items, long from, long to);

    short blockSize;
    SInt32 slots;
    Handle hItems;
    SInt32 elementSize;
    Boolean lockChanges;
    Boolean usingTemporary;
    CArrayIterator* itsIterators;

    friend class CArrayIterator;
};

TCL_DECLARE_CLASS_INFO(CArray)
