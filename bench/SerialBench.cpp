// Speed of the serial line: a round trip of a 1-byte command and its 1-byte reply through a device's command
// queue, posted and waited for as a driver does, against a plain poll/write/read loop on the same pseudo-terminal
// in the same run (the "ratio" counter: our time over the loop's; goal within 1.2 times); and what 4 queues cost
// while each waits 10 seconds on a silent device (the "cpu_percent" counter: processor time over wall time;
// goal under 1 % of a core).

#include "Alternating.h"

#include "CIOKitSerialPort.h"
#include "CSerialCommand.h"
#include "CSerialCommandQueue.h"
#include "foundation/CThread.h"
#include "toolbox/base/Clock.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A pseudo-terminal whose far side is a device: with an echo, it answers every byte with a carriage return.
class Line {
public:
    explicit Line(bool echo)
    {
        char name[256] = {};
        ::openpty(&master, &slave, name, nullptr, nullptr);
        path = name;
        termios raw {};
        ::tcgetattr(master, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(master, TCSANOW, &raw);
        if (echo)
            peer = std::thread([this] { Answer(); });
    }
    ~Line()
    {
        stop = true;
        if (peer.joinable())
            peer.join();
        ::close(master);
        ::close(slave);
    }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    std::string path;

private:
    void Answer()
    {
        while (!stop) {
            pollfd device = { master, POLLIN, 0 };
            if (::poll(&device, 1, 50) <= 0)
                continue;
            char byte;
            if (::read(master, &byte, 1) == 1) {
                char reply = '\r';
                if (::write(master, &reply, 1) != 1)
                    return;
            }
        }
    }

    int master = -1;
    int slave = -1;
    std::atomic<bool> stop { false };
    std::thread peer;
};

// A device's queue on the line, its port open as when the device has registered.
struct DeviceQueue {
    explicit DeviceQueue(const std::string& path)
        : port("Bench line", path.c_str())
        , queue('bnch', 0, CSerialPortConfig(), "Bench device")
    {
        queue.AttachToPort(&port);
        queue.SetHasClients();
    }
    ~DeviceQueue() { queue.AttachToPort(nullptr); }

    CIOKitSerialPort port;
    CSerialCommandQueue queue;
};

void BM_SerialRoundTrip(benchmark::State& state)
{
    CThread::Initialise();
    Line line(true);
    DeviceQueue device(line.path);
    const int descriptor = device.port.GetDescriptor();
    TimeAgainst(
        state,
        [&] {
            CSerialCommand command;
            command.SetCommandString("?");
            command.SetType(CSerialCommand::kSynchronous);
            device.queue.Post(&command);
        },
        [&] {
            char byte = '?';
            if (::write(descriptor, &byte, 1) != 1)
                state.SkipWithError("write");
            pollfd reply = { descriptor, POLLIN, 0 };
            ::poll(&reply, 1, 1000);
            if (::read(descriptor, &byte, 1) != 1)
                state.SkipWithError("read");
        });
}
BENCHMARK(BM_SerialRoundTrip)->Unit(benchmark::kMicrosecond);

double ProcessorSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_WaitingOnSilentDevices(benchmark::State& state)
{
    CThread::Initialise();
    std::vector<std::unique_ptr<Line>> lines;
    std::vector<std::unique_ptr<DeviceQueue>> devices;
    for (int n = 0; n < 4; ++n) {
        lines.push_back(std::make_unique<Line>(false));
        devices.push_back(std::make_unique<DeviceQueue>(lines.back()->path));
    }
    double share = 0;
    for (auto _ : state) {
        for (auto& device : devices) {
            auto* command = new CSerialCommand;
            command->SetCommandString("?\r");
            command->SetTimeout(600);
            command->SetAutoDelete(true);
            command->SetLogErrors(false);
            device->queue.Post(command);
        }
        double processor = ProcessorSeconds();
        auto start = std::chrono::steady_clock::now();
        CThread::SleepTicks(600);
        std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
        share = (ProcessorSeconds() - processor) / wall.count();
        while (devices.front()->queue.GetQueueSize() > 0)
            CThread::SleepTicks(1);
    }
    state.counters["cpu_percent"] = share * 100;
}
BENCHMARK(BM_WaitingOnSilentDevices)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
