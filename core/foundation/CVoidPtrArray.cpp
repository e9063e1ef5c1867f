#include "foundation/CVoidPtrArray.h"

#include <algorithm>
#include <cstring>

CVoidPtrArray::CVoidPtrArray(short blockSize)
    : CArray(sizeof(void*), blockSize)
{
}

CVoidPtrArray::CVoidPtrArray(const CVoidPtrArray& other)
    : CArray(other)
{
}

CVoidPtrArray::~CVoidPtrArray() = default;

CCollaborator* CVoidPtrArray::Copy() const
{
    return new CVoidPtrArray(*this);
}

void CVoidPtrArray::Store(void* item, long index)
{
    bool opened = index == openedIndex;
    openedIndex = 0;
    if (places) {
        void* old = nullptr;
        if (!opened)
            std::memcpy(&old, ItemAddress(index), sizeof(void*));
        if (opened || old != item) {
            if (!opened)
                Forget(old, index);
            if (places)
                Remember(item, index);
        }
    }
    std::memcpy(ItemAddress(index), &item, sizeof(void*));
}

void CVoidPtrArray::InsertItem(long& index)
{
    long before = GetNumItems();
    CArray::InsertItem(index);
    if (GetNumItems() == before)
        return;
    openedIndex = index;
    if (!places || index == before + 1)
        return;
    if (index == 1)
        --placesBase;
    else
        DropPlaces();
}

void CVoidPtrArray::DeleteItem(long index)
{
    long count = GetNumItems();
    if (places && !GetLockChanges() && index >= 1 && index <= count) {
        Forget(NthItem(index), index);
        if (places && index == 1)
            ++placesBase;
        else if (index != count)
            DropPlaces();
    }
    CArray::DeleteItem(index);
}

void CVoidPtrArray::MoveItemToIndex(long fromIndex, long toIndex)
{
    if (fromIndex != toIndex)
        DropPlaces();
    CArray::MoveItemToIndex(fromIndex, toIndex);
}

void CVoidPtrArray::Swap(long index1, long index2)
{
    DropPlaces();
    CArray::Swap(index1, index2);
}

void CVoidPtrArray::GetItems(CStream& stream)
{
    DropPlaces();
    CArray::GetItems(stream);
}

void CVoidPtrArray::GetFrom(CStream& stream)
{
    DropPlaces();
    CArray::GetFrom(stream);
}

void CVoidPtrArray::DropPlaces() const
{
    places.reset();
}

// Short arrays are scanned: a table would cost more than it saves.
constexpr long kLongestScanned = 16;

long CVoidPtrArray::ScanOffset(const void* p) const
{
    long count = GetNumItems();
    for (long index = 1; index <= count; ++index) {
        void* item;
        std::memcpy(&item, ItemAddress(index), sizeof(void*));
        if (item == p)
            return index - 1;
    }
    return -1;
}

void CVoidPtrArray::BuildPlaces() const
{
    long count = GetNumItems();
    places = std::make_unique<std::unordered_map<const void*, Place>>();
    places->reserve(size_t(count));
    placesBase = 0;
    placedCount = 0;
    // From the back, so that the first position of an item held twice is the one kept.
    for (long index = count; index >= 1; --index) {
        void* item;
        std::memcpy(&item, ItemAddress(index), sizeof(void*));
        Remember(item, index);
    }
}

void CVoidPtrArray::Remember(const void* p, long index) const
{
    auto [place, added] = places->try_emplace(p, Place { Virtual(index), 1 });
    if (!added) {
        place->second.first = std::min(place->second.first, Virtual(index));
        ++place->second.count;
    }
    ++placedCount;
}

void CVoidPtrArray::Forget(const void* p, long index) const
{
    auto place = places->find(p);
    // Not placed, or its first place goes while another copy stays: only a scan knows the rest.
    if (place == places->end() || (place->second.count > 1 && place->second.first == Virtual(index))) {
        DropPlaces();
        return;
    }
    if (--place->second.count == 0)
        places->erase(place);
    --placedCount;
}

void CVoidPtrArray::Retrieve(void* item, long index) const
{
    std::memcpy(item, ItemAddress(index), sizeof(void*));
}

void* CVoidPtrArray::NthItem(long index) const
{
    void* item = nullptr;
    if (index >= 1 && index <= GetNumItems())
        Retrieve(&item, index);
    return item;
}

long CVoidPtrArray::Offset(const void* p) const
{
    long count = GetNumItems();
    if (!places && count <= kLongestScanned)
        return ScanOffset(p);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!places || placedCount != count)
            BuildPlaces();
        auto place = places->find(p);
        if (place == places->end())
            return -1;
        long offset = place->second.first - placesBase;
        void* item = nullptr;
        if (offset >= 0 && offset < count)
            std::memcpy(&item, ItemAddress(offset + 1), sizeof(void*));
        if (item == p)
            return offset;
        // Changed past the table: built again once.
        DropPlaces();
    }
    return ScanOffset(p);
}

void CVoidPtrArray::Remove(const void* p)
{
    long offset = Offset(p);
    if (offset >= 0)
        DeleteItem(offset + 1);
}

void CVoidPtrArray::InsertAfter(void* p, const void* after)
{
    long offset = Offset(after);
    // An absent `after` gives index 2, which appends in an array of fewer than two items.
    long index = offset >= 0 ? offset + 2 : 2;
    InsertAtIndex(p, index);
}

void CVoidPtrArray::MoveIfFound(const void* p, long targetIndex)
{
    long offset = Offset(p);
    if (offset < 0 || targetIndex < 1 || targetIndex > GetNumItems())
        return;
    MoveItemToIndex(offset + 1, targetIndex);
}

void CVoidPtrArray::BringFront(const void* p)
{
    MoveIfFound(p, 1);
}

void CVoidPtrArray::SendBack(const void* p)
{
    MoveIfFound(p, GetNumItems());
}

void CVoidPtrArray::MoveUp(const void* p)
{
    MoveIfFound(p, Offset(p));
}

void CVoidPtrArray::MoveDown(const void* p)
{
    MoveIfFound(p, Offset(p) + 2);
}

void CVoidPtrArray::MoveToIndex(const void* p, long index)
{
    MoveIfFound(p, index);
}

void* CVoidPtrArray::FindItem(TestFunc test)
{
    return NthItem(VisitLocked([&](long index) { return test(NthItem(index)); }));
}

void* CVoidPtrArray::FindItem1(TestFunc1 test, long param)
{
    return NthItem(VisitLocked([&](long index) { return test(NthItem(index), param); }));
}

void* CVoidPtrArray::LastSuccess(TestFunc test)
{
    return NthItem(VisitLocked([&](long index) { return test(NthItem(index)); }, true));
}

void* CVoidPtrArray::LastSuccess1(TestFunc1 test, long param)
{
    return NthItem(VisitLocked([&](long index) { return test(NthItem(index), param); }, true));
}

void CVoidPtrArray::DoForEach(VisitFunc function)
{
    VisitLocked([&](long index) {
        function(NthItem(index));
        return false;
    });
}

void CVoidPtrArray::DoForEach1(VisitFunc1 function, long param)
{
    VisitLocked([&](long index) {
        function(NthItem(index), param);
        return false;
    });
}
