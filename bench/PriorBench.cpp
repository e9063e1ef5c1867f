// Speed of a Prior controller's line: with its emulator at 38400 baud, focus position queries ("PZ") as its drive
// asks them, the reply checked for the controller's error and its number read, through the queue against a bare
// write-and-read loop of the same query to the same emulator in the same run (the "ratio" counter: our time over
// the loop's; goal within 1.25 times). A benchmark of its own: the Prior module's globals would meet those of the
// other drivers in SerialBench.

#include "Alternating.h"
#include "SerialBenchLines.h"

#include "CPriorCommand.h"
#include "PriorLine.h"
#include "foundation/CThread.h"

#include <benchmark/benchmark.h>

// The Prior module's global that its line's helpers read (the resource base is the serial server's here).
class CZephraHardware;
CZephraHardware* gModule = nullptr;

namespace {

void BM_PriorFocusQueries(benchmark::State& state)
{
    CThread::Initialise();
    StandEmulator controller(QUORVEX_PRIOR_EMULATOR, "--rate=38400");
    if (!controller.Started(state))
        return;
    DeviceQueue line(controller.path, prior::PortConfig());
    const int descriptor = line.port.GetDescriptor();
    TimeAgainst(
        state,
        [&] {
            CPriorCommand command;
            command.SetCommandString("PZ\r");
            command.SetType(CSerialCommand::kSynchronous);
            command.SetLogErrors(false);
            line.queue.Post(&command);
            benchmark::DoNotOptimize(prior::IntegerOf(command.GetReplyString()));
        },
        [&] {
            if (!WriteAndReadTo(descriptor, "PZ\r", '\r'))
                state.SkipWithError("read");
        });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PriorFocusQueries)->Unit(benchmark::kMicrosecond);

} // namespace
