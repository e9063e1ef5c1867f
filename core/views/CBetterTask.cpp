/*
 * Supplies a task with its name, either stored at construction or looked up by name index at each
 * request, and asks the user before something that cannot be undone.
 */
#include "views/CBetterTask.h"

#include "foundation/AlertFunctions.h"
#include "foundation/PascalStrings.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Dialogs.h"

CBetterTask::CBetterTask(short listID, short index)
    : CTask(index)
    , useApplicationNames(listID == 0)
    , taskName { 0 }
{
    if (listID >= 1 && index >= 1)
        GetIndString(taskName, listID, index);
}

CBetterTask::CBetterTask(ConstStr255Param name)
    : CTask(0)
    , useApplicationNames(false)
    , taskName { 0 }
{
    // A null name leaves the empty string set above.
    if (name)
        CopyString(name, taskName);
}

void CBetterTask::GetTaskString(Str255 name) const
{
    // GetIndString is called afresh each time, so nothing is kept in taskName.
    if (useApplicationNames)
        GetIndString(name, kFrameworkTaskNames, GetNameIndex());
    else
        CopyString(taskName, name);
}

Boolean CBetterTask::WarnCantUndo()
{
    PositionDialog('ALRT', kCantUndoAlert);
    return CautionAlert(kCantUndoAlert, nullptr) == 1;
}

Boolean CBetterTask::CanUndo() const
{
    return true;
}

void CBetterTask::InitTask()
{
}
