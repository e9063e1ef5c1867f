#include "plugin-host/ApplicationPlugIns.h"

#include "app/CDoranthApp.h"
#include "plugin-host/CPlugInManager.h"

CPlugInManager* ApplicationPlugInManager()
{
    auto* application = dynamic_cast<CDoranthApp*>(gApplication);
    return application ? application->GetPlugInManager() : nullptr;
}

CPlugIn* ApplicationPlugIn(unsigned long signature)
{
    CPlugInManager* manager = ApplicationPlugInManager();
    return manager ? manager->GetPlugInSignature(OSType(signature)) : nullptr;
}
