/*
 * Implements an automation task that writes a device's present wavelength to output parameter 2.
 * The device is remembered by name in the task data: saving the setup dialog writes the name, and
 * running the task, describing it or reopening the dialog reads it back. Running and reopening
 * then look the name up among the manager's devices. Running fails if there is no match, whereas
 * the dialog falls back to its first menu item.
 */
#include "MGetPolychromeWavelengthAutoTask.h"

#include "CPolychrom.h"
#include "automation/MAutomatorTaskSetupDialog.h"
#include "automation/MParameterPopupPane.h"
#include "foundation/Failure.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cstring>

namespace {

enum : size_t { kZeroWordBytes = 16, kMaxName = 255 };
enum : short { kTaskNameItem = 3, kDescriptionItem = 1, kVariableItem = 2, kIconOffset = 51, kErrorOffset = 1 };

short ResourceBase()
{
    // The fixed base serves while no module exists, so the task can still be constructed and can
    // still form its error number.
    return gPolychrom ? gPolychrom->GetResBase() : short(CPolychrom::kResourceBase);
}

CBetterString ModuleText(short listOffset, short index)
{
    return gPolychrom ? gPolychrom->Text(listOffset, index) : CBetterString();
}

CBetterString ModuleName()
{
    CBetterString name;
    if (gPolychrom) {
        // The loader is constructed before LoadString and lives until the end of the block, so it
        // spans the loading.
        CPlugLoader own(gPolychrom);
        name.LoadString(gPolychrom->GetResBase());
    }
    return name;
}

} // namespace

MGetPolychromeWavelengthAutoTask::MGetPolychromeWavelengthAutoTask()
    : MAutomatorTask(ModuleText(CPolychrom::kTaskNames, kTaskNameItem), kTaskID, 0,
          UInt32(ResourceBase() + kIconOffset), kSetupDialog, ModuleName(), kMonochromatorManager,
          kMonochromatorManager, ModuleName())
{
}

// The data is the name, a zero byte and 16 more zero bytes, so "Mono" takes 4 + 1 + 16 = 21 bytes.
// Names are cut at 255 bytes. The caller receives the handle and must pass it on or dispose of it.
Handle MGetPolychromeWavelengthAutoTask::WriteDeviceName(const std::string& name)
{
    const size_t length = std::min<size_t>(name.size(), kMaxName);
    // The cleared block supplies the terminator and the trailing zeros; only the name is copied
    // in.
    Handle data = NewHandleClear(Size(length + 1 + kZeroWordBytes));
    if (!data)
        Failure(memFullErr, 0);
    std::memcpy(*data, name.data(), length);
    return data;
}

std::optional<std::string> MGetPolychromeWavelengthAutoTask::ReadDeviceName(Handle data)
{
    if (!data || !*data)
        return std::nullopt;
    const size_t size = size_t(GetHandleSize(data));
    const char* bytes = *data;
    // The search covers at most 256 bytes, the longest name and its terminator, and never runs
    // past the end of the handle.
    const char* end = static_cast<const char*>(std::memchr(bytes, 0, std::min(size, size_t(kMaxName) + 1)));
    // The trailing bytes must be present too: for "Mono", 21 bytes are accepted and 20 are not.
    // Their contents are not examined. Unreadable data gives nullopt, which differs from an empty
    // name.
    if (!end || size < size_t(end - bytes) + 1 + kZeroWordBytes)
        return std::nullopt;
    return std::string(bytes, end);
}

void MGetPolychromeWavelengthAutoTask::DoTask(MAutomatorTaskData* data)
{
    std::optional<std::string> name = data ? ReadDeviceName(data->GetTaskData()) : std::nullopt;
    CPolychromDevice* device = name && gPolychrom ? gPolychrom->FindDevice(CBetterString(name->c_str())) : nullptr;
    // Unreadable data, an absent module and an unknown name all end in the same error. The line
    // below relies on Failure not returning.
    if (!device)
        Failure(ResourceBase() + kErrorOffset, 0);
    data->params.SetParamFloat(2, float(device->GetCurrentWavelength()));
}

CBetterString MGetPolychromeWavelengthAutoTask::GetTaskDescription(MAutomatorTaskData* data)
{
    // The stored name is used without looking up the device, so a description still names a device
    // that is no longer there.
    std::string device = data ? ReadDeviceName(data->GetTaskData()).value_or("None") : "None";
    if (device == "None")
        device = "Unknown Device";
    CParameter* output = data ? data->params.FindByParamID(2) : nullptr;
    std::string variable = output ? std::string(output->valueText.View()) : std::string();
    if (variable.empty())
        variable = "None";
    CBetterString text = ModuleText(CPolychrom::kReadTaskTexts, kDescriptionItem);
    text += " \"%1\" ";
    text += ModuleText(CPolychrom::kReadTaskTexts, kVariableItem);
    text += " \"%2\"";
    // With the device "Mono" and the variable "x", the two quoted parts become "Mono" and "x".
    text.Replace(CBetterString("%1"), CBetterString(device.c_str()));
    text.Replace(CBetterString("%2"), CBetterString(variable.c_str()));
    itsDescription = text;
    return itsDescription;
}

void MGetPolychromeWavelengthAutoTask::AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog,
    MAutomatorTaskData* data)
{
    AddParameterDescriptionToDialog(ModuleText(CPolychrom::kReadTaskTexts, kDescriptionItem), dialog->GetEnclosure(),
        dialog, kRowWidth, 1, kLayoutAbove);
    // These are Pascal strings whose first byte is the length in octal: \016 is 14, the length of
    // "Unknown Device". Changing a text means changing its count as well.
    MenuRef menu = NewMenu(kDeviceMenu, reinterpret_cast<const unsigned char*>("\005title"));
    FailIfNull(menu);
    AppendMenu(menu, reinterpret_cast<const unsigned char*>("\016Unknown Device"));
    AppendMenu(menu, reinterpret_cast<const unsigned char*>("\001-"));
    DisableMenuItem(menu, 1);
    if (gPolychrom)
        gPolychrom->BuildDeviceMenu(menu);
    // The popup is parameter 1, and the output added after it is parameter 2, the number DoTask
    // writes to.
    AddPopupControlToDialog(1, menu, CBetterString(), 1, dialog->GetEnclosure(), dialog, data, 0, kRowWidth, 0);
    AddOutputParameterToDialog(2, ModuleText(CPolychrom::kReadTaskTexts, kVariableItem), kParamKindNumber,
        dialog->GetEnclosure(), dialog, data, kLabelWidth, kRowWidth, 1, kLayoutBeside);
}

void MGetPolychromeWavelengthAutoTask::SaveSetupDialogSettings(MAutomatorTaskSetupDialog* dialog,
    MAutomatorTaskData* data)
{
    MAutomatorTask::SaveSetupDialogSettings(dialog, data);
    if (!dialog || !data || !gPolychrom)
        return;
    const short item = dialog->GetControlValue(PopupItem());
    CPolychromDevice* device = item >= 2 ? gPolychrom->FindNthDevice(item) : nullptr;
    // The name is saved and not the menu position, so the choice does not depend on the order of
    // the devices. When no device was found, the data already attached stays, which keeps the name
    // of an absent device.
    if (device)
        data->AttachTaskData(WriteDeviceName(std::string(CPolychrom::DeviceName(device).View())));
}

void MGetPolychromeWavelengthAutoTask::RestoreSetupDialogSettings(MAutomatorTaskSetupDialog* dialog,
    MAutomatorTaskData* data)
{
    MAutomatorTask::RestoreSetupDialogSettings(dialog, data);
    if (!dialog || !data)
        return;
    std::optional<std::string> name = ReadDeviceName(data->GetTaskData());
    CPolychromDevice* device = name && gPolychrom ? gPolychrom->FindDevice(CBetterString(name->c_str())) : nullptr;
    if (device) {
        // The menu item is worked out from the device each time, since its position may differ
        // from when the choice was saved.
        dialog->SetControlValue(PopupItem(), gPolychrom->FindMenuItemForDevice(device));
        return;
    }
    dialog->SetControlValue(PopupItem(), 1);
    // Without a readable name there is nothing to add, and item 1 keeps its plain text.
    if (!name)
        return;
    // The device is gone: item 1 shows which one it was.
    MParameterPopupPane* popup = dialog->FindPopup(PopupItem());
    MenuRef menu = popup ? popup->GetMacMenu() : nullptr;
    if (!menu)
        return;
    Str255 text;
    GetMenuItemText(menu, 1, text);
    // In a Str255 the length is in byte 0 and the characters start at byte 1.
    std::string marked(reinterpret_cast<const char*>(text + 1), text[0]);
    // For a missing "Mono" the item reads "Unknown Device (Mono)".
    marked += " (" + *name + ")";
    CBetterString(marked.c_str()).GetPStr(text);
    SetMenuItemText(menu, 1, text);
}
