/*
 * Starts the plug-in and registers its file filters. The constructor sets gRB before AppStartingUp
 * builds any filter, an order that matters because the filters load their names from resources
 * numbered from gRB.
 */
#include "CPictFormatModule.h"

#include "CJPEGFileFilter.h"
#include "CPicsFileFilter.h"
#include "CPictFormat.h"
#include "PictFormatGlobals.h"

#include "plugin-host/CPlugLoader.h"

#include "shared/entry/PlugInEntry.h"

#include <memory>

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CPictFormatModule(plugIn);
}

CPictFormatModule::CPictFormatModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gRB = GetResBase();
}

namespace {

template <class Filter> void Register()
{
    // Owned here until registration returns, so a throw frees the filter.
    auto filter = std::make_unique<Filter>();
    filter->RegisterFileFilter();
    filter.release(); // the file-filter manager keeps it
}

} // namespace

void CPictFormatModule::AppStartingUp()
{
    CPlugLoader loader(this);
    Register<CPictFormat>();
    Register<CPicsFileFilter>();
    Register<CJPEGFileFilter>();
}
