#pragma once

// The framework's and the measurement plug-in's built resources, opened for the measurement benchmarks.

#include "toolbox/storage/Files.h"
#include "toolbox/storage/Resources.h"

inline ResFileRefNum OpenResources(const char* path)
{
    FSRef ref;
    HFSUniStr255 dataFork;
    FSGetDataForkName(&dataFork);
    ResFileRefNum file = kResFileNotOpened;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path), &ref, nullptr) == noErr)
        FSOpenResourceFile(&ref, dataFork.length, dataFork.unicode, fsRdPerm, &file);
    return file;
}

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
