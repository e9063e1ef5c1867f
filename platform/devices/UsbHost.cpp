/*
 * Picks the host for the whole program: the one given to Use, else one built from the environment.
 */
#include "devices/UsbHost.h"

#include "devices/LibUsbHost.h"
#include "devices/SimulatedUsbHost.h"

#include <cstdlib>
#include <cstring>

namespace devices {

namespace {

UsbHost* gChosen = nullptr;

UsbHost& FromEnvironment()
{
    // Built at the first call and kept, so later changes to the variable have no effect.
    static std::unique_ptr<UsbHost> host = []() -> std::unique_ptr<UsbHost> {
        const char* setting = std::getenv("QUORVEX_USB");
        if (setting && std::strncmp(setting, "simulated", 9) == 0)
            return SimulatedUsbHost::FromSetting(setting);
        return std::make_unique<LibUsbHost>();
    }();
    return *host;
}

} // namespace

UsbHost& UsbHost::Shared()
{
    return gChosen ? *gChosen : FromEnvironment();
}

void UsbHost::Use(UsbHost* host)
{
    // Not owned: the caller keeps it alive while chosen.
    gChosen = host;
}

} // namespace devices
