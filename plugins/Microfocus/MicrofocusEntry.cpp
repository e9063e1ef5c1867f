/*
 * Makes a new CMicrofocusAutoModule for the plug-in at each call.
 */
#include "CMicrofocusAutoModule.h"
#include "PlugInEntry.h"

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CMicrofocusAutoModule(plugIn);
}
