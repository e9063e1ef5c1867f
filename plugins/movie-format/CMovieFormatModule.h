#pragma once

// The movie-format plug-in's module: it enters the movie toolbox while it lives, keeps the class registry its
// options dialog is made from, and registers the movie filter when the application starts; the file-filter
// manager keeps it from then on.

#include "MoviePrefs.h"

#include "automation/CAutoModule.h"

#include <memory>

class CClassRegistry;

class CMovieFormatModule : public CAutoModule {
public:
    explicit CMovieFormatModule(CPlugIn* plugIn);
    ~CMovieFormatModule() override;

    void AppStartingUp() override;

    // The movie writer's record (the caller's), or null without memory; storing it fails on a write error.
    tQTMFilter_PrefsHdl GetPrefs();
    void SavePrefs(tQTMFilter_PrefsHdl prefs);

private:
    std::unique_ptr<CClassRegistry> mRegistry;
};
