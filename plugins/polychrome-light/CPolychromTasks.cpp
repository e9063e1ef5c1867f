// The monochromator manager's two module tasks: set a device to the wavelength of one of its stores (1) and set
// the wavelength of the device's selected store (2). Each keeps the device's menu item in 20 bytes of task data;
// data cut short counts as no device chosen. The tasks check what they are given and report a problem to the
// runner's trace instead of failing; what passes is handed to the device's control pane.

#include "CPolychrom.h"
#include "automation/CParamList.h"
#include "foundation/CVariable.h"
#include "foundation/FailureReporting.h"
#include "shared/entry/TaskTexts.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

namespace {

enum : short { kTaskMessageLevel = kTaskCallbackTraceError, kPopupItem = 3 };

bool IsModuleTask(long task)
{
    return task == CPolychrom::kSelectStoreTask || task == CPolychrom::kSetWavelengthTask;
}

CVariable* Parameter1(const taskExecuteRec* task)
{
    // Null when the task has no parameter list, so callers test the variable before reading it.
    return task->params ? task->params->ExtractVariable(1) : nullptr;
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    // std::tolower is undefined for negative values other than EOF, so the character goes through
    // unsigned char first.
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

} // namespace

// The item is the first four bytes, most significant first: 00 00 00 03 gives 3. A result of 0
// stands for no usable data.
UInt32 CPolychrom::StoredMenuItem(Handle data)
{
    if (!data || !*data || GetHandleSize(data) < kTaskDataSize)
        return 0;
    return toolbox::LoadBE32(reinterpret_cast<const UInt8*>(*data));
}

void CPolychrom::TraceAutoMessage(taskExecuteRec* task, short message, short listOffset, short level)
{
    SendTaskText(task, level, std::string(Text(listOffset, message).View()));
}

void CPolychrom::AutoDoFunction(taskExecuteRec* task)
{
    if (!task)
        return;
    // A task number other than these two is ignored without a message.
    if (task->taskNumber == kSelectStoreTask)
        DoAutoSelectStore(task);
    else if (task->taskNumber == kSetWavelengthTask)
        DoAutoSelectWavelength(task);
}

// Turns the stored menu item into a device for both tasks. On null the message has already been
// traced, so callers just return.
CPolychromDevice* CPolychrom::TaskDevice(taskExecuteRec* task)
{
    Handle taskData = task->settings;
    QX_ASSERT(taskData);
    CPolychromDevice* device = FindNthDevice(long(StoredMenuItem(taskData)));
    if (!device)
        TraceAutoMessage(task, kNoDeviceMessage, kTaskMessages, kTaskMessageLevel);
    return device;
}

void CPolychrom::DoAutoSelectStore(taskExecuteRec* task)
{
    CPolychromDevice* device = TaskDevice(task);
    if (!device)
        return;
    CVariable* variable = Parameter1(task);
    // Fractions are cut off, so 2.9 selects store 2 and 0.9 becomes 0, which is refused. A missing
    // parameter also counts as 0.
    const double given = variable ? std::trunc(variable->GetAsDouble()) : 0.0;
    // The condition is written as a negated range so that NaN, for which both comparisons are
    // false, is refused too. It must come before the cast to SInt32, which is undefined for values
    // that do not fit.
    if (!(given >= 1 && given <= double(CPolychromDevice::kStores))) {
        TraceAutoMessage(task, kBadStoreMessage, kTaskMessages, kTaskMessageLevel);
        return;
    }
    SelectStoreRequest request { device, SInt32(given) };
    // A store value of 0 marks an empty store, which has no wavelength to set.
    if (device->GetStoreValue(short(request.store)) == 0) {
        TraceAutoMessage(task, kEmptyStoreMessage, kTaskMessages, kTaskMessageLevel);
        return;
    }
    // The request lives on this stack frame, so a receiver must copy what it wants to keep beyond
    // the broadcast.
    BroadcastChange(kSelectStoreRequest, &request);
}

void CPolychrom::DoAutoSelectWavelength(taskExecuteRec* task)
{
    CPolychromDevice* device = TaskDevice(task);
    if (!device)
        return;
    CVariable* variable = Parameter1(task);
    // Lower case makes the comparison below accept "Off" and "OFF" alike.
    const std::string text = variable ? Lower(variable->GetAsCString().View()) : std::string();
    WavelengthRequest request { device, 0.0 };
    // Only the beginning has to match, so text such as "off now" counts as well.
    if (text.rfind("off", 0) == 0) {
        if (!device->CanDeviceBeSwitchedOff()) {
            TraceAutoMessage(task, kCannotSwitchOffMessage, kTaskMessages, kTaskMessageLevel);
            return;
        }
        // Switching off travels as an ordinary wavelength request that carries the lower limit of
        // the device's range.
        request.wavelength = device->GetLowerWavelength();
    } else {
        request.wavelength = variable ? variable->GetAsDouble() : 0.0;
        // NaN needs its own test, since both range comparisons below are false for it and would
        // let it through. A missing parameter arrives here as 0.
        if (request.wavelength == 0 || std::isnan(request.wavelength)) {
            TraceAutoMessage(task, kZeroWavelengthMessage, kTaskMessages, kTaskMessageLevel);
            return;
        }
        // Both limits belong to the range: with 400 to 700, the values 400 and 700 pass and 399.9
        // is refused.
        if (request.wavelength < device->GetLowerWavelength() || request.wavelength > device->GetUpperWavelength()) {
            TraceAutoMessage(task, kOutOfRangeMessage, kTaskMessages, kTaskMessageLevel);
            return;
        }
    }
    BroadcastChange(kSetWavelengthRequest, &request);
}

void CPolychrom::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (!setup || !IsModuleTask(setup->header[0])) {
        CAutoModule::AutoSetupDefaultState(setup);
        return;
    }
    // The old handle is released before its replacement is stored, as the setup record would
    // otherwise lose the last reference to it.
    if (setup->settings)
        DisposeHandle(setup->settings);
    // Cleared data reads back as menu item 0.
    setup->settings = NewHandleClear(kTaskDataSize);
}

void CPolychrom::AutoEnterSetupPanel(taskSetupRec* setup)
{
    if (!setup)
        return;
    Handle taskData = setup->settings;
    QX_ASSERT(taskData);
    if (!IsModuleTask(setup->header[0]))
        return;
    // Panel items are numbered from the dialog's firstItem: with firstItem 10 the popup is item
    // 13. The menu is filled before the control's maximum is read below.
    BuildDeviceMenu(setup->dialog, short(setup->firstItem + kPopupItem));
    if (ControlRef popup = SetupPanelControl(setup, kPopupItem)) {
        const UInt32 item = StoredMenuItem(taskData);
        // The comparison is made in 32 bits before narrowing. With a maximum of 5, a stored 70000
        // gives 0, where a bare cast to SInt16 would give 4464.
        SetControlValue(popup, SInt16(item <= UInt32(GetControlMaximum(popup)) ? item : 0));
    }
}

void CPolychrom::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    if (!setup)
        return;
    Handle taskData = setup->settings;
    QX_ASSERT(taskData);
    ControlRef popup = IsModuleTask(setup->header[0]) ? SetupPanelControl(setup, kPopupItem) : nullptr;
    if (!popup)
        return;
    // Data cut short by an older file is made whole again, so that the choice can be kept.
    if (GetHandleSize(taskData) < kTaskDataSize) {
        SetHandleSize(taskData, kTaskDataSize);
        // MemError reports on the latest Memory Manager call, so it is read directly after the
        // resize. On failure the choice is not stored.
        if (MemError() != noErr)
            return;
        // Growing a handle leaves the added bytes undefined, so the whole block is cleared. The
        // handle is dereferenced afresh because resizing may have moved the block.
        std::fill_n(reinterpret_cast<UInt8*>(*taskData), kTaskDataSize, UInt8(0));
    }
    // A negative control value is stored as 0. The byte order matches StoredMenuItem, so item 3
    // becomes 00 00 00 03.
    toolbox::StoreBE32(reinterpret_cast<UInt8*>(*taskData), UInt32(std::max<SInt16>(GetControlValue(popup), 0)));
}

std::string CPolychrom::TaskDeviceName(const taskSetupRec* setup)
{
    const long item = setup->settings ? long(StoredMenuItem(setup->settings)) : 1;
    CPolychromDevice* device = item > 2 ? FindNthDevice(item) : nullptr;
    return device ? std::string(DeviceName(device).View()) : std::string("No device");
}

void CPolychrom::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || !setup->description || !IsModuleTask(setup->header[0]))
        return;
    const std::string device = TaskDeviceName(setup);
    const std::string parameter = ParameterText(setup->params, 1, "");
    std::string text;
    if (setup->header[0] == kSelectStoreTask) {
        text = "Set the device \"%1\" to the wavelength stored in the store id \"%2\"";
        ReplaceFirst(text, "%1", device);
        ReplaceFirst(text, "%2", parameter);
    } else {
        // The placeholders change roles here: %1 is the parameter and %2 the device.
        text = "Set the wavelength of the selected store to \"%1\" nm from the device \"%2\"";
        ReplaceFirst(text, "%1", parameter);
        ReplaceFirst(text, "%2", device);
    }
    *setup->description = text.c_str();
}
