#include "views/CBetterTask.h"

#include "foundation/PascalStrings.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/Resources.h"

CBetterTask::CBetterTask(short listID, short index)
    : CTask(listID == 0 ? index : 0)
    , stringListID(listID == 0 ? SInt16(kFrameworkTaskNames) : SInt16(listID))
    , stringIndex(index)
    , taskName { 0 }
{
}

CBetterTask::CBetterTask(ConstStr255Param name)
    : CTask(0)
    , stringListID(0)
    , stringIndex(0)
    , taskName { 0 }
{
    if (name)
        CopyString(name, taskName);
}

void CBetterTask::GetTaskString(Str255 name) const
{
    name[0] = 0;
    if (stringListID == 0)
        CopyString(taskName, name);
    else
        GetIndString(name, stringListID, stringIndex);
}

void CBetterTask::WarnCantUndo()
{
    SysBeep(1);
}

Boolean CBetterTask::CanUndo() const
{
    return true;
}

void CBetterTask::InitTask()
{
}
