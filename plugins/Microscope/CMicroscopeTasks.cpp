// The microscope tasks of the older module protocol: moving the turret (parameter 4, a position), choosing the
// light path (the task's own data: the index as a big-endian number, then 80 bytes nothing reads) and setting the
// lamp (parameter 1, in volts). Without a current stand they do nothing.

#include "CMicroscopeModule.h"
#include "automation/CParamList.h"
#include "foundation/CException.h"
#include "foundation/CStringTable.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/entry/TaskTexts.h"
#include "toolbox/base/BigEndian.h"
#include "views/DialogUtils.h"

#include <algorithm>
#include <cmath>
#include <optional>

using microscope::gRB;

namespace {

enum : Size { kLightPathDataSize = 84 };
enum : short { kTurretParameter = 4, kVoltsParameter = 1, kLightPathItem = 1 };

// The light-path index a task keeps; nothing for a task without data, index 1 for data too short to hold one.
std::optional<SInt32> StoredLightPath(Handle data)
{
    if (!data)
        return std::nullopt;
    // LoadSignedBE32 reads four bytes, so the size is tested first; 1 is the first entry of the
    // 1-based list.
    if (!*data || GetHandleSize(data) < 4)
        return 1;
    return toolbox::LoadSignedBE32(*data);
}

} // namespace

// The table starts with the plug-in's own strings, and a current stand is then handed the same
// table. A running task passes false, so an exception from the stand ends it; the setup panel and
// the description pass true and go on with what the table holds by then.
void CMicroscopeModule::GatherLightPaths(CStringTable& paths, bool ignoreStandFailure)
{
    CPlugLoader own(this);
    paths.LoadStrings(short(gRB + kLightPaths));
    if (!itsCurrent)
        return;
    try {
        itsCurrent->GetLightPathList(paths);
    } catch (const CException&) {
        if (!ignoreStandFailure)
            throw;
    }
}

void CMicroscopeModule::AutoDoFunction(taskExecuteRec* task)
{
    if (!task)
        return;
    switch (task->taskNumber) {
    case kTurretTask:
        DoTurretTask(task);
        break;
    case kLightPathTask:
        DoLightPathTask(task);
        break;
    case kLampTask:
        DoLampTask(task);
        break;
    default:
        break;
    }
}

// The missing parameter is tested before the stand, so it fails even when no stand is current. The
// value is cut toward zero before the range test: 2.9 moves to position 2, while 0.9 becomes 0 and
// fails.
void CMicroscopeModule::DoTurretTask(taskExecuteRec* task)
{
    CVariable* variable = task->params ? task->params->ExtractVariable(kTurretParameter) : nullptr;
    if (!variable)
        Failure(short(gRB + kErrBadPosition), 0);
    const double value = std::trunc(variable->GetAsDouble());
    if (!itsCurrent)
        return;
    // Written as a negated range so that a value that is not a number, for which both comparisons
    // are false, fails too. Only a value that passes reaches the cast to long.
    if (!(value >= 1 && value <= double(itsCurrent->GetObjCount())))
        Failure(short(gRB + kErrBadPosition), 0);
    itsCurrent->SetObjPosition(long(value), false);
}

void CMicroscopeModule::DoLightPathTask(taskExecuteRec* task)
{
    std::optional<SInt32> index = StoredLightPath(task->settings);
    if (!index || !itsCurrent)
        return;
    CStringTable paths;
    GatherLightPaths(paths, false);
    // The index was stored earlier and the list depends on the present stand, so it is checked
    // against the list as it is now: with 3 paths, 0 and 4 both fail.
    if (*index < 1 || *index > paths.GetNumItems())
        Failure(short(gRB + kErrBadLightPath), 0);
    itsCurrent->SetLightPath(*index);
    // Sent after the stand has been given the new path, so that dependents do not react before the
    // change.
    BroadcastChange(kLightPathChanged, nullptr);
}

void CMicroscopeModule::DoLampTask(taskExecuteRec* task)
{
    CVariable* variable = task->params ? task->params->ExtractVariable(kVoltsParameter) : nullptr;
    if (!variable)
        Failure(short(gRB + kErrNoVolts), 0);
    if (!itsCurrent)
        return;
    // Volts out of range are limited, not refused as a turret position is: with a maximum of 12,
    // 15 becomes 12 and -3 becomes 0. std::clamp needs a maximum that is not below 0.
    const double volts = variable->GetAsDouble();
    // A value that is not a number leaves the lamp off rather than undefined.
    const double clamped = std::isnan(volts) ? 0.0 : std::clamp(volts, 0.0, itsCurrent->GetLampMaxVolts());
    itsCurrent->SetLampVolts(clamped, false);
}

void CMicroscopeModule::AutoEnterSetupPanel(taskSetupRec* setup)
{
    if (!setup || setup->header[0] != kLightPathTask)
        return;
    // Data too short for an index is replaced by a cleared block holding index 1, even without a
    // dialog. The field is overwritten straight after the disposal, so a failed allocation leaves
    // null there and not the old handle.
    if (!setup->settings || GetHandleSize(setup->settings) < 4) {
        if (setup->settings)
            DisposeHandle(setup->settings);
        setup->settings = NewHandleClear(kLightPathDataSize);
        if (!setup->settings)
            Failure(memFullErr, 0);
        toolbox::StoreBE32(*setup->settings, 1);
    }
    if (!setup->dialog)
        return;
    const short item = short(setup->firstItem + kLightPathItem);
    if (!itsCurrent) {
        GreyOutItem(setup->dialog, item);
        return;
    }
    CStringTable paths;
    GatherLightPaths(paths, true);
    MenuRef menu = GetDialogPopUpMenu(setup->dialog, item);
    if (!menu)
        Failure(memFullErr, 0);
    // Entries left from before would shift the new ones, and an entry's number in the menu is the
    // index that gets stored.
    while (CountMenuItems(menu) > 0)
        DeleteMenuItem(menu, CountMenuItems(menu));
    if (paths.GetNumItems() == 0) {
        GreyOutItem(setup->dialog, item);
        return;
    }
    paths.AppendToMenu(menu);
    // The maximum goes in before the value because a control keeps its value within its maximum.
    // StoredLightPath cannot come back empty here, since the settings exist by now.
    BetterSetCtlMax(setup->dialog, item, short(paths.GetNumItems()));
    SetItemValue(setup->dialog, item, *StoredLightPath(setup->settings));
}

void CMicroscopeModule::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    if (!setup || setup->header[0] != kLightPathTask || !setup->dialog)
        return;
    if (!setup->settings || GetHandleSize(setup->settings) < 4)
        return;
    // Only the first four bytes change; the rest of the data stays as it was.
    toolbox::StoreBE32(*setup->settings, UInt32(GetItemValue(setup->dialog, short(setup->firstItem + kLightPathItem))));
}

void CMicroscopeModule::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || !setup->description)
        return;
    std::string text;
    switch (setup->header[0]) {
    case kTurretTask:
        text = "When this task executes, move the objective turret to the position \"%1\"";
        ReplaceFirst(text, "%1", ParameterText(setup->params, kTurretParameter, ""));
        break;
    case kLightPathTask: {
        text = "When this task executes, change the microscope light path to \"%1\"";
        std::string name = "Manual";
        if (itsCurrent) {
            CStringTable paths;
            GatherLightPaths(paths, true);
            // A task without data is described by index 1. An index outside the list, such as 3
            // with 2 paths, leaves the name at "Manual".
            const SInt32 index = StoredLightPath(setup->settings).value_or(1);
            if (index >= 1 && index <= paths.GetNumItems())
                name = paths.NthItem(index)->View();
        }
        ReplaceFirst(text, "%1", name);
        break;
    }
    case kLampTask:
        text = "Set the brightness to \"%1\" volts";
        ReplaceFirst(text, "%1", ParameterText(setup->params, kVoltsParameter, ""));
        break;
    default:
        return;
    }
    *setup->description = text.c_str();
}
