#include "CBioRadFileFilterModule.h"

#include "BioRadTexts.h"
#include "CBioRadFileFilter.h"

#include "shared/entry/PlugInEntry.h"

#include <memory>

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CBioRadFileFilterModule(plugIn);
}

CBioRadFileFilterModule::CBioRadFileFilterModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gRB = GetResBase();
}

void CBioRadFileFilterModule::AppStartingUp()
{
    // The file-filter manager owns the filter once it is registered.
    auto filter = std::make_unique<CBioRadFileFilter>();
    filter->RegisterFileFilter();
    filter.release();
}
