#pragma once

// The small dialog in which a row of a filter-device palette is renamed: one edit field holding the name, all of it
// selected, placed just under the row it names. A name longer than the field (255 characters) is cut to it.

#include "toolbox/ui/Dialogs.h"

class CPane;

enum : short { kSetNameDialogID = 12701, kNamePromptList = 12700 };
// The prompt of a filter's name: the kind words of the list name devices, and a row of a wheel holds a filter.
enum : short { kFilterNamePrompt = 18 };

// Loads item of the prompt list as the dialog's ^0 (^1 to ^3 empty).
void SetNamePrompt(short item);
// Runs the dialog over the row (rowRect in the pane's drawing coordinates): true, with text replaced, on OK;
// false on Cancel or when the dialog is missing.
bool RunSetNameDialog(CPane* pane, unsigned char* text, const Rect* rowRect);
// Moves the dialog, without activating it, under the row: centred on the pane, a quarter of the pane's height
// below the row's top.
void LocateNameDialog(CPane* pane, DialogRef dialog, const Rect* rowRect);
