/*
 * Hands the host a new module object for the plug-in it passes in.
 */
#include "CCRI.h"
#include "shared/entry/PlugInEntry.h"

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CCRI(plugIn);
}
