/*
 * Creates the plug-in's module and registers its two file filters when the application starts. The
 * constructor sets the resource base first, since the raw filter loads its names while it is being
 * constructed.
 */
#include "CRawFormatModule.h"

#include "CQuorVexRawFormat.h"
#include "CRawFormat.h"
#include "RawFormatTexts.h"

#include "shared/entry/PlugInEntry.h"

#include <memory>

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CRawFormatModule(plugIn);
}

CRawFormatModule::CRawFormatModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gRB = GetResBase();
}

void CRawFormatModule::AppStartingUp()
{
    // The file-filter manager owns each filter once it is registered.
    auto raw = std::make_unique<CRawFormat>();
    raw->RegisterFileFilter();
    raw.release();
    auto stack = std::make_unique<CQuorVexRawFormat>();
    stack->RegisterFileFilter();
    stack.release();
}
