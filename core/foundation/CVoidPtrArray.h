#pragma once

#include "foundation/CArray.h"
#include "toolbox/base/FlatPointerMap.h"

#include <memory>

// An array of pointers. Add, SetArrayItem, Store and Retrieve take and give the pointer values themselves;
// every search compares pointer values. A copy is shallow: it holds the same pointers and owns nothing.
// A long array finds an item's position through a table of positions rather than by a scan (see Places).
class CVoidPtrArray : public CArray {
public:
    typedef Boolean (*TestFunc)(void* item);
    typedef Boolean (*TestFunc1)(void* item, long param);
    typedef void (*VisitFunc)(void* item);
    typedef void (*VisitFunc1)(void* item, long param);

    explicit CVoidPtrArray(short blockSize = kDefaultBlockSize);
    CVoidPtrArray(const CVoidPtrArray& other);
    ~CVoidPtrArray() override;

    CCollaborator* Copy() const override;
    void Store(void* item, long index) override;
    void Retrieve(void* item, long index) const override;
    void InsertItem(long& index) override;
    void DeleteItem(long index) override;
    void MoveItemToIndex(long fromIndex, long toIndex) override;
    void Swap(long index1, long index2) override;
    void GetItems(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    void* NthItem(long index) const;

    // 0-based index of p, or -1.
    long Offset(const void* p) const;
    Boolean Includes(const void* p) const { return Offset(p) >= 0; }
    void Remove(const void* p);
    // Inserts p after `after`; when `after` is absent, at index 2 (or at the end of a shorter array).
    void InsertAfter(void* p, const void* after);
    void BringFront(const void* p);
    void SendBack(const void* p);
    void MoveUp(const void* p);
    void MoveDown(const void* p);
    void MoveToIndex(const void* p, long index);

    // The visitors lock changes while they run, so insertions and deletions made by the visited function are
    // ignored; the lock state is restored also when the function throws.
    void* FindItem(TestFunc test);
    void* FindItem1(TestFunc1 test, long param);
    void* LastSuccess(TestFunc test);
    void* LastSuccess1(TestFunc1 test, long param);
    void DoForEach(VisitFunc function);
    void DoForEach1(VisitFunc1 function, long param);

protected:
    // Forgets the positions after a change made to the items directly.
    void DropPlaces() const;
    // Forgets the last item found, after any change.
    void ForgetRecent() const { recentOffset = -1; }
    // The slot InsertItem has just opened, which the next Store fills (rather than replacing an item).
    bool IsOpenedSlot(long index) const { return index == openedIndex; }

    // Calls visit (index) for each index in order (backwards when reverse) until it answers true, with
    // changes locked; answers the index that stopped the walk, or 0.
    template <class Visit> long VisitLocked(Visit visit, bool reverse = false)
    {
        LockScope scope(*this);
        long count = GetNumItems();
        for (long step = 1; step <= count; ++step) {
            long index = reverse ? count - step + 1 : step;
            if (visit(index))
                return index;
        }
        return 0;
    }

private:
    class LockScope {
    public:
        explicit LockScope(CArray& array)
            : itsArray(array)
            , saved(array.SetLockChanges(true))
        {
        }
        ~LockScope() { itsArray.SetLockChanges(saved); }
        LockScope(const LockScope&) = delete;
        LockScope& operator=(const LockScope&) = delete;

    private:
        CArray& itsArray;
        Boolean saved;
    };

    void MoveIfFound(const void* p, long targetIndex);
    long ScanOffset(const void* p) const;
    void BuildPlaces() const;
    long Virtual(long index) const { return index - 1 + placesBase; }
    void Remember(const void* p, long index) const;
    void Forget(const void* p, long index) const;

    // An item's first position and how many times the array holds it. A position is virtual, the 0-based
    // index plus placesBase, so that an item joining or leaving at the front moves no other entry.
    struct Place {
        SInt32 first;
        SInt32 count;
    };
    // Built by the first look-up in a long array, kept through changes at either end and replacements, and
    // dropped by every other change (the next look-up builds it again).
    mutable std::unique_ptr<toolbox::FlatPointerMap<Place>> places;
    mutable long placesBase = 0;
    // The items the table accounts for: a count that differs shows a change made past it.
    mutable long placedCount = 0;
    // The last item found in a long array and its offset, until the next change: the callers that ask for one
    // item's position several times in a row (a layer and the top layer) pay for one look-up.
    mutable const void* recentItem = nullptr;
    mutable long recentOffset = -1;
    // The index InsertItem opened, which the next Store fills.
    long openedIndex = 0;
};
