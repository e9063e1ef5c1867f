// What keeping shutters in step with capture costs: a frame of the test grabber taken between the filter-wheel
// manager's capture-starting and capture-finished messages, with 4 shutters following capture (each switch a
// waiting command on the shutter's own queue, its pseudo-terminal peer acknowledging at once), against the same
// frame taken without the manager plus the same 8 acknowledged bytes exchanged directly on the same lines, in the
// same run. "ratio" is our time over that reference's; "sync_overhead_ms" what the manager adds a capture beyond
// the peers' own replies (goal: under 1 ms).

#include "Alternating.h"

#include "CFilterwheelAutoModule.h"
#include "CIOKitSerialPort.h"
#include "CSerialCommandQueue.h"
#include "CTestFrameGrabber.h"
#include "SerialServerGlobals.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "image/CDeepGrayGWorld.h"
#include "plugin-host/MStateSaverManager.h"
#include "shared/serial/CSerialCommand.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The queues' texts and command log belong to the serial server, which this run leaves out: no log, no texts.
CBetterString SerialServerText(short)
{
    return CBetterString();
}

std::string SerialServerErrorText(long)
{
    return {};
}

bool SerialCommandLogging()
{
    return false;
}

namespace {

// A pseudo-terminal whose far side is a shutter controller: every byte is acknowledged with a carriage return.
class Line {
public:
    Line()
    {
        char name[256] = {};
        ::openpty(&master, &slave, name, nullptr, nullptr);
        path = name;
        termios raw {};
        ::tcgetattr(master, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(master, TCSANOW, &raw);
        peer = std::thread([this] { Answer(); });
    }
    ~Line()
    {
        stop = true;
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

// A shutter on its own line: opening or closing is one byte, acknowledged, through the shutter's command queue.
class Shutter : public CFilterwheel {
public:
    Shutter(const std::string& path, UInt32 id)
        : CFilterwheel(kShutterDevice)
        , port("Bench shutter", path.c_str())
        , queue('bnch', 0, CSerialPortConfig(), "Bench shutter")
    {
        SetID(id);
        itsSyncWithCapture = true;
        queue.AttachToPort(&port);
        queue.SetHasClients();
    }
    ~Shutter() override { queue.AttachToPort(nullptr); }

    void SetShutterState(ShutterState state, long mode) override
    {
        CSerialCommand command;
        command.SetCommandString(state == kShutterOpen ? "O" : "C");
        command.SetType(mode == 1 ? CSerialCommand::kSynchronous : CSerialCommand::kAsynchronous);
        queue.Post(&command);
        itsState = state;
    }
    ShutterState GetShutterState() override { return itsState; }
    int Descriptor() { return port.GetDescriptor(); }

private:
    CIOKitSerialPort port;
    CSerialCommandQueue queue;
    ShutterState itsState = kShutterClosed;
};

void RoundTrip(benchmark::State& state, int descriptor)
{
    char byte = 'O';
    if (::write(descriptor, &byte, 1) != 1)
        state.SkipWithError("write");
    pollfd reply = { descriptor, POLLIN, 0 };
    ::poll(&reply, 1, 1000);
    if (::read(descriptor, &byte, 1) != 1)
        state.SkipWithError("read");
}

void BM_CaptureWithFollowingShutters(benchmark::State& state)
{
    // The manager saves its device settings when a device arrives: into a preferences folder of the run's own.
    const std::filesystem::path home = std::filesystem::temp_directory_path() / ("filter-sync-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    CThread::Initialise();
    MStateSaverManager states;
    std::vector<std::unique_ptr<Line>> lines;
    std::vector<std::unique_ptr<Shutter>> shutters;
    CFilterwheelAutoModule manager(nullptr);
    // The run has no palette docks: the manager's palettes cannot be made (-108), which keeping the shutters in step
    // does not need; the devices are listed before that.
    auto withoutPalettes = [](auto step) {
        try {
            step();
        } catch (const CException&) {
        }
    };
    withoutPalettes([&] { manager.AppStartingUp(); });
    for (UInt32 n = 0; n < 4; ++n) {
        lines.push_back(std::make_unique<Line>());
        shutters.push_back(std::make_unique<Shutter>(lines.back()->path, 'BSH0' + n));
        withoutPalettes([&] { manager.AddDevice(shutters.back().get()); });
    }
    CTestFrameGrabber grabber;
    const Rect bounds = { 0, 0, CTestFrameGrabber::kFrameHeight, CTestFrameGrabber::kFrameWidth };
    CDeepGrayGWorld image(&bounds, 16, nullptr, 0);
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime {}, referenceTime {};
    for (auto _ : state) {
        auto start = Clock::now();
        manager.DispatchPlugMessage(CFilterwheelAutoModule::kCaptureMsgCaptureStarting, nullptr);
        grabber.CaptureFrame(&image, nullptr, nullptr);
        manager.DispatchPlugMessage(CFilterwheelAutoModule::kCaptureMsgCaptureFinished, nullptr);
        auto middle = Clock::now();
        for (auto& shutter : shutters)
            RoundTrip(state, shutter->Descriptor());
        grabber.CaptureFrame(&image, nullptr, nullptr);
        for (auto& shutter : shutters)
            RoundTrip(state, shutter->Descriptor());
        auto end = Clock::now();
        oursTime += middle - start;
        referenceTime += end - middle;
    }
    state.counters["ratio"] = double(oursTime.count()) / double(referenceTime.count());
    state.counters["sync_overhead_ms"]
        = std::chrono::duration<double, std::milli>(oursTime - referenceTime).count() / double(state.iterations());
    shutters.clear();
    lines.clear();
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_CaptureWithFollowingShutters)->Unit(benchmark::kMillisecond);

} // namespace
