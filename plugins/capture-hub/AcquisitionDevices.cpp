/*
 * Finds the focus, filter-wheel and saved-state modules by signature and sends them messages whose
 * answers are written into memory the caller supplies. The module is looked up afresh for each
 * request, so no module pointer is kept between calls. Without a plug-in manager or the module,
 * the preset answer is returned unchanged.
 */
#include "AcquisitionDevices.h"

#include "foundation/CArray.h"
#include "foundation/CVoidPtrArray.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/MStateSaver.h"
#include "shared/devices/CFilterwheel.h"

namespace {

CPlugIn* ModuleOf(OSType signature)
{
    CPlugInManager* manager = ApplicationPlugInManager();
    return manager ? manager->GetPlugInSignature(signature) : nullptr;
}

// The module stores its pointer at the address it is given.
template <class T> T* AskModule(OSType signature, short message)
{
    T* answer = nullptr;
    if (CPlugIn* module = ModuleOf(signature))
        module->CallPlugIn(message, &answer);
    return answer;
}

} // namespace

bool FocusManagerInstalled()
{
    return ModuleOf(kFocusManager) != nullptr;
}

CFocusDrive* CurrentFocusDrive()
{
    return AskModule<CFocusDrive>(kFocusManager, kFocusMsgGetDrive);
}

CArray* FilterWheelDeviceList()
{
    return AskModule<CArray>(kFilterWheelManager, kFilterMsgGetDeviceList);
}

CVoidPtrArray* SavedStateList()
{
    return AskModule<CVoidPtrArray>(kStateSaverModule, kStateMsgGetStateList);
}

TFilterPositionInfo PositionFilter(CFilterwheel* wheel, short position)
{
    TFilterPositionInfo info;
    info.wheel = wheel;
    info.position = position;
    if (CPlugIn* module = ModuleOf(kFilterWheelManager))
        module->CallPlugIn(kFilterMsgGetPositionFilter, &info);
    return info;
}

CFilterwheel* NthFilterDevice(const CArray& devices, long n)
{
    CFilterwheel* device = nullptr;
    devices.GetArrayItem(&device, n);
    return device;
}

CBetterString SavedStateName(const CVoidPtrArray& states, long n)
{
    // The check comes before any handle is touched: with three states, 0 and 4 both give the empty
    // name. A pop-up's value can therefore be passed in unchecked.
    if (n < 1 || n > states.GetNumItems())
        return {};
    MStateSaver saver;
    // The state is unpacked into a temporary saver just to read its name.
    saver.RestoreFromHandle(static_cast<Handle>(states.NthItem(n)));
    return saver.GetName();
}
