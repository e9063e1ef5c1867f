/*
 * Wraps one libusb device behind calls that answer kUsbSuccess or an error code. The object holds
 * a reference to the device for its whole life, while the handle exists between Open and Close.
 * OpenInterface claims the first interface and records its endpoints; pipe reads and writes then
 * address them by a number starting at 1. Configuration changes, resets and control writes need
 * just the open handle.
 */
#include "devices/LibUsbDevice.h"

#include <libusb.h>

namespace devices {

namespace {

// In milliseconds, for a single transfer. libusb takes 0 as no limit, so a silent device would
// then block the caller.
constexpr unsigned kTransferTimeout = 1000;

// Folds zero and positive results into success and passes negative libusb codes on unchanged.
int Checked(int result)
{
    return result < 0 ? result : kUsbSuccess;
}

} // namespace

LibUsbDevice::LibUsbDevice(libusb_device* device)
    : itsDevice(libusb_ref_device(device))
{
    libusb_device_descriptor descriptor {};
    if (libusb_get_device_descriptor(itsDevice, &descriptor) == 0) {
        itsVendor = descriptor.idVendor;
        itsProduct = descriptor.idProduct;
        itsRelease = descriptor.bcdDevice;
    }
}

LibUsbDevice::~LibUsbDevice()
{
    // The handle has to be closed before the reference to its device is given up.
    Close();
    libusb_unref_device(itsDevice);
}

int LibUsbDevice::Open()
{
    // A second Open succeeds without repeating the probe below.
    if (itsHandle)
        return kUsbSuccess;
    if (const int opened = libusb_open(itsDevice, &itsHandle); opened < 0) {
        // The other methods take a non-null handle to mean open.
        itsHandle = nullptr;
        return opened;
    }
    // Lets libusb detach a kernel driver when an interface is claimed and attach it again on
    // release. The result is ignored because some platforms do not support this.
    libusb_set_auto_detach_kernel_driver(itsHandle, 1);
    // A trial claim to find out whether another program holds interface 0. Busy closes the handle
    // again and fails; other errors are let through, since OpenInterface makes the claim that
    // counts.
    const int claimed = libusb_claim_interface(itsHandle, 0);
    if (claimed == LIBUSB_ERROR_BUSY) {
        Close();
        return kUsbErrorBusy;
    }
    if (claimed == 0)
        libusb_release_interface(itsHandle, 0);
    return kUsbSuccess;
}

void LibUsbDevice::Close()
{
    // The interface must be released while the handle is still open.
    CloseInterface();
    if (itsHandle)
        libusb_close(itsHandle);
    itsHandle = nullptr;
}

int LibUsbDevice::ConfigurationCount(uint8_t& count)
{
    libusb_device_descriptor descriptor {};
    const int result = libusb_get_device_descriptor(itsDevice, &descriptor);
    // The descriptor starts zeroed, so a failed read gives a count of 0.
    count = descriptor.bNumConfigurations;
    return Checked(result);
}

int LibUsbDevice::ConfigurationValue(uint8_t index, uint8_t& value)
{
    libusb_config_descriptor* config = nullptr;
    const int result = libusb_get_config_descriptor(itsDevice, index, &config);
    if (result < 0)
        return result;
    // Copied out before the descriptor is freed; on failure value is left untouched.
    value = config->bConfigurationValue;
    libusb_free_config_descriptor(config);
    return kUsbSuccess;
}

int LibUsbDevice::SetConfiguration(uint8_t value)
{
    // libusb refuses this while an interface is claimed, so it belongs before OpenInterface or
    // after CloseInterface.
    return itsHandle ? Checked(libusb_set_configuration(itsHandle, value)) : kUsbErrorNoDevice;
}

int LibUsbDevice::GetConfiguration(uint8_t& value)
{
    int current = 0;
    const int result = itsHandle ? libusb_get_configuration(itsHandle, &current) : kUsbErrorNoDevice;
    value = uint8_t(current);
    return Checked(result);
}

int LibUsbDevice::Reset()
{
    return itsHandle ? Checked(libusb_reset_device(itsHandle)) : kUsbErrorNoDevice;
}

int LibUsbDevice::ControlWrite(
    uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, const uint8_t* data, uint16_t length)
{
    if (!itsHandle)
        return kUsbErrorNoDevice;
    // libusb takes one non-const buffer type for both directions; with an outgoing request type it
    // just reads the data, which makes the cast harmless.
    const int sent = libusb_control_transfer(
        itsHandle, requestType, request, value, index, const_cast<unsigned char*>(data), length, kTransferTimeout);
    if (sent < 0)
        return sent;
    // A short transfer is an error: 6 bytes sent of 8 gives kUsbErrorIO.
    return sent == length ? kUsbSuccess : kUsbErrorIO;
}

int LibUsbDevice::OpenInterface(std::vector<UsbPipeInfo>& pipes)
{
    if (!itsHandle)
        return kUsbErrorNoDevice;
    libusb_config_descriptor* config = nullptr;
    if (const int result = libusb_get_active_config_descriptor(itsDevice, &config); result < 0)
        return result;
    pipes.clear();
    itsEndpoints.clear();
    // Guards the [0] lookups that follow.
    if (config->bNumInterfaces == 0 || config->interface[0].num_altsetting == 0) {
        libusb_free_config_descriptor(config);
        return kUsbErrorNotFound;
    }
    const libusb_interface_descriptor& first = config->interface[0].altsetting[0];
    for (int n = 0; n < first.bNumEndpoints; ++n) {
        const libusb_endpoint_descriptor& endpoint = first.endpoint[n];
        UsbPipeInfo info;
        // Bit 7 of the address gives the direction: 0x81 is incoming (1), 0x02 outgoing (0).
        info.direction = (endpoint.bEndpointAddress & LIBUSB_ENDPOINT_IN) ? 1 : 0;
        info.transferType = endpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK;
        info.maxPacketSize = endpoint.wMaxPacketSize;
        pipes.push_back(info);
        // Stored in the same order as the pipes, so entry n of both lists describes pipe n + 1.
        itsEndpoints.push_back(endpoint.bEndpointAddress);
    }
    // Taken now because first points into the descriptor freed on the next line.
    const int number = first.bInterfaceNumber;
    libusb_free_config_descriptor(config);
    if (const int claimed = libusb_claim_interface(itsHandle, number); claimed < 0)
        return claimed;
    itsInterface = number;
    itsPipes = pipes;
    return kUsbSuccess;
}

void LibUsbDevice::CloseInterface()
{
    if (itsHandle && itsInterface >= 0)
        libusb_release_interface(itsHandle, itsInterface);
    // -1 means no interface is claimed, which makes a repeated call harmless and turns pipe
    // transfers away.
    itsInterface = -1;
}

bool LibUsbDevice::Endpoint(uint8_t pipe, uint8_t& address, bool& interrupt) const
{
    // Pipe numbers run from 1 to the number of endpoints; 0 is refused before the subtraction
    // below.
    if (itsInterface < 0 || pipe < 1 || pipe > itsEndpoints.size())
        return false;
    address = itsEndpoints[pipe - 1];
    interrupt = itsPipes[pipe - 1].transferType == LIBUSB_TRANSFER_TYPE_INTERRUPT;
    return true;
}

int LibUsbDevice::WritePipe(uint8_t pipe, const uint8_t* data, uint32_t length)
{
    uint8_t address = 0;
    bool interrupt = false;
    if (!Endpoint(pipe, address, interrupt))
        return kUsbErrorNotFound;
    int sent = 0;
    auto* bytes = const_cast<unsigned char*>(data);
    // Interrupt endpoints get their own call; any other type is sent as bulk.
    const int result = interrupt
        ? libusb_interrupt_transfer(itsHandle, address, bytes, int(length), &sent, kTransferTimeout)
        : libusb_bulk_transfer(itsHandle, address, bytes, int(length), &sent, kTransferTimeout);
    if (result < 0)
        return result;
    return uint32_t(sent) == length ? kUsbSuccess : kUsbErrorIO;
}

int LibUsbDevice::ReadPipe(uint8_t pipe, uint8_t* data, uint32_t& length)
{
    uint8_t address = 0;
    bool interrupt = false;
    if (!Endpoint(pipe, address, interrupt))
        return kUsbErrorNotFound;
    int read = 0;
    const int result = interrupt
        ? libusb_interrupt_transfer(itsHandle, address, data, int(length), &read, kTransferTimeout)
        : libusb_bulk_transfer(itsHandle, address, data, int(length), &read, kTransferTimeout);
    // On return length holds the bytes that arrived, even after an error such as a time-out.
    // Unlike a short write, a short read counts as success, so callers must check it.
    length = uint32_t(read);
    return Checked(result);
}

} // namespace devices
