// How long the event loop is held while the iterative deconvolution runs on a camera-sized stack (20 planes of
// 1392 x 1040, 12-bit): the dialog's idle steps are called as the modal loop calls them, a few milliseconds apart,
// and the longest of them is the longest stall (goal under 100 ms). A Stop pressed at a random moment of the
// set-up and eight at random moments up to 2 s into the work of an iteration are timed until the work has
// ended, the longest kept (goal under 0.5 s), and OK's writing of the 20 result layers is timed whole and per
// layer, the time between two of its progress updates.

#include "ResourceFiles.h"

#include "CIterativeDeconvolution.h"
#include "CIterativeDeconvolutionDlg.h"

#include "controls/CValidatedText.h"
#include "foundation/CTimeStamp.h"
#include "foundation/MFileSpec.h"
#include "foundation/Preferences.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/tests/LayerTestSupport.h"
#include "imageops/tests/ImageOpsTestSupport.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/ModuleDescriptor.h"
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

} // namespace
