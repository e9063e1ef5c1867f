/*
 * Drives the controller over USB behind functions that answer error codes. QuilletInitialise
 * watches for two kinds of box and starts a timer: a raw box is sent the firmware and closed, a
 * programmed one is configured and becomes gShim.connected, which the port calls use. The timer
 * polls the USB host and retries boxes that were busy. Inside, a failed transfer travels as
 * TransferFailed, which Answered turns into a code. All state is in the one gShim and nothing here
 * locks it, so the port calls and the timer have to share a thread.
 */
#include "shared/devices/QuilletShim.h"

#include "app/CSessionLog.h"
#include "devices/UsbHost.h"
#include "shared/devices/CZephra2Device.h"
#include "shared/devices/CZephraFirmware.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/events/EventLoopTimers.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

using devices::UsbDevice;
using devices::UsbHost;

enum : uint16_t { kVendorID = 0x1428, kProductIDRaw = 0x0101, kProductIDQuillet = 0x0201, kRelease = 1 };
enum : UInt8 { kInPipe = 1, kOutPipe = 2, kFirmwareRequestType = 0x40, kFirmwareRequest = 0xA0 };
enum : uint16_t { kCpuControl = 0x7F92 };
enum : UInt32 { kInputPort = 1, kOutputPort = 2 };
// The command sits in the top four bits and leaves the lower twelve for an argument, such as a DAC
// code of at most 4095.
enum : uint16_t { kReadInputs = 0x1000, kWriteOutputs = 0x2000, kDac0 = 0x3000, kDac1 = 0x4000, kVersion = 0x7000 };
enum : int { kOpenAttempts = 5 };
constexpr int64_t kBusyRetryMilliseconds = 1000;
constexpr double kPollSeconds = 0.25;
constexpr const char* kPrefix = "Keldorvance ZEPHRA 2 USB - ";

// A transfer that failed: its code, already logged.
struct TransferFailed {
    SInt32 code;
};

// A box another process holds, tried again when its wait is over.
struct WaitingBox {
    std::shared_ptr<UsbDevice> device;
    bool programmed;
    // The number of the attempt to come: 2 after the first busy answer.
    int attempts;
    // Host time in milliseconds from which RetryWaiting may try again.
    int64_t due;
};

struct Shim {
    UsbHost* host = nullptr;
    int rawWatch = -1;
    int programmedWatch = -1;
    // Keeps the box alive for connected, which is a plain pointer to the same device.
    std::shared_ptr<UsbDevice> programmed;
    // The programmed controller while its interface is open: the one the ports talk to.
    UsbDevice* connected = nullptr;
    // The last value sent to the output port; reading that port answers this and does not ask the
    // controller.
    UInt8 ttlOut = 0;
    std::vector<WaitingBox> waiting;
    EventLoopTimerRef timer = nullptr;
    EventLoopTimerUPP timerProc = nullptr;
    std::string firmwarePath;
};

Shim gShim;

void Log(const std::string& line, bool prefixed = true)
{
    CSessionLog::AddDebugLine((prefixed ? kPrefix : "") + line);
}

[[noreturn, gnu::cold]] void Fail(int result)
{
    char line[64];
    std::snprintf(line, sizeof line, "FailCOMErr failed with error 0x%08x", unsigned(result));
    Log(line);
    throw TransferFailed { SInt32(result) };
}

// Any failed transfer is logged and raised as its code.
inline void Check(int result)
{
    if (result != devices::kUsbSuccess) [[unlikely]]
        Fail(result);
}

// The exported functions answer a code and let nothing else out.
template <class Steps> SInt32 Answered(Steps steps)
{
    try {
        steps();
    } catch (const TransferFailed& failure) {
        return failure.code;
    } catch (...) {
        // Any other exception is answered as memFullErr, whatever its cause.
        return memFullErr;
    }
    return noErr;
}

// The command's two bytes, high first, written in one store: the device reads them as one word, which the
// processor cannot forward from two byte stores still on their way to the cache.
inline void SendWord(uint16_t word)
{
    const uint16_t highFirst = std::endian::native == std::endian::little ? __builtin_bswap16(word) : word;
    uint8_t bytes[2];
    // For 0x20A5 the bytes go out as 20, then A5, whichever byte order the machine has.
    std::memcpy(bytes, &highFirst, sizeof bytes);
    Check(gShim.connected->WritePipe(kOutPipe, bytes, 2));
}

// The two bytes that answer a command; 12504 when fewer came.
void ReadReply(uint8_t (&reply)[2])
{
    // Goes in as the room in reply and comes back as the number of bytes received.
    uint32_t length = 2;
    Check(gShim.connected->ReadPipe(kInPipe, reply, length));
    if (length < 2) {
        Log("The controller's answer was cut short");
        throw TransferFailed { kErrSerialBadReply };
    }
}

void CloseProgrammed()
{
    // The interface goes before its device, and connected is cleared before the reset below, which
    // may destroy the device it points to. With nothing open this does nothing.
    if (gShim.connected)
        gShim.connected->CloseInterface();
    gShim.connected = nullptr;
    if (gShim.programmed)
        gShim.programmed->Close();
    gShim.programmed.reset();
}

void ConfigureDevice(UsbDevice& device)
{
    uint8_t count = 0;
    Check(device.ConfigurationCount(count));
    if (count == 0)
        throw TransferFailed { paramErr };
    uint8_t value = 0;
    Check(device.ConfigurationValue(0, value));
    Check(device.SetConfiguration(value));
    uint8_t current = 0;
    Check(device.GetConfiguration(current));
}

int FirmwareWrite(UsbDevice& device, uint16_t address, const std::vector<uint8_t>& data)
{
    return device.ControlWrite(kFirmwareRequestType, kFirmwareRequest, address, 0, data.data(), uint16_t(data.size()));
}

// Holds the processor, loads the image and starts it. A load that fails half way leaves the processor held, so
// that no half-loaded firmware runs; a damaged image is not begun.
void DownloadToDevice(UsbDevice& device)
{
    CZephraFirmware image;
    std::string reason;
    const std::string path = gShim.firmwarePath.empty() ? CZephraFirmware::BundledPath() : gShim.firmwarePath;
    // Returning instead of throwing lets Raw close the box as it does after a normal load.
    if (!image.Read(path, reason)) {
        Log("The firmware image " + path + " " + reason + ": the controller is left unprogrammed");
        return;
    }
    Log("Downloading firmware to device");
    Check(FirmwareWrite(device, kCpuControl, { 1 }));
    for (const CZephraFirmware::Record& record : image.Records())
        Check(FirmwareWrite(device, record.address, record.data));
    Check(FirmwareWrite(device, kCpuControl, { 0 }));
}

const char* DirectionName(uint8_t direction)
{
    static const char* const names[] = { "out", "in", "none", "any" };
    return direction < 4 ? names[direction] : "???";
}

const char* TransferName(uint8_t type)
{
    static const char* const names[] = { "control", "isoc", "bulk", "interrupt" };
    return type < 4 ? names[type] : type == 255 ? "any" : "???";
}

void FindInterfaces(UsbDevice& device)
{
    std::vector<devices::UsbPipeInfo> pipes;
    try {
        Check(device.OpenInterface(pipes));
        // Set as soon as the interface is open, so that the handler below knows to close it if a
        // later step throws.
        gShim.connected = &device;
        Log("Found device interface");
        Log("Interface has " + std::to_string(pipes.size()) + " endpoints", false);
        for (size_t n = 0; n < pipes.size(); ++n) {
            char line[128];
            std::snprintf(line, sizeof line, "PipeRef %zu: direction %s, transfer type %s, maxPacketSize %u", n + 1,
                DirectionName(pipes[n].direction), TransferName(pipes[n].transferType),
                unsigned(pipes[n].maxPacketSize));
            Log(line, false);
        }
    } catch (...) {
        if (gShim.connected)
            device.CloseInterface();
        gShim.connected = nullptr;
        Log("Failed to find device interface");
        throw;
    }
}

void LogFirmwareVersion()
{
    if (!QuilletIsConnected())
        return;
    try {
        SendWord(kVersion);
        uint8_t reply[2] = {};
        ReadReply(reply);
        Log("firmware version is " + std::to_string(reply[0]) + "." + std::to_string(reply[1]));
    } catch (const TransferFailed&) {
        // Logged; the controller works without its version known.
    }
}

void Programmed(const std::shared_ptr<UsbDevice>& device)
{
    device->Reset();
    ConfigureDevice(*device);
    // Recorded before FindInterfaces, so that CloseProgrammed, run by TryOpening on a failure
    // there, has the device to close.
    gShim.programmed = device;
    FindInterfaces(*device);
    // These writes need the interface that FindInterfaces opened. Their answers are not looked at,
    // so a failed one does not stop the set-up. DAC 1 starts in the middle of its range, at 5 of
    // 10 volts, unlike ResetPorts, which sets it to 0.
    QuilletWriteTTLPort(kOutputPort, 0);
    QuilletWriteDAC(0, 0.0);
    QuilletWriteDAC(1, 5.0);
    LogFirmwareVersion();
    Log(gShim.connected ? "Programmed device configured" : "Device interface not found");
}

void Raw(UsbDevice& device)
{
    ConfigureDevice(device);
    DownloadToDevice(device);
    // The loaded box is not used through this device: only one that arrives on the programmed
    // watch gets connected.
    device.Close();
}

bool Identified(const UsbDevice& device, bool programmed)
{
    // The watches select by vendor and product; the release is checked only here.
    return device.VendorID() == kVendorID && device.ProductID() == (programmed ? kProductIDQuillet : kProductIDRaw)
        && device.Release() == kRelease;
}

// One attempt to open a box; one held by another process waits a second, five times in all, without holding the
// thread: the event timer tries it again.
void TryOpening(const std::shared_ptr<UsbDevice>& device, bool programmed, int attempt)
{
    const int opened = device->Open();
    if (opened == devices::kUsbErrorBusy) {
        Log(programmed ? "Programmed device in use, sleep for 1 second and retry..."
                       : "Raw device in use, sleep for 1 second and retry...");
        // Attempts count from 1: a box still busy on the fifth is queued with 6, and RetryWaiting
        // then drops it without opening it. The wait is a minimum, since the timer looks at the
        // boxes only every 0.25 seconds.
        gShim.waiting.push_back(
            WaitingBox { device, programmed, attempt + 1, gShim.host->NowMilliseconds() + kBusyRetryMilliseconds });
        return;
    }
    Check(opened);
    try {
        programmed ? Programmed(device) : Raw(*device);
    } catch (...) {
        if (programmed)
            CloseProgrammed();
        else
            device->Close();
        throw;
    }
}

void Added(const std::shared_ptr<UsbDevice>& device, bool programmed)
{
    Log(programmed ? "Programmed device attached" : "Raw device attached");
    // One controller per process.
    if (programmed && gShim.programmed)
        return;
    if (!Identified(*device, programmed)) {
        Log("The attached device is not a controller this library drives");
        return;
    }
    try {
        TryOpening(device, programmed, 1);
    } catch (...) {
        // Logged; the box is left alone until it is attached again.
    }
}

void Removed(const std::shared_ptr<UsbDevice>& device, bool programmed)
{
    Log(programmed ? "Programmed device removed" : "Raw device removed");
    // A box that is gone must not be opened when its wait ends.
    std::erase_if(gShim.waiting, [&](const WaitingBox& box) { return box.device == device; });
    // Another programmed box may come and go while one is in use; only the removal of the one in
    // use closes it.
    if (programmed && device == gShim.programmed)
        CloseProgrammed();
}

void RetryWaiting()
{
    const int64_t now = gShim.host->NowMilliseconds();
    std::vector<WaitingBox> due;
    // Due boxes are moved to a list of their own first: TryOpening may queue a box again, and
    // growing gShim.waiting while walking it would invalidate the walk.
    std::erase_if(gShim.waiting, [&](const WaitingBox& box) {
        if (box.due > now)
            return false;
        due.push_back(box);
        return true;
    });
    for (const WaitingBox& box : due) {
        if (box.attempts > kOpenAttempts)
            continue;
        try {
            TryOpening(box.device, box.programmed, box.attempts);
        } catch (...) {
            // Logged; the box is left alone.
        }
    }
}

void TimerFired(EventLoopTimerRef, void*)
{
    QuilletHandleEvents();
}

int WatchFor(uint16_t product, bool programmed)
{
    return gShim.host->Watch(
        kVendorID, product, [programmed](const auto& device) { Added(device, programmed); },
        [programmed](const auto& device) { Removed(device, programmed); });
}

void StartTimer()
{
    gShim.timerProc = NewEventLoopTimerUPP(TimerFired);
    // A null timer tells QuilletClose that there is none to remove; the host is then polled only
    // when something else calls QuilletHandleEvents.
    if (InstallEventLoopTimer(GetMainEventLoop(), kPollSeconds, kPollSeconds, gShim.timerProc, nullptr, &gShim.timer)
        != noErr)
        gShim.timer = nullptr;
}

// Codes truncated toward zero; 4095 / 10 V is exact, so the product truncates as the quotient would. At or below
// the lowest voltage (and for a NaN) 0, at or above the top 4095: the clamps are the processor's maximum and
// minimum rather than branches on the voltage, whose mispredictions cost more than the whole conversion.
uint16_t DacCode(double volts, double lowest)
{
    constexpr double kSpan = 10.0;
    constexpr double kCodesPerVolt = 4095 / kSpan;
    // For 0 volts on the -5 to +5 range: 5 * 409.5 = 2047.5, truncated below to 2047.
    const double codes = (volts - lowest) * kCodesPerVolt;
#if defined(__SSE2__)
    // The operand order matters: the maximum answers its second operand when the first is a NaN,
    // which gives 0.
    return uint16_t(_mm_cvttsd_si32(_mm_min_sd(_mm_max_sd(_mm_set_sd(codes), _mm_setzero_pd()), _mm_set_sd(4095.0))));
#else
    const double above = codes > 0.0 ? codes : 0.0;
    return uint16_t(above < 4095.0 ? above : 4095.0);
#endif
}

// The word that sets DAC port 0 (-5 to +5 volts) or 1 (0 to 10 volts).
uint16_t DacWord(UInt32 port, double volts)
{
    static constexpr double kLowest[2] = { -5.0, 0.0 };
    static constexpr uint16_t kCommand[2] = { kDac0, kDac1 };
    // The code never exceeds 0xFFF, so the sum cannot spill into the command bits: port 0 at +5
    // volts gives 0x3FFF, port 1 at 5 volts 0x47FF.
    return uint16_t(kCommand[port] + DacCode(volts, kLowest[port]));
}

} // namespace

void QuilletHandleEvents()
{
    // Closed or never started: there is nothing to poll.
    if (!gShim.host)
        return;
    gShim.host->Poll();
    RetryWaiting();
}

void QuilletUseFirmwareFile(const std::string& path)
{
    gShim.firmwarePath = path;
}

SInt32 QuilletInitialise()
{
    return Answered([] {
        Log("Initialising");
        // Starts are not counted: a second one changes nothing, and one QuilletClose ends them
        // all.
        if (gShim.host)
            return;
        gShim.host = &UsbHost::Shared();
        StartTimer();
        gShim.rawWatch = WatchFor(kProductIDRaw, false);
        // A negative watch number is an error code; the others are passed as 0, since Check takes
        // any value but success for a failure.
        Check(gShim.rawWatch < 0 ? gShim.rawWatch : 0);
        gShim.programmedWatch = WatchFor(kProductIDQuillet, true);
        Check(gShim.programmedWatch < 0 ? gShim.programmedWatch : 0);
    });
}

SInt32 QuilletClose()
{
    return Answered([] {
        Log("Closing");
        CloseProgrammed();
        gShim.ttlOut = 0;
        gShim.waiting.clear();
        // The timer is removed before its procedure is disposed of, so that it cannot fire into a
        // freed one.
        if (gShim.timer)
            RemoveEventLoopTimer(gShim.timer);
        if (gShim.timerProc)
            DisposeEventLoopTimerUPP(gShim.timerProc);
        gShim.timer = nullptr;
        gShim.timerProc = nullptr;
        if (gShim.host) {
            for (int* watch : { &gShim.rawWatch, &gShim.programmedWatch }) {
                if (*watch >= 0)
                    gShim.host->Unwatch(*watch);
                *watch = -1;
            }
        }
        gShim.host = nullptr;
    });
}

Boolean QuilletIsConnected()
{
    return gShim.connected != nullptr;
}

SInt32 QuilletSetTTLDirection(UInt32, UInt32)
{
    return noErr;
}

SInt32 QuilletWriteTTLPort(UInt32 port, UInt8 value)
{
    // Only the output port takes a value; writes to the others count as done, even with no
    // controller attached.
    if (port != kOutputPort)
        return noErr;
    if (!QuilletIsConnected())
        return kErrControllerNotConnected;
    return Answered([value] {
        SendWord(uint16_t(kWriteOutputs + value));
        // Reached only when the transfer succeeded, so ttlOut keeps the last value that was sent.
        gShim.ttlOut = value;
    });
}

SInt32 QuilletReadTTLPort(UInt32 port, UInt8* value)
{
    if (port == kOutputPort) {
        *value = gShim.ttlOut;
        return noErr;
    }
    if (port != kInputPort) {
        *value = 0;
        return noErr;
    }
    if (!QuilletIsConnected())
        return kErrControllerNotConnected;
    return Answered([value] {
        SendWord(kReadInputs);
        uint8_t reply[2] = {};
        // The input state is taken from the second byte of the reply; the first is dropped.
        ReadReply(reply);
        *value = reply[1];
    });
}

SInt32 QuilletWriteDAC(UInt32 port, double volts)
{
    // Also keeps DacWord inside its two-element tables.
    if (port > 1)
        return noErr;
    if (!QuilletIsConnected())
        return kErrControllerNotConnected;
    const uint16_t word = DacWord(port, volts);
    return Answered([word] { SendWord(word); });
}

SInt32 QuilletReadADC(UInt32, UInt32, double* volts)
{
    *volts = 0.0;
    return noErr;
}

SInt32 QuilletWritePipe(UInt8 pipe, void* buffer, UInt32 size)
{
    if (!QuilletIsConnected())
        return kErrControllerNotConnected;
    // The device's own code is answered directly, without the logging that Check does.
    return gShim.connected->WritePipe(pipe, static_cast<const uint8_t*>(buffer), size);
}

SInt32 QuilletReadPipe(UInt8 pipe, void* buffer, UInt32 size)
{
    if (!QuilletIsConnected())
        return kErrControllerNotConnected;
    uint32_t length = size;
    return gShim.connected->ReadPipe(pipe, static_cast<uint8_t*>(buffer), length);
}
