// The focus tasks of the older module protocol: limits and start position, going to a limit, zeroing, moving to
// or by an amount, reading the position and the automatic focus. Amounts are given in micrometres; the drives
// work in tenths of a micrometre. Tasks made by older versions keep their values in their own data instead of
// parameters: three big-endian numbers at offsets 4, 8 and 12.

#include "CConix.h"
#include "CFDrive.h"
#include "automation/CParamList.h"
#include "foundation/CVariable.h"
#include "shared/entry/TaskTexts.h"
#include "toolbox/base/BigEndian.h"
#include "views/DialogUtils.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The numbers run from 1 to 8 and are matched against the task number in the records, so a new
// task belongs at the end.
enum : long { kLimitsTask = 1, kUpperTask, kLowerTask, kZeroTask, kMoveToTask, kMoveByTask, kReadTask, kFocusTask };
enum : short { kBadValueText = 7 };
// Covers the last stored number: offset 12 plus its four bytes.
enum : Size { kOldDataSize = 16 };

// The value an older task kept at offset (4, 8 or 12); nothing when the task has no such data.
std::optional<SInt32> StoredValue(Handle data, int offset)
{
    // The size is tested for the whole block and not for the offset asked for. Once offset 4 gives
    // a value, offsets 8 and 12 do too, which is why callers dereference those without a test.
    if (!data || GetHandleSize(data) < kOldDataSize)
        return std::nullopt;
    return toolbox::LoadSignedBE32(reinterpret_cast<const UInt8*>(*data) + offset);
}

// A parameter's value in micrometres, in tenths of a micrometre; nothing without the parameter.
std::optional<double> ParameterTenths(const CParamList* params, short id)
{
    CVariable* variable = params ? params->ExtractVariable(id) : nullptr;
    if (!variable)
        return std::nullopt;
    // 12.5 µm becomes 125.
    return variable->GetAsDouble() * 10.0;
}

// The conversion to long drops any fraction after clamping: a limit entered as 1.29 µm arrives as
// 12.9 and becomes 12.
long Clamped(CFocusDrive& drive, double value)
{
    return long(std::clamp(value, double(drive.GetZMin()), double(drive.GetZMax())));
}

CBetterString Tenths(SInt32 value)
{
    return CBetterString(double(value) / 10.0);
}

} // namespace

// Does nothing without a task or a current drive, so the helpers can take the drive by reference.
void CConix::AutoDoFunction(taskExecuteRec* task)
{
    CFocusDrive* drive = itsCurrentDrive;
    if (!task || !drive)
        return;
    switch (task->taskNumber) {
    case kLimitsTask:
        DoLimitsTask(task, *drive);
        break;
    case kUpperTask:
        drive->MoveToZPos(drive->GetZUpperLimit(), 0);
        break;
    case kLowerTask:
        drive->MoveToZPos(drive->GetZLowerLimit(), 0);
        break;
    case kZeroTask:
        drive->ResetZPos(0);
        break;
    case kMoveToTask:
        DoMoveTask(task, *drive, false);
        break;
    case kMoveByTask:
        DoMoveTask(task, *drive, true);
        break;
    case kReadTask:
        if (CVariable* variable = task->params ? task->params->ExtractVariable(1) : nullptr)
            *variable = double(drive->GetZPosition()) / 10.0;
        break;
    case kFocusTask:
        // The automatic focus is the focus palette's; without it there is nothing to run.
        if (itsDrivePane)
            itsDrivePane->DoAutoFocus();
        break;
    default:
        break;
    }
}

// Stored data wins over parameters here and is used as it stands, already in tenths. With
// parameters, each value is optional: a missing one leaves that limit, or the position, as it was.
void CConix::DoLimitsTask(taskExecuteRec* task, CFocusDrive& drive)
{
    if (auto upper = StoredValue(task->settings, 4)) {
        drive.SetZUpperLimit(*upper);
        drive.SetZLowerLimit(*StoredValue(task->settings, 8));
        drive.MoveToZPos(*StoredValue(task->settings, 12), 0);
        return;
    }
    if (auto upper = ParameterTenths(task->params, 1))
        drive.SetZUpperLimit(Clamped(drive, *upper));
    if (auto lower = ParameterTenths(task->params, 2))
        drive.SetZLowerLimit(Clamped(drive, *lower));
    if (auto start = ParameterTenths(task->params, 3))
        drive.MoveToZPos(Clamped(drive, *start), 0);
}

// Unlike the limits task, this one prefers the parameter and falls back on stored data. The
// parameter is rounded to a whole tenth first, so 1.29 µm gives 13; the stored number is already
// in tenths.
void CConix::DoMoveTask(taskExecuteRec* task, CFocusDrive& drive, bool relative)
{
    std::optional<double> amount = ParameterTenths(task->params, relative ? 2 : 1);
    if (amount)
        amount = std::round(*amount);
    else if (auto stored = StoredValue(task->settings, 4))
        amount = double(*stored);
    // A missing amount or one outside the drive's range is reported as a task error and moves
    // nothing. A relative amount is held to the same bounds as a position.
    if (!amount || *amount < double(drive.GetZMin()) || *amount > double(drive.GetZMax())) {
        SendTaskText(task, kTaskCallbackTraceError,
            ModuleText(this, short(GetResBase() + kTaskTexts), kBadValueText));
        return;
    }
    if (relative)
        drive.MoveByZPos(Clamped(drive, *amount), 0);
    else
        drive.MoveToZPos(Clamped(drive, *amount), 0);
}

// Shows values from an older task's data in the dialog, converted back to micrometres. Without
// such data the dialog is left alone.
void CConix::AutoEnterSetupPanel(taskSetupRec* setup)
{
    if (!setup || !setup->dialog)
        return;
    const long task = setup->header[0];
    auto stored = StoredValue(setup->settings, 4);
    if (!stored)
        return;
    DialogRef dialog = setup->dialog;
    if (task == kLimitsTask) {
        // Field 0 reads offset 4, field 1 offset 8 and field 2 offset 12, filling the three items
        // after the first.
        for (int field = 0; field < 3; ++field)
            BetterSetIText(dialog, short(setup->firstItem + 1 + field), Tenths(*StoredValue(setup->settings, 4 + 4 * field)));
    } else if (task == kMoveToTask || task == kMoveByTask) {
        CBetterString text;
        BetterGetIText(dialog, short(setup->firstItem + 2), text);
        // Text already in the field stays; the stored amount only fills an empty one.
        if (text.length() == 0)
            BetterSetIText(dialog, short(setup->firstItem + 2), Tenths(*stored));
    }
}

// Once the panel is accepted, the old data has to go: DoLimitsTask would otherwise keep using it
// in place of the parameters. The handle is cleared so that later tests see no data.
void CConix::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    if (!setup || !setup->settings)
        return;
    const long task = setup->header[0];
    if (task == kLimitsTask || task == kMoveToTask || task == kMoveByTask) {
        DisposeHandle(setup->settings);
        setup->settings = nullptr;
    }
}

// Builds the sentence that describes a task with its parameters. Tasks without a sentence here
// return early and leave the description unchanged.
void CConix::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || !setup->description)
        return;
    std::string text;
    switch (setup->header[0]) {
    case kLimitsTask:
        text = "Top threshold = \"%1\" \xB5m, Lower threshold = \"%2\" \xB5m and Initial position = \"%3\" \xB5m";
        ReplaceFirst(text, "%1", ParameterText(setup->params, 1, ""));
        ReplaceFirst(text, "%2", ParameterText(setup->params, 2, ""));
        ReplaceFirst(text, "%3", ParameterText(setup->params, 3, ""));
        break;
    case kMoveToTask:
        text = "Move to position \"%1\" \xB5m";
        ReplaceFirst(text, "%1", ParameterText(setup->params, 1, ""));
        break;
    case kMoveByTask:
        text = "Increment \"%1\" \xB5m";
        ReplaceFirst(text, "%1", ParameterText(setup->params, 1, ""));
        break;
    case kReadTask: {
        text = "Put the current position of the focus drive in \xB5m into \"%1\"";
        std::string name = ParameterText(setup->params, 1, "");
        // An empty name would leave bare quotation marks, so the text says None.
        ReplaceFirst(text, "%1", name.empty() ? "None" : name);
        break;
    }
    default:
        return;
    }
    *setup->description = text.c_str();
}
