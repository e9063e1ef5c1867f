// The fine-focus tasks of the older module protocol: moving to or by an amount, reading the position, the top and
// the bottom, the fixed moves, the automatic focus and the presets. Amounts are in micrometres.

#include "CMicrofocusAutoModule.h"
#include "automation/CParamList.h"
#include "foundation/CVariable.h"
#include "shared/entry/TaskTexts.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// AutoDoFunction and AutoTaskDescription both switch on these numbers, so inserting a task in the
// middle would renumber those after it.
enum : long {
    kMoveToTask = 1,
    kMoveByTask,
    kReadTask,
    kZeroTask,
    kMiddleTask,
    kCentreTask,
    kTopTask,
    kBottomTask,
    kFocusTask,
    kPresetTask,
    kReadTopTask,
    kReadBottomTask
};
enum : Size { kSetupSize = 44 };
enum : UInt32 { kSetupVersion = 1 };
constexpr double kMicrons = 1000000.0;

// Null when the task carries no parameter list; the callers test for this and then leave the task
// undone.
CVariable* Parameter(const taskExecuteRec* task)
{
    return task->params ? task->params->ExtractVariable(1) : nullptr;
}

} // namespace

void CMicrofocusAutoModule::ReportPositionTask(taskExecuteRec* task, double value)
{
    // With the zero at 0.000002 m, a position of 0.000012 m is reported as 10 µm.
    if (CVariable* variable = Parameter(task))
        *variable = (value - itsZeroOffset) * kMicrons;
}

void CMicrofocusAutoModule::AutoDoFunction(taskExecuteRec* task)
{
    if (!task)
        return;
    CVariable* parameter = Parameter(task);
    switch (task->taskNumber) {
    case kMoveToTask:
        if (parameter)
            SetFocusPosition(itsCurrentID, parameter->GetAsDouble() / kMicrons, 0);
        break;
    case kMoveByTask:
        // The amount is converted to metres before it is added to the present position, so the
        // relative move becomes an ordinary target.
        if (parameter)
            SetFocusPosition(itsCurrentID, parameter->GetAsDouble() / kMicrons + GetFocusPosition(itsCurrentID), 0);
        break;
    case kReadTask:
        ReportPositionTask(task, GetFocusPosition(itsCurrentID));
        break;
    case kZeroTask:
        DoMFCommand(kGoZero);
        break;
    case kMiddleTask:
        DoMFCommand(kGoMiddle);
        break;
    case kCentreTask:
        DoMFCommand(kHardCentre);
        break;
    case kTopTask:
        DoMFCommand(kGoTop);
        break;
    case kBottomTask:
        DoMFCommand(kGoBottom);
        break;
    case kFocusTask:
        DoMFCommand(kAutoFocus);
        break;
    case kPresetTask:
        // The clamp comes before the conversion to short: 65537 becomes 32767, where a bare
        // conversion would wrap it to 1, a valid preset. Fractions go to the nearest number, so
        // 2.6 means preset 3.
        if (parameter)
            GoToPresetPosition(short(std::lround(std::clamp(parameter->GetAsDouble(), -32768.0, 32767.0))));
        break;
    case kReadTopTask:
        ReportPositionTask(task, itsTop);
        break;
    case kReadBottomTask:
        ReportPositionTask(task, itsBottom);
        break;
    default:
        break;
    }
}

void CMicrofocusAutoModule::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (!setup)
        return;
    // The new record is made before the old one is disposed of, so the setup keeps its old
    // settings when memory runs out. The bytes after the version and the device id stay zero.
    Handle record = NewHandleClear(kSetupSize);
    if (!record)
        return;
    toolbox::StoreBE32(*record, kSetupVersion);
    toolbox::StoreBE32(*record + 4, kNoDevice);
    if (setup->settings)
        DisposeHandle(setup->settings);
    setup->settings = record;
}

void CMicrofocusAutoModule::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || !setup->description)
        return;
    std::string text;
    // Set for the tasks that write into a variable: without a name their text reads "None", while
    // an empty input stays an empty pair of quotes.
    bool noneWhenEmpty = false;
    switch (setup->header[0]) {
    case kMoveToTask:
        // The escape \xB5 ends at the "m" because that is no hexadecimal digit; a letter from a to
        // f in its place would be taken into the escape.
        text = "Move the microfocus to the absolute position \"%1\" \xB5m";
        break;
    case kMoveByTask:
        text = "Move the microfocus from its current position by \"%1\" \xB5m";
        break;
    case kReadTask:
        text = "Put the position of the microfocus drive in \xB5m into \"%1\"";
        noneWhenEmpty = true;
        break;
    case kPresetTask:
        text = "Go to preset \"%1\"";
        break;
    case kReadTopTask:
        text = "Put the top position of the microfocus drive in \xB5m into \"%1\"";
        noneWhenEmpty = true;
        break;
    case kReadBottomTask:
        text = "Put the bottom position of the microfocus drive in \xB5m into \"%1\"";
        noneWhenEmpty = true;
        break;
    // The fixed moves and the automatic focus have no parameter to fill in, so their description
    // is left as it stands.
    default:
        return;
    }
    std::string value = ParameterText(setup->params, 1, "");
    ReplaceFirst(text, "%1", noneWhenEmpty && value.empty() ? "None" : value);
    *setup->description = text.c_str();
}
