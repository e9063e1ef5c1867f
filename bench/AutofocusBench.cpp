// Speed of the focus search and of the speed slider.
// - One measuring step of the search (a 1392 x 1040 frame of the test grabber, whose 512 x 512 selection goes into
//   the search's image, and the statistics of that selection) against the capture of the frame alone, in the same
//   run (the "ratio" counter). Goal: the search adds under 10 % to each capture (ratio below 1.10).
// - The processor time while the focus palette's speed slider is held for 5 seconds over a drive that moves at
//   a speed: the slider's 10 ms timer ticks as they come, each doing what a tick does. The "cpu_percent" counter
//   is the process time over the wall time. Goal: under 10 % of a core.

#include "Alternating.h"
#include "ResourceFiles.h"

#include "CConix.h"
#include "CConixPalette.h"
#include "CConixSlider.h"
#include "CFDrive.h"
#include "CTestFrameGrabber.h"
#include "app/CDoranthApp.h"
#include "controls/CDocker.h"
#include "controls/CPaletteDock.h"
#include "foundation/CException.h"
#include "image/CGWorld.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/CallbackDispatch.h"
#include "plugin-host/ModuleDescriptor.h"
#include "shared/analysis/MAutoFocusHelper.h"
#include "toolbox/base/Clock.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/Resources.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr short kFrameWidth = 1392, kFrameHeight = 1040, kSelection = 512;

// The acquisition manager as the search sees it: a centred 512 x 512 selection of the test grabber's frames.
class Acquisition : public CPlugIn {
public:
    Acquisition()
        : CPlugIn(MAutoFocusHelper::kAcquisitionManager, kResFileNotOpened)
    {
    }
    short CallPlugInQuietly(short message, void* data) override
    {
        if (message == MAutoFocusHelper::kCaptureMsgGetSelectionArea)
            RectRgn(static_cast<RgnHandle>(data), &selection);
        else if (message == MAutoFocusHelper::kCaptureMsgCaptureFrame)
            Capture(*static_cast<CGWorld*>(data));
        return noErr;
    }
    void CaptureFrame() { grabber.CaptureFrame(&frame, nullptr, nullptr); }

    const Rect whole { 0, 0, kFrameHeight, kFrameWidth };
    const Rect selection { (kFrameHeight - kSelection) / 2, (kFrameWidth - kSelection) / 2,
        (kFrameHeight + kSelection) / 2, (kFrameWidth + kSelection) / 2 };
    CTestFrameGrabber grabber;
    CGWorld frame { &whole, 8 | 128, nullptr, 0 };

private:
    void Capture(CGWorld& image)
    {
        CaptureFrame();
        Rect into;
        image.GetSize(&into);
        image.CopyIn(&frame, &selection, &into, srcCopy, nullptr);
    }
};

class Modules : public CPlugInManager {
public:
    using CPlugInManager::CPlugInManager;
    CPlugIn* GetPlugInSignature(OSType signature) const override
    {
        if (signature == MAutoFocusHelper::kAcquisitionManager)
            return acquisition;
        if (signature == kFocusDriveManager)
            return focus;
        return nullptr;
    }
    short SendToEachModule(short message, void* data) override
    {
        if (focusModule)
            focusModule->DispatchPlugMessage(message, data);
        return noErr;
    }
    CPlugIn* acquisition = nullptr;
    CPlugIn* focus = nullptr;
    CConix* focusModule = nullptr;
};

class BenchApp : public CDoranthApp {
public:
    BenchApp()
    {
        modules = new Modules(this);
        modules->IDirector(this);
        itsPlugInManager = modules;
        itsDocker = new CDocker(this, 2, 130);
    }
    Modules* modules;
};

// A drive that moves at the speed it is given, from idle time, as a motor controller would.
class SpeedDrive : public CFocusDrive {
public:
    SpeedDrive()
    {
        itsID = 'spdd';
        itsName = "Speed drive";
    }
    void MoveToZPos(long position, unsigned char) override { itsZPosition = SInt32(position); }
    void MoveByZPos(long distance, unsigned char) override { itsZPosition = SInt32(itsZPosition + distance); }
    void UpdateZPosition(unsigned char) override
    {
        const UInt32 now = TickCount();
        itsZPosition = SInt32(itsZPosition + speed * long(now - last) / 60);
        last = now;
        BroadcastChange(kZPositionChanged, &itsZPosition);
    }
    bool SupportsVelocity() override { return true; }
    void MoveWithVelocity(long velocity, unsigned char) override { speed = velocity; }
    long speed = 0;
    UInt32 last = 0;
};

struct Host {
    ResFileRefNum framework = OpenResources(QUORVEX_CORE_RESOURCES);
    ResFileRefNum focusResources = OpenResources(QUORVEX_Z_DRIVES_RESOURCES);
    BenchApp app;
    Acquisition acquisition;
    CPlugIn focusRecord { kFocusDriveManager, focusResources };
    std::unique_ptr<CConix> focus;

    Host()
    {
        app.modules->acquisition = &acquisition;
        app.modules->focus = &focusRecord;
        UseResFile(focusResources);
        ModuleDescriptor descriptor;
        if (ModuleDescriptor::Read(Get1Resource('MDIR', 9000), &descriptor))
            focusRecord.Describe(descriptor, MFileSpec(), 9000, 0);
        focus = std::make_unique<CConix>(&focusRecord);
        focus->SetCallback(CallbackDispatch);
        app.modules->focusModule = focus.get();
    }
    ~Host()
    {
        app.modules->focusModule = nullptr;
        focus.reset();
        CloseResources({ focusResources, framework });
    }
};

void BM_AutofocusStepAgainstTheCaptureAlone(benchmark::State& state)
{
    Host host;
    MAutoFocusHelper search;
    TimeAgainst(
        state, [&] { benchmark::DoNotOptimize(search.CalculateHeuristic()); },
        [&] { host.acquisition.CaptureFrame(); });
}
BENCHMARK(BM_AutofocusStepAgainstTheCaptureAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SpeedSliderHeldForFiveSeconds(benchmark::State& state)
{
    Host host;
    // The palette as the manager makes it, in a dock of the application's docker.
    CPaletteDock* dock = host.app.GetDocker()->GetDock(1);
    auto* palette = new CConixPalette(dock, host.focus.get());
    palette->IConixPalette();
    dock->AddPalette(palette);
    SpeedDrive drive;
    host.focus->RegisterFocusDrive(&drive);
    host.focus->SetFocusDrive(&drive);
    palette->SetFocusDrive(&drive);
    CConixSlider* slider = palette->GetDrivePane()->GetSlider();
    using Clock = std::chrono::steady_clock;
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        slider->SetValue(short(slider->GetMidValue() + 25));
        const std::clock_t cpuStart = std::clock();
        const auto wallStart = Clock::now();
        auto next = wallStart;
        while (Clock::now() - wallStart < std::chrono::seconds(5)) {
            CConixSlider::TimerCallback(nullptr, slider);
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
        slider->DoThumbDragged(-25);
        cpu += double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        wall += std::chrono::duration<double>(Clock::now() - wallStart).count();
    }
    state.counters["cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0;
    state.counters["moved"] = double(drive.GetZPosition());
    palette->SetFocusDrive(nullptr);
    host.focus->SetFocusDrive(nullptr);
}
BENCHMARK(BM_SpeedSliderHeldForFiveSeconds)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
