// What the shutter palette costs. One step of a shutter's animation (the frame drawn for now, as the manager's idle
// time draws it) against drawing the whole palette of 4 shutters without animation, in the same run: "ratio" is the
// step's time over the drawing's, "step_ms" the step's time (goal: under 2 ms). And the idle call of a palette of 4
// shutters and one of 4 apertures when nothing moves, against the devices' own idle calls that the manager makes
// anyway: "ratio" again, "draws" the rows drawn meanwhile (goal: none, so that the program idles as without them).

#include "Alternating.h"

#include "CApertureArrayPane.h"
#include "CIrisGraphic.h"
#include "CShutterArrayPane.h"
#include "CShutterGraphic.h"
#include "foundation/CPtrArray.h"
#include "shared/devices/CFilterwheel.h"
#include "views/CWindow.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr short kWidth = 220, kRowHeight = 40, kDevices = 4;

class Shutter : public CFilterwheel {
public:
    explicit Shutter(UInt32 n)
        : CFilterwheel(kShutterDevice)
    {
        const unsigned char name[] = { 7, 'S', 'h', 'u', 't', 't', 'e', 'r' };
        SetName(name);
        SetID('BSH0' + n);
    }
    void SetShutterState(ShutterState state, long) override { itsState = state; }
    ShutterState GetShutterState() override { return itsState; }
    ShutterState itsState = kShutterClosed;
};

// Counts the rows it draws.
template <class Pane> class CountingPane : public Pane {
public:
    using Pane::Pane;
    void DrawCell(Point cell, const Rect* rect) override
    {
        ++draws;
        Pane::DrawCell(cell, rect);
    }
    long draws = 0;
};

// A window with the shutter rows and the aperture rows of the palettes, every device's graphic in its refcon.
struct Palettes {
    Palettes()
    {
        Rect content { 40, 40, short(40 + 2 * kDevices * kRowHeight), short(40 + kWidth) };
        window = std::make_unique<CWindow>(kDocumentWindowClass, content, nullptr, nullptr);
        shutterPane = new CountingPane<CShutterArrayPane>(window.get(), window.get(), kWidth,
            short(kDevices * kRowHeight), 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY);
        aperturePane = new CountingPane<CApertureArrayPane>(window.get(), window.get(), kWidth,
            short(kDevices * kRowHeight), 0, short(kDevices * kRowHeight), sizFIXEDSTICKY, sizFIXEDSTICKY);
        for (auto* pane : { static_cast<CArrayPane*>(shutterPane), static_cast<CArrayPane*>(aperturePane) })
            pane->SetDefaults(0, kRowHeight);
        const Rect none { 0, 0, 0, 0 };
        for (UInt32 n = 0; n < kDevices; ++n) {
            shutters.push_back(std::make_unique<Shutter>(n));
            auto graphic = std::make_unique<CShutterGraphic>(shutterPane, &none, true);
            graphic->SetState(kShutterClosed, false);
            shutters.back()->SetDeviceRefCon(reinterpret_cast<long>(graphic.release()));
            shutterList.Add(shutters.back().get());
            apertures.push_back(std::make_unique<CFilterwheel>(kApertureDevice));
            auto iris = std::make_unique<CIrisGraphic>(&none, true);
            apertures.back()->SetDeviceRefCon(reinterpret_cast<long>(iris.release()));
            apertureList.Add(apertures.back().get());
        }
        shutterPane->SetArray(&shutterList, false);
        aperturePane->SetArray(&apertureList, false);
        window->Show();
        window->Update();
        // The shutters made closed animate once; settled, nothing is pending.
        auto pending = [this] {
            for (auto& shutter : shutters)
                if (CShutterArrayPane::GraphicOf(shutter.get())->ShutterStatePending())
                    return true;
            return false;
        };
        while (pending())
            shutterPane->IdleShutters();
    }
    ~Palettes()
    {
        for (auto& shutter : shutters)
            delete CShutterArrayPane::GraphicOf(shutter.get());
        for (auto& aperture : apertures)
            delete CApertureArrayPane::IrisOf(aperture.get());
        window.reset();
    }

    std::unique_ptr<CWindow> window;
    CountingPane<CShutterArrayPane>* shutterPane = nullptr;
    CountingPane<CApertureArrayPane>* aperturePane = nullptr;
    std::vector<std::unique_ptr<Shutter>> shutters;
    std::vector<std::unique_ptr<CFilterwheel>> apertures;
    CPtrArray<CFilterwheel> shutterList, apertureList;
};

void BM_ShutterAnimationStep(benchmark::State& state)
{
    Palettes palettes;
    CShutterGraphic* graphic = CShutterArrayPane::GraphicOf(palettes.shutters[0].get());
    unsigned char open = 1;
    Rect all { 0, 0, short(kDevices * kRowHeight), kWidth };
    using Clock = std::chrono::steady_clock;
    Clock::duration stepTime {}, drawTime {};
    for (auto _ : state) {
        const auto start = Clock::now();
        // A new state starts the animation; the idle call draws its first frame.
        graphic->SetState(open, false);
        open = open ? 0 : 1;
        palettes.shutterPane->IdleShutters();
        const auto middle = Clock::now();
        palettes.shutterPane->Prepare(true);
        palettes.shutterPane->Draw(&all);
        const auto end = Clock::now();
        stepTime += middle - start;
        drawTime += end - middle;
    }
    state.counters["ratio"] = double(stepTime.count()) / double(drawTime.count());
    state.counters["step_ms"]
        = std::chrono::duration<double, std::milli>(stepTime).count() / double(state.iterations());
}

void BM_IdleWithNothingMoving(benchmark::State& state)
{
    Palettes palettes;
    palettes.shutterPane->draws = palettes.aperturePane->draws = 0;
    TimeAgainst(
        state,
        [&] {
            palettes.shutterPane->IdleShutters();
            benchmark::DoNotOptimize(palettes.aperturePane->GetRowCount());
        },
        [&] {
            for (auto& shutter : palettes.shutters)
                shutter->Idle();
            for (auto& aperture : palettes.apertures)
                aperture->Idle();
        });
    state.counters["draws"] = double(palettes.shutterPane->draws + palettes.aperturePane->draws);
}

} // namespace

BENCHMARK(BM_ShutterAnimationStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleWithNothingMoving)->Unit(benchmark::kNanosecond);
