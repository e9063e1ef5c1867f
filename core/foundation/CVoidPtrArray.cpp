/*
 * Stores pointers in the base array's slots and answers searches by pointer value, through a scan
 * for short arrays and a lazily built hash table of positions for long ones. Each change first
 * goes through the bookkeeping here, which adjusts the table when that is cheap and drops it
 * otherwise, and then through the base class. An insertion takes two steps: InsertItem opens a
 * slot and the following Store fills it, with openedIndex linking the two. Offset is the look-up
 * beneath the removing and moving methods, and the visitors walk the items with changes locked.
 */
#include "foundation/CVoidPtrArray.h"

#include <algorithm>
#include <cstring>

CVoidPtrArray::CVoidPtrArray(short blockSize)
    : CArray(sizeof(void*), blockSize)
{
}

// Copies the base alone; the table, the recent item and the opened slot start from their defaults,
// so the copy builds a table of its own when it needs one.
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
    ForgetRecent();
    // A slot that InsertItem has just opened holds no item yet, so its old bytes must not be
    // looked up and forgotten.
    bool opened = index == openedIndex;
    openedIndex = 0;
    if (places) {
        void* old = nullptr;
        if (!opened)
            std::memcpy(&old, ItemAddress(index), sizeof(void*));
        if (opened || old != item) {
            if (!opened)
                Forget(old, index);
            // Forget may have dropped the table.
            if (places)
                Remember(item, index);
        }
    }
    std::memcpy(ItemAddress(index), &item, sizeof(void*));
}

void CVoidPtrArray::InsertItem(long& index)
{
    ForgetRecent();
    long before = GetNumItems();
    CArray::InsertItem(index);
    // An unchanged count means that nothing was inserted, so there is no slot to fill.
    if (GetNumItems() == before)
        return;
    openedIndex = index;
    if (!places || index == before + 1)
        return;
    // With base 0 the item at index 1 has position 0; moved to index 2 with base -1 it still has 2
    // - 1 - 1 = 0, so its entry stays right. An insertion in the middle shifts some of the items
    // and not others, which one base cannot express.
    if (index == 1)
        --placesBase;
    else
        DropPlaces();
}

void CVoidPtrArray::DeleteItem(long index)
{
    ForgetRecent();
    long count = GetNumItems();
    if (places && !GetLockChanges() && index >= 1 && index <= count) {
        // Comes before the base class deletes and before placesBase changes, because Forget needs
        // the item's value and its present position.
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
    ForgetRecent();
    if (fromIndex != toIndex)
        DropPlaces();
    CArray::MoveItemToIndex(fromIndex, toIndex);
}

void CVoidPtrArray::Swap(long index1, long index2)
{
    ForgetRecent();
    DropPlaces();
    CArray::Swap(index1, index2);
}

void CVoidPtrArray::GetItems(CStream& stream)
{
    // The items read need not be those the table describes.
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
    ForgetRecent();
    places.reset();
}

// Short arrays are scanned: a table would cost more than it saves.
constexpr long kLongestScanned = 16;
constexpr long kMostNegativePlace = -0x7FFFFFFFL;
constexpr long kLargestPlace = 0x7FFFFFFFL;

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
    places = std::make_unique<toolbox::FlatPointerMap<Place>>(size_t(count));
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
    const long position = Virtual(index);
    // Positions drift with every change at the front; one that no longer fits starts the table afresh.
    if (position < kMostNegativePlace || position > kLargestPlace) {
        DropPlaces();
        return;
    }
    bool added = false;
    Place& place = places->Emplace(p, Place { SInt32(position), 1 }, added);
    if (!added) {
        // Building from [A, B, A] meets A at position 2 and then at 0, so first ends as 0 with a
        // count of 2.
        place.first = SInt32(std::min(long(place.first), position));
        ++place.count;
    }
    // Repeated items count too, so that placedCount can be compared with the number of items.
    ++placedCount;
}

void CVoidPtrArray::Forget(const void* p, long index) const
{
    // In [A, B, A] with base 0, forgetting index 3 leaves A at position 0 with a count of 1.
    // Forgetting index 1 drops the table, since the place of the other A is not recorded.
    Place* place = places->Find(p);
    // Not placed, or its first place goes while another copy stays: only a scan knows the rest.
    if (!place || (place->count > 1 && place->first == Virtual(index))) {
        DropPlaces();
        return;
    }
    if (place->count == 1)
        places->Erase(p);
    else
        --place->count;
    --placedCount;
}

void CVoidPtrArray::Retrieve(void* item, long index) const
{
    // Makes no range check, unlike NthItem: the index has to name an existing slot.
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
    // A table that already exists is used even after the array has shrunk to 16 items or fewer.
    if (!places && count <= kLongestScanned)
        return ScanOffset(p);
    if (recentOffset >= 0 && recentItem == p && recentOffset < count)
        return recentOffset;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!places || placedCount != count)
            BuildPlaces();
        const Place* place = places->Find(p);
        if (!place)
            return -1;
        // Turns the virtual position back into an offset: position 0 with base -1 gives 1, the
        // second item.
        long offset = place->first - placesBase;
        void* item = nullptr;
        if (offset >= 0 && offset < count)
            std::memcpy(&item, ItemAddress(offset + 1), sizeof(void*));
        // The slot itself has to confirm the table's answer, because derived code can change items
        // without passing through Store.
        if (item == p) {
            recentItem = p;
            recentOffset = offset;
            return offset;
        }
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
    // The moving methods rely on this check: an absent item or a target outside 1 to the item
    // count changes nothing.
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
    // The 0-based offset equals the 1-based index of the item before, so from index 3 the target
    // is 2. The first item gives 0, which is out of range, and stays where it is.
    MoveIfFound(p, Offset(p));
}

void CVoidPtrArray::MoveDown(const void* p)
{
    // From index 3 the offset is 2 and the target 4; for the last item the target lies past the
    // end and nothing moves.
    MoveIfFound(p, Offset(p) + 2);
}

void CVoidPtrArray::MoveToIndex(const void* p, long index)
{
    MoveIfFound(p, index);
}

void* CVoidPtrArray::FindItem(TestFunc test)
{
    // When no item passes, the walk answers 0, and NthItem turns that into null.
    return NthItem(VisitLocked([&](long index) { return test(NthItem(index)); }));
}

void* CVoidPtrArray::FindItem1(TestFunc1 test, long param)
{
    return NthItem(VisitLocked([&](long index) { return test(NthItem(index), param); }));
}

void* CVoidPtrArray::LastSuccess(TestFunc test)
{
    // Walking backwards, the first item to pass is the last such item in the array.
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
