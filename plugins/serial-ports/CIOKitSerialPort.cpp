#include "CIOKitSerialPort.h"

#include "ArbitraryLineSpeed.h"
#include "SerialServerGlobals.h"

#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// How long a wait answers at once to every chance of running, before it sleeps from tick to tick.
constexpr UInt64 kEagerWaitMicroseconds = 2000;
// How often a sleeping wait asks whether the line is still quiet: about a tick.
constexpr UInt64 kQuietPollMicroseconds = 1000000 / 60;

struct BaudRate {
    SInt32 rate;
    speed_t speed;
};

constexpr BaudRate kBaudRates[] = { { 50, B50 }, { 75, B75 }, { 110, B110 }, { 134, B134 }, { 150, B150 },
    { 200, B200 }, { 300, B300 }, { 600, B600 }, { 1200, B1200 }, { 1800, B1800 }, { 2400, B2400 }, { 4800, B4800 },
    { 9600, B9600 }, { 19200, B19200 }, { 38400, B38400 }, { 57600, B57600 }, { 115200, B115200 }, { 230400, B230400 },
    { 460800, B460800 }, { 500000, B500000 }, { 576000, B576000 }, { 921600, B921600 }, { 1000000, B1000000 },
    { 1152000, B1152000 }, { 1500000, B1500000 }, { 2000000, B2000000 } };

// The terminal's speed value of a rate; a rate it does not know fails as the system would (EINVAL). A rate set as
// an arbitrary one stands on the nearest constant until it is applied.
speed_t SpeedOf(SInt32 rate)
{
    if (arbitrary_line_speed::IsArbitrary(rate))
        return B38400;
    for (const BaudRate& entry : kBaudRates) {
        if (entry.rate == rate)
            return entry.speed;
    }
    Failure(EINVAL, 0);
}

[[noreturn]] void SystemFailure()
{
    Failure(errno, 0);
}

bool TicksPassed(UInt32 deadline)
{
    return SInt32(TickCount() - deadline) > 0;
}

void AddFraming(termios& settings, const CSerialPortConfig& config)
{
    switch (config.GetParity()) {
    case CSerialPortConfig::kOddParity:
        settings.c_cflag |= PARENB | PARODD;
        break;
    case CSerialPortConfig::kEvenParity:
        settings.c_cflag |= PARENB;
        break;
    default:
        break;
    }
    // The size field is replaced, not added to: raw mode leaves CS8 in it.
    static constexpr tcflag_t kSizes[] = { CS5, CS6, CS7, CS8 };
    SInt32 dataBits = config.GetDataBits();
    if (dataBits >= 0 && dataBits <= 3) {
        settings.c_cflag &= ~tcflag_t(CSIZE);
        settings.c_cflag |= kSizes[dataBits];
    }
    if (config.GetStopBits() == CSerialPortConfig::kTwoStopBits)
        settings.c_cflag |= CSTOPB;
}

void AddHandshake(termios& settings, const CSerialPortConfig& config)
{
    switch (config.GetHandshake()) {
    case CSerialPortConfig::kSoftwareHandshake:
        settings.c_iflag |= IXON | IXOFF;
        settings.c_cc[VSTART] = 17;
        settings.c_cc[VSTOP] = 19;
        break;
    case CSerialPortConfig::kHardwareHandshake:
        settings.c_cflag |= CRTSCTS;
        break;
    default:
        break;
    }
}

} // namespace

CIOKitSerialPort::CIOKitSerialPort(const CBetterString& name, const CBetterString& devicePath)
    : itsDevicePath(devicePath)
{
    itsName = name;
}

CIOKitSerialPort::~CIOKitSerialPort()
{
    if (itsDescriptor >= 0)
        ::close(itsDescriptor);
    itsDescriptor = -1;
}

void CIOKitSerialPort::RequireLine()
{
    RestoreLine();
    if (itsDescriptor < 0)
        Failure(kErrSerialNoPort, 0);
}

void CIOKitSerialPort::OpenPortSelf()
{
    QX_ASSERT(itsDescriptor < 0);
    int descriptor = ::open(itsDevicePath, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        FailOpen(errno);
    if (::ioctl(descriptor, TIOCEXCL) != 0) {
        int error = errno;
        ::close(descriptor);
        FailOpen(error);
    }
    itsDescriptor = descriptor;
    itsLookAheadPresent = false;
}

void CIOKitSerialPort::FailOpen(int error) const
{
    CBetterString text = SerialServerText(kPortNotOpenedText);
    const char* reason = ::strerrordesc_np(error);
    text.Replace("^1", itsDevicePath);
    text.Replace("^2", CBetterString(reason ? reason : ""));
    Failure(error, text.length() > 0 ? SpecifyOwnText(std::string(text.View()).c_str()) : 0);
}

void CIOKitSerialPort::ClosePortSelf()
{
    if (itsDescriptor < 0)
        return;
    ::ioctl(itsDescriptor, TIOCNXCL);
    ::close(itsDescriptor);
    itsDescriptor = -1;
    itsLookAheadPresent = false;
}

void CIOKitSerialPort::LineLost(int error)
{
    LoseLine();
    Failure(error, 0);
}

termios CIOKitSerialPort::TerminalSettings(const CSerialPortConfig& config)
{
    termios settings {};
    ::cfmakeraw(&settings);
    speed_t speed = SpeedOf(config.GetBaudRate());
    if (::cfsetispeed(&settings, speed) != 0 || ::cfsetospeed(&settings, speed) != 0)
        SystemFailure();
    AddFraming(settings, config);
    AddHandshake(settings, config);
    settings.c_cflag |= CREAD | CLOCAL;
    return settings;
}

void CIOKitSerialPort::ConfigChanged()
{
    if (itsDescriptor < 0)
        return;
    termios settings = TerminalSettings(itsConfig);
    if (::tcsetattr(itsDescriptor, TCSAFLUSH, &settings) != 0)
        SystemFailure();
    const SInt32 rate = itsConfig.GetBaudRate();
    if (arbitrary_line_speed::IsArbitrary(rate)) {
        if (int error = arbitrary_line_speed::Apply(itsDescriptor, rate))
            Failure(error, 0);
    }
}

void CIOKitSerialPort::FlushInputBuffer()
{
    RestoreLine();
    if (itsDescriptor < 0)
        return;
    itsLookAheadPresent = false;
    if (::tcflush(itsDescriptor, TCIFLUSH) != 0)
        LineLost(errno);
}

void CIOKitSerialPort::Pause(UInt64 waitStart, short events, UInt32 deadline)
{
    if (toolbox::UsingVirtualClock()) {
        PauseInRealTime(events);
        return;
    }
    UInt64 now = toolbox::UpTimeMicroseconds();
    UInt32 tick = toolbox::TicksAt(now);
    UInt64 nextTick = toolbox::StartOfTick(UInt64(tick) + 1);
    int toNextTick = int((nextTick - now + 999) / 1000);
    if (toolbox::AnyThreadReady())
        CThread::Yield(0);
    if (IsPosterWaiting()) {
        pollfd line = { itsDescriptor, events, 0 };
        ::poll(&line, 1, toNextTick);
    } else if (now - waitStart < kEagerWaitMicroseconds) {
        CThread::Yield(0);
    } else if (events != 0) {
        itsQuietDeadline = deadline;
        itsQuietEvents = events;
        CThread::SleepCondition quiet;
        quiet.stillWaiting = LineQuiet;
        quiet.param = this;
        quiet.period = kQuietPollMicroseconds;
        quiet.descriptor = itsDescriptor;
        quiet.events = events;
        SInt32 ticksLeft = SInt32(deadline - tick) + 1;
        quiet.until = toolbox::StartOfTick(UInt64(tick) + UInt64(std::max<SInt32>(ticksLeft, 0)) + 2);
        CThread::SleepWhile((unsigned long)toNextTick, quiet);
    } else {
        CThread::SleepMS((unsigned long)toNextTick);
    }
}

// Under a test's virtual clock nothing else moves time on while a line is waited for: the wait takes real time,
// at most a tick of it, and the clock follows, so that a device that stays silent still runs out its time-out.
void CIOKitSerialPort::PauseInRealTime(short events)
{
    if (toolbox::AnyThreadReady())
        CThread::Yield(0);
    const auto start = std::chrono::steady_clock::now();
    pollfd line = { itsDescriptor, events, 0 };
    ::poll(&line, 1, events != 0 ? int(kQuietPollMicroseconds / 1000) : 1);
    const auto waited = std::chrono::steady_clock::now() - start;
    toolbox::AdvanceClock(UInt64(std::chrono::duration_cast<std::chrono::microseconds>(waited).count()));
}

// Asked at each tick of a sleeping wait: the line stays quiet while nothing is to be read (or written), the line
// has not hung up, the command is not stopped and its deadline has not come.
bool CIOKitSerialPort::LineQuiet(void* param)
{
    auto* port = static_cast<CIOKitSerialPort*>(param);
    if (port->itsDescriptor < 0 || port->AbortRequested() || TicksPassed(port->itsQuietDeadline))
        return false;
    pollfd line = { port->itsDescriptor, port->itsQuietEvents, 0 };
    return ::poll(&line, 1, 0) == 0;
}

bool CIOKitSerialPort::PeekByte()
{
    for (;;) {
        ssize_t got = ::read(itsDescriptor, &itsLookAheadByte, 1);
        if (got == 1) {
            itsLookAheadPresent = true;
            return true;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return false;
        // An end of file on a raw line, or an error: the line is gone (an unplugged adapter, a peer that closed).
        LineLost(got < 0 ? errno : EIO);
    }
}

void CIOKitSerialPort::WaitForData(UInt32 ticks)
{
    RequireLine();
    UInt32 deadline = TickCount() + ticks;
    UInt64 waitStart = toolbox::UpTimeMicroseconds();
    itsLookAheadPresent = false;
    for (;;) {
        if (PeekByte())
            return;
        if (AbortRequested())
            Failure(kErrSerialCancelled, 0);
        if (TicksPassed(deadline))
            Failure(kErrSerialTimeout, 0);
        Pause(waitStart, POLLIN, deadline);
    }
}

void CIOKitSerialPort::WriteData(const void* bytes, UInt32 length)
{
    RequireLine();
    auto* next = static_cast<const UInt8*>(bytes);
    UInt32 left = length;
    UInt32 deadline = TickCount() + GetWriteTimeout();
    UInt64 waitStart = toolbox::UpTimeMicroseconds();
    while (left > 0) {
        ssize_t written = ::write(itsDescriptor, next, left);
        if (written > 0) {
            next += written;
            left -= UInt32(written);
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            LineLost(errno);
        if (AbortRequested())
            Failure(kErrSerialCancelled, 0);
        if (TicksPassed(deadline))
            SendHeld();
        Pause(waitStart, POLLOUT, deadline);
    }
    WaitUntilSent(waitStart, deadline);
}

void CIOKitSerialPort::WaitUntilSent(UInt64 waitStart, UInt32 deadline)
{
    // The bytes leave at the device's pace, and never while it holds the line back by its flow control: wait for
    // them until the command's deadline, as for the write itself, not in tcdrain, which can wait for ever.
    for (;;) {
        int queued = 0;
        if (::ioctl(itsDescriptor, TIOCOUTQ, &queued) != 0) {
            if (errno == EINTR)
                continue;
            LineLost(errno);
        }
        if (queued <= 0)
            return;
        if (AbortRequested())
            Failure(kErrSerialCancelled, 0);
        if (TicksPassed(deadline))
            SendHeld();
        Pause(waitStart, 0, deadline);
    }
}

void CIOKitSerialPort::SendHeld()
{
    ++itsSendsHeld;
    Failure(kErrSerialTimeout, 0);
}

void CIOKitSerialPort::ReadData(void* buffer, UInt32 length)
{
    RequireLine();
    if (length == 0)
        return;
    auto* out = static_cast<UInt8*>(buffer);
    if (itsLookAheadPresent) {
        itsLookAheadPresent = false;
        *out++ = itsLookAheadByte;
        ++itsBytesHeard;
        if (--length == 0)
            return;
    }
    ssize_t got;
    do {
        got = ::read(itsDescriptor, out, length);
    } while (got < 0 && errno == EINTR);
    if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        LineLost(errno);
    // An end of file: the line hung up under the reply (a waiting read finds it on its next look).
    if (got == 0)
        LineLost(EIO);
    if (got > 0)
        itsBytesHeard += UInt64(got);
    if (got < 0 || UInt32(got) < length)
        Failure(kErrSerialTimeout, 0);
}
