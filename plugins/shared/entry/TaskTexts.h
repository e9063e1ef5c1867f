#pragma once

// Texts and pieces of automation tasks that several plug-ins build alike: a parameter's text as the user gave it, the
// first-placeholder replacement of description templates, a menu item's text from a plug-in's resources and
// the messages a module sends through the runner's callback.

#include "automation/AutomationRunner.h"
#include "toolbox/ui/Controls.h"

#include <string>

class CBetterString;
class CModule;
class CParamList;

// The text of parameter id without the double quotes at its ends; fallback when the list lacks the parameter.
std::string ParameterText(const CParamList* params, short id, const std::string& fallback);
// The first occurrence of what becomes with.
void ReplaceFirst(std::string& text, const std::string& what, const std::string& with);
// Item item of menu menuID from the module's resources (its resource file current while it is read); empty
// when the menu or the item is missing.
std::string MenuItemText(CModule* module, short menuID, short item);
// Entry index of 'STR#' listID from the module's resources; empty when missing.
std::string ModuleText(CModule* module, short listID, short index);
// Sends text to the runner's callback with selector (kTaskCallbackTraceError and its kin take a length-prefixed
// text; kTaskCallbackMessage, kTaskCallbackShowText and kTaskCallbackErrorText a zero-terminated one). Nothing
// without a callback.
void SendTaskText(const taskExecuteRec* task, short selector, const std::string& text);
// The control of a task's set-up panel item (numbered from the panel's first item), or null.
ControlRef SetupPanelControl(const taskSetupRec* setup, short item);
// An empty text item of a task's set-up panel gets the text, selected whole; a filled one keeps its own.
void FillEmptySetupText(const taskSetupRec* setup, short item, const CBetterString& text);
// Registers the task that runs a module's menu command under automation: the host's dialog-task group, icon
// 9621, the module's name ('STR ' resource base), and failure when the command is disabled.
void RegisterDialogCommandTask(
    CModule* module, const CBetterString& name, UInt32 taskID, OSType signature, long command, long failure);
