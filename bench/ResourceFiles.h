#pragma once

// A built resource file opened read-only for a benchmark; kResFileNotOpened when it cannot be.

#include <initializer_list>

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

// Closes the files a benchmark opened, passing over those that could not be.
inline void CloseResources(std::initializer_list<ResFileRefNum> files)
{
    for (ResFileRefNum file : files) {
        if (file != kResFileNotOpened)
            CloseResFile(file);
    }
}
