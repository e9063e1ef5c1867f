#pragma once

// What the host and its plug-ins agree on: the messages the host sends, the capability bits of a module, the
// error codes of the message gate, and the forms of the plug-in's entry point and of the host's callback.

#include "toolbox/base/MacTypes.h"

#include "toolbox/quickdraw/QuickDrawTypes.h"

class CModule;
class CPlugIn;
class CWindow;

// The host's callback: a selector, the number of parameter slots, the slots (one long each: numbers
// sign-extended, pointers as they are) and a result slot (or a larger block where the selector says so).
typedef short (*PlugInCallbackProc)(short selector, short count, long* params, long* result);
// The one function every plug-in exports, as "PluginEntryPoint".
typedef short (*PlugInEntryProc)(
    short message, CPlugIn* plugIn, CModule* module, PlugInCallbackProc callback, void* data);

#define kPlugInEntryPointName "PluginEntryPoint"

enum : short {
    kPlugMsgStartUp = 1,
    kPlugMsgQuit = 2,
    kPlugMsgGetInfo = 3,
    kPlugMsgMakeMenus = 5,
    kPlugMsgDoMenuCommand = 6,
    kPlugMsgDoCommand = 7,
    kPlugMsgUpdateMenus = 8,
    kPlugMsgCloseWindow = 9,
    kPlugMsgUpdateWindow = 10,
    kPlugMsgActivateWindow = 11,
    kPlugMsgDeactivateWindow = 12,
    kPlugMsgClickInWindow = 13,
    kPlugMsgAdjustCursor = 14,
    kPlugMsgKeyEvent = 15,
    kPlugMsgGetDataRect = 18,
    kPlugMsgAppStartingUp = 19,
    kPlugMsgAddFileTypes = 20,
    kPlugMsgOpenFile = 23,
    kPlugMsgGetPrefDescriptor = 27,
    kPlugMsgEnterPrefs = 28,
    kPlugMsgExitPrefs = 29,
    kPlugMsgPrefClick = 30,
    kPlugMsgInitPrefs = 31,
    kPlugMsgPrefsUpdated = 32,
    kPlugMsgIdle = 33,
    kPlugMsgUndo = 34,
    kPlugMsgAboutToClose = 45,
    kPlugMsgGetModule = 46,
    kPlugMsgGetBuildDate = 47
};

// Capability bits, from the module descriptor.
enum : UInt32 {
    kPlugCapMenus = 0x01,
    kPlugCapWindows = 0x02,
    kPlugCapFiles = 0x04,
    kPlugCapPrefs = 0x08,
    kPlugCapIdle = 0x10,
    kPlugCapSaveFilters = 0x20,
    kPlugCapMessage35 = 0x40,
    kPlugCapLiffBlocks = 0x80,
    kPlugCapNotForMacOSX = 0x100,
    kPlugCapNeedsMacOSX = 0x200
};

enum : short {
    kErrPlugInQuit = 555,
    kErrMessageRefused = 556,
    kErrWrongHost = 1031,
    kErrModuleNeedsMacOSX = 1034,
    kErrModuleNotForMacOSX = 1035,
    kErrNoEntryPoint = -2807
};

// The data of message 15: a key typed while one of the module's windows is in front.
struct PlugInKeyRecord {
    long key;
    CWindow* window;
    CGrafPtr port;
    short modifiers;
};

// The data of messages 13 and 14: a click in, or the mouse over, one of the module's windows.
struct PlugInClickRecord {
    Point where;
    CWindow* window;
    CGrafPtr port;
    short modifiers;
    short reserved;
    long when;
};
