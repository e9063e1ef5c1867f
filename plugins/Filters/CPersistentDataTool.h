#pragma once

// How a settings store reaches its built-in entries: named resources of the plug-in, numbered from 1, that load
// straight into their target and are never written.

#include "toolbox/base/MacTypes.h"

class CPersistentDataTool {
public:
    virtual ~CPersistentDataTool() = default;

    virtual bool GetNameOfPos(int entry, Str255 name) = 0;
    virtual void LoadEntry(int entry) = 0;
    virtual int CountEntries() = 0;
    virtual void SaveEntry(int) {}
    virtual ResType GetResID() = 0;
};
