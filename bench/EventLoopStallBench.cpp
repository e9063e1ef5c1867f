// How long the event loop is held while the iterative deconvolution runs on a camera-sized stack (20 planes of
// 1392 x 1040, 12-bit): the dialog's idle steps are called as the modal loop calls them, a few milliseconds apart,
// and the longest of them is the longest stall (goal under 100 ms). A Stop pressed at a random moment of the
// set-up and eight at random moments up to 2 s into the work of an iteration are timed until the work has
// ended, the longest kept (goal under 0.5 s), and OK's writing of the 20 result layers is timed whole and per
// layer, the time between two of its progress updates.
// BM_ProjectionStall and BM_ReSliceStall run the stack projector's Render (60 oblique frames) and the volume slicer's
// OK (1,000 slices, spacing ratio 5) on one thread on a stack of the same size (8-bit grey) as the dialogs run them,
// under their progress windows: a
// thread posts an event of a kind of its own, one at a time, and the longest it waits for the program to serve it
// is the longest stall (goal under 100 ms); then five runs of their own are each stopped by a click on the progress
// window's Stop button at a random moment after it showed, and the longest time from the click to the end of the
// run is the time to hear Stop (goal under 100 ms).

#include "ResourceFiles.h"

#include "CIterativeDeconvolution.h"
#include "CIterativeDeconvolutionDlg.h"
#include "stall/EventProbe.h"
#include "stall/ProbeApplication.h"
#include "stall/ProjectionSession.h"
#include "stall/ReSliceSession.h"

#include "controls/CValidatedText.h"
#include "foundation/CTimeStamp.h"
#include "foundation/MFileSpec.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "imageops/tests/ImageOpsTestSupport.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/ModuleDescriptor.h"
#include "toolbox/base/ParallelFor.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Windows.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr short kWidth = 1392, kHeight = 1040;
constexpr int kPlanes = 20;
constexpr short kBase = 17500;
// The modal loop's wait between idle steps when no event comes.
constexpr auto kEventWait = std::chrono::milliseconds(5);
// Stops pressed at random moments of the iterations.
constexpr int kStopPresses = 8;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// A stack of blurred beads on a dim background, 12-bit.
void AddStack(CLayerManager& manager)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> place(0.0, 1.0);
    struct Bead {
        double x, y, z;
    };
    std::vector<Bead> beads;
    for (int i = 0; i < 60; ++i)
        beads.push_back({ place(random) * kWidth, place(random) * kHeight, place(random) * kPlanes });
    for (int z = 0; z < kPlanes; ++z) {
        auto* layer = new CLayer(&manager, kImageLayer, short(128 + 12));
        manager.AddLayer(layer);
        layer->SetLayerName(CBetterString(("z" + std::to_string(z + 1)).c_str()));
        layer->Select();
        std::vector<UInt16> values(std::size_t(kWidth) * kHeight, 110);
        for (const Bead& bead : beads) {
            const double dz = z - bead.z, spread = 2.0 + dz * dz * 0.5;
            const int reach = int(3 * std::sqrt(spread)) + 1;
            for (int y = std::max(0, int(bead.y) - reach); y < std::min<int>(kHeight, int(bead.y) + reach); ++y)
                for (int x = std::max(0, int(bead.x) - reach); x < std::min<int>(kWidth, int(bead.x) + reach); ++x) {
                    const double r2 = (x - bead.x) * (x - bead.x) + (y - bead.y) * (y - bead.y);
                    UInt16& v = values[std::size_t(y) * kWidth + std::size_t(x)];
                    v = UInt16(std::min(4095.0, v + 3000.0 * std::exp(-r2 / (2 * spread)) / (1 + dz * dz)));
                }
        }
        imageops_test::SetValues(*layer->GetImage(), values);
    }
}

struct World {
    World()
    {
        static std::string home = [] {
            char folder[] = "/tmp/quorvex-stall-XXXXXX";
            return std::string(mkdtemp(folder));
        }();
        setenv("HOME", home.c_str(), 1);
        framework = OpenResources(QUORVEX_CORE_RESOURCES);
        plugIn = OpenResources(QUORVEX_VOLUME_RESTORE_RESOURCES);
        UseResFile(plugIn);
        ClearPreferences();
        record = std::make_unique<CPlugIn>(OSType('vrST'), plugIn);
        ModuleDescriptor descriptor;
        ModuleDescriptor::Read(Get1Resource('MDIR', kBase), &descriptor);
        record->Describe(descriptor, MFileSpec(), kBase, 0);
        record->MarkQuitSent();
        module = std::make_unique<CIterativeDeconvolution>(record.get());
        document = std::make_unique<layer_test::Document>(nullptr, kWidth, kHeight);
        AddStack(*document->Manager());
        dialog
            = std::make_unique<CIterativeDeconvolutionDlg>(kBase, document->document.get(), document->document.get());
        auto* field = dynamic_cast<CValidatedText*>(dialog->FindViewByID(kMaxIterationsItem));
        field->SetFPValue(100);
        dialog->ProviderChanged(field, kValidatedTextChanged, nullptr);
    }
    ~World()
    {
        dialog.reset();
        module.reset();
        record.reset();
        document.reset();
        toolbox::DisposeAllWindows();
        CloseResources({ plugIn, framework });
    }
    void StartStop() { dialog->DoCommand(kBase + kStartStopCommand); }
    // One pass of the modal loop with no event: the wait, then the idle step; answers how long the step took.
    Clock::duration Pass()
    {
        std::this_thread::sleep_for(kEventWait);
        const Clock::time_point begin = Clock::now();
        dialog->Dawdle(nullptr);
        return Clock::now() - begin;
    }

    ResFileRefNum framework = kResFileNotOpened;
    ResFileRefNum plugIn = kResFileNotOpened;
    std::unique_ptr<CPlugIn> record;
    std::unique_ptr<CIterativeDeconvolution> module;
    std::unique_ptr<layer_test::Document> document;
    std::unique_ptr<CIterativeDeconvolutionDlg> dialog;
};

// Presses Stop once the work has run for the given time, and answers how long it took the work to end.
Clock::duration StopAfter(World& world, Clock::duration offset, Clock::duration& longest)
{
    if (!world.dialog->IsRunning())
        world.StartStop();
    while (!world.dialog->IsWorking())
        longest = std::max(longest, world.Pass());
    const Clock::time_point started = Clock::now();
    while (Clock::now() - started < offset)
        longest = std::max(longest, world.Pass());
    const Clock::time_point pressed = Clock::now();
    world.StartStop();
    while (world.dialog->IsWorking())
        longest = std::max(longest, world.Pass());
    return Clock::now() - pressed;
}

void BM_DeconvolutionLongestStall(benchmark::State& state)
{
    for (auto _ : state) {
        World world;
        Clock::duration longest {}, stop {}, setUpStop {};
        std::mt19937 random(29);
        std::uniform_int_distribution<int> moment(0, 2000);
        const Clock::time_point begin = Clock::now();
        // A Stop at a random moment of the first set-up, which the next start makes again.
        setUpStop = StopAfter(world, std::chrono::milliseconds(moment(random) / 2), longest);
        world.StartStop();
        // The set-up and two iterations, then Stops at random moments of the iterations, each followed by a new
        // start.
        while (world.dialog->GetDeconvolver().GetCompletedIterations() < 2)
            longest = std::max(longest, world.Pass());
        for (int press = 0; press < kStopPresses; ++press)
            stop = std::max(stop, StopAfter(world, std::chrono::milliseconds(moment(random)), longest));
        const Clock::time_point pressed = Clock::now();
        const double run = Milliseconds(pressed - begin);
        const double iterations = double(world.dialog->GetDeconvolver().GetCompletedIterations());

        // OK: the layers are written under a progress dialog whose updates serve the events.
        const Clock::time_point writing = Clock::now();
        world.dialog->MakeNewLayers();
        const double written = Milliseconds(Clock::now() - writing);

        state.counters["longest_stall_ms"] = Milliseconds(longest);
        state.counters["stop_ms"] = Milliseconds(stop);
        state.counters["set_up_stop_ms"] = Milliseconds(setUpStop);
        state.counters["run_ms"] = run;
        state.counters["ok_layers_ms"] = written;
        state.counters["ok_per_layer_ms"] = written / kPlanes;
        state.counters["iterations"] = iterations;
    }
}
BENCHMARK(BM_DeconvolutionLongestStall)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- Dialogs' long operations under their progress windows ------------------------------------------------------

// What a run of a dialog's long operation showed: its time, the longest wait of a probe, when the Stop button first
// showed, and for a run stopped by a click on it the time from the click to the end of the run.
struct RunTimes {
    Clock::duration run {}, longest {}, shown = Clock::duration::max(), stop {};
    bool pressed = false;
};

template <class Operation> RunTimes TimedRun(EventProbe& probe, Operation operation, Clock::duration pressAfter)
{
    FlushEvents(everyEvent, 0);
    RunTimes times;
    const Clock::time_point begin = Clock::now();
    probe.Start(pressAfter);
    operation();
    const Clock::time_point end = Clock::now();
    probe.Stop();
    times.run = end - begin;
    times.longest = probe.Longest();
    if (probe.ButtonSeen() != Clock::time_point::max())
        times.shown = probe.ButtonSeen() - begin;
    if (probe.Pressed() != Clock::time_point::max()) {
        times.pressed = true;
        times.stop = end - probe.Pressed();
    }
    FlushEvents(everyEvent, 0);
    return times;
}

// One full run, then runs of their own each stopped by a click at a random moment after the Stop button showed; on
// one thread, where a step of the work takes longest.
template <class Session>
void MeasureStalls(benchmark::State& state, const char* resources, OSType signature, short base)
{
    constexpr int kPresses = 5;
    toolbox::SetParallelWorkers(1);
    ScopeGuard everyProcessor([] { toolbox::SetParallelWorkers(0); });
    for (auto _ : state) {
        static std::string home = [] {
            char folder[] = "/tmp/quorvex-stall-XXXXXX";
            return std::string(mkdtemp(folder));
        }();
        setenv("HOME", home.c_str(), 1);
        const ResFileRefNum framework = OpenResources(QUORVEX_CORE_RESOURCES);
        const ResFileRefNum plugIn = OpenResources(resources);
        UseResFile(plugIn);
        ClearPreferences();
        EventProbe probe;
        RunTimes full;
        double longest = 0, stop = 0;
        int stopped = 0;
        {
            ProbeApplication application(probe);
            CPlugIn record(signature, plugIn);
            ModuleDescriptor descriptor;
            ModuleDescriptor::Read(Get1Resource('MDIR', base), &descriptor);
            record.Describe(descriptor, MFileSpec(), base, 0);
            record.MarkQuitSent();
            std::mt19937 random(31);
            for (int press = 0; press <= kPresses; ++press) {
                Session session(record, base, kWidth, kHeight, kPlanes);
                Clock::duration pressAfter = Clock::duration::max();
                if (press > 0) {
                    if (full.shown == Clock::duration::max())
                        break;
                    pressAfter = std::chrono::duration_cast<Clock::duration>(
                        std::uniform_real_distribution<double>(0.0, 0.8)(random) * (full.run - full.shown));
                }
                const RunTimes times = TimedRun(
                    probe, [&] { session.Run(); }, pressAfter);
                longest = std::max(longest, Milliseconds(times.longest));
                if (press == 0)
                    full = times;
                else if (times.pressed && times.run < full.run) {
                    ++stopped;
                    stop = std::max(stop, Milliseconds(times.stop));
                }
            }
            application.NotifyClean(nullptr);
        }
        toolbox::DisposeAllWindows();
        CloseResources({ plugIn, framework });
        if (stopped < kPresses) {
            state.SkipWithError(full.shown == Clock::duration::max()
                    ? "the progress window never showed: the run ends before its delay"
                    : "a click on Stop did not end the run early");
            return;
        }
        state.counters["longest_stall_ms"] = longest;
        state.counters["stop_ms"] = stop;
        state.counters["run_ms"] = Milliseconds(full.run);
        state.counters["shown_ms"] = Milliseconds(full.shown);
    }
}

void BM_ProjectionStall(benchmark::State& state)
{
    MeasureStalls<ProjectionSession>(state, QUORVEX_STACK_PROJECTOR_RESOURCES, OSType('3DPJ'), 23300);
}
BENCHMARK(BM_ProjectionStall)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ReSliceStall(benchmark::State& state)
{
    MeasureStalls<ReSliceSession>(state, QUORVEX_VOLUME_SLICER_RESOURCES, OSType('RCUT'), 22000);
}
BENCHMARK(BM_ReSliceStall)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
