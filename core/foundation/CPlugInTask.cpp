#include "foundation/CPlugInTask.h"

#include "foundation/PascalStrings.h"

CPlugInTask::CPlugInTask(ConstStr255Param name)
    : CTask(0, nullptr)
    , taskName { 0 }
{
    if (name)
        CopyString(name, taskName);
}

void CPlugInTask::GetTaskString(Str255 name) const
{
    CopyString(taskName, name);
}
