#pragma once

#include "toolbox/storage/Resources.h"

class CPlugIn;

// A scope in which one plug-in is loaded with its resource file current (or, without a plug-in, the resource
// chain as the application has it); the plug-in is unloaded and the former current resource file restored when
// the scope is left, a failure included.
class CPlugLoader {
public:
    CPlugLoader();
    explicit CPlugLoader(CPlugIn* plugIn);
    ~CPlugLoader();
    CPlugLoader(const CPlugLoader&) = delete;
    CPlugLoader& operator=(const CPlugLoader&) = delete;

private:
    CPlugIn* fPlugIn;
    ResFileRefNum fSavedResFile;
};
