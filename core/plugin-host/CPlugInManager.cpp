#include "plugin-host/CPlugInManager.h"

CPlugInManager::CPlugInManager(CDirectorOwner* owner)
    : itsOwner(owner)
{
}

void CPlugInManager::RegisterPlugIns()
{
}

short CPlugInManager::CountPlugIns() const
{
    return 0;
}

short CPlugInManager::SendToEachModule(short, void*)
{
    return 0;
}

void CPlugInManager::LoadPluginAtEndOfChain()
{
}
