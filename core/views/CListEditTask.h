#pragma once

// The undoable insertion or removal of items in a list of pointers. The caller adds each item to the task after
// inserting it into the list (an insertion) or instead of removing it itself (a removal). While the items are out
// of the list the task holds them, and frees them if it goes away then; items are blocks made with new, released
// without running a destructor.

#include "foundation/CPlugInTask.h"

#include <vector>

class CVoidPtrArray;

class CListEditTask : public CPlugInTask {
public:
    // The name is item index of 'STR#' stringListID when index is 1 or more (a resource error fails with it).
    CListEditTask(CVoidPtrArray* list, Boolean insert, short stringListID, short index);
    ~CListEditTask() override;
    CListEditTask(const CListEditTask&) = delete;
    CListEditTask& operator=(const CListEditTask&) = delete;

    // Undo and redo: puts the held items back, or takes the items out again. A failure midway leaves the list
    // and the task as they were.
    void Undo() override;
    // Records the item's place in the list; a removal then takes it out. An item not in the list fails -50.
    virtual void AddItemToTask(void* item);
    virtual void TaskToList();
    virtual void ListToTask();

    Boolean HoldsItems() const { return holdsItems; }

protected:
    // The held items, handed over to a subclass whose items need their destructors run: the task forgets them and
    // frees nothing of them. None when the items are in the list.
    std::vector<void*> ReleaseHeldItems();

private:
    struct Record {
        long position; // 1-based place of the item when it was added
        void* item;
    };
    struct Removal {
        void* item;
        long index;
    };

    const Record& RecordAt(long index) const;
    // The records in the order that puts their items back where they were: as added for an insertion, whose
    // places were taken as the list grew; the reverse for a removal, whose places were taken as it shrank.
    long PutBackOrder(long step) const;
    void TakeOutAgain(const std::vector<void*>& placed);
    void PutBackAgain(const std::vector<Removal>& removed);

    CVoidPtrArray* records;
    CVoidPtrArray* itsList;
    Boolean holdsItems;
    Boolean insertion;
};
