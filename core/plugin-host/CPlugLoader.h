#pragma once

#include "toolbox/storage/Resources.h"

class CModule;
class CPlugIn;

// A scope around any use of a plug-in's code or resources: the plug-in is loaded with its resource file current,
// and when the scope ends (a failure included) it is unloaded and the former current resource file restored.
// Without a plug-in the resource file of the last plug-in in the chain becomes current, so that every plug-in's
// resources and the host's are found; nothing is restored then.
class CPlugLoader {
public:
    CPlugLoader();
    explicit CPlugLoader(CPlugIn* plugIn);
    // The module's plug-in.
    explicit CPlugLoader(CModule* module);
    ~CPlugLoader();
    CPlugLoader(const CPlugLoader&) = delete;
    CPlugLoader& operator=(const CPlugLoader&) = delete;

    void Load();
    void Unload();

private:
    ResFileRefNum fSavedResFile;
    bool fLoaded;
    CPlugIn* fPlugIn;
};
