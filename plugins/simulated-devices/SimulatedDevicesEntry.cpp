/*
 * Hands the caller a new module built around its plug-in.
 */
#include "CDummyHardware.h"
#include "PlugInEntry.h"

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CDummyHardware(plugIn);
}
