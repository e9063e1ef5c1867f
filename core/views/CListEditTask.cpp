/*
 * Undoes and redoes the insertion or deletion of items in a pointer list. AddItemToTask records an
 * item with its one-based position and, for a deletion, takes it out of the list at once. Undo
 * then moves the whole set between list and task, and holdsItems says which side has it and so
 * whether the task must free it. A move that fails part-way is rolled back, so that flag stays
 * true to the list.
 */
#include "views/CListEditTask.h"

#include "foundation/CVoidPtrArray.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/storage/Resources.h"

#include <new>
#include <vector>

namespace {

struct TaskName {
    TaskName(short listID, short index)
    {
        // An index below 1 leaves the task name empty.
        if (index < 1)
            return;
        GetIndString(text, listID, index);
        FailIfOSErr(ResError());
    }
    Str255 text = { 0 };
};

} // namespace

CListEditTask::CListEditTask(CVoidPtrArray* list, Boolean insert, short stringListID, short index)
    : CPlugInTask(TaskName(stringListID, index).text)
    , records(nullptr)
    , itsList(list)
    , holdsItems(!insert)
    , insertion(insert)
{
    // Checked before the records are allocated, so a failure here leaves nothing to free.
    if (!list)
        Failure(paramErr, 0);
    records = new CVoidPtrArray(3);
}

CListEditTask::~CListEditTask()
{
    for (long n = records->GetNumItems(); n >= 1; --n) {
        auto* record = static_cast<Record*>(records->NthItem(n));
        // Items are freed as raw storage: no destructor runs for them.
        if (holdsItems)
            ::operator delete(record->item);
        delete record;
    }
    delete records;
}

std::vector<void*> CListEditTask::ReleaseHeldItems()
{
    std::vector<void*> items;
    if (!holdsItems)
        return items;
    for (long n = records->GetNumItems(); n >= 1; --n) {
        auto* record = static_cast<Record*>(records->NthItem(n));
        // Records are taken from the end and put in front, so the result keeps the order of
        // adding. With the records gone, the destructor no longer frees these items.
        items.insert(items.begin(), record->item);
        records->DeleteItem(n);
        delete record;
    }
    return items;
}

const CListEditTask::Record& CListEditTask::RecordAt(long index) const
{
    return *static_cast<const Record*>(records->NthItem(index));
}

long CListEditTask::PutBackOrder(long step) const
{
    // Each deletion was recorded against an already shortened list, so it must be reversed last to
    // first. From A B C D, deleting B and then C records position 2 twice; putting back C and then
    // B at 2 restores the order.
    return insertion ? step : records->GetNumItems() - step + 1;
}

void CListEditTask::AddItemToTask(void* item)
{
    long offset = itsList->Offset(item);
    if (offset < 0)
        Failure(paramErr, 0);
    // Offset counts from 0 and positions from 1, so the first item is recorded as 1.
    auto* record = new Record { offset + 1, item };
    ScopeGuard forget([record] { delete record; });
    records->Add(record);
    forget.Dismiss();
    if (!holdsItems)
        return;
    try {
        itsList->Remove(item);
    } catch (...) {
        // Taken out all the same when a dependent of the list failed: the task holds it.
        if (itsList->Includes(item)) {
            // The list still has the item, so its record must go, or the task would later free
            // something the list uses.
            records->DeleteItem(records->GetNumItems());
            delete record;
        }
        throw;
    }
}

void CListEditTask::Undo()
{
    // Serves redo as well: the flag alone picks the direction, and it flips with each successful
    // move.
    if (holdsItems)
        TaskToList();
    else
        ListToTask();
    CPlugInTask::Undo();
}

void CListEditTask::TaskToList()
{
    long count = records->GetNumItems();
    long needed = itsList->GetNumItems() + count;
    if (itsList->GetSlots() < needed)
        itsList->Resize(needed);
    std::vector<void*> placed;
    // Reserved before the list changes, so that noting an item cannot itself run out of memory.
    placed.reserve(size_t(count));
    try {
        for (long step = 1; step <= count; ++step) {
            const Record& record = RecordAt(PutBackOrder(step));
            try {
                itsList->InsertAtIndex(record.item, record.position);
            } catch (...) {
                // An insertion can throw after the item has gone in, so the list is asked before
                // deciding what to roll back.
                if (itsList->Includes(record.item))
                    placed.push_back(record.item);
                throw;
            }
            placed.push_back(record.item);
        }
    } catch (...) {
        TakeOutAgain(placed);
        throw;
    }
    holdsItems = false;
}

void CListEditTask::ListToTask()
{
    long count = records->GetNumItems();
    std::vector<Removal> removed;
    removed.reserve(size_t(count));
    try {
        for (long n = 1; n <= count; ++n) {
            void* item = RecordAt(n).item;
            // The index at this moment, not the recorded position, is what a roll-back needs.
            long index = itsList->Offset(item) + 1;
            if (index < 1)
                continue;
            try {
                itsList->Remove(item);
            } catch (...) {
                if (!itsList->Includes(item))
                    removed.push_back({ item, index });
                throw;
            }
            removed.push_back({ item, index });
        }
    } catch (...) {
        PutBackAgain(removed);
        throw;
    }
    // Set once the whole set is out; after a failure the list remains the owner.
    holdsItems = true;
}

// The two roll-backs below restore the list after a failure, which is passed on afterwards: a dependent of the
// list that fails again is not heard, since the list itself has changed back by then.
void CListEditTask::TakeOutAgain(const std::vector<void*>& placed)
{
    for (auto item = placed.rbegin(); item != placed.rend(); ++item) {
        try {
            itsList->Remove(*item);
        } catch (...) {
        }
    }
}

void CListEditTask::PutBackAgain(const std::vector<Removal>& removed)
{
    // Last removed goes back first: from A B C, removing A and B notes index 1 twice, so B returns
    // at 1 and then A at 1.
    for (auto removal = removed.rbegin(); removal != removed.rend(); ++removal) {
        try {
            itsList->InsertAtIndex(removal->item, removal->index);
        } catch (...) {
        }
    }
}
