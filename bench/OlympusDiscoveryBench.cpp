// The older Olympus stand's settings discovery on its emulator: the discovery as the stand's menu runs it (the 8
// objective moves and the 72 observation settings tried, each waiting for its answer, the progress updated after
// each, the record stored) against the same 80 synchronous moves sent alone through the same stand in the same run
// (the "ratio" counter: the discovery's time over the moves'; goal: the discovery costs the moves and nothing more).

#include "Alternating.h"
#include "ResourceFiles.h"
#include "SerialBenchLines.h"

#include "COlympusHardware.h"
#include "COlympusMicroscope.h"
#include "OlympusLine.h"
#include "foundation/CThread.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/ModuleDescriptor.h"
#include "shared/serial/CSerialCommand.h"
#include "toolbox/ui/Dialogs.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

constexpr short kBase = 20100;

// The stand on the bench's queue, as when the serial server has handed it the line's queue.
class BenchStand : public COlympusMicroscope {
public:
    explicit BenchStand(CSerialQueue& queue) { itsQueue = &queue; }
    ~BenchStand() override { itsQueue = nullptr; }
};

// The discovery stores its record: in a home of the bench's own, never the user's preferences.
void UseBenchHome()
{
    static const std::filesystem::path home = [] {
        char pattern[] = "/tmp/quorvex-bench-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        return std::filesystem::path(made ? made : "/tmp");
    }();
    ::setenv("HOME", home.c_str(), 1);
}

// The module record the plug-in manager would make for the bundle, described by its own descriptor.
std::unique_ptr<CPlugIn> ModuleRecord(ResFileRefNum resources)
{
    auto record = std::make_unique<CPlugIn>(OSType('OLYS'), resources);
    UseResFile(resources);
    ModuleDescriptor descriptor;
    if (!ModuleDescriptor::Read(Get1Resource('MDIR', kBase), &descriptor))
        return nullptr;
    record->Describe(descriptor, MFileSpec(), kBase, 0);
    record->MarkQuitSent();
    return record;
}

void TheMovesAlone(COlympusMicroscope& stand)
{
    for (long objective = 1; objective <= COlympusMicroscope::kObjectivePlaces; ++objective)
        stand.SetObjPosition(objective, false);
    for (bool reflected : { false, true })
        for (long method = 0; method < COlympusMicroscope::kMethods; ++method)
            for (long cube = 1; cube <= COlympusMicroscope::kCubes; ++cube)
                stand.SetObsMethod(reflected, method, cube, CSerialCommand::kSynchronous);
}

void BM_OlympusDiscovery(benchmark::State& state)
{
    UseBenchHome();
    CThread::Initialise();
    StandEmulator emulator(QUORVEX_OLYMPUS_EMULATOR, "--objectives=8");
    if (!emulator.Started(state))
        return;
    const ResFileRefNum resources = OpenResources(QUORVEX_OLYMPUS_RESOURCES);
    ScopeGuard close([&] { CloseResources({ resources }); });
    std::unique_ptr<CPlugIn> record = ModuleRecord(resources);
    if (!record) {
        state.SkipWithError("the bundle's module descriptor");
        return;
    }
    COlympusHardware module(record.get());
    DeviceQueue device(emulator.path,
        olympus::LineConfig(
            CSerialPortConfig::kNoParity, CSerialPortConfig::kOneStopBit, CSerialPortConfig::kSoftwareHandshake));
    BenchStand stand(device.queue);
    TimeAgainst(
        state,
        [&] {
            toolbox::AnswerNextAlert(1);
            stand.DiscoverSettings();
        },
        [&] { TheMovesAlone(stand); });
    state.counters["moves"] = 80;
}
BENCHMARK(BM_OlympusDiscovery)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
