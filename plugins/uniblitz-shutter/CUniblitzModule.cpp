/*
 * Makes, registers and deletes three shutters in answer to messages: 12700 fills every empty slot,
 * 12701 deletes the shutters, and the serial server's stop ends their communication but keeps
 * them. The slots own the shutters, and a filled slot is skipped, so a repeated 12700 makes none
 * twice. The constructor sets gModule and gRB, through which each shutter reads its name, so the
 * module must exist before its shutters.
 */
#include "CUniblitzModule.h"

#include "CUniblitzShutter.h"
#include "foundation/FailureReporting.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/DeviceSlots.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/events/Threads.h"

CUniblitzModule* gModule = nullptr;
short gRB = 0;

namespace {

// The bytes that open and close each shutter: '@' and 'A', 'B' and 'C', 'D' and 'E'.
constexpr UInt8 kOpenBytes[] = { '@', 'B', 'D' };
constexpr UInt8 kCloseBytes[] = { 'A', 'C', 'E' };

} // namespace

CUniblitzModule::CUniblitzModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gRB = GetResBase();
    gModule = this;
}

CUniblitzModule::~CUniblitzModule()
{
    DeleteFilterShutterDevices();
    if (gModule == this)
        gModule = nullptr;
}

short CUniblitzModule::DispatchPlugMessage(short message, void* data)
{
    switch (message) {
    case 12700:
        RegisterShutterDevices();
        return noErr;
    case 12701:
        DeleteFilterShutterDevices();
        return noErr;
    case kSerialMsgServerStopping:
        FinishSerialDevices();
        return noErr;
    default:
        return CAutoModule::DispatchPlugMessage(message, data);
    }
}

void CUniblitzModule::RegisterShutterDevices()
{
    for (long n = 1; n <= kShutters; ++n) {
        CUniblitzShutter*& slot = itsShutters[size_t(n - 1)];
        if (slot)
            continue;
        auto* shutter = new CUniblitzShutter(kOpenBytes[n - 1], kCloseBytes[n - 1], n);
        try {
            shutter->InitialiseSerialComms();
        } catch (const toolbox::ThreadDisposal&) {
            // The shutter is in no slot yet, so nothing else would delete it. The rethrow keeps a
            // thread's disposal from being swallowed by the handler below.
            delete shutter;
            throw;
        } catch (...) {
            // A shutter the user has given no port is not set up, and that is no failure.
            CPlugLoader own(this);
            if (!shutter->HasNoPort())
                LogFailure(nullptr, nullptr, nullptr);
        }
        // Reached after a failed set-up too: this check, not the exception, decides whether the
        // shutter is kept.
        if (!shutter->CheckComms()) {
            delete shutter;
            continue;
        }
        shutter->RegisterFilterWheel();
        slot = shutter;
    }
}

void CUniblitzModule::DeleteFilterShutterDevices()
{
    device_slots::DeleteTable(itsShutters);
}

void CUniblitzModule::FinishSerialDevices()
{
    for (CUniblitzShutter* shutter : itsShutters) {
        if (shutter)
            shutter->FinishSerialComms();
    }
}
