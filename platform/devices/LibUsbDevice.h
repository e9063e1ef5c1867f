#pragma once

// A USB device reached through libusb. Opening it also tries to claim its first interface, so that a device
// another process has claimed answers kUsbErrorBusy at once, as the drivers expect of a device in use.

#include "devices/UsbDevice.h"

struct libusb_device;
struct libusb_device_handle;

namespace devices {

class LibUsbDevice : public UsbDevice {
public:
    // Keeps a reference on the device.
    explicit LibUsbDevice(libusb_device* device);
    ~LibUsbDevice() override;
    LibUsbDevice(const LibUsbDevice&) = delete;
    LibUsbDevice& operator=(const LibUsbDevice&) = delete;

    uint16_t VendorID() const override { return itsVendor; }
    uint16_t ProductID() const override { return itsProduct; }
    uint16_t Release() const override { return itsRelease; }

    int Open() override;
    void Close() override;
    int ConfigurationCount(uint8_t& count) override;
    int ConfigurationValue(uint8_t index, uint8_t& value) override;
    int SetConfiguration(uint8_t value) override;
    int GetConfiguration(uint8_t& value) override;
    int Reset() override;
    int ControlWrite(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, const uint8_t* data,
        uint16_t length) override;
    int OpenInterface(std::vector<UsbPipeInfo>& pipes) override;
    void CloseInterface() override;
    int WritePipe(uint8_t pipe, const uint8_t* data, uint32_t length) override;
    int ReadPipe(uint8_t pipe, uint8_t* data, uint32_t& length) override;

    libusb_device* Device() const { return itsDevice; }

private:
    // The endpoint of a pipe and whether it is an interrupt pipe; false for a pipe the interface lacks.
    bool Endpoint(uint8_t pipe, uint8_t& address, bool& interrupt) const;

    libusb_device* itsDevice;
    libusb_device_handle* itsHandle = nullptr;
    uint16_t itsVendor = 0;
    uint16_t itsProduct = 0;
    uint16_t itsRelease = 0;
    int itsInterface = -1;
    std::vector<uint8_t> itsEndpoints;
    std::vector<UsbPipeInfo> itsPipes;
};

} // namespace devices
