#pragma once

// One USB device as the drivers see it: its identity, opened for the one process that may use it, configured,
// written to with vendor requests on its default pipe, and talked to over the pipes of its first interface
// (numbered from 1 in the order of its endpoints). Every operation answers 0 or one of the host's negative codes;
// a device that is gone answers kNoDevice.

#include <cstdint>
#include <vector>

namespace devices {

enum : int {
    kUsbSuccess = 0,
    kUsbErrorIO = -1,
    kUsbErrorInvalid = -2,
    kUsbErrorAccess = -3,
    kUsbErrorNoDevice = -4,
    kUsbErrorNotFound = -5,
    // Another process holds the device.
    kUsbErrorBusy = -6,
    kUsbErrorTimeout = -7,
    kUsbErrorPipe = -9
};

struct UsbPipeInfo {
    // 0 out (host to device), 1 in.
    uint8_t direction = 0;
    // 0 control, 1 isochronous, 2 bulk, 3 interrupt.
    uint8_t transferType = 0;
    uint16_t maxPacketSize = 0;
};

class UsbDevice {
public:
    virtual ~UsbDevice() = default;

    virtual uint16_t VendorID() const = 0;
    virtual uint16_t ProductID() const = 0;
    virtual uint16_t Release() const = 0;

    virtual int Open() = 0;
    virtual void Close() = 0;
    virtual int ConfigurationCount(uint8_t& count) = 0;
    virtual int ConfigurationValue(uint8_t index, uint8_t& value) = 0;
    virtual int SetConfiguration(uint8_t value) = 0;
    virtual int GetConfiguration(uint8_t& value) = 0;
    virtual int Reset() = 0;
    virtual int ControlWrite(
        uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, const uint8_t* data, uint16_t length)
        = 0;
    // Claims the first interface; its pipes, in order.
    virtual int OpenInterface(std::vector<UsbPipeInfo>& pipes) = 0;
    virtual void CloseInterface() = 0;
    virtual int WritePipe(uint8_t pipe, const uint8_t* data, uint32_t length) = 0;
    // length: the bytes asked for in, those read out.
    virtual int ReadPipe(uint8_t pipe, uint8_t* data, uint32_t& length) = 0;
};

} // namespace devices
