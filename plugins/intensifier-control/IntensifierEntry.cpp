/*
 * Gives the host a new intensifier module for its plug-in record.
 */
#include "CIntensifierModule.h"
#include "PlugInEntry.h"

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CIntensifierModule(plugIn);
}
