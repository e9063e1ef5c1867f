/*
 * Creates the application's task objects and passes them one at a time to
 * MAutomatorTask::RegisterTask. RegisterBuiltInAutomationTasks starts with the tasks that have a
 * class of their own, then walks two tables whose rows each become an MDoCommandAutoTask. Objects
 * are made inside Register's try block, so a CException costs one task, while a group name that
 * fails to load costs its whole table.
 */
#include "automation/BuiltInTasks.h"

#include "automation/MCopySelectedLayersAutoTask.h"
#include "automation/MDoCommandAutoTask.h"
#include "automation/MFlipSelLayersAutoTask.h"
#include "automation/MGetTargetImageDocNameTask.h"
#include "automation/MInvertSelectedLayersAutoTask.h"
#include "automation/MMoveSelectedLayersAutoTask.h"
#include "automation/MSelectPaletteAutoTask.h"
#include "automation/MSetSelectedLayersInfoAutoTask.h"
#include "automation/MSideBySideImagesAutoTask.h"
#include "automation/MSetSelectedLayersUserDataAutoTask.h"
#include "automation/MSpatialCalibrationAutoTask.h"
#include "automation/MSplitRGBSelectedLayersAutoTask.h"
#include "foundation/ApplicationSignature.h"
#include "foundation/CException.h"

#include <new>

namespace {

const short kTaskNames = 168;
const short kGroupNames = 9502;
const short kDialogGroup = 4;
const short kSelectionGroupNames = 169;
const UInt32 kDialogCommandIcon = 9621;
const UInt32 kSelectionCommandIcon = 407;
const UInt32 kCommandDisabled = 9503;

// taskID does double duty: it identifies the task and is also the index of its name in string list
// kTaskNames. The row { 14, 2050, 0 } is task 14, named by string 14 of list 168, and sends
// command 2050.
struct CommandTask {
    UInt32 taskID;
    UInt32 command;
    UInt32 failureCode;
};

const CommandTask kDialogCommands[] = { { 7, 2052, 0 }, { 8, 1028, kCommandDisabled }, { 9, 1023, kCommandDisabled },
    { 10, 1003, kCommandDisabled }, { 11, 2051, kCommandDisabled }, { 12, 8964, kCommandDisabled } };
const CommandTask kSelectionCommands[] = { { 14, 2050, 0 }, { 15, 2060, 0 }, { 16, 2061, 0 }, { 17, 2062, 0 },
    { 18, 2063, 0 }, { 19, 2064, 0 }, { 20, 2065, 0 }, { 22, 2071, 0 } };

// A task that cannot be made (memory is short) is left out; the others still go to the runner.
template <class Make> void Register(Make make)
{
    // make() must run inside the try, because the constructor and the name lookup in its arguments
    // can throw as well as the registration.
    try {
        MAutomatorTask::RegisterTask(make());
    } catch (const CException&) {
    }
}

void RegisterCommands(
    const CommandTask* tasks, size_t count, UInt32 icon, OSType group, short groupList, short groupIndex)
{
    // Without its group's name (the string list is missing) the group is left out; the application still starts.
    CBetterString groupName;
    try {
        groupName = CBetterString(groupList, groupIndex);
    } catch (const CException&) {
        return;
    }
    for (size_t n = 0; n < count; ++n) {
        const CommandTask& task = tasks[n];
        // Capturing by reference is fine here because Register calls the lambda before it returns,
        // while task and groupName still exist.
        Register([&] {
            return new (std::nothrow) MDoCommandAutoTask(CBetterString(kTaskNames, short(task.taskID)), task.taskID,
                icon, MBuiltInAutoTask::ModuleName(), kApplicationSignature, group, groupName, task.command,
                task.failureCode);
        });
    }
}

} // namespace

void RegisterBuiltInAutomationTasks()
{
    Register([] { return new (std::nothrow) MInvertSelectedLayersAutoTask; });
    Register([] { return new (std::nothrow) MSpatialCalibrationAutoTask; });
    Register([] { return new (std::nothrow) MFlipSelLayersAutoTask; });
    Register([] { return new (std::nothrow) MSplitRGBSelectedLayersAutoTask; });
    Register([] { return new (std::nothrow) MSelectPaletteAutoTask; });
    Register([] { return new (std::nothrow) MSetSelectedLayersUserDataAutoTask; });
    Register([] { return new (std::nothrow) MGetTargetImageDocNameTask; });
    Register([] { return new (std::nothrow) MSetSelectedLayersInfoAutoTask; });
    Register([] { return new (std::nothrow) MSideBySideImagesAutoTask; });
    Register([] { return new (std::nothrow) MMoveSelectedLayersAutoTask; });
    Register([] { return new (std::nothrow) MCopySelectedLayersAutoTask; });
    // The last two arguments locate the group's name: string 4 of list 9502 here, string 1 of list
    // 169 for the selection commands.
    RegisterCommands(
        kDialogCommands, std::size(kDialogCommands), kDialogCommandIcon, 'DLOG', kGroupNames, kDialogGroup);
    RegisterCommands(
        kSelectionCommands, std::size(kSelectionCommands), kSelectionCommandIcon, 'MROI', kSelectionGroupNames, 1);
}
