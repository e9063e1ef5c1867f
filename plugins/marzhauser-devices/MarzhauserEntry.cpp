/*
 * Hands the host a newly made module; the callback argument is unused.
 */
#include "CMartzhauserModule.h"
#include "shared/entry/PlugInEntry.h"

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CMartzhauserModule(plugIn);
}
