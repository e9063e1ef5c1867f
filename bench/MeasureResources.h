#pragma once

// The framework's and the measurement plug-in's built resources, opened for the measurement benchmarks.

#include "ResourceFiles.h"

// The framework's and the plug-in's resources, open while a case runs.
struct OpenedResources {
    OpenedResources()
        : framework(OpenResources(QUORVEX_CORE_RESOURCES))
        , plugIn(OpenResources(QUORVEX_MEASURE_RESOURCES))
    {
    }
    ~OpenedResources()
    {
        CloseResFile(plugIn);
        CloseResFile(framework);
    }
    ResFileRefNum framework;
    ResFileRefNum plugIn;
};
