/*
 * Reads and writes the small texts that automation tasks need. The resource readers hold a
 * CPlugLoader for the module just while they look something up and turn a missing item into an
 * empty string, so callers need no error handling. The set-up helpers address panel items relative
 * to firstItem and expect a non-null setup record. RegisterDialogCommandTask gathers its names
 * first and then hands a new task to MAutomatorTask.
 */
#include "shared/entry/TaskTexts.h"

#include "shared/entry/TaskPanel.h"

#include "automation/CParamList.h"
#include "automation/CParameter.h"
#include "automation/MAutomatorTask.h"
#include "automation/MDoCommandAutoTask.h"
#include "foundation/CBetterString.h"
#include "foundation/CException.h"
#include "plugin-host/CModule.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Menus.h"

#include <algorithm>
#include <cstring>

std::string ParameterText(const CParamList* params, short id, const std::string& fallback)
{
    CParameter* parameter = params ? params->FindByParamID(id) : nullptr;
    if (!parameter)
        return fallback;
    // A parameter that exists but is empty gives an empty text, not the fallback.
    std::string text(parameter->valueText.View());
    if (!text.empty() && text.front() == '"')
        text.erase(0, 1);
    // Emptiness is tested again because a text of one lone quote is already used up by the first
    // step.
    if (!text.empty() && text.back() == '"')
        text.pop_back();
    return text;
}

void ReplaceFirst(std::string& text, const std::string& what, const std::string& with)
{
    const size_t at = text.find(what);
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
}

std::string MenuItemText(CModule* module, short menuID, short item)
{
    CPlugLoader own(module);
    MenuRef menu = GetMenu(menuID);
    // GetMenuItemText has no way to report a bad index, so the item, counted from 1, is checked
    // against the menu first.
    if (!menu || item < 1 || item > short(CountMenuItems(menu)))
        return std::string();
    Str255 text;
    GetMenuItemText(menu, item, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

std::string ModuleText(CModule* module, short listID, short index)
{
    CPlugLoader own(module);
    try {
        return std::string(CBetterString(listID, index).View());
    } catch (const CException&) {
        return std::string();
    }
}

void SendTaskText(const taskExecuteRec* task, short selector, const std::string& text)
{
    if (!task || !task->callback)
        return;
    // These three selectors get the characters themselves; the pointer belongs to text, so it
    // holds good only while the caller's string lives.
    if (selector == kTaskCallbackMessage || selector == kTaskCallbackShowText || selector == kTaskCallbackErrorText) {
        task->callback(task->callbackReference, selector, const_cast<char*>(text.c_str()));
        return;
    }
    Str255 pascal;
    // The length byte holds at most 255, so a text of 300 characters is sent as its first 255.
    pascal[0] = UInt8(std::min<size_t>(text.size(), 255));
    std::memcpy(pascal + 1, text.data(), pascal[0]);
    task->callback(task->callbackReference, selector, pascal);
}

ControlRef SetupPanelControl(const taskSetupRec* setup, short item)
{
    ControlRef control = nullptr;
    if (!setup->dialog || GetDialogItemAsControl(setup->dialog, short(setup->firstItem + item), &control) != noErr)
        return nullptr;
    return control;
}

void FillEmptySetupText(const taskSetupRec* setup, short item, const CBetterString& text)
{
    Handle handle = PanelTextHandle(setup, item);
    if (!handle)
        return;
    Str255 shown;
    GetDialogItemText(handle, shown);
    // The length byte tells whether the user, or an earlier fill, has already put something there.
    if (shown[0] != 0)
        return;
    Str255 fill;
    text.GetPStr(fill);
    SetDialogItemText(handle, fill);
    SelectDialogItemText(setup->dialog, short(setup->firstItem + item), 0, 32767);
}

void RegisterDialogCommandTask(
    CModule* module, const CBetterString& name, UInt32 taskID, OSType signature, long command, long failure)
{
    constexpr short kHostTaskGroups = 9502;
    constexpr short kDialogTaskGroup = 4;
    constexpr UInt32 kDialogTaskIcon = 9621;
    constexpr OSType kDialogTaskKind = 'DLOG';
    CBetterString moduleName, group;
    {
        // The loader lives in this inner block so that it is gone before the task is registered.
        CPlugLoader own(module);
        moduleName.LoadString(module->GetResBase());
        try {
            group = CBetterString(kHostTaskGroups, kDialogTaskGroup);
        } catch (const CException&) {
            // A host without its task groups leaves the group unnamed.
        }
    }
    MAutomatorTask::RegisterTask(new MDoCommandAutoTask(
        name, taskID, kDialogTaskIcon, moduleName, signature, kDialogTaskKind, group, UInt32(command), failure));
}
