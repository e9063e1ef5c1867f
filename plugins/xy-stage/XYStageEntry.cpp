/*
 * Hands the host a newly allocated stage module built on its plug-in.
 */
#include "CXYStageAutoModule.h"
#include "PlugInEntry.h"

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CXYStageAutoModule(plugIn);
}
