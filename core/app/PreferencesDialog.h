#pragma once

// The preferences dialog: one panel at a time beside a scrolling list of panel icons. The application's panels
// come first, then one for each plug-in with preferences; only the records of panels that report a change are
// written, and only on OK.

#include "plugin-host/PlugInPrefsHandler.h"
#include "toolbox/ui/Lists.h"

enum : SInt16 { kPreferencesDialogID = 520 };

// The panel shown last (from 1); the next opening in this run starts there.
extern SInt16 gPrevPanel;
// A copy of the shown panel's record, for the panels' drawing procedures.
extern PrefPanelRecord gCurrentPrefPanel;

// Runs the dialog; true on OK, false on Cancel or when the dialog cannot be made. Failing to make the list, to
// show a panel's items or to write a record is raised as a failure after the dialog is gone; a write that fails
// leaves the records not yet written unchanged.
Boolean DoPreferences(SInt16 dialogID);
// Appends a panel: the handler describes it (message 0) and its record is read from the preferences. -1 without
// a list; the handler's error from describing (the panel is not added).
short AddPrefHandler(ListHandle panelList, PrefHandlerProc handler, short plugInID);
// Leaves panel from and shows panel to (rows from 1; 0 for none).
void SwitchPrefPanels(DialogRef dialog, ListHandle panelList, short from, short to);
// The panel list's cells: icon and name; closing the list frees every row's record.
void PrefListDefFunction(SInt16 message, Boolean selected, Rect* cellRect, Cell theCell, SInt16 dataOffset,
    SInt16 dataLen, ListHandle theList);
// Draws the frame of the list (item 3) and the group frame of the panel area (item 4).
void PrefListUserItem(DialogRef dialog, DialogItemIndex item);
