/*
 * Starts and stops the movie plug-in: construction fills a class registry, publishes the module,
 * its resource base and the registry through globals, and enters QuickTime. The filter is made
 * later, in AppStartingUp, since its constructor reads the resource base from those globals.
 */
#include "CMovieFormatModule.h"

#include "CMovieFormat.h"
#include "MovieFormatGlobals.h"

#include "controls/CFixedWidthPopupPane.h"
#include "controls/CValidatedText.h"
#include "foundation/CClassRegistry.h"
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
    , mRegistry(std::make_unique<CClassRegistry>())
{
    mRegistry->RegisterTCLClasses();
    mRegistry->RegisterClass(CBetterString("CFixedWidthPopupPane"), _TCLNewCFixedWidthPopupPane);
    mRegistry->RegisterClass(CBetterString("CValidatedText"), _TCLNewCValidatedText);
    gRB = GetResBase();
    gModule = this;
    // A borrowed pointer: mRegistry keeps ownership, so the destructor clears this global before
    // it frees the registry.
    gClassRegistry = mRegistry.get();
    FailIfOSErr(EnterMovies());
}

CMovieFormatModule::~CMovieFormatModule()
{
    ExitMovies();
    // Globals that have since been set to another module are left alone.
    if (gModule == this) {
        gModule = nullptr;
        gClassRegistry = nullptr;
    }
    mRegistry.reset();
}

tQTMFilter_PrefsHdl CMovieFormatModule::GetPrefs()
{
    return GetMoviePrefs();
}

void CMovieFormatModule::SavePrefs(tQTMFilter_PrefsHdl prefs)
{
    SaveMoviePrefs(prefs);
}

void CMovieFormatModule::AppStartingUp()
{
    CPlugLoader loader(this);
    auto filter = std::make_unique<CMovieFormat>();
    // Ownership is given up only after registration, so an exception there still frees the filter.
    filter->RegisterFileFilter();
    filter.release(); // the file-filter manager keeps it
}
