#include "plugin-host/ApplicationPlugIns.h"

#include "plugin-host/CPlugInHost.h"
#include "plugin-host/CPlugInManager.h"

CPlugInManager* ApplicationPlugInManager()
{
    CPlugInHost* host = CPlugInHost::OfApplication();
    return host ? host->GetPlugInManager() : nullptr;
}

CPlugIn* ApplicationPlugIn(unsigned long signature)
{
    CPlugInManager* manager = ApplicationPlugInManager();
    return manager ? manager->GetPlugInSignature(OSType(signature)) : nullptr;
}
