#pragma once

// The one preferences-panel handler of all plug-ins: it forwards the preferences dialog's panel events to the
// plug-in whose ID the panel holds.

#include "foundation/Preferences.h"
#include "toolbox/ui/Dialogs.h"

struct ListRec;

typedef short (*PrefHandlerProc)(DialogRef dialog, short item, short action, Handle prefs, void* panel);

// The preferences dialog's record of one panel, the data of plug-in messages 27 to 30: the panel's descriptor
// (its item base filled in while the panel is shown), the dialog, the panel's preference record, its handler, the
// plug-in it belongs to (0 for the application's panels), the item last hit (from the item base) and whether the
// record changed.
struct PrefPanelRecord {
    prefInfo descriptor;
    DialogRef dialog;
    Handle prefs;
    PrefHandlerProc handler;
    short plugInID;
    short itemHit;
    Boolean changed;
};

enum : short {
    kPrefActionDescribe = 0,
    kPrefActionEnter = 1,
    kPrefActionClick = 2,
    kPrefActionExit = 3,
    kPrefActionInit = 4,
    kPrefActionUpdated = 5
};

// How a panel joins the preferences dialog's list; the dialog, which owns the list, sets it. While it is null no
// panel is added. It asks the handler to describe the panel (action 0) and answers -1 without a list, else the
// handler's answer.
typedef short (*AddPrefHandlerProc)(ListRec** panelList, PrefHandlerProc handler, short reference);
extern AddPrefHandlerProc gAddPrefHandler;

// The plug-in's answer to the action's message; paramErr without a plug-in manager, for an action outside 0-5 and
// for a plug-in ID that names no plug-in with preferences (an answer of 0 would tell the dialog that a panel nobody
// filled in is ready).
short PlugInPrefsHandler(DialogRef dialog, short item, short action, Handle prefs, void* panel);
