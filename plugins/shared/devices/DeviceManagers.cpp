#include "shared/devices/DeviceManagers.h"

#include "foundation/Preferences.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"

short RegisterWithDeviceManager(OSType manager, short message, void* device)
{
    CPlugInManager* plugIns = ApplicationPlugInManager();
    CPlugIn* managerPlugIn = plugIns ? plugIns->GetPlugInSignature(manager) : nullptr;
    if (!managerPlugIn)
        return noErr;
    return managerPlugIn->CallPlugIn(message, device);
}

void StoreManagerRecord(OSType type, SInt16 id, Handle record)
{
    if (record && UpdateOrAddPrefResource(type, id, record, kUserPrefLevel) == kPrefFileUnavailable)
        DisposeHandle(record);
}
