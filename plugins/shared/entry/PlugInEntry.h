#pragma once

// What a plug-in provides for the shared entry dispatcher (PlugInEntry.cpp, linked into every plug-in): its
// module, made at message 1. The dispatcher deletes it after message 2.

#include "automation/CAutoModule.h"

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc callback);

// Why ModuleStartUp made no module, when it returns null; -50 until a plug-in sets it.
extern short gPlugErr;
