#pragma once

// The movie-format plug-in's module: it enters the movie toolbox while it lives and registers the movie filter
// when the application starts; the file-filter manager keeps it from then on.

#include "automation/CAutoModule.h"

class CMovieFormatModule : public CAutoModule {
public:
    explicit CMovieFormatModule(CPlugIn* plugIn);
    ~CMovieFormatModule() override;

    void AppStartingUp() override;
};
