#pragma once

// The computer's USB host as the drivers see it: devices of one vendor and product are announced as they are
// attached (and, when the watch starts, those attached already) and as they leave, always on the thread that
// calls Poll. A driver that must wait for a device asks the host's clock, so that a simulated host can run time on.
// Two hosts: libusb's, and a simulated one for tests and for users without the hardware. The program uses the
// simulated host when QUORVEX_USB starts with "simulated" (see SimulatedUsbHost), else libusb's.

#include "devices/UsbDevice.h"

#include <functional>
#include <memory>

namespace devices {

class UsbHost {
public:
    using Notice = std::function<void(const std::shared_ptr<UsbDevice>& device)>;

    virtual ~UsbHost() = default;

    // Announces the matching devices attached now to arrived, at once, and later ones, and those that leave to
    // left, at Poll. Answers the watch's number for Unwatch, or a negative code when the host cannot watch.
    virtual int Watch(uint16_t vendor, uint16_t product, Notice arrived, Notice left) = 0;
    virtual void Unwatch(int watch) = 0;
    // Delivers what happened since the last call.
    virtual void Poll() = 0;
    // Milliseconds on the host's clock.
    virtual int64_t NowMilliseconds() = 0;

    // The host the program uses; Use replaces it (null: back to the one the environment names).
    static UsbHost& Shared();
    static void Use(UsbHost* host);
};

} // namespace devices
