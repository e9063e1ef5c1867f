/*
 * Starts the plug-in. The constructor stores the resource base first, because CTiffFormat loads
 * its name with it. AppStartingUp gives up a filter's ownership after registering it, so a throw
 * before that deletes the filter.
 */
#include "CTiffFormatModule.h"

#include "CTiffFormat.h"
#include "MTIFFPubFileFilter.h"
#include "TiffFormatGlobals.h"

#include "plugin-host/CPlugLoader.h"

#include "shared/entry/PlugInEntry.h"

#include <memory>

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CTiffFormatModule(plugIn);
}

CTiffFormatModule::CTiffFormatModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gRB = GetResBase();
}

void CTiffFormatModule::AppStartingUp()
{
    CPlugLoader loader(this);
    auto tiff = std::make_unique<CTiffFormat>();
    tiff->RegisterFileFilter();
    tiff.release();
    auto publication = std::make_unique<MTIFFPubFileFilter>();
    publication->RegisterFileFilter();
    publication.release();
}
