#pragma once

// Keeps a plug-in's resources current for a scope, for code below the plug-in host that builds or draws from them
// (a plug-in's dialog, the icons of tool buttons). Without a plug-in, every plug-in's resources and the host's are
// made reachable. The plug-in host installs how when the framework is loaded; without it the scope does nothing.

class CPlugIn;

// Opens: answers what the closer needs (failing as loading the plug-in fails). Closes: gives the plug-in's
// resources up and makes the former resource file current again.
using PlugInResourcesOpener = void* (*)(CPlugIn* plugIn);
using PlugInResourcesCloser = void (*)(void* opened);
void InstallPlugInResources(PlugInResourcesOpener opener, PlugInResourcesCloser closer);

class CPlugInResourceScope {
public:
    explicit CPlugInResourceScope(CPlugIn* plugIn = nullptr);
    ~CPlugInResourceScope();
    CPlugInResourceScope(const CPlugInResourceScope&) = delete;
    CPlugInResourceScope& operator=(const CPlugInResourceScope&) = delete;

private:
    void* opened;
};
