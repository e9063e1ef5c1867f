/*
 * Hands the host a new camera module for its plug-in record.
 */
#include "CDageHardware.h"
#include "PlugInEntry.h"

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CDageHardware(plugIn);
}
