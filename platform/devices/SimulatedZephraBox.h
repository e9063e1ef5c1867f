#pragma once

// The Zephra 2 USB box as a simulated device: vendor 0x1428, product 0x0101 until its firmware has been loaded
// and started (the vendor request 0xA0 writes program memory; a 1 written to 0x7F92 holds the processor, a 0
// releases it), then 0x0201, when it leaves the bus and comes back programmed. The programmed box takes 16-bit
// words on pipe 2 (high byte first): 0x1000 asks for the TTL inputs, 0x2000 + v sets the TTL outputs, 0x3000 and
// 0x4000 + code set DAC 0 and DAC 1, 0x7000 asks for the firmware's version; the answers, two bytes, are read
// from pipe 1. It records what it was sent. It can be held by another process, fail its transfers, answer
// short or be unplugged in the middle of a transfer.

#include "devices/UsbDevice.h"

#include <memory>
#include <optional>
#include <vector>

namespace devices {

class SimulatedUsbHost;

class SimulatedZephraBox : public UsbDevice, public std::enable_shared_from_this<SimulatedZephraBox> {
public:
    enum : uint16_t { kVendor = 0x1428, kRawProduct = 0x0101, kProgrammedProduct = 0x0201 };
    enum : uint16_t { kCpuControl = 0x7F92 };

    struct Request {
        uint8_t requestType;
        uint8_t request;
        uint16_t value;
        uint16_t index;
        std::vector<uint8_t> data;
    };

    explicit SimulatedZephraBox(bool programmed);

    uint16_t VendorID() const override { return kVendor; }
    uint16_t ProductID() const override { return itsProgrammed ? kProgrammedProduct : kRawProduct; }
    uint16_t Release() const override { return 1; }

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

    // Set by the host the box is attached to; null once it left.
    void PlugInto(SimulatedUsbHost* host) { itsHost = host; }
    bool Attached() const { return itsHost != nullptr; }

    // Held by another process for that many opens (-1: for ever).
    void SetBusyOpens(int opens) { itsBusyOpens = opens; }
    // Every pipe transfer and vendor request fails with kUsbErrorPipe.
    void SetFailing(bool failing) { itsFailing = failing; }
    // Answers one byte where two are asked for.
    void SetShortReplies(bool shortReplies) { itsShortReplies = shortReplies; }
    // Leaves the bus at the n-th transfer from now, which then fails.
    void UnplugAfter(int transfers) { itsTransfersLeft = transfers; }
    void SetInputs(uint8_t inputs) { itsInputs = inputs; }
    void SetVersion(uint8_t major, uint8_t minor);

    const std::vector<Request>& Requests() const { return itsRequests; }
    const std::vector<uint16_t>& Words() const { return itsWords; }
    void ForgetTraffic();
    // The host's clock at each attempt to open the box.
    const std::vector<int64_t>& OpenAttempts() const { return itsOpenAttempts; }
    bool IsOpen() const { return itsOpen; }
    bool ProcessorHeld() const { return itsHeld; }
    uint8_t Outputs() const { return itsOutputs; }
    uint16_t DacCode(int dac) const { return itsDacs[dac != 0]; }

private:
    // A transfer may go: the box is there, and is not unplugged by this one.
    int Reachable();
    void Obey(uint16_t word);

    SimulatedUsbHost* itsHost = nullptr;
    bool itsProgrammed;
    bool itsOpen = false;
    bool itsHeld = false;
    bool itsInterfaceOpen = false;
    int itsBusyOpens = 0;
    bool itsFailing = false;
    bool itsShortReplies = false;
    int itsTransfersLeft = -1;
    uint8_t itsConfiguration = 0;
    uint8_t itsInputs = 0;
    uint8_t itsOutputs = 0;
    uint16_t itsDacs[2] = { 0, 0 };
    uint8_t itsVersion[2] = { 1, 2 };
    std::optional<std::vector<uint8_t>> itsReply;
    std::vector<Request> itsRequests;
    std::vector<uint16_t> itsWords;
    std::vector<int64_t> itsOpenAttempts;
};

} // namespace devices
