/*
 * Plays the box's side of the USB traffic. Every transfer first passes Reachable, which applies
 * the unplugging and failure settings; ControlWrite then handles firmware loading, and WritePipe
 * hands each word to Obey, which may leave a reply for ReadPipe to fetch. Pipe transfers need Open
 * and then OpenInterface. Starting loaded firmware closes the box, so the driver has to open it
 * again.
 */
#include "devices/SimulatedZephraBox.h"

#include "devices/SimulatedUsbHost.h"

#include <algorithm>

namespace devices {

namespace {

enum : uint8_t { kVendorOut = 0x40, kFirmwareLoad = 0xA0, kInPipe = 1, kOutPipe = 2 };
enum : uint16_t { kCommandMask = 0xF000, kDataMask = 0x0FFF };

} // namespace

SimulatedZephraBox::SimulatedZephraBox(bool programmed)
    : itsProgrammed(programmed)
{
}

int SimulatedZephraBox::Open()
{
    if (!Attached())
        return kUsbErrorNoDevice;
    // Recorded before the busy check, so refused attempts count too.
    itsOpenAttempts.push_back(itsHost->NowMilliseconds());
    // A count of 2 refuses two opens and lets the third through; -1 is not counted down and
    // refuses them all.
    if (itsBusyOpens != 0) {
        if (itsBusyOpens > 0)
            --itsBusyOpens;
        return kUsbErrorBusy;
    }
    itsOpen = true;
    return kUsbSuccess;
}

void SimulatedZephraBox::Close()
{
    CloseInterface();
    itsOpen = false;
}

int SimulatedZephraBox::ConfigurationCount(uint8_t& count)
{
    count = 1;
    return Attached() ? kUsbSuccess : kUsbErrorNoDevice;
}

int SimulatedZephraBox::ConfigurationValue(uint8_t index, uint8_t& value)
{
    value = 1;
    return index == 0 ? kUsbSuccess : kUsbErrorNotFound;
}

int SimulatedZephraBox::SetConfiguration(uint8_t value)
{
    if (!itsOpen)
        return kUsbErrorNoDevice;
    itsConfiguration = value;
    return kUsbSuccess;
}

int SimulatedZephraBox::GetConfiguration(uint8_t& value)
{
    value = itsConfiguration;
    return itsOpen ? kUsbSuccess : kUsbErrorNoDevice;
}

int SimulatedZephraBox::Reset()
{
    return itsOpen ? kUsbSuccess : kUsbErrorNoDevice;
}

int SimulatedZephraBox::Reachable()
{
    if (!Attached() || !itsOpen)
        return kUsbErrorNoDevice;
    // After UnplugAfter(3) two transfers pass and the third detaches the box. The counter is set
    // to -1 first, which switches the countdown off. Detaching needs shared_from_this, so the box
    // must be owned by a shared_ptr.
    if (itsTransfersLeft > 0 && --itsTransfersLeft == 0) {
        itsTransfersLeft = -1;
        itsHost->Detach(shared_from_this());
        return kUsbErrorNoDevice;
    }
    return itsFailing ? kUsbErrorPipe : kUsbSuccess;
}

int SimulatedZephraBox::ControlWrite(
    uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, const uint8_t* data, uint16_t length)
{
    if (const int reachable = Reachable(); reachable != kUsbSuccess)
        return reachable;
    // Refusing a zero length also guarantees that data[0] below exists.
    if (requestType != kVendorOut || request != kFirmwareLoad || length == 0)
        return kUsbErrorPipe;
    itsRequests.push_back(Request { requestType, request, value, index, std::vector<uint8_t>(data, data + length) });
    if (value != kCpuControl)
        return kUsbSuccess;
    const bool hold = data[0] != 0;
    // Only a release that follows a hold starts the firmware; writing 0 to a processor that was
    // not held changes nothing.
    const bool start = itsHeld && !hold;
    itsHeld = hold;
    if (start && !itsProgrammed) {
        // The loaded firmware runs: the box leaves the bus and comes back as the programmed box.
        const uint16_t before = ProductID();
        itsProgrammed = true;
        itsOpen = false;
        itsHost->Reenumerate(shared_from_this(), before);
    }
    return kUsbSuccess;
}

int SimulatedZephraBox::OpenInterface(std::vector<UsbPipeInfo>& pipes)
{
    if (!itsOpen)
        return kUsbErrorNoDevice;
    // The order sets the pipe numbers: the first entry is pipe 1, bulk in, and the second pipe 2,
    // bulk out, matching kInPipe and kOutPipe.
    pipes = { UsbPipeInfo { 1, 2, 64 }, UsbPipeInfo { 0, 2, 64 } };
    itsInterfaceOpen = true;
    return kUsbSuccess;
}

void SimulatedZephraBox::CloseInterface()
{
    itsInterfaceOpen = false;
}

void SimulatedZephraBox::SetVersion(uint8_t major, uint8_t minor)
{
    itsVersion[0] = major;
    itsVersion[1] = minor;
}

void SimulatedZephraBox::ForgetTraffic()
{
    // Clears the records only; the outputs, the DAC codes and an unread reply stay.
    itsRequests.clear();
    itsWords.clear();
    itsOpenAttempts.clear();
}

void SimulatedZephraBox::Obey(uint16_t word)
{
    const uint16_t data = word & kDataMask;
    // The top four bits pick the command and the low twelve are its value: 0x3ABC sets DAC 0 to
    // 0xABC. The outputs keep just the low eight bits. A new question replaces a reply not yet
    // read, and the inputs are those at the time of asking.
    switch (word & kCommandMask) {
    case 0x1000:
        itsReply = std::vector<uint8_t> { 0, itsInputs };
        break;
    case 0x2000:
        itsOutputs = uint8_t(data);
        break;
    case 0x3000:
        itsDacs[0] = data;
        break;
    case 0x4000:
        itsDacs[1] = data;
        break;
    case 0x7000:
        itsReply = std::vector<uint8_t> { itsVersion[0], itsVersion[1] };
        break;
    default:
        break;
    }
}

int SimulatedZephraBox::WritePipe(uint8_t pipe, const uint8_t* data, uint32_t length)
{
    if (const int reachable = Reachable(); reachable != kUsbSuccess)
        return reachable;
    if (!itsInterfaceOpen || pipe != kOutPipe || length != 2)
        return kUsbErrorPipe;
    const uint16_t word = uint16_t(data[0] << 8 | data[1]);
    itsWords.push_back(word);
    Obey(word);
    return kUsbSuccess;
}

int SimulatedZephraBox::ReadPipe(uint8_t pipe, uint8_t* data, uint32_t& length)
{
    const uint32_t asked = length;
    // Zeroed before any check, so that a failed read reports no bytes.
    length = 0;
    if (const int reachable = Reachable(); reachable != kUsbSuccess)
        return reachable;
    if (!itsInterfaceOpen || pipe != kInPipe)
        return kUsbErrorPipe;
    if (!itsReply)
        return kUsbErrorTimeout;
    const uint32_t size = std::min<uint32_t>(asked, itsShortReplies ? 1 : uint32_t(itsReply->size()));
    std::copy(itsReply->begin(), itsReply->begin() + size, data);
    length = size;
    // One read uses up the whole reply, even if fewer bytes were asked for; the next read times
    // out until another question is sent.
    itsReply.reset();
    return kUsbSuccess;
}

} // namespace devices
