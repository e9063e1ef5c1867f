#pragma once

// The monitor chooser of the full-screen slide show: a picture of the desktop with each monitor shrunk into it and
// numbered; a click on one selects it. There is no cancel: OK answers the last selection.

#include "toolbox/ui/Dialogs.h"

enum : short { kChooserOKItem = 1, kChooserLayoutItem = 3, kChooserMonitors = 6 };

// The 0-based monitor chosen in dialog dialogID, started at current; current unchanged when the dialog cannot
// be made. dialogUp and dialogDown tell the host a dialog is up and down again.
short ChooseMonitor(short dialogID, short current, void (*dialogUp)(), void (*dialogDown)());

// Draws the layout item of the running chooser.
void FSMonitorUserItem(DialogRef dialog, short item);

// The number of devices in the system's device list.
short CountMonitors();
