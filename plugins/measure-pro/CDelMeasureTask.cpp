/*
 * Takes measures out of a list and puts them back on undo, with ownership changing sides each
 * time. The undone flag tells who owns them: the task while it is false, the list while it is
 * true.
 */
#include "CDelMeasureTask.h"

#include "CMeasureList.h"

CDelMeasureTask::CDelMeasureTask(CMeasureList* measureList, ConstStr255Param name)
    : CPlugInTask(name)
    , list(measureList)
{
    // Needed for ProviderChanged to hear that the list is clearing its measures.
    DependUpon(list);
}

CDelMeasureTask::~CDelMeasureTask()
{
    if (!undone)
        measures.DisposeItems();
}

void CDelMeasureTask::AddMeasure(long index)
{
    CMeasure* measure = list->NthItem(index);
    if (!measure)
        return;
    // Read before the first removal, since emptying the list can restart the numbering.
    if (measures.GetNumItems() == 0)
        nextNumber = list->PeekNextMeasure();
    measures.Add(measure);
    list->DeleteItem(index);
}

void CDelMeasureTask::Undo()
{
    for (long n = 1; n <= measures.GetNumItems(); ++n)
        list->Add(measures.NthItem(n));
    // Deleting every row restarted the numbering; the rows back, numbers go on after theirs again.
    if (list->PeekNextMeasure() < nextNumber)
        list->SetNextMeasure(nextNumber);
    undone = true;
}

void CDelMeasureTask::Redo()
{
    for (long n = 1; n <= measures.GetNumItems(); ++n) {
        const long at = list->Offset(measures.NthItem(n));
        // Offset counts from 0 and DeleteItem from 1, so offset 2 deletes item 3; a negative
        // offset means the measure is gone.
        if (at >= 0)
            list->DeleteItem(at + 1);
    }
    if (measures.GetNumItems() > 0 && list->GetNumItems() == 0)
        list->SetNextMeasure(1);
    undone = false;
}

void CDelMeasureTask::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (provider == list && reason == kMeasuresClearing && undone) {
        measures.Empty();
        nextNumber = 0;
    }
    CPlugInTask::ProviderChanged(provider, reason, info);
}
