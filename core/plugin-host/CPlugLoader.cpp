/*
 * Holds a plug-in loaded for the life of an object: the constructors all end in the one that takes
 * a CPlugIn and calls Load, and the destructor calls Unload. A static initializer also registers a
 * factory and a matching deleter, so that lower code gets the same scope as an untyped pointer.
 */
#include "plugin-host/CPlugLoader.h"

#include "foundation/CPlugInResourceScope.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CModule.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"

namespace {

// Code below the plug-in host reaches plug-ins' resources through a loader of its own.
[[maybe_unused]] const bool kResourcesInstalled = [] {
    InstallPlugInResources([](CPlugIn* plugIn) -> void* { return new CPlugLoader(plugIn); },
        [](void* opened) { delete static_cast<CPlugLoader*>(opened); });
    return true;
}();

} // namespace

CPlugLoader::CPlugLoader()
    : CPlugLoader(static_cast<CPlugIn*>(nullptr))
{
}

CPlugLoader::CPlugLoader(CPlugIn* plugIn)
    : fSavedResFile(CurResFile())
    , fLoaded(false)
    , fPlugIn(plugIn)
{
    Load();
}

CPlugLoader::CPlugLoader(CModule* module)
    : CPlugLoader(module ? module->GetPlugIn() : nullptr)
{
}

CPlugLoader::~CPlugLoader()
{
    Unload();
}

void CPlugLoader::Load()
{
    if (fLoaded)
        return;
    // Read again at each load, since the current file may have changed since construction.
    fSavedResFile = CurResFile();
    if (fPlugIn) {
        fPlugIn->LoadPlugIn();
        fLoaded = true;
        return;
    }
    // fLoaded stays false on this path, so Unload returns before it would use the null fPlugIn.
    if (CPlugInManager* manager = ApplicationPlugInManager())
        manager->LoadPluginAtEndOfChain();
}

void CPlugLoader::Unload()
{
    if (!fLoaded)
        return;
    fPlugIn->UnloadPlugIn();
    UseResFile(fSavedResFile);
    fLoaded = false;
}
