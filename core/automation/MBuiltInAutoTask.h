#pragma once

// What the application's own tasks share: their identity (names and group names from the application's string
// lists), the walk over the selected unlocked layers of the target document (top to bottom), and whole numbers
// read from parameters.

#include "automation/MAutomatorTask.h"

#include <functional>

class CBenchMainDocument;
class CLayer;

// Layer masks of the walks: every type, only selected layers, no locked ones; and the same without types 2 and 14.
enum : unsigned long { kSelectedUnlockedLayers = 0xA0003FFF, kSelectedUnlockedColourLayers = 0xA0003BFD };
// The width of the built-in tasks' set-up rows.
enum : short { kStandardRowWidth = 340 };

class MBuiltInAutoTask : public MAutomatorTask {
public:
    // A task of the application, with the name of item taskID of STR# 168 and the standard set-up dialog.
    MBuiltInAutoTask(UInt32 taskID, UInt32 iconID, OSType groupID, short groupNameIndex);
    // The same with a dialog and a group name of its own (command tasks have no set-up).
    MBuiltInAutoTask(const CBetterString& name, UInt32 taskID, UInt32 iconID, UInt32 dialogID,
        const CBetterString& moduleName, OSType moduleSignature, OSType groupID, const CBetterString& groupName);

    // A parameter value as an unsigned 32-bit whole number: below 0 and NaN give 0, the fraction goes, 2^32 and
    // more give 4294967295.
    static UInt32 WholeNumber(float value);
    // The text of the application's 'STR ' 400, which names the module of its tasks.
    static CBetterString ModuleName();
    // The lower-cased text of item of menu, for descriptions; empty when the menu is missing.
    static CBetterString MenuItemText(short menuID, short item);
    // The text parameter id holds as the set-up left it, or fallback when the task has no such parameter.
    static CBetterString ParameterText(const MAutomatorTaskData* data, short id, const CBetterString& fallback);

protected:
    // The description text with "%1" replaced by the lower-cased item of menu that parameter 1 chose (item 1 when
    // the parameter is missing); it is kept as the task's description.
    CBetterString DescribeMenuChoice(MAutomatorTaskData* data, const char* text, short menuID);
    // The set-up row of a task whose parameter 1 is the chosen item of menu: a pop-up of that menu, item 1 at
    // first.
    void AddMenuChoiceToDialog(MAutomatorTaskSetupDialog* dialog, MAutomatorTaskData* data, short menuID);
    // Calls work for each selected layer of the target document that passes mask, from the top down, each held
    // for drawing; then redraws the panorama and marks the document changed (also after a failure). Nothing
    // without a target.
    void ForEachSelectedLayer(
        MAutomatorTaskData* data, unsigned long mask, const std::function<void(CBenchMainDocument&, CLayer*)>& work);
};
