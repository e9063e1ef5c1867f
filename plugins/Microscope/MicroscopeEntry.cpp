/*
 * Gives the host a new CMicroscopeModule for its plug-in; the callback argument is unused.
 */
#include "CMicroscopeModule.h"
#include "PlugInEntry.h"

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CMicroscopeModule(plugIn);
}
