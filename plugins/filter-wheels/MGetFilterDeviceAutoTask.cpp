/*
 * Runs and sets up automation tasks that read one value from a chosen device into a variable. The
 * setup dialog turns the picked menu item into a Settings record attached to the task data; DoTask
 * decodes that record, finds the device and lets the subclass's PutResult store the value. The
 * record holds id, kind and name: the first two find the device, while the name serves
 * descriptions and the dialog when the device is gone. Parameter 1 is the device pop-up and
 * parameter 2 the output variable.
 */
#include "MGetFilterDeviceAutoTask.h"

#include "CFilterwheelAutoModule.h"
#include "automation/MAutomatorTaskSetupDialog.h"
#include "automation/MParameterPopupPane.h"
#include "foundation/Failure.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

enum : short { kSetupDialog = 9530, kDeviceMenu = -12345, kPopupWidth = 340 };
enum : size_t { kZeroWords = 4 };

CBetterString PluginName()
{
    CBetterString name;
    if (gModule) {
        CPlugLoader own(gModule);
        name.LoadString(gModule->GetResBase());
    }
    return name;
}

short ResourceBase()
{
    return gModule ? gModule->GetResBase() : 12700;
}

} // namespace

// The constructor calls this while preparing its base class's arguments, so it must not use any
// member of the object.
CBetterString MGetFilterDeviceAutoTask::Text(short list, short index)
{
    CBetterString text;
    if (gModule) {
        CPlugLoader own(gModule);
        text.LoadIndString(list, index);
    }
    return text;
}

MGetFilterDeviceAutoTask::MGetFilterDeviceAutoTask(short nameItem, UInt32 taskID, short iconOffset,
    FWDeviceType kind, short labelItem, short titleWidth)
    : MAutomatorTask(Text(kTaskNames, nameItem), taskID, 0, UInt32(ResourceBase() + iconOffset), kSetupDialog,
          PluginName(), kFilterWheelDevice, 'FWHL', PluginName())
    , itsKind(kind)
    , itsLabelItem(labelItem)
    , itsTitleWidth(titleWidth)
{
}

Handle MGetFilterDeviceAutoTask::WriteSettings(const Settings& settings)
{
    // The length is stored in one byte, so a longer name is cut to 255.
    const size_t nameLength = std::min<size_t>(settings.name.size(), 255);
    // The layout is id, kind, length byte, name and four zero words. A name of 5 letters makes 8 +
    // 1 + 5 + 16 = 30 bytes.
    std::vector<UInt8> bytes(8 + 1 + nameLength + 4 * kZeroWords, 0);
    toolbox::StoreBE32(bytes.data(), settings.id);
    toolbox::StoreBE32(bytes.data() + 4, settings.kind);
    bytes[8] = UInt8(nameLength);
    std::memcpy(bytes.data() + 9, settings.name.data(), nameLength);
    Handle record = NewHandle(Size(bytes.size()));
    if (!record)
        Failure(memFullErr, 0);
    std::memcpy(*record, bytes.data(), bytes.size());
    return record;
}

bool MGetFilterDeviceAutoTask::ReadSettings(Handle record, Settings* out)
{
    if (!record || !*record)
        return false;
    const size_t size = size_t(GetHandleSize(record));
    const auto* bytes = reinterpret_cast<const UInt8*>(*record);
    // The first test must come first, as it makes sure that the length byte at offset 8 exists. A
    // longer record is accepted and its extra bytes ignored.
    if (size < 9 || size < 9 + size_t(bytes[8]) + 4 * kZeroWords)
        return false;
    Settings read;
    read.id = toolbox::LoadBE32(bytes);
    read.kind = toolbox::LoadBE32(bytes + 4);
    read.name.assign(reinterpret_cast<const char*>(bytes + 9), bytes[8]);
    // out may be null when a caller only wants to know whether the record is valid, and it is not
    // written on failure.
    if (out)
        *out = read;
    return true;
}

void MGetFilterDeviceAutoTask::DoTask(MAutomatorTaskData* data)
{
    Settings settings;
    CFilterwheel* device = nullptr;
    if (data && gModule && ReadSettings(data->GetTaskData(), &settings))
        device = gModule->FindDevice(settings.id, settings.kind);
    // Missing data, an unreadable record and an absent device all end in the same failure, before
    // any result is stored.
    if (!device)
        Failure(CFilterwheelAutoModule::kErrEmptyDeviceSlot, 0);
    PutResult(*device, data);
}

CBetterString MGetFilterDeviceAutoTask::GetTaskDescription(MAutomatorTaskData* data)
{
    Settings settings;
    std::string device = "None";
    if (data && ReadSettings(data->GetTaskData(), &settings))
        device = settings.name;
    // Covers both a task without settings and a stored name that is itself "None".
    if (device == "None")
        device = "Unknown Device";
    CParameter* output = data ? data->params.FindByParamID(2) : nullptr;
    std::string variable = output ? std::string(output->valueText.View()) : std::string();
    if (variable.empty())
        variable = "None";
    CBetterString text = Text(kTaskTexts, itsLabelItem);
    text += " \"%1\" ";
    text += Text(kTaskTexts, kVariableLabel);
    text += " \"%2\"";
    text.Replace(CBetterString("%1"), CBetterString(device.c_str()));
    text.Replace(CBetterString("%2"), CBetterString(variable.c_str()));
    itsDescription = text;
    return itsDescription;
}

void MGetFilterDeviceAutoTask::AddItemsToSetupDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    MenuRef menu = NewMenu(kDeviceMenu, (const unsigned char*)"\0");
    FailIfNull(menu);
    const unsigned char unknown[] = "\016Unknown Device";
    const unsigned char separator[] = { 1, '-' };
    // These two items come before the devices, so device 1 is menu item 3. SaveSetupDialogSettings
    // relies on this offset of 2.
    AppendMenu(menu, unknown);
    AppendMenu(menu, separator);
    if (gModule)
        gModule->BuildDeviceMenuInItem(menu, itsKind, true);
    // Item 1 only reports a missing device and can't be picked by the user.
    DisableMenuItem(menu, 1);
    AddPopupControlToDialog(1, menu, Text(kTaskTexts, itsLabelItem), 1, dialog->GetEnclosure(), dialog, data,
        itsTitleWidth, kPopupWidth, 0);
    AddOutputParameterToDialog(2, Text(kTaskTexts, kVariableLabel), ResultKind(), dialog->GetEnclosure(), dialog,
        data, kPopupWidth, kPopupWidth, 1, kLayoutBeside);
}

void MGetFilterDeviceAutoTask::SaveSetupDialogSettings(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    MAutomatorTask::SaveSetupDialogSettings(dialog, data);
    if (!dialog || !data || !gModule)
        return;
    const short value = dialog->GetControlValue(PopupItem());
    // Item 3 gives device 1. The kind and the flag must be those used to build the menu, or the
    // number would count along a different list.
    CFilterwheel* device = gModule->FindNthDevice(short(value - 2), itsKind, true);
    // Items 1 and 2 give the numbers -1 and 0. When no device is found, the settings attached
    // earlier stay, so confirming the dialog does not lose a device that is merely absent.
    if (!device)
        return;
    Settings settings;
    settings.id = device->GetID();
    settings.kind = device->GetDeviceType();
    Str255 name;
    device->GetName(name);
    settings.name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
    data->AttachTaskData(WriteSettings(settings));
}

void MGetFilterDeviceAutoTask::RestoreSetupDialogSettings(
    MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data)
{
    MAutomatorTask::RestoreSetupDialogSettings(dialog, data);
    if (!dialog || !data)
        return;
    Settings settings;
    // A task with no readable settings shows the unknown item.
    if (!ReadSettings(data->GetTaskData(), &settings)) {
        dialog->SetControlValue(PopupItem(), 1);
        return;
    }
    CFilterwheel* device = gModule ? gModule->FindDevice(settings.id, settings.kind) : nullptr;
    if (device) {
        dialog->SetControlValue(PopupItem(), gModule->FindMenuItemForDevice(device, true));
        return;
    }
    // The device is gone: item 1 shows which one it was.
    dialog->SetControlValue(PopupItem(), 1);
    MParameterPopupPane* popup = dialog->FindPopup(PopupItem());
    MenuRef menu = popup ? popup->GetMacMenu() : nullptr;
    if (!menu)
        return;
    // The stored name is added to the item's present text, giving for instance "Unknown Device
    // (Wheel A)".
    Str255 text;
    GetMenuItemText(menu, 1, text);
    std::string marked(reinterpret_cast<const char*>(text + 1), text[0]);
    marked += " (" + settings.name + ")";
    // The menu call needs a Pascal string, so the joined text is converted back into the same
    // buffer.
    CBetterString(marked.c_str()).GetPStr(text);
    SetMenuItemText(menu, 1, text);
}
