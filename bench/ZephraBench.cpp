// Speed of the Zephra 2 box's ports on the simulated USB host: 10,000 TTL writes and 10,000 DAC sets through the
// interface library (the port checks, the conversion and the pipe word) against the same words sent straight to the
// box through the USB host's interface, in the same run (the "ratio" counter: our time over the straight words';
// goal within 1.1 times).

#include "Alternating.h"

#include "devices/SimulatedUsbHost.h"
#include "devices/SimulatedZephraBox.h"
#include "shared/devices/QuilletShim.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

enum : int { kWrites = 10000 };

// Runs the step with standard output, where the library writes its lines, sent nowhere.
template <class Step> void Quietly(Step step)
{
    std::fflush(stdout);
    const int saved = ::dup(1);
    const int nowhere = ::open("/dev/null", O_WRONLY);
    ::dup2(nowhere, 1);
    ::close(nowhere);
    step();
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
}

// The simulated host with a programmed box, opened by the library.
struct OpenBox {
    OpenBox()
    {
        devices::UsbHost::Use(&host);
        box = std::make_shared<devices::SimulatedZephraBox>(true);
        host.Attach(box);
        device = box.get();
        Quietly([] { QuilletInitialise(); });
    }
    ~OpenBox()
    {
        Quietly([] { QuilletClose(); });
        devices::UsbHost::Use(nullptr);
    }
    // The word straight to the box through the USB host's device interface, as the library sends it.
    void Send(uint16_t word)
    {
        const uint8_t bytes[2] = { uint8_t(word >> 8), uint8_t(word & 0xFF) };
        benchmark::DoNotOptimize(device->WritePipe(2, bytes, 2));
    }

    devices::SimulatedUsbHost host;
    std::shared_ptr<devices::SimulatedZephraBox> box;
    devices::UsbDevice* device = nullptr;
};

void BM_ZephraTTLWrites(benchmark::State& state)
{
    OpenBox open;
    if (!QuilletIsConnected()) {
        state.SkipWithError("the box did not open");
        return;
    }
    TimeAgainst(
        state,
        [&] {
            for (int n = 0; n < kWrites; ++n)
                benchmark::DoNotOptimize(QuilletWriteTTLPort(2, UInt8(n)));
            open.box->ForgetTraffic();
        },
        [&] {
            for (int n = 0; n < kWrites; ++n)
                open.Send(uint16_t(0x2000 + UInt8(n)));
            open.box->ForgetTraffic();
        });
    state.SetItemsProcessed(state.iterations() * kWrites);
}
BENCHMARK(BM_ZephraTTLWrites)->Unit(benchmark::kMicrosecond);

void BM_ZephraDACSets(benchmark::State& state)
{
    OpenBox open;
    if (!QuilletIsConnected()) {
        state.SkipWithError("the box did not open");
        return;
    }
    // The voltages, on both DACs in turn, and the words the library sends for them, as the box recorded them once.
    std::vector<double> volts(kWrites);
    for (int n = 0; n < kWrites; ++n)
        volts[size_t(n)] = double(n % 100) / 10.0;
    for (int n = 0; n < kWrites; ++n)
        QuilletWriteDAC(n & 1, volts[size_t(n)]);
    const std::vector<uint16_t> words = open.box->Words();
    open.box->ForgetTraffic();
    TimeAgainst(
        state,
        [&] {
            for (int n = 0; n < kWrites; ++n)
                benchmark::DoNotOptimize(QuilletWriteDAC(n & 1, volts[size_t(n)]));
            open.box->ForgetTraffic();
        },
        [&] {
            for (uint16_t word : words)
                open.Send(word);
            open.box->ForgetTraffic();
        });
    state.SetItemsProcessed(state.iterations() * kWrites);
}
BENCHMARK(BM_ZephraDACSets)->Unit(benchmark::kMicrosecond);

} // namespace
