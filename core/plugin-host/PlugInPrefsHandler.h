#pragma once

// The one preferences-panel handler of all plug-ins: it forwards the preferences dialog's panel events to the
// plug-in whose ID the panel holds.

#include "toolbox/ui/Dialogs.h"

struct ListRec;

// The panel record of the preferences dialog, as far as the host reads it.
struct PrefPanelRecord {
    short plugInID;
};

enum : short {
    kPrefActionDescribe = 0,
    kPrefActionEnter = 1,
    kPrefActionClick = 2,
    kPrefActionExit = 3,
    kPrefActionInit = 4,
    kPrefActionUpdated = 5
};

typedef short (*PrefHandlerProc)(DialogRef dialog, short item, short action, Handle prefs, void* panel);
// How a panel joins the preferences dialog's list; the dialog, which owns the list, sets it. While it is null no
// panel is added.
typedef void (*AddPrefHandlerProc)(ListRec** panelList, PrefHandlerProc handler, short reference);
extern AddPrefHandlerProc gAddPrefHandler;

// Answers the action code itself for a plug-in that is missing or keeps no preferences, paramErr without a plug-in
// manager or for an action outside 0-5, and otherwise the plug-in's answer to the action's message.
short PlugInPrefsHandler(DialogRef dialog, short item, short action, Handle prefs, void* panel);
