// The older Leica XY stage's speed emulation on the main thread: with the stand emulator on the line and a speed
// set, the stage's idle time steps the position with one synchronous relative move at a time, as the event loop
// calls it between its waits for events. The "longest_idle_ms" counter is the longest idle call of a run of 2 seconds,
// "move_ms" the longest of as many synchronous moves of one step posted alone, a tick apart, as the run took steps
// (goal: the idle call never longer than one such move; "ratio" is the first over the second).

#include "ResourceFiles.h"
#include "SerialBenchLines.h"

#include "CLeicaXYStage.h"
#include "foundation/CThread.h"
#include "foundation/ScopeGuard.h"
#include "shared/serial/CSerialCommand.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

// The module's global that the stage's line helpers read (the resource base is the serial server's here).
class CLeicaHardware;
CLeicaHardware* gModule = nullptr;
extern short gRB;

namespace {

// The stage on the bench's queue, as when the serial server has handed it the line's queue.
class BenchStage : public CLeicaXYStage {
public:
    explicit BenchStage(CSerialQueue& queue) { itsQueue = &queue; }
    ~BenchStage() override { itsQueue = nullptr; }
};

using Milliseconds = std::chrono::duration<double, std::milli>;

// The emulation steps at most once a tick: 2 seconds at 60 ticks a second.
constexpr int kStepsInARun = 120;

template <class Operation> double Timed(Operation operation)
{
    const auto start = std::chrono::steady_clock::now();
    operation();
    return Milliseconds(std::chrono::steady_clock::now() - start).count();
}

void BM_LeicaStageSpeedEmulation(benchmark::State& state)
{
    CThread::Initialise();
    StandEmulator stand(QUORVEX_LEICA_EMULATOR);
    if (!stand.Started(state))
        return;
    // The stage's texts come from the bundle's resources, numbered from the module's base.
    const ResFileRefNum resources = OpenResources(QUORVEX_LEICA_RESOURCES);
    ScopeGuard close([&] { CloseResources({ resources }); });
    gRB = 18900;
    DeviceQueue device(stand.path);
    BenchStage stage(device.queue);
    double longestIdle = 0;
    double longestMove = 0;
    long idles = 0;
    for (auto _ : state) {
        stage.SetVelocity(600, 0, 0);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end) {
            longestIdle = std::max(longestIdle, Timed([&] { stage.Idle(); }));
            ++idles;
            // The event loop waits for the next event between idle calls rather than spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        stage.SetVelocity(0, 0, 0);
        for (int move = 0; move < kStepsInARun; ++move) {
            XYStagePoint step { 10, 0 };
            longestMove
                = std::max(longestMove, Timed([&] { stage.MoveStageRel(&step, CSerialCommand::kSynchronous); }));
            // A tick apart, as the emulation's steps are: moves in a row find the line and the stand awake.
            std::this_thread::sleep_for(std::chrono::microseconds(1000000 / 60));
        }
    }
    state.counters["longest_idle_ms"] = longestIdle;
    state.counters["move_ms"] = longestMove;
    state.counters["idle_calls"] = double(idles);
    state.counters["ratio"] = longestMove > 0 ? longestIdle / longestMove : 0;
}
BENCHMARK(BM_LeicaStageSpeedEmulation)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
