#include "CDelMeasureTask.h"

#include "CMeasureList.h"

CDelMeasureTask::CDelMeasureTask(CMeasureList* measureList, ConstStr255Param name)
    : CPlugInTask(name)
    , list(measureList)
{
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
    measures.Add(measure);
    list->DeleteItem(index);
}

void CDelMeasureTask::Undo()
{
    for (long n = 1; n <= measures.GetNumItems(); ++n)
        list->Add(measures.NthItem(n));
    undone = true;
}

void CDelMeasureTask::Redo()
{
    for (long n = 1; n <= measures.GetNumItems(); ++n) {
        const long at = list->Offset(measures.NthItem(n));
        if (at >= 0)
            list->DeleteItem(at + 1);
    }
    undone = false;
}
