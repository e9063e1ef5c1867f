#pragma once

// Deleting measures from a table, undoably: the measures leave the list at once and the task keeps them; undo
// appends them to the end of the list in the order they were taken, redo takes them out again. A task dropped
// while done deletes the measures it keeps. Undone, its measures are the list's: when the list clears them the
// task forgets them, so a later redo or drop touches none of them.

#include "foundation/CPlugInTask.h"
#include "foundation/CPtrArray.h"

class CMeasure;
class CMeasureList;

class CDelMeasureTask : public CPlugInTask {
public:
    CDelMeasureTask(CMeasureList* list, ConstStr255Param name);
    ~CDelMeasureTask() override;

    // Takes the measure at that 1-based position out of the list and keeps it.
    virtual void AddMeasure(long index);
    void Undo() override;
    void Redo() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    long CountMeasures() const { return measures.GetNumItems(); }

private:
    CPtrArray<CMeasure> measures;
    CMeasureList* list;
    Boolean undone = false;
    // The list's next number when the task took its first measure, given back by an undo.
    UInt32 nextNumber = 0;
};
