// The filter-wheel manager's own automation tasks, told apart by their number: move a wheel, open or close a
// shutter, set an aperture to a percentage, read a wheel's position into a variable, and a task with only a
// description. Each keeps the chosen device in a 52-byte record; a record of an older kind is refused once with
// an alert and afterwards when the task runs.

#include "CFilterwheelAutoModule.h"
#include "FWAutoTaskRec.h"
#include "MGetApertureAutoTask.h"
#include "MGetShutterStateAutoTask.h"
#include "automation/CParamList.h"
#include "automation/CParameter.h"
#include "automation/MAutomatorTask.h"
#include "foundation/AlertFunctions.h"
#include "foundation/CVariable.h"
#include "foundation/Failure.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/ui/Windows.h"
#include "views/DialogUtils.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

enum : long { kMoveWheel = 1, kOpenShutter = 2, kCloseShutter = 3, kSetAperture = 4, kGetWheel = 5, kNoAction = 6 };
enum : short { kOldTaskAlert = 12705, kErrOldTask = 12707, kErrBadTaskData = 12708 };
enum : long { kWaitUntilDone = 1 };

// The kind also decides whether a task has a device pop-up: the set-up methods stop at 0, which
// task 6 and unknown numbers get.
FWDeviceType KindOfTask(long task)
{
    switch (task) {
    case kMoveWheel:
    case kGetWheel:
        return kFilterWheelDevice;
    case kOpenShutter:
    case kCloseShutter:
        return kShutterDevice;
    case kSetAperture:
        return kApertureDevice;
    default:
        return 0;
    }
}

// The kind whose name the description shows: task 6 names an aperture.
FWDeviceType DescribedKind(long task)
{
    return task == kNoAction ? kApertureDevice : KindOfTask(task);
}

// The distance of the device pop-up from the panel's first item. Entering, clicking and accepting
// must all use it, or they would read another item.
short PopupOffset(long task)
{
    return task == kOpenShutter || task == kCloseShutter ? 2 : 3;
}

// %1 stands for the device and %2 for the value or variable. An unknown task number gives null,
// and the caller then leaves the description as it was.
const char* DescriptionOf(long task)
{
    switch (task) {
    case kMoveWheel:
        return "Move the filterwheel \"%1\" to position \"%2\"";
    case kOpenShutter:
        return "Open the shutter \"%1\"";
    case kCloseShutter:
        return "Close the shutter \"%1\"";
    case kSetAperture:
        return "Set the aperture \"%1\" to \"%2\"";
    case kGetWheel:
        return "Get the position of the filter wheel \"%1\" and put it in the variable \"%2\"";
    case kNoAction:
        return "Put the position of \"%1 into \"%2\"";
    default:
        return nullptr;
    }
}

// Null when the task carries no parameter list; callers must check the result before reading from
// it.
CVariable* Parameter1(taskExecuteRec* task)
{
    return task->params ? task->params->ExtractVariable(1) : nullptr;
}

void ReplaceFirst(std::string& text, const std::string& key, const std::string& value)
{
    const size_t at = text.find(key);
    if (at != std::string::npos)
        text.replace(at, key.size(), value);
}

// The first byte is the length, so the text is copied by count and needs no closing zero.
std::string PString(const unsigned char* text)
{
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Sets the text that replaces ^0 in the dialog's static items and empties the other three. Items
// already drawn keep their old text until they are redrawn.
void SetParamTexts(const std::string& zero)
{
    Str255 first;
    CBetterString(zero.c_str()).GetPStr(first);
    const unsigned char empty[] = { 0 };
    ParamText(first, empty, empty, empty);
}

// Only marks the item's rectangle as out of date; the drawing comes with the window's next update.
void RedrawItem(DialogRef dialog, short item)
{
    DialogItemType type = 0;
    Handle handle = nullptr;
    Rect box {};
    GetDialogItem(dialog, item, &type, &handle, &box);
    InvalWindowRect(GetDialogWindow(dialog), &box);
}

} // namespace

CBetterString CFilterwheelAutoModule::FindDeviceName(FWDeviceType type, unsigned long id)
{
    if (CFilterwheel* device = FindDevice(id, type)) {
        Str255 name;
        device->GetName(name);
        return CBetterString(PString(name).c_str());
    }
    CBetterString unknown("Unknown Device");
    unknown.Lower();
    return unknown;
}

short CFilterwheelAutoModule::CheckValidTaskData(Handle record)
{
    FWAutoTaskRec read;
    if (!FWAutoTaskRec::Read(record, &read))
        Failure(kErrBadTaskData, 0);
    return short(read.version);
}

void CFilterwheelAutoModule::RegisterAutomatorTasks()
{
    MAutomatorTask::RegisterTask(new MGetApertureAutoTask);
    MAutomatorTask::RegisterTask(new MGetShutterStateAutoTask);
}

// The task's device: the record checked (12708) and the device present (12703).
static CFilterwheel* TaskDevice(CFilterwheelAutoModule& module, taskExecuteRec* task)
{
    // This raises on an unreadable record, which is why the result of the second read below needs
    // no check.
    module.CheckValidTaskData(task->settings);
    FWAutoTaskRec read;
    FWAutoTaskRec::Read(task->settings, &read);
    // The kind comes from the record, not from the task number.
    CFilterwheel* device = module.FindDevice(read.deviceID, read.kind);
    if (!device)
        Failure(CFilterwheelAutoModule::kErrEmptyDeviceSlot, 0);
    return device;
}

void CFilterwheelAutoModule::AutoPrepareFunction(taskExecuteRec* task)
{
    // Once the user has been alerted, an old record passes here without a second alert, and the
    // record check in AutoDoFunction raises instead.
    if (!task || itsOldTaskWarned || !FWAutoTaskRec::IsOld(task->settings))
        return;
    {
        CPlugLoader own(this);
        ShowAlert(kOldTaskAlert, 0, 0);
    }
    // Set before Failure, which does not return; otherwise the alert would come up at each run.
    itsOldTaskWarned = true;
    Failure(kErrOldTask, 0);
}

void CFilterwheelAutoModule::AutoDoFunction(taskExecuteRec* task)
{
    if (!task)
        return;
    switch (task->taskNumber) {
    case kMoveWheel: {
        CVariable* variable = Parameter1(task);
        // Without a parameter the wheel goes to position 1. Fractions are rounded, so 2.6 becomes
        // 3.
        double position = variable ? std::round(variable->GetAsFloat()) : 1;
        CFilterwheel* wheel = TaskDevice(*this, task);
        const short count = wheel->GetElementCount();
        // Written as a negation so that NaN, which fails every comparison, also becomes 1, as do
        // zero and negative numbers.
        if (!(position >= 1))
            position = 1;
        // The comparison is made in double before the cast to short: on a wheel of 6 positions,
        // 40000 gives 6 instead of wrapping to a negative number.
        wheel->SetFilterPosition(position >= count ? count : short(position), kWaitUntilDone);
        break;
    }
    case kOpenShutter:
    case kCloseShutter:
        TaskDevice(*this, task)->SetShutterState(
            task->taskNumber == kOpenShutter ? kShutterOpen : kShutterClosed, kWaitUntilDone);
        break;
    case kSetAperture: {
        CVariable* variable = Parameter1(task);
        CFilterwheel* aperture = TaskDevice(*this, task);
        double opening = 0;
        if (variable) {
            // The parameter is a percentage of the element count: with 200 elements, 33 gives 66
            // and 150 gives 300, which the limits below then cut to the maximum.
            const float scaled = float(aperture->GetElementCount()) * variable->GetAsFloat();
            opening = std::round(double(scaled) / 100.0);
            // NaN must be replaced here, because the clamp below would turn it into the maximum
            // opening; as 0 it ends at the lower limit.
            if (std::isnan(opening))
                opening = 0;
        }
        const short low = aperture->GetMinAperture();
        const short high = aperture->GetMaxAperture();
        // Compared as doubles: a percentage far outside the range cannot wrap around a 16-bit opening.
        const short clamped = !(opening < high) ? high : opening < low ? low : short(opening);
        aperture->SetAperture(clamped, kWaitUntilDone);
        break;
    }
    case kGetWheel: {
        // With no variable to receive the position, the task ends before the record or the device
        // is looked at, so neither can raise.
        CVariable* variable = Parameter1(task);
        if (!variable)
            return;
        *variable = double(TaskDevice(*this, task)->GetFilterPosition());
        break;
    }
    default:
        break;
    }
}

void CFilterwheelAutoModule::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (!setup)
        return;
    if (setup->settings)
        DisposeHandle(setup->settings);
    // Cleared before the new record is made, so that a failure in NewRecord cannot leave the
    // set-up holding a disposed handle.
    setup->settings = nullptr;
    setup->settings = FWAutoTaskRec::NewRecord(KindOfTask(setup->header[0]));
}

void CFilterwheelAutoModule::AutoEnterSetupPanel(taskSetupRec* setup)
{
    if (!setup || !setup->dialog)
        return;
    const long task = setup->header[0];
    // An old record is replaced by a default one, so its device has to be chosen again.
    if (FWAutoTaskRec::IsOld(setup->settings))
        AutoSetupDefaultState(setup);
    const FWDeviceType kind = KindOfTask(task);
    if (kind == 0)
        return;
    const short popup = short(setup->firstItem + PopupOffset(task));
    // The menu must belong to this pop-up alone, since its items are rebuilt and the text of item
    // 1 may be changed below.
    DetachDialogPopup(setup->dialog, popup);
    // Generic slots are listed here, unlike in the preference panel. The searches by item must
    // pass the same flag, or their numbers would shift.
    BuildDeviceMenuInItem(setup->dialog, popup, kind, true);
    FWAutoTaskRec read;
    if (!FWAutoTaskRec::Read(setup->settings, &read) || read.deviceID == 0) {
        SetParamTexts("");
        return;
    }
    short item = 1;
    std::string shown;
    if (CFilterwheel* device = FindDevice(read.deviceID, kind)) {
        // With two generic shutters, items 3 and 4 show them, 5 is the separator and the first
        // real shutter is item 6.
        item = FindMenuItemForDevice(device, true);
        Str255 name;
        device->GetUserName(name);
        shown = PString(name);
    } else if (MenuRef menu = GetDialogPopUpMenu(setup->dialog, popup)) {
        // The device is absent in this run: its id, as four characters, marks item 1.
        Str255 text;
        GetMenuItemText(menu, 1, text);
        std::string marked = PString(text) + " (";
        // The highest byte comes first: 0x41424344 is shown as "ABCD".
        for (int shift = 24; shift >= 0; shift -= 8)
            marked += char((read.deviceID >> shift) & 0xFF);
        marked += ")";
        CBetterString(marked.c_str()).GetPStr(text);
        SetMenuItemText(menu, 1, text);
    }
    SetItemValue(setup->dialog, popup, item);
    SetParamTexts(shown);
}

// Shows the name of the device now chosen in the pop-up. The record is not touched until the panel
// is accepted.
void CFilterwheelAutoModule::AutoClickSetupPanel(taskSetupRec* setup)
{
    if (!setup || !setup->dialog)
        return;
    const long task = setup->header[0];
    const FWDeviceType kind = KindOfTask(task);
    if (kind == 0)
        return;
    // The value is read back the way the menu was built: item 6 after two generic shutters becomes
    // 4, and FindNthDevice takes off one more for the separator, giving the third shutter.
    const long value = GetItemValue(setup->dialog, short(setup->firstItem + PopupOffset(task)));
    std::string shown;
    if (CFilterwheel* device = FindNthDevice(short(value - 2), kind, true)) {
        Str255 name;
        device->GetUserName(name);
        shown = PString(name);
    }
    SetParamTexts(shown);
    // The item showing the name lies at a different place in the shutter and aperture panels; for
    // wheel tasks nothing is redrawn.
    if (task == kOpenShutter || task == kCloseShutter)
        RedrawItem(setup->dialog, short(setup->firstItem + 3));
    else if (task == kSetAperture)
        RedrawItem(setup->dialog, short(setup->firstItem + 6));
}

void CFilterwheelAutoModule::AutoAcceptSetupPanel(taskSetupRec* setup)
{
    if (!setup || !setup->dialog)
        return;
    const long task = setup->header[0];
    FWAutoTaskRec read;
    if (KindOfTask(task) == 0 || !FWAutoTaskRec::Read(setup->settings, &read))
        return;
    const long value = GetItemValue(setup->dialog, short(setup->firstItem + PopupOffset(task)));
    // Items 1 and 2 give -1 and 0, which match no device, so the stored id stays. The id of a
    // device absent in this run thus survives accepting the panel.
    if (CFilterwheel* device = FindNthDevice(short(value - 2), read.kind, true))
        FWAutoTaskRec::StoreDeviceID(setup->settings, device->GetID());
}

// Leaving the panel, accepted or not, lets the next old record bring up the alert again.
void CFilterwheelAutoModule::AutoExitSetupPanel(taskSetupRec*)
{
    itsOldTaskWarned = false;
}

void CFilterwheelAutoModule::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || !setup->description)
        return;
    const long task = setup->header[0];
    const char* pattern = DescriptionOf(task);
    if (!pattern)
        return;
    std::string text = pattern;
    FWAutoTaskRec read;
    // An unreadable record counts as id 0, so a description is still made, normally with "unknown
    // device" as the name.
    const UInt32 id = FWAutoTaskRec::Read(setup->settings, &read) ? read.deviceID : 0;
    ReplaceFirst(text, "%1", std::string(FindDeviceName(DescribedKind(task), id).View()));
    // The shutter sentences have no %2, so their parameter is not looked up.
    if (task != kOpenShutter && task != kCloseShutter) {
        std::string variable;
        if (setup->params) {
            CParamList copy(*setup->params);
            if (CParameter* parameter = copy.FindByParamID(1))
                variable = std::string(parameter->valueText.View());
        }
        // The sentence brings its own quotation marks, so those around the parameter text are
        // removed: "x" in quotes becomes plain x. The check for empty text guards front() and
        // back() when the text is nothing but quotes.
        while (!variable.empty() && variable.front() == '"')
            variable.erase(variable.begin());
        while (!variable.empty() && variable.back() == '"')
            variable.pop_back();
        // Only the tasks that put a position into a variable show "None"; moving a wheel or
        // setting an aperture leaves the place empty.
        if (variable.empty() && (task == kGetWheel || task == kNoAction))
            variable = "None";
        ReplaceFirst(text, "%2", variable);
    }
    setup->description->SetFromPtr(text.data(), long(text.size()));
}
