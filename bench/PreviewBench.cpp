// Speed of live video: frames of the acquisition manager's test grabber at 1392 x 1040, 16-bit deep grey, passed
// by the preview broadcaster to the live video layer of a document (the layer visible) and copied into it, headless.
// Each pass is timed against memcpy of the frame's bytes in the same run (the "ratio" counter); "fps" is the passes
// per second of wall time and "cpu_fps" per second of this process's processor time (one core). The grabber's
// own pause between frames (which paces the test grabber like a camera) is left out. Goal: at least 60 frames a
// second on one core, frames passed by reference (no copy per subscriber).

#include "Alternating.h"
#include "ResourceFiles.h"

#include "CCaptureHub.h"
#include "CGrabberPreviewLayer.h"
#include "CPreviewBroadcaster.h"
#include "CTestFrameGrabber.h"
#include "app/CDoranthApp.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CTimeStamp.h"
#include "foundation/MFileSpec.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CLayerManager.h"
#include "plugin-host/CFrameGrabber.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/ModuleDescriptor.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/Resources.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr short kWidth = 1392, kHeight = 1040;

// The test grabber at the size of a scientific camera, drawing each preview frame into one deep grey image that it
// keeps, without the pause that paces it like a camera.
class WideTestGrabber : public CTestFrameGrabber {
public:
    WideTestGrabber() { CalcRects(); }
    void CalcRects() override
    {
        SetRect(&frameRect, 0, 0, kWidth, kHeight);
        maxRect = frameRect;
    }
    CGWorld* CapturePreview(Rect* r) override
    {
        if (!frame)
            frame = std::make_unique<CDeepGrayGWorld>(r, 16, nullptr, 0);
        MakeFrame(frame.get(), r);
        return frame.get();
    }

private:
    std::unique_ptr<CDeepGrayGWorld> frame;
};

// The host as far as the acquisition manager needs it: its plug-in manager, which carries the module's
// broadcasts.
class BenchApp : public CDoranthApp {
public:
    BenchApp()
    {
        auto* manager = new CPlugInManager(this);
        manager->IDirector(this);
        itsPlugInManager = manager;
    }
};

// The acquisition manager with a document whose visible live video layer subscribes to its broadcaster.
struct LivePreview {
    // The framework's resources for the application object, the plug-in's (texts, test card) above them.
    ResFileRefNum framework = OpenResources(QUORVEX_CORE_RESOURCES);
    ResFileRefNum resources = OpenResources(QUORVEX_CAPTURE_HUB_RESOURCES);
    BenchApp app;
    CPlugIn record { kCaptureHubSignature, resources };
    std::unique_ptr<CCaptureHub> hub;
    WideTestGrabber grabber;
    std::unique_ptr<CBenchMainDocument> document;
    CGrabberPreviewLayer* live = nullptr;

    LivePreview()
    {
        CTimeStamp::InitTimeStamps();
        // Numbered from its resource base, as the host would load it.
        ModuleDescriptor descriptor;
        if (ModuleDescriptor::Read(Get1Resource('MDIR', 10900), &descriptor))
            record.Describe(descriptor, MFileSpec(), 10900, 0);
        hub = std::make_unique<CCaptureHub>(&record);
        hub->SetCurrentGrabber(&grabber);
        document = std::make_unique<CBenchMainDocument>(nullptr, kWidth, kHeight, nullptr);
        live = new CGrabberPreviewLayer(document->GetLayerManager(), 0x90);
        document->GetLayerManager()->AddLayer(live);
        live->DependUpon(hub->GetPreviewBroadcaster());
        hub->GetPreviewBroadcaster()->Start();
    }
    ~LivePreview()
    {
        hub->GetPreviewBroadcaster()->UnsubscribePreview(live);
        document.reset();
        hub->SetCurrentGrabber(nullptr);
        hub.reset();
        CloseResources({ resources, framework });
    }
};

void Report(benchmark::State& state, std::clock_t cpuStart, std::chrono::steady_clock::time_point wallStart)
{
    const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double passes = double(state.iterations());
    state.counters["fps"] = wall > 0 ? passes / wall : 0;
    state.counters["cpu_fps"] = cpu > 0 ? passes / cpu : 0;
}

void BM_LivePreviewOfTheTestGrabber(benchmark::State& state)
{
    LivePreview preview;
    const size_t bytes = size_t(kWidth) * kHeight * 2;
    std::vector<char> from(bytes, 1), to(bytes);
    const std::clock_t cpuStart = std::clock();
    const auto wallStart = std::chrono::steady_clock::now();
    TimeAgainst(
        state, [&] { preview.hub->GetPreviewBroadcaster()->Do(); },
        [&] { std::memcpy(to.data(), from.data(), bytes); });
    Report(state, cpuStart, wallStart);
    if (!preview.live->GetImage())
        state.SkipWithError("the live layer has no image");
}
BENCHMARK(BM_LivePreviewOfTheTestGrabber)->Unit(benchmark::kMillisecond);

// The delivery alone: the broadcast of a ready frame and its copy into the live layer.
void BM_LivePreviewDelivery(benchmark::State& state)
{
    LivePreview preview;
    const Rect bounds = { 0, 0, kHeight, kWidth };
    CDeepGrayGWorld frame(&bounds, 16, nullptr, 0);
    const size_t bytes = size_t(kWidth) * kHeight * 2;
    std::vector<char> from(bytes, 1), to(bytes);
    const std::clock_t cpuStart = std::clock();
    const auto wallStart = std::chrono::steady_clock::now();
    TimeAgainst(
        state, [&] { preview.hub->GetPreviewBroadcaster()->BroadcastChange(kPreviewFrame, &frame); },
        [&] { std::memcpy(to.data(), from.data(), bytes); });
    Report(state, cpuStart, wallStart);
}
BENCHMARK(BM_LivePreviewDelivery)->Unit(benchmark::kMillisecond);

} // namespace
