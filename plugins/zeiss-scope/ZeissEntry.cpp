/*
 * Hands the plug-in host a new CZeissHardware at each start-up call.
 */
#include "CZeissHardware.h"
#include "PlugInEntry.h"

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CZeissHardware(plugIn);
}
