#pragma once

// The USB host over libusb: its hot-plug callbacks stand for the system's device notifications. libusb is started
// at the first watch; a machine without USB (or without hot-plug) answers that watch with libusb's error.

#include "devices/UsbHost.h"
#include "devices/UsbNotices.h"

#include <map>

struct libusb_context;
struct libusb_device;

namespace devices {

class LibUsbDevice;

class LibUsbHost : public UsbHost {
public:
    LibUsbHost() = default;
    ~LibUsbHost() override;
    LibUsbHost(const LibUsbHost&) = delete;
    LibUsbHost& operator=(const LibUsbHost&) = delete;

    int Watch(uint16_t vendor, uint16_t product, Notice arrived, Notice left) override;
    void Unwatch(int watch) override;
    void Poll() override;
    int64_t NowMilliseconds() override;

    // What libusb's callback heard: queued, and told at Poll.
    void Heard(int watch, libusb_device* device, bool arrived);

private:
    std::shared_ptr<UsbDevice> DeviceFor(libusb_device* device);

    libusb_context* itsContext = nullptr;
    UsbNotices itsNotices;
    // The callback registration of each watch.
    std::map<int, int> itsHandles;
    std::map<libusb_device*, std::shared_ptr<UsbDevice>> itsDevices;
};

} // namespace devices
