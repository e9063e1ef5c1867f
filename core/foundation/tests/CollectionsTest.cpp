/*
 * Tests the collection classes: CArray, which stores items of a fixed size in a handle, its
 * pointer version CPtrArray with CList on top, and the iterators that follow an array as it
 * changes. Arrays announce changes as broadcasts carrying an index; ChangeRecorder collects them
 * and PlacesChecker uses them to test lookups in the middle of a change. Indexes count from 1
 * throughout, except that Offset counts from 0 and gives -1 for an absent pointer. Locking an
 * array makes it refuse changes, which is also how visiting functions keep their walk stable.
 */
#include "foundation/CArray.h"
#include "foundation/CArrayIterator.h"
#include "foundation/CList.h"
#include "foundation/CPtrArray.h"
#include "foundation/Failure.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

// Records every change an array broadcasts, with its first info value.
class ChangeRecorder : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, long reason, void* info) override
    {
        // The info pointer is read as a long index. A broadcast without info, such as the one sent
        // on destruction, is recorded as 0.
        long value = info ? *static_cast<long*>(info) : 0;
        changes.emplace_back(reason, value);
    }
    std::vector<std::pair<long, long>> changes;
};

// Copies the items out by index. The array's element size must be sizeof(long), since each item is
// written into a single long.
std::vector<long> Items(const CArray& array)
{
    std::vector<long> items;
    for (long i = 1; i <= array.GetNumItems(); ++i) {
        long item;
        array.GetArrayItem(&item, i);
        items.push_back(item);
    }
    return items;
}

void AddAll(CArray& array, std::initializer_list<long> items)
{
    for (long item : items)
        array.Add(&item);
}

TEST(CArrayTest, GrowsAndShrinksByWholeBlocks)
{
    // Blocks of three: the first Add makes 3 slots, which serve items 1 to 3, and the fourth item
    // brings a second block.
    CArray array(sizeof(long), 3);
    std::vector<long> slotsAfterAdd;
    for (long i = 1; i <= 4; ++i) {
        array.Add(&i);
        slotsAfterAdd.push_back(array.GetSlots());
    }
    EXPECT_EQ(slotsAfterAdd, (std::vector<long> { 3, 3, 3, 6 }));

    // A block is given back only when the slots left without it still exceed the item count, so an
    // array hovering around a block boundary does not resize at each step.
    array.DeleteItem(4);
    EXPECT_EQ(array.GetSlots(), 6); // 6 - 3 > 3 is false
    array.DeleteItem(3);
    EXPECT_EQ(array.GetSlots(), 3); // 6 - 3 > 2
    EXPECT_EQ(Items(array), (std::vector<long> { 1, 2 }));
}

// Streams write an array's whole storage: what lies beyond the items must not depend on the heap or on items
// deleted before.
class StorageArray : public CArray {
public:
    using CArray::CArray;
    // Reads the raw longs behind the handle, including those past the last item. They are copied
    // at once, because a later change to the array may move or resize the block.
    std::vector<long> Storage() const
    {
        const long* words = reinterpret_cast<const long*>(*hItems);
        return std::vector<long>(words, words + GetHandleSize(hItems) / long(sizeof(long)));
    }
};

TEST(CArrayTest, SpareSlotsHoldZerosWhateverTheHistory)
{
    // Five items take 6 slots. Deleting down to 4 and then 3 items keeps them, as 3 > 4 and 3 > 3
    // are false; at 2 items 3 > 2 holds and one block goes.
    StorageArray grown(sizeof(long), 3);
    AddAll(grown, { 7, 8, 9, 10, 11 });
    for (long index : { 5L, 4L, 3L })
        grown.DeleteItem(index);
    StorageArray direct(sizeof(long), 3);
    AddAll(direct, { 7, 8 });
    EXPECT_EQ(grown.GetSlots(), direct.GetSlots());
    // Four longs for 3 slots: the storage holds one item more than GetSlots reports, and that one
    // must be zero as well.
    EXPECT_EQ(grown.Storage(), (std::vector<long> { 7, 8, 0, 0 }));
    EXPECT_EQ(direct.Storage(), grown.Storage());
}

TEST(CArrayTest, InsertionPlacesItemsAndAppendsBeyondTheEnd)
{
    CArray array(sizeof(long));
    AddAll(array, { 10, 20, 30 });
    long item = 15;
    array.InsertAtIndex(&item, 2);
    item = 99;
    // An index beyond the end appends: 99 lands at position 5 of 5, leaving no gap up to 100.
    array.InsertAtIndex(&item, 100);
    item = 5;
    array.InsertAtIndex(&item, 1);
    EXPECT_EQ(Items(array), (std::vector<long> { 5, 10, 15, 20, 30, 99 }));
}

TEST(CArrayTest, BroadcastsEveryChange)
{
    CArray array(sizeof(long));
    ChangeRecorder recorder;
    recorder.DependUpon(&array);
    AddAll(array, { 1, 2, 3 });
    long item = 7;
    array.SetArrayItem(&item, 2);
    array.MoveItemToIndex(1, 3);
    array.Swap(1, 2);
    array.DeleteItem(1);
    // A move reports the index the item came from, and a swap reports a replacement at each of its
    // two indexes.
    std::vector<std::pair<long, long>> expected = {
        { 'ARR0', 1 },
        { 'ARR0', 2 },
        { 'ARR0', 3 },
        { 'ARR4', 2 },
        { 'ARR2', 1 },
        { 'ARR4', 1 },
        { 'ARR4', 2 },
        { 'ARR1', 1 },
    };
    EXPECT_EQ(recorder.changes, expected);
    recorder.changes.clear();
    {
        // Leaving the block destroys the array, which announces ARR3 without info and then unlinks
        // itself, so the recorder is back to one provider.
        CArray doomed(sizeof(long));
        recorder.DependUpon(&doomed);
    }
    EXPECT_EQ(recorder.changes, (std::vector<std::pair<long, long>> { { 'ARR3', 0 } }));
    EXPECT_EQ(recorder.CountProviders(), 1);
}

TEST(CArrayTest, MovesAndSwapsKeepEveryItem)
{
    CArray array(sizeof(long));
    AddAll(array, { 1, 2, 3, 4, 5 });
    // The target is the item's final index, counted after it has been taken out: moving item 2 to
    // 4 gives 1 3 4 2 5.
    array.MoveItemToIndex(2, 4);
    EXPECT_EQ(Items(array), (std::vector<long> { 1, 3, 4, 2, 5 }));
    array.MoveItemToIndex(5, 1);
    EXPECT_EQ(Items(array), (std::vector<long> { 5, 1, 3, 4, 2 }));
    array.MoveItemToIndex(3, 3);
    array.Swap(1, 5);
    EXPECT_EQ(Items(array), (std::vector<long> { 2, 1, 3, 4, 5 }));
}

TEST(CArrayTest, LockedChangesChangeNothing)
{
    CArray array(sizeof(long));
    AddAll(array, { 1, 2, 3 });
    ChangeRecorder recorder;
    recorder.DependUpon(&array);
    // SetLockChanges returns the previous state, so a caller can put it back later.
    EXPECT_FALSE(array.SetLockChanges(true));
    long item = 42;
    array.InsertAtIndex(&item, 1);
    array.Add(&item);
    array.DeleteItem(2);
    array.Empty();
    EXPECT_EQ(Items(array), (std::vector<long> { 1, 2, 3 }));
    // A refused change must not be announced either, or dependents would adjust to something that
    // never happened.
    EXPECT_TRUE(recorder.changes.empty());
    EXPECT_TRUE(array.SetLockChanges(false));
}

TEST(CArrayTest, SearchAndEmpty)
{
    CArray array(sizeof(long));
    AddAll(array, { 4, 8, 15, 16 });
    // The comparison returns 0 for a match, in the manner of memcmp, so "not equal" is the right
    // result here.
    auto equal = [](const void* key, const void* item) -> long {
        return *static_cast<const long*>(key) != *static_cast<const long*>(item);
    };
    long key = 15;
    // Search answers with an index counted from 1, so 15 is at 3; an absent key gives -1.
    EXPECT_EQ(array.Search(&key, equal), 3);
    key = 23;
    EXPECT_EQ(array.Search(&key, equal), -1);

    ChangeRecorder recorder;
    recorder.DependUpon(&array);
    array.Empty();
    EXPECT_EQ(array.GetNumItems(), 0);
    // Empty announces each of the four items instead of sending one message for the whole array.
    EXPECT_EQ(recorder.changes.size(), 4u);
}

TEST(CArrayTest, CopiesAreIndependent)
{
    CArray array(sizeof(long));
    AddAll(array, { 1, 2 });
    std::unique_ptr<CArray> copy(static_cast<CArray*>(array.Copy()));
    long item = 3;
    copy->Add(&item);
    EXPECT_EQ(Items(array), (std::vector<long> { 1, 2 }));
    EXPECT_EQ(Items(*copy), (std::vector<long> { 1, 2, 3 }));
}

TEST(CArrayTest, AllocationFailuresRaise)
{
    CArray array(sizeof(long), 1000);
    // Leaves room for 100 more bytes, far less than the block of 1000 longs the first Add needs.
    toolbox::SetMemoryBudget(toolbox::MemoryInUse() + 100);
    long item = 1;
    EXPECT_THROW(array.Add(&item), CException);
    // Here the constructor itself has to raise: elements of 100,000 bytes in blocks of three.
    EXPECT_THROW(CArray(100'000, 3), CException);
    // The budget is not tied to this array, so it is reset before later code allocates.
    toolbox::SetMemoryBudget(0);
    EXPECT_EQ(gLastError, -108);
    // The failed Add must not have counted its item.
    EXPECT_EQ(array.GetNumItems(), 0);
}

TEST(CArrayIteratorTest, FollowsInsertionsAndDeletions)
{
    // Each case starts with the iterator on item 2 of 4. Inserting at or before it moves it on to
    // 3, deleting at or before it moves it back to 1, and changes behind it leave it at 2.
    struct Case {
        long reason, index, expectedCurrent;
    } cases[] = {
        { 'ARR0', 1, 3 },
        { 'ARR0', 2, 3 },
        { 'ARR0', 3, 2 },
        { 'ARR1', 2, 1 },
        { 'ARR1', 1, 1 },
        { 'ARR1', 3, 2 },
    };
    for (const Case& c : cases) {
        CArray array(sizeof(long));
        AddAll(array, { 1, 2, 3, 4 });
        CArrayIterator iterator(&array, 2);
        long item = 0;
        if (c.reason == 'ARR0')
            array.InsertAtIndex(&item, c.index);
        else
            array.DeleteItem(c.index);
        EXPECT_EQ(iterator.GetCurrent(), c.expectedCurrent) << c.index;
    }
}

TEST(CArrayIteratorTest, NextStepAfterDeletingTheCurrentItemVisitsTheFollowingOne)
{
    CPtrArray<int> array;
    int values[4] = { 1, 2, 3, 4 };
    for (int& value : values)
        array.Add(&value);
    CPtrArrayIterator<int> iterator(&array, 0);
    // Position 0 stands before the first item, and -1 stands for the last one, here 4.
    CPtrArrayIterator<int> second(&array, -1);
    int* item;
    ASSERT_TRUE(iterator.Next(item));
    ASSERT_TRUE(iterator.Next(item));
    // The current item is deleted, so the iterator steps back from 2 to 1. Next then moves to
    // index 2, which now holds the value 3, and no item is skipped.
    array.DeleteItem(2);
    ASSERT_TRUE(iterator.Next(item));
    EXPECT_EQ(*item, 3);
    EXPECT_EQ(second.GetCurrent(), 3); // every attached iterator is told
    EXPECT_FALSE(second.Next(item));
}

TEST(CArrayIteratorTest, OutlivingItsArrayEndsTheWalk)
{
    auto array = std::make_unique<CPtrArray<int>>();
    int value = 1;
    array->Add(&value);
    CPtrArrayIterator<int> first(array.get(), 0);
    CPtrArrayIterator<int> second(array.get(), 0);
    // The dying array detaches both iterators. Their array becomes null, and Next returns false
    // instead of reading freed storage.
    array.reset();
    int* item;
    EXPECT_EQ(first.GetArray(), nullptr);
    EXPECT_EQ(second.GetArray(), nullptr);
    EXPECT_FALSE(first.Next(item));
    EXPECT_FALSE(second.Next(item));
}

TEST(CArrayIteratorTest, PositionsOutsideTheArrayFailTheAssertion)
{
    CPtrArray<int> array;
    // An empty array has no item 1, so the position is refused; 0 is accepted even when there are
    // no items.
    EXPECT_THROW(CArrayIterator(&array, 1), CException);
    EXPECT_EQ(gLastError, 1037);
    CArrayIterator iterator(&array, 0);
    EXPECT_THROW(iterator.MoveTo(-2), CException);
    // Without an array there is nothing to check the position against, so 5 is accepted and the
    // iterator stands at 0.
    CArrayIterator detached(nullptr, 5);
    EXPECT_EQ(detached.GetCurrent(), 0);
}

// Fills the array with pointers to the fixture's own values 1 to 5. The array does not own them,
// and they are declared before it so that they outlive it.
class CPtrArrayTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 5; ++i) {
            values[i] = i + 1;
            array.Add(&values[i]);
        }
    }
    std::vector<int> Order() const
    {
        std::vector<int> order;
        for (long i = 1; i <= array.GetNumItems(); ++i)
            order.push_back(*array.NthItem(i));
        return order;
    }
    int values[5];
    int stranger = 0;
    CPtrArray<int> array;
};

TEST_F(CPtrArrayTest, FindsPointersByValue)
{
    EXPECT_EQ(array.Offset(&values[2]), 2);
    EXPECT_EQ(array.Offset(&stranger), -1);
    // Removing a pointer the array does not hold changes nothing.
    array.Remove(&stranger);
    array.Remove(&values[0]);
    EXPECT_EQ(Order(), (std::vector<int> { 2, 3, 4, 5 }));
    EXPECT_EQ(array.FirstItem(), &values[1]);
    EXPECT_EQ(array.LastItem(), &values[4]);
    // An index past the end gives null rather than a failed assertion.
    EXPECT_EQ(array.NthItem(9), nullptr);
}

TEST_F(CPtrArrayTest, InsertAfterAnAbsentPointerGoesToIndexTwo)
{
    int extra = 9;
    array.InsertAfter(&extra, &stranger);
    EXPECT_EQ(array.Offset(&extra), 1);
    int last = 10;
    array.InsertAfter(&last, &values[4]);
    EXPECT_EQ(array.LastItem(), &last);

    CPtrArray<int> single;
    single.Add(&values[0]);
    // With a single item, index two is just past the end, so the new pointer becomes the last one.
    single.InsertAfter(&extra, &stranger);
    EXPECT_EQ(single.LastItem(), &extra);
}

TEST_F(CPtrArrayTest, Reordering)
{
    array.BringFront(&values[3]);
    EXPECT_EQ(Order(), (std::vector<int> { 4, 1, 2, 3, 5 }));
    array.SendBack(&values[0]);
    EXPECT_EQ(Order(), (std::vector<int> { 4, 2, 3, 5, 1 }));
    // MoveUp trades places with the neighbour nearer the front, and MoveDown with the one nearer
    // the end.
    array.MoveUp(&values[2]);
    EXPECT_EQ(Order(), (std::vector<int> { 4, 3, 2, 5, 1 }));
    array.MoveDown(&values[3]);
    EXPECT_EQ(Order(), (std::vector<int> { 3, 4, 2, 5, 1 }));
    array.MoveToIndex(&values[4], 2);
    EXPECT_EQ(Order(), (std::vector<int> { 3, 5, 4, 2, 1 }));
    array.MoveUp(&values[2]); // already first
    array.MoveDown(&values[0]); // already last
    array.BringFront(&stranger); // absent
    EXPECT_EQ(Order(), (std::vector<int> { 3, 5, 4, 2, 1 }));
}

// The functions passed to DoForEach carry no captures, so they reach the array and the record
// through these globals.
CPtrArray<int>* gVisitedArray = nullptr;
std::vector<int> gVisited;

// Either call would disturb the walk if it took effect: deleting item 1 shifts the rest, and
// adding lengthens the array. Both must be refused while DoForEach has the array locked.
void DeleteFirstWhileVisiting(int* item)
{
    gVisited.push_back(*item);
    gVisitedArray->DeleteItem(1);
    gVisitedArray->Add(item);
}

void ThrowOnThree(int* item)
{
    if (*item == 3)
        Failure(-50, 0);
}

TEST_F(CPtrArrayTest, VisitorsIgnoreChangesMadeByTheVisitedFunction)
{
    gVisitedArray = &array;
    gVisited.clear();
    array.DoForEach(DeleteFirstWhileVisiting);
    EXPECT_EQ(gVisited, (std::vector<int> { 1, 2, 3, 4, 5 }));
    EXPECT_EQ(Order(), (std::vector<int> { 1, 2, 3, 4, 5 }));
    EXPECT_FALSE(array.GetLockChanges());

    // An array locked beforehand must still be locked afterwards, so DoForEach restores the old
    // state instead of simply unlocking.
    array.SetLockChanges(true);
    array.DoForEach([](int*) {});
    EXPECT_TRUE(array.GetLockChanges()); // the previous state comes back
    array.SetLockChanges(false);

    // The lock has to be undone when the visited function throws too, or the array would refuse
    // all later changes.
    EXPECT_THROW(array.DoForEach(ThrowOnThree), CException);
    EXPECT_FALSE(array.GetLockChanges());
}

TEST_F(CPtrArrayTest, FindFirstAndLastSuccess)
{
    auto isEven = [](int* item) -> Boolean { return *item % 2 == 0; };
    auto isAbove = [](int* item, long limit) -> Boolean { return *item > limit; };
    // The Find functions give the first match and the LastSuccess ones the last: for even numbers
    // 2 and 4, for numbers above 2 they are 3 and 5.
    EXPECT_EQ(array.FindItem(isEven), &values[1]);
    EXPECT_EQ(array.LastSuccess(isEven), &values[3]);
    EXPECT_EQ(array.FindItem1(isAbove, 2), &values[2]);
    EXPECT_EQ(array.LastSuccess1(isAbove, 2), &values[4]);
    EXPECT_EQ(array.FindItem1(isAbove, 5), nullptr);

    long sum = 0;
    // A lambda without captures can still name a static variable, so the sum is reached through
    // this pointer. The result is (1+2+3+4+5) * 10 = 150.
    static long* gSum;
    gSum = &sum;
    array.DoForEach1([](int* item, long factor) { *gSum += *item * factor; }, 10);
    EXPECT_EQ(sum, 150);
}

// Long arrays find positions through a table kept beside the items: after every kind of change, and while the
// change is being broadcast, each pointer's offset is the first index that holds it, as a scan finds it.
class PlacesChecker : public CCollaborator {
public:
    PlacesChecker(CPtrArray<int>& array, std::vector<int>& pool)
        : array(array)
        , pool(pool)
    {
        DependUpon(&array);
    }
    ~PlacesChecker() override { CancelDependency(&array); }
    void ProviderChanged(CCollaborator*, long reason, void*) override
    {
        // Only insertions, deletions and replacements are counted, but the check runs for any
        // reason, moves included.
        if (reason == kArrayItemInserted || reason == kArrayItemDeleted || reason == kArrayItemReplaced)
            ++told;
        Check();
    }
    // Builds the expected answer by a plain scan. A pointer held more than once must give its
    // first offset, and one not held must give -1.
    void Check()
    {
        std::vector<int*> items;
        for (long i = 1; i <= array.GetNumItems(); ++i)
            items.push_back(array.NthItem(i));
        for (int& value : pool) {
            auto found = std::find(items.begin(), items.end(), &value);
            long expected = found == items.end() ? -1 : long(found - items.begin());
            // ASSERT_EQ only leaves Check, not the test, so the loop that calls it has to ask for
            // a fatal failure itself.
            ASSERT_EQ(array.Offset(&value), expected) << "value " << value << " after " << told << " changes";
        }
    }
    CPtrArray<int>& array;
    std::vector<int>& pool;
    long told = 0;
};

TEST(CPtrArrayPlaces, OffsetsStayRightThroughEveryKindOfChange)
{
    std::vector<int> pool(60);
    for (size_t i = 0; i < pool.size(); ++i)
        pool[i] = int(i);
    CPtrArray<int> array;
    PlacesChecker checker(array, pool);
    // A fixed seed makes a failing run repeatable.
    std::mt19937 random(5);
    // Yields 0 to n - 1, so n must be above zero; adding 1 turns the result into an item index.
    auto any = [&](long n) { return long(random() % unsigned(n)); };
    for (int step = 0; step < 3000; ++step) {
        long count = array.GetNumItems();
        int* value = &pool[size_t(any(long(pool.size())))];
        // Below 20 items it only appends. That keeps the array long and makes sure that count is
        // never zero in the cases that draw an index from it.
        switch (count < 20 ? 0 : any(9)) {
        case 0: // appended (sometimes a pointer held already)
            array.Add(value);
            break;
        case 1: // at the front
            array.InsertAtIndex(value, 1);
            break;
        case 2: // in the middle
            array.InsertAtIndex(value, 1 + any(count));
            break;
        case 3: // from either end or the middle
            // Picks with equal chance the first item, the last item or a random one.
            array.DeleteItem(std::array<long, 3> { 1, count, 1 + any(count) }[size_t(any(3))]);
            break;
        case 4:
            array.Remove(value);
            break;
        case 5:
            array.SetArrayItem(value, 1 + any(count));
            break;
        case 6:
            array.MoveItemToIndex(1 + any(count), 1 + any(count));
            break;
        case 7:
            array.Swap(1 + any(count), 1 + any(count));
            break;
        default:
            array.MoveUp(value);
            break;
        }
        checker.Check();
        if (testing::Test::HasFatalFailure())
            return;
    }
    // Guards against a run that passes because too little happened: over 2000 of the 3000 steps'
    // changes must have been announced.
    EXPECT_GT(checker.told, 2000);
}

TEST(CPtrArrayPlaces, ItemsDeletedByDisposeItemsAreNoLongerFound)
{
    // While being deleted, each object asks the array whether it is still listed and adds 1 to
    // found if so. A total of 0 means each pointer left the lookup before its object was
    // destroyed.
    struct Seeker {
        CPtrArray<Seeker>* array = nullptr;
        long* found = nullptr;
        ~Seeker() { *found += array->Offset(this) >= 0; }
    };
    long found = 0;
    CPtrArray<Seeker> array;
    std::vector<Seeker*> seekers;
    for (int i = 0; i < 40; ++i) {
        seekers.push_back(new Seeker { &array, &found });
        array.Add(seekers.back());
    }
    EXPECT_EQ(array.Offset(seekers[39]), 39);
    array.DisposeItems();
    EXPECT_EQ(found, 0);
    int stranger = 0;
    CPtrArray<int> refilled;
    EXPECT_EQ(array.Offset(seekers[0]), -1);
    // The same pointer 40 times: the offset is the first, 0, and after deleting that entry the
    // next one takes its place at 0.
    for (int i = 0; i < 40; ++i)
        refilled.Add(&stranger);
    EXPECT_EQ(refilled.Offset(&stranger), 0);
    refilled.DeleteItem(1);
    EXPECT_EQ(refilled.Offset(&stranger), 0);
}

TEST(CPtrArrayOwnership, DisposeItemsDeletesEveryObjectAndShrinks)
{
    // Counts destructor calls through a reference, so the counter must outlive the objects.
    struct Counted {
        explicit Counted(int& counter)
            : count(counter)
        {
        }
        ~Counted() { ++count; }
        int& count;
    };
    int deleted = 0;
    CPtrArray<Counted> array;
    for (int i = 0; i < 7; ++i)
        array.Add(new Counted(deleted));
    // Linked after the items were added, so only the deletions are recorded.
    ChangeRecorder recorder;
    recorder.DependUpon(&array);
    array.DisposeItems();
    EXPECT_EQ(deleted, 7);
    EXPECT_EQ(array.GetNumItems(), 0);
    EXPECT_EQ(array.GetSlots(), 3);
    ASSERT_EQ(recorder.changes.size(), 7u);
    // The items are reported as 1 to 7, each under the index it had before the disposal began, not
    // as 1 seven times over.
    EXPECT_EQ(recorder.changes.front(), std::make_pair(long('ARR1'), 1L));
    EXPECT_EQ(recorder.changes.back(), std::make_pair(long('ARR1'), 7L));
}

TEST(CPtrArrayOwnership, CopiesAreShallow)
{
    int a = 1;
    CList<int> list;
    list.Add(&a);
    // Copy returns the base type but makes an object of the list's own class, which the
    // dynamic_cast confirms. Both arrays then point to the same int.
    std::unique_ptr<CPtrArray<int>> copy(static_cast<CPtrArray<int>*>(list.Copy()));
    EXPECT_EQ(copy->NthItem(1), &a);
    EXPECT_NE(dynamic_cast<CList<int>*>(copy.get()), nullptr);
}

} // namespace
