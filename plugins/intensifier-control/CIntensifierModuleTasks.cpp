// The module's four automation tasks. Their data is 12 bytes whose first big-endian 32-bit number is the choice
// (1 by default); the set-up panel shows it as two radio buttons, its items 1 and 2.

#include "CImageIntensifier.h"
#include "CIntensifierModule.h"
#include "automation/CParamList.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "shared/entry/TaskTexts.h"
#include "toolbox/storage/MacMemory.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

enum : short { kFirstRadio = 1, kSecondRadio = 2, kValueParam = 1 };
// Offsets from gRB, following the 1 that the device uses for a missing acknowledge.
enum : short { kMissingValueError = 2, kOutOfRangeError = 3 };

// The handle must hold at least four bytes; those after them are left as they are. Choice 2 is
// written as 0, 0, 0, 2.
void WriteChoice(Handle settings, SInt32 choice)
{
    auto* bytes = reinterpret_cast<UInt8*>(*settings);
    for (int n = 0; n < 4; ++n)
        bytes[n] = UInt8(UInt32(choice) >> (24 - 8 * n));
}

bool IsOurTask(long task)
{
    // Relies on the four task numbers running from 1 to 4 without a gap.
    return task >= CIntensifierModule::kSensitivityTask && task <= CIntensifierModule::kGateTask;
}

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

SInt32 CIntensifierModule::TaskChoice(Handle settings)
{
    if (!settings || !*settings || GetHandleSize(settings) < kTaskDataSize)
        Failure(memFullErr, 0);
    const auto* bytes = reinterpret_cast<const UInt8*>(*settings);
    // Widened to unsigned before shifting, so a large first byte cannot overflow a signed int; 0,
    // 0, 0, 2 reads as 2.
    const SInt32 choice = SInt32(UInt32(bytes[0]) << 24 | UInt32(bytes[1]) << 16 | UInt32(bytes[2]) << 8 | bytes[3]);
    if (choice != kFirstChoice && choice != kSecondChoice)
        Failure(memFullErr, 0);
    return choice;
}

void CIntensifierModule::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (!setup || !IsOurTask(setup->header[0]))
        return;
    // The new data is made before the old is disposed of, so running out of memory leaves the
    // task's settings as they were.
    Handle data = NewHandleClear(kTaskDataSize);
    FailIfNull(data);
    WriteChoice(data, kFirstChoice);
    if (setup->settings)
        DisposeHandle(setup->settings);
    setup->settings = data;
}

// Changes only what the panel shows; the task's data is written when the panel is accepted.
void CIntensifierModule::ShowChoice(taskSetupRec* setup, SInt32 choice)
{
    if (ControlRef radio = SetupPanelControl(setup, kFirstRadio))
        SetControlValue(radio, choice == kFirstChoice);
    if (ControlRef radio = SetupPanelControl(setup, kSecondRadio))
        SetControlValue(radio, choice == kSecondChoice);
    if (setup->header[0] == kSensitivityTask && setup->params && setup->dialog)
        setup->params->EnableParam(setup->dialog, kValueParam, choice == kFirstChoice);
}

void CIntensifierModule::AutoEnterSetupPanel(taskSetupRec* setup)
{
    if (!setup || !IsOurTask(setup->header[0]))
        return;
    SInt32 choice = kFirstChoice;
    try {
        choice = TaskChoice(setup->settings);
    } catch (const CException&) {
        // Damaged data is shown as the default; accepting the panel writes it whole again.
    }
    ShowChoice(setup, choice);
}

void CIntensifierModule::AutoClickSetupPanel(taskSetupRec* setup)
{
    if (!setup || !IsOurTask(setup->header[0]))
        return;
    // Makes the item number relative to the panel: with firstItem 4, a hit on 5 is item 1, the
    // first radio button.
    const short item = short(setup->itemHit - setup->firstItem);
    if (item == kFirstRadio || item == kSecondRadio)
        ShowChoice(setup, item == kFirstRadio ? kFirstChoice : kSecondChoice);
}

void CIntensifierModule::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    if (!setup || !IsOurTask(setup->header[0]))
        return;
    ControlRef second = SetupPanelControl(setup, kSecondRadio);
    // The second button alone decides, so a missing control or a panel with neither button set
    // gives the first choice.
    const SInt32 choice = second && GetControlValue(second) ? kSecondChoice : kFirstChoice;
    // Data that is long enough is kept and only its choice rewritten; short or absent data gives
    // way to a cleared block.
    if (!setup->settings || GetHandleSize(setup->settings) < kTaskDataSize) {
        if (setup->settings)
            DisposeHandle(setup->settings);
        setup->settings = NewHandleClear(kTaskDataSize);
        FailIfNull(setup->settings);
    }
    WriteChoice(setup->settings, choice);
}

void CIntensifierModule::RunSensitivityTask(taskExecuteRec* task, SInt32 choice)
{
    CImageIntensifier& device = RequiredDevice();
    if (choice == kSecondChoice) {
        device.SetASC(1);
        return;
    }
    // Automatic goes off before the value is looked at, so a missing or refused value leaves it
    // off.
    device.SetASC(0);
    CVariable* variable = task->params ? task->params->ExtractVariable(kValueParam) : nullptr;
    if (!variable)
        Failure(gRB + kMissingValueError, 0);
    const double value = variable->GetAsDouble();
    // Written as a negated range so that a NaN fails too. SetSensitivity would quietly take 10.5
    // to 10, so the refusal has to happen here.
    if (!(value >= CImageIntensifier::kMinSensitivity && value <= CImageIntensifier::kMaxSensitivity)) {
        std::string text = ModuleText(this, gRB, kRangeMessageItem);
        ReplaceFirst(text, "^1", Number(value));
        ReplaceFirst(text, "^2", Number(CImageIntensifier::kMinSensitivity));
        ReplaceFirst(text, "^3", Number(CImageIntensifier::kMaxSensitivity));
        SendTaskText(task, kTaskCallbackShowText, text);
        Failure(gRB + kOutOfRangeError, 0);
    }
    device.SetSensitivity(value);
}

void CIntensifierModule::AutoDoFunction(taskExecuteRec* task)
{
    if (!task || !IsOurTask(task->taskNumber))
        return;
    // Read ahead of the switch, so damaged data fails before the device is asked for anything.
    const SInt32 choice = TaskChoice(task->settings);
    // For the three on/off tasks choice 2 means on and choice 1 off: the gate task sends GATE:1
    // for 2 and GATE:0 for 1.
    const bool second = choice == kSecondChoice;
    switch (task->taskNumber) {
    case kSensitivityTask:
        RunSensitivityTask(task, choice);
        break;
    case kHighVoltageTask:
        RequiredDevice().SetHV(second);
        break;
    case kIlluminationTask:
        RequiredDevice().SetIllumination(second ? 1 : 0);
        break;
    case kGateTask:
        RequiredDevice().SetGate(second ? 1 : 0);
        break;
    default:
        break;
    }
}
