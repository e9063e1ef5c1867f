#include "CMovieFormatModule.h"

#include "CMovieFormat.h"
#include "MovieFormatGlobals.h"

#include "foundation/Failure.h"
#include "plugin-host/CPlugLoader.h"
#include "quicktime/Movies.h"

#include "shared/entry/PlugInEntry.h"

#include <memory>

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CMovieFormatModule(plugIn);
}

CMovieFormatModule::CMovieFormatModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gRB = GetResBase();
    gModule = this;
    FailIfOSErr(EnterMovies());
}

CMovieFormatModule::~CMovieFormatModule()
{
    ExitMovies();
    if (gModule == this)
        gModule = nullptr;
}

void CMovieFormatModule::AppStartingUp()
{
    CPlugLoader loader(this);
    auto filter = std::make_unique<CMovieFormat>();
    filter->RegisterFileFilter();
    filter.release(); // the file-filter manager keeps it
}
