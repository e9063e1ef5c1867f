// Speed of the serial line: a round trip of a 1-byte command and its 1-byte reply through a device's command
// queue, posted and waited for as a driver does, against a plain poll/write/read loop on the same pseudo-terminal
// in the same run (the "ratio" counter: our time over the loop's; goal within 1.2 times); and what 4 queues cost
// while each waits 10 seconds on a silent device (the "cpu_percent" counter: processor time over wall time;
// goal under 1 % of a core). With the Zeiss stand emulator on the line: position queries of the Zeiss focus
// drive through its queue against a bare write-and-read loop of the same query to the same emulator (goal within
// 1.25 times), and what a program with the stand online costs while its devices poll as they do when idle (goal
// under 0.5 % of a core). With the AxioImager emulator on its line: focus position queries in CAN29 frames, built,
// stuffed, sent and their answers parsed through the queue, against a bare write-and-read loop of the same frame
// bytes to the same emulator (goal within 1.25 times). With the Ludl controller emulator on its line: wheel moves
// in binary frames, each followed by the card's busy query as a waiting move asks it, and text position queries
// of the stage with their ":A" replies read as numbers, both through the queue against a bare write-and-read loop
// of the same bytes to the same emulator (goal within 1.25 times). With the Nikon stand emulator on its line: Z
// position queries of the E1000 (hexadecimal after a prefix) and of the TE2000 (reply type and decimal value)
// through the queue against a bare write-and-read loop of the same query to the same emulator (goal within 1.25
// times). With the Leica CTR stand emulator at 57600 baud: focus position queries with their echo checked and
// their number read, and stage position queries of both axes in one two-axis transaction, through the queue
// against a bare write-and-read loop of the same bytes (goal within 1.25 times); and the rate search from a port at
// 57600 to a stand at 4800, the last rate tried (bounded by its probes' time-outs). With the older Olympus
// controller's emulator at 19200 baud with XON/XOFF: focus position queries with their code checked, against a
// bare write-and-read loop of the same query (goal within 1.25 times). With the emulators of the ASI, Sutter,
// Märzhäuser, CRI and Uniblitz controllers: stage position queries, wheel moves with their echo, stage moves with
// their status and error queries, status queries read past their echo and shutter bytes, each through the queue
// against a bare loop of the same bytes (goal within 1.25 times).

#include "Alternating.h"
#include "SerialBenchLines.h"

#include "CASICommand.h"
#include "CCRIPolychromeCommand.h"
#include "CIOKitSerialPort.h"
#include "CLeicaCTRBaudCommand.h"
#include "CLeicaCTRCommand.h"
#include "CLeicaCTRXYCommand.h"
#include "CLeicaCommand.h"
#include "CLudlCommand.h"
#include "CLudlLowLevelCommand.h"
#include "CMartzhauserCommand.h"
#include "CNikonCommand.h"
#include "COlympusCommand.h"
#include "CSerialCommandQueue.h"
#include "CSutterCommand.h"
#include "CZeissCommand.h"
#include "MCAN29Command.h"
#include "MNikonTE2000Command.h"
#include "MZeissAxioImagerFocusDrive.h"
#include "foundation/CThread.h"
#include "shared/serial/CSendByteSerialCommand.h"
#include "shared/serial/CSerialCommand.h"
#include "toolbox/base/Clock.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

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

// One question as the drivers ask it: posted to the queue, waited for, its answer read as hexadecimal.
void AskZeiss(CSerialCommandQueue& queue, const char* question, CZeissCommand::TReplyForm form)
{
    CZeissCommand command;
    command.SetCommandString(question);
    command.SetType(CSerialCommand::kSynchronous);
    command.SetTimeout(CZeissCommand::kQuickTimeout);
    command.SetLogErrors(false);
    command.SetReplyForm(form);
    queue.Post(&command);
}

void BM_ZeissPositionQueries(benchmark::State& state)
{
    CThread::Initialise();
    StandEmulator stand(QUORVEX_ZEISS_EMULATOR);
    if (!stand.Started(state))
        return;
    DeviceQueue device(stand.path);
    const int descriptor = device.port.GetDescriptor();
    TimeAgainst(
        state, [&] { AskZeiss(device.queue, "FPZp\r", CZeissCommand::kHexReply); },
        [&] {
            if (::write(descriptor, "FPZp\r", 5) != 5)
                state.SkipWithError("write");
            char byte = 0;
            do {
                pollfd reply = { descriptor, POLLIN, 0 };
                ::poll(&reply, 1, 1000);
                if (::read(descriptor, &byte, 1) != 1) {
                    state.SkipWithError("read");
                    return;
                }
            } while (byte != '\r');
        });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ZeissPositionQueries)->Unit(benchmark::kMicrosecond);

void BM_ZeissStandPollingWhileIdle(benchmark::State& state)
{
    CThread::Initialise();
    StandEmulator stand(QUORVEX_ZEISS_EMULATOR);
    if (!stand.Started(state))
        return;
    DeviceQueue device(stand.path);
    // What the idle devices of a stand post: the focus position every half second, one of the microscope's
    // questions every sixth of a second, the status probe every five seconds.
    const struct {
        const char* question;
        UInt32 every;
    } polls[] = { { "FPZp\r", 30 }, { "HPCr2,1\r", 10 }, { "PFHello\r", 300 } };
    double share = 0;
    for (auto _ : state) {
        double processor = ProcessorSeconds();
        auto start = std::chrono::steady_clock::now();
        const UInt32 first = TickCount();
        for (UInt32 tick = 0; tick < 600; tick += 10) {
            for (const auto& poll : polls) {
                if (tick % poll.every != 0)
                    continue;
                auto* command = new CZeissCommand;
                command->SetCommandString(poll.question);
                command->SetAutoDelete(true);
                command->SetLogErrors(false);
                command->SetTimeout(CZeissCommand::kQuickTimeout);
                device.queue.Post(command);
            }
            // Asleep until the next poll is due, as the idle program is between its devices' turns.
            const UInt32 next = first + tick + 10;
            if (SInt32(TickCount() - next) < 0)
                CThread::SleepTicks(long(next - TickCount()));
        }
        std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
        share = (ProcessorSeconds() - processor) / wall.count();
        while (device.queue.GetQueueSize() > 0)
            CThread::SleepTicks(1);
    }
    state.counters["cpu_percent"] = share * 100;
}
BENCHMARK(BM_ZeissStandPollingWhileIdle)->Unit(benchmark::kSecond)->Iterations(1);

// Reads one CAN29 frame up to its DLE ETX, a stuffed DLE being data; false when the line stays silent.
bool ReadFrame(int descriptor)
{
    bool escaped = false;
    for (;;) {
        pollfd reply = { descriptor, POLLIN, 0 };
        ::poll(&reply, 1, 1000);
        UInt8 byte = 0;
        if (::read(descriptor, &byte, 1) != 1)
            return false;
        if (escaped && byte == 0x03)
            return true;
        escaped = !escaped && byte == 0x10;
    }
}

void BM_AxioImagerFocusQueries(benchmark::State& state)
{
    CThread::Initialise();
    StandEmulator stand(QUORVEX_AXIOIMAGER_EMULATOR);
    if (!stand.Started(state))
        return;
    CSerialPortConfig line;
    line.SetBaudRate(57600);
    DeviceQueue device(stand.path, line);
    const auto ask = [&device](MCAN29Command& command) {
        command.SetMessage(MCAN29Command::kQuery, 0xA3, 1, MZeissAxioImagerFocusDrive::kFocusDevice, nullptr, 0);
        command.SetType(CSerialCommand::kSynchronous);
        command.SetTimeout(30);
        command.SetLogErrors(false);
        device.queue.Post(&command);
    };
    MCAN29Command first;
    ask(first);
    const std::vector<UInt8> frame = first.GetFrame();
    const int descriptor = device.port.GetDescriptor();
    TimeAgainst(
        state,
        [&] {
            MCAN29Command command;
            ask(command);
            if (command.GetReplySize() == 0)
                state.SkipWithError("no answer");
        },
        [&] {
            if (::write(descriptor, frame.data(), frame.size()) != ssize_t(frame.size()))
                state.SkipWithError("write");
            if (!ReadFrame(descriptor))
                state.SkipWithError("read");
        });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AxioImagerFocusQueries)->Unit(benchmark::kMicrosecond);

void BM_LudlWheelMoves(benchmark::State& state)
{
    CThread::Initialise();
    StandEmulator controller(QUORVEX_LUDL_EMULATOR);
    if (!controller.Started(state))
        return;
    DeviceQueue device(controller.path);
    const auto frame = [&device](std::initializer_list<UInt8> bytes, long reply) {
        CLudlLowLevelCommand command;
        const std::vector<UInt8> sent(bytes);
        command.SetSendBuffer(sent.data(), long(sent.size()));
        command.SetReceiveBufferSize(reply);
        command.SetType(CSerialCommand::kSynchronous);
        command.SetTimeout(30);
        command.SetLogErrors(false);
        device.queue.Post(&command);
        return reply == 0 || command.GetReceiveBuffer()[0] == 'N';
    };
    const int descriptor = device.port.GetDescriptor();
    bool second = false;
    TimeAgainst(
        state,
        [&] {
            second = !second;
            frame({ 17, UInt8(second ? '2' : '1'), 0, ':' }, 0);
            if (!frame({ 17, '?', ':' }, 1))
                state.SkipWithError("the wheel stayed busy");
        },
        [&] {
            const char move[] = { char(255), 'B', 17, second ? '1' : '2', 0, ':' };
            if (::write(descriptor, move, sizeof move) != ssize_t(sizeof move))
                state.SkipWithError("write");
            if (!WriteAndReadTo(descriptor,
                    std::string("\xFF"
                                "B\x11?:",
                        5),
                    'N'))
                state.SkipWithError("read");
        });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LudlWheelMoves)->Unit(benchmark::kMicrosecond);

void BM_LudlPositionQueries(benchmark::State& state)
{
    CThread::Initialise();
    StandEmulator controller(QUORVEX_LUDL_EMULATOR);
    if (!controller.Started(state))
        return;
    DeviceQueue device(controller.path);
    const int descriptor = device.port.GetDescriptor();
    TimeAgainst(
        state,
        [&] {
            CLudlCommand command;
            command.SetCommandString("WHERE X Y\r");
            command.SetType(CSerialCommand::kSynchronous);
            command.SetTimeout(30);
            command.SetLogErrors(false);
            device.queue.Post(&command);
            benchmark::DoNotOptimize(command.GetResult(1) + command.GetResult(2));
        },
        [&] {
            if (!WriteAndReadTo(descriptor,
                    "\xFF"
                    "AWHERE X Y\r",
                    '\n'))
                state.SkipWithError("read");
        });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LudlPositionQueries)->Unit(benchmark::kMicrosecond);

// A focus position query of an older Leica stand through its queue, its five-digit echo checked and its number read,
// against the bare loop writing the same command and reading the reply line.
void BM_LeicaFocusQueries(benchmark::State& state)
{
    CThread::Initialise();
    StandEmulator stand(QUORVEX_LEICA_EMULATOR);
    if (!stand.Started(state))
        return;
    DeviceQueue device(stand.path);
    const int descriptor = device.port.GetDescriptor();
    TimeAgainst(
        state,
        [&] {
            CLeicaCommand command;
            command.SetCommandString("60010\r");
            command.SetType(CSerialCommand::kSynchronous);
            command.SetLogErrors(false);
            command.SetNumberReply(true);
            device.queue.Post(&command);
            benchmark::DoNotOptimize(command.GetResult());
        },
        [&] {
            if (!WriteAndReadTo(descriptor, "60010\r", '\r'))
                state.SkipWithError("read");
        });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LeicaFocusQueries)->Unit(benchmark::kMicrosecond);

CSerialPortConfig LeicaCTRLine()
{
    CSerialPortConfig line;
    line.SetBaudRate(57600);
    return line;
}

// A focus position query of a Leica CTR stand as its drive asks it, its echo checked and its number read.
void BM_LeicaCTRFocusQueries(benchmark::State& state)
{
    CThread::Initialise();
    StandEmulator stand(QUORVEX_LEICA_CTR_EMULATOR, "--rate=57600");
    if (!stand.Started(state))
        return;
    DeviceQueue device(stand.path, LeicaCTRLine());
    const int descriptor = device.port.GetDescriptor();
    TimeAgainst(
        state,
        [&] {
            CLeicaCTRCommand command;
            command.SetCommandString("71023\r");
            command.SetType(CSerialCommand::kSynchronous);
            command.SetLogErrors(false);
            device.queue.Post(&command);
            benchmark::DoNotOptimize(command.GetResult());
        },
        [&] {
            if (!WriteAndReadTo(descriptor, "71023\r", '\r'))
                state.SkipWithError("read");
        });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LeicaCTRFocusQueries)->Unit(benchmark::kMicrosecond);

// The stage's position of both axes in one two-axis transaction, against writing both queries and reading both
// reply lines.
void BM_LeicaCTRStageQueries(benchmark::State& state)
{
    CThread::Initialise();
    StandEmulator stand(QUORVEX_LEICA_CTR_EMULATOR, "--rate=57600");
    if (!stand.Started(state))
        return;
    DeviceQueue device(stand.path, LeicaCTRLine());
    const int descriptor = device.port.GetDescriptor();
    TimeAgainst(
        state,
        [&] {
            CLeicaCTRXYCommand command;
            command.SetCommands("72023\r", "73023\r");
            command.SetType(CSerialCommand::kSynchronous);
            command.SetLogErrors(false);
            device.queue.Post(&command);
            benchmark::DoNotOptimize(CLeicaCTRCommand::Word(command.GetYReply(), 2));
        },
        [&] {
            if (!WriteAndReadTo(descriptor, "72023\r73023\r", '\r') || !WriteAndReadTo(descriptor, "", '\r'))
                state.SkipWithError("read");
        });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LeicaCTRStageQueries)->Unit(benchmark::kMicrosecond);

// The search for a stand at the last rate it tries, from a port at 57600: fifteen silent probes, the one that
// answers and the switch to 57600 (the "rate" counter: the port's rate afterwards).
void BM_LeicaCTRRateSearchFromTheWorstRate(benchmark::State& state)
{
    CThread::Initialise();
    StandEmulator stand(QUORVEX_LEICA_CTR_EMULATOR, "--rate=4800");
    if (!stand.Started(state))
        return;
    DeviceQueue device(stand.path, LeicaCTRLine());
    for (auto _ : state) {
        state.PauseTiming();
        device.port.SetConfig(LeicaCTRLine());
        state.ResumeTiming();
        CLeicaCTRBaudCommand search;
        search.SetType(CSerialCommand::kSynchronous);
        search.SetLogErrors(false);
        device.queue.Post(&search);
    }
    state.counters["rate"] = double(device.port.GetConfig().GetBaudRate());
}
BENCHMARK(BM_LeicaCTRRateSearchFromTheWorstRate)->Unit(benchmark::kMillisecond)->Iterations(1);

// A focus position query of an older Olympus stand as its drive asks it, on the controller's line.
void BM_OlympusFocusQueries(benchmark::State& state)
{
    CThread::Initialise();
    StandEmulator stand(QUORVEX_OLYMPUS_EMULATOR, "--quiet");
    if (!stand.Started(state))
        return;
    CSerialPortConfig line;
    line.SetBaudRate(19200);
    line.SetHandshake(CSerialPortConfig::kSoftwareHandshake);
    DeviceQueue device(stand.path, line);
    const int descriptor = device.port.GetDescriptor();
    TimeAgainst(
        state,
        [&] {
            COlympusCommand command;
            command.SetCommandString("POS?\r");
            command.SetType(CSerialCommand::kSynchronous);
            command.SetLogErrors(false);
            device.queue.Post(&command);
            benchmark::DoNotOptimize(command.GetReplyString().length());
        },
        [&] {
            if (!WriteAndReadTo(descriptor, "POS?\r", '\r'))
                state.SkipWithError("read");
        });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OlympusFocusQueries)->Unit(benchmark::kMicrosecond);

} // namespace

// The Nikon module's globals that its commands' helpers read (the resource base is the serial server's here).
class CNikonHardware;
CNikonHardware* gModule = nullptr;
short gPollTicks = 120;

namespace {

// A query of a stand or controller as its driver asks it, through the queue and through a bare write-and-read loop
// of the same bytes to the same emulator.
template <class Ours>
void ControllerQueries(
    benchmark::State& state, const char* emulator, const char* option, const std::string& bytes, char last, Ours ours)
{
    CThread::Initialise();
    StandEmulator controller(emulator, option);
    if (!controller.Started(state))
        return;
    DeviceQueue device(controller.path);
    const int descriptor = device.port.GetDescriptor();
    TimeAgainst(
        state, [&] { ours(device.queue); },
        [&] {
            if (!WriteAndReadTo(descriptor, bytes, last))
                state.SkipWithError("read");
        });
    state.SetItemsProcessed(state.iterations());
}

void BM_NikonE1000PositionQueries(benchmark::State& state)
{
    ControllerQueries(state, QUORVEX_NIKON_EMULATOR, "--quiet", "SR0\r", '\r', [](CSerialCommandQueue& queue) {
        CNikonCommand command;
        command.SetCommandString("SR0\r", 3);
        command.SetResultOptions(1);
        command.SetReplyForm(CNikonCommand::kHexReply);
        command.SetType(CSerialCommand::kSynchronous);
        command.SetLogErrors(false);
        queue.Post(&command);
        benchmark::DoNotOptimize(command.GetHexResult());
    });
}
BENCHMARK(BM_NikonE1000PositionQueries)->Unit(benchmark::kMicrosecond);

void BM_NikonTE2000PositionQueries(benchmark::State& state)
{
    ControllerQueries(state, QUORVEX_NIKON_EMULATOR, "--te2000", "rSPR\r", '\n', [](CSerialCommandQueue& queue) {
        MNikonTE2000Command command;
        command.SetCommandString("rSPR\r");
        command.SetReplyForm(MNikonTE2000Command::kIntegerValue);
        command.SetType(CSerialCommand::kSynchronous);
        command.SetLogErrors(false);
        queue.Post(&command);
        benchmark::DoNotOptimize(command.GetResult());
    });
}
BENCHMARK(BM_NikonTE2000PositionQueries)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

void BM_ASIPositionQueries(benchmark::State& state)
{
    ControllerQueries(state, QUORVEX_ASI_EMULATOR, "--quiet",
        "\xFF"
        "AWHERE X Y\r",
        '\n', [&](CSerialCommandQueue& queue) {
            CASICommand command;
            command.SetCommandString("WHERE X Y\r");
            command.SetType(CSerialCommand::kSynchronous);
            command.SetTimeout(30);
            command.SetLogErrors(false);
            queue.Post(&command);
            benchmark::DoNotOptimize(command.GetResult(1) + command.GetResult(2));
        });
}
BENCHMARK(BM_ASIPositionQueries)->Unit(benchmark::kMicrosecond);

// Wheel B to position 3 at speed 2 after the prefix, every byte answered by its echo and CR.
void BM_SutterWheelMoves(benchmark::State& state)
{
    ControllerQueries(
        state, QUORVEX_SUTTER_EMULATOR, "--quiet", std::string("\xEE\xA2", 2), '\r', [&](CSerialCommandQueue& queue) {
            CSutterCommand command(0);
            command.tx = 0xA2;
            command.SetType(CSerialCommand::kSynchronous);
            command.SetTimeout(30);
            command.SetLogErrors(false);
            queue.Post(&command);
            if (command.rx != '\r')
                state.SkipWithError("no answer");
        });
}
BENCHMARK(BM_SutterWheelMoves)->Unit(benchmark::kMicrosecond);

// A move as the stage runs it: the joystick off and the pause after it, the move, the status until it stopped, the
// error, the joystick on; the bare loop writes, waits and reads the same.
void BM_MarzhauserMoves(benchmark::State& state)
{
    CThread::Initialise();
    StandEmulator controller(QUORVEX_MARZHAUSER_EMULATOR);
    if (!controller.Started(state))
        return;
    DeviceQueue device(controller.path);
    const int descriptor = device.port.GetDescriptor();
    TimeAgainst(
        state,
        [&] {
            CMartzhauserCommand command;
            command.SetCommandString("1000 2000 m\r");
            command.SetType(CSerialCommand::kSynchronous);
            command.SetTimeout(60);
            command.SetLogErrors(false);
            device.queue.Post(&command);
            if (command.GetError() != 0)
                state.SkipWithError("the move failed");
        },
        [&] {
            // The controller wants the joystick off for 100 ms before the move, the driver's pause.
            if (::write(descriptor, "0 j\r", 4) != 4)
                state.SkipWithError("write");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const std::string move = "1000 2000 m\r";
            if (::write(descriptor, move.data(), move.size()) != ssize_t(move.size())
                || !WriteAndReadTo(descriptor, "st\r", '\n') || !WriteAndReadTo(descriptor, "ge\r", '\n')
                || ::write(descriptor, "1 j\r", 4) != 4)
                state.SkipWithError("read");
        });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MarzhauserMoves)->Unit(benchmark::kMicrosecond);

// The tunable filter's status query, read past its echo.
void BM_CRIStatusQueries(benchmark::State& state)
{
    ControllerQueries(state, QUORVEX_CRI_EMULATOR, "--quiet", "!", '>', [&](CSerialCommandQueue& queue) {
        CCRIPolychromeCommand command;
        command.SetCommandString("!");
        command.SetType(CSerialCommand::kSynchronous);
        command.SetTimeout(30);
        command.SetLogErrors(false);
        queue.Post(&command);
        if (command.GetReplyString() != ">")
            state.SkipWithError("no answer");
    });
}
BENCHMARK(BM_CRIStatusQueries)->Unit(benchmark::kMicrosecond);

// A shutter byte, which the controller does not answer: through the queue, written and waited for as the shutter
// waits, against a bare write.
// Shutter bytes through the queue, opening and closing in turn, against the reference's bytes on the same line.
template <class Reference> void TimeShutterBytes(benchmark::State& state, Reference reference)
{
    CThread::Initialise();
    StandEmulator controller(QUORVEX_UNIBLITZ_EMULATOR);
    if (!controller.Started(state))
        return;
    DeviceQueue device(controller.path);
    const int descriptor = device.port.GetDescriptor();
    bool open = false;
    TimeAgainst(
        state,
        [&] {
            open = !open;
            CSendByteSerialCommand command;
            command.itsByte = open ? '@' : 'A';
            command.SetType(CSerialCommand::kSynchronous);
            command.SetLogErrors(false);
            device.queue.Post(&command);
        },
        [&] { reference(descriptor, open ? 'A' : '@'); });
    state.SetItemsProcessed(state.iterations());
}

void BM_UniblitzShutterBytes(benchmark::State& state)
{
    TimeShutterBytes(state, [&](int descriptor, char byte) {
        if (::write(descriptor, &byte, 1) != 1)
            state.SkipWithError("write");
    });
}
BENCHMARK(BM_UniblitzShutterBytes)->Unit(benchmark::kMicrosecond);

// The same shutter bytes against a bare loop doing on the line what every command does: the stale input thrown
// away, the byte written and waited for until it has left. The row above compares a lone write with that; this one
// shows what the queue adds to those calls.
void BM_UniblitzShutterBytesLineCalls(benchmark::State& state)
{
    TimeShutterBytes(state, [&](int descriptor, char byte) {
        if (::tcflush(descriptor, TCIFLUSH) != 0 || ::write(descriptor, &byte, 1) != 1)
            state.SkipWithError("line");
        for (int queued = 1; queued > 0;) {
            if (::ioctl(descriptor, TIOCOUTQ, &queued) != 0) {
                state.SkipWithError("line");
                break;
            }
        }
    });
}
BENCHMARK(BM_UniblitzShutterBytesLineCalls)->Unit(benchmark::kMicrosecond);

} // namespace
