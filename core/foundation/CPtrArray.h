#pragma once

#include "foundation/CVoidPtrArray.h"

// The typed form of the pointer array. It owns nothing, except through `DisposeItems`.
template <class T> class CPtrArray : public CVoidPtrArray {
public:
    explicit CPtrArray(short blockSize = kDefaultBlockSize)
        : CVoidPtrArray(blockSize)
    {
    }
    CPtrArray(const CPtrArray& other) = default;

    CCollaborator* Copy() const override { return new CPtrArray(*this); }

    using CVoidPtrArray::Add;
    using CVoidPtrArray::SetArrayItem;
    void Add(T* p) { CVoidPtrArray::Add(p); }
    void SetArrayItem(T* p, long index) { CVoidPtrArray::SetArrayItem(p, index); }
    T* NthItem(long index) const { return static_cast<T*>(CVoidPtrArray::NthItem(index)); }
    T* FirstItem() const { return NthItem(1); }
    T* LastItem() const { return NthItem(GetNumItems()); }

    T* FindItem(Boolean (*test)(T*))
    {
        return NthItem(VisitLocked([&](long index) { return test(NthItem(index)); }));
    }
    T* FindItem1(Boolean (*test)(T*, long), long param)
    {
        return NthItem(VisitLocked([&](long index) { return test(NthItem(index), param); }));
    }
    T* LastSuccess(Boolean (*test)(T*))
    {
        return NthItem(VisitLocked([&](long index) { return test(NthItem(index)); }, true));
    }
    T* LastSuccess1(Boolean (*test)(T*, long), long param)
    {
        return NthItem(VisitLocked([&](long index) { return test(NthItem(index), param); }, true));
    }
    void DoForEach(void (*function)(T*))
    {
        VisitLocked([&](long index) {
            function(NthItem(index));
            return false;
        });
    }
    void DoForEach1(void (*function)(T*, long), long param)
    {
        VisitLocked([&](long index) {
            function(NthItem(index), param);
            return false;
        });
    }

    // Deletes every item in index order, clearing its slot and broadcasting 'ARR1' with its index before the
    // delete; then the array is left empty, shrunk to one block.
    void DisposeItems()
    {
        long count = GetNumItems();
        for (long index = 1; index <= count; ++index) {
            T* item = NthItem(index);
            CVoidPtrArray::Store(nullptr, index);
            BroadcastIndex(kArrayItemDeleted, index);
            delete item;
        }
        numItems = 0;
        DropPlaces();
        if (slots > blockSize)
            Resize(blockSize);
    }
};
