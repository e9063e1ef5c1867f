// Speed of a BX or IX2 Olympus controller's line: with its emulator at 19200 baud, 8 data bits, even parity and two
// stop bits, focus position queries as its drive asks them, their word found in the reply and the answer read,
// through the queue against a bare write-and-read loop of the same query to the same emulator in the same run (the
// "ratio" counter: our time over the loop's; goal within 1.25 times).

#include "Alternating.h"
#include "SerialBenchLines.h"

#include "COlympusBXCommand.h"
#include "OlympusBXLine.h"
#include "foundation/CThread.h"
#include "foundation/ScopeGuard.h"

#include <benchmark/benchmark.h>

// The Olympus module's global that its line's helpers read (the resource base is the serial server's here).
class COlympusHardware;
COlympusHardware* gModule = nullptr;

namespace {

void BM_OlympusBXFocusQueries(benchmark::State& state)
{
    CThread::Initialise();
    StandEmulator stand(QUORVEX_OLYMPUS_BX_EMULATOR);
    if (!stand.Started(state))
        return;
    // The queue opens the port with the controller's settings once: a pseudo-terminal drops the parity flag, so
    // that setting them again reads back as refused.
    CIOKitSerialPort port("Bench line", stand.path.c_str());
    CSerialCommandQueue queue('bnch', 0, olympus::BXPortConfig(), "Bench device");
    queue.AttachToPort(&port);
    queue.SetHasClients();
    ScopeGuard detach([&] { queue.AttachToPort(nullptr); });
    const int descriptor = port.GetDescriptor();
    TimeAgainst(
        state,
        [&] {
            COlympusBXCommand command;
            command.SetCommandString("2POS?\r\n");
            command.SetType(CSerialCommand::kSynchronous);
            command.SetLogErrors(false);
            queue.Post(&command);
            benchmark::DoNotOptimize(command.GetResultString().length());
        },
        [&] {
            if (!WriteAndReadTo(descriptor, "2POS?\r\n", '\n'))
                state.SkipWithError("read");
        });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OlympusBXFocusQueries)->Unit(benchmark::kMicrosecond);

} // namespace
