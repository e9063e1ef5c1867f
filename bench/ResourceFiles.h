#pragma once

// A built resource file opened read-only for a benchmark; kResFileNotOpened when it cannot be.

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
