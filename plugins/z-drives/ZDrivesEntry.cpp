/*
 * Plug-in entry point: creates the module object for the given plug-in.
 */
#include "CConix.h"
#include "PlugInEntry.h"

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CConix(plugIn);
}
