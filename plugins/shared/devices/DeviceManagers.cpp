/*
 * Finds a manager plug-in by its signature to pass it a device, and writes the managers' records
 * to the user's preferences. Both store functions take the record over: the caller must not use or
 * dispose of it afterwards.
 */
#include "shared/devices/DeviceManagers.h"

#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"

#include <cstring>
#include <utility>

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

void StoreChangedManagerRecord(OSType type, SInt16 id, Handle record)
{
    if (!record)
        return;
    // Holds record by reference, so it acts on what record is at return: the handle on the early
    // return, null after the exchange below.
    ScopeGuard disposeUnstored([&record] { DisposeHandle(record); });
    Handle stored = GetPrefResource(type, id, kUserPrefLevel);
    ScopeGuard release([stored] { DisposeHandle(stored); });
    const Size size = GetHandleSize(record);
    if (stored && GetHandleSize(stored) == size && std::memcmp(*stored, *record, std::size_t(size)) == 0)
        return;
    StoreManagerRecord(type, id, std::exchange(record, nullptr));
}
