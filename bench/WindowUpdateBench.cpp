// Buffered updates of a 1024 by 768 window with 50 panes: 100 updates of the whole content per iteration. The
// window keeps its off-screen image from update to update; the reference is the same updates with the image
// made anew for every update, as it would be without keeping it. The "ratio" counter is our time over the
// reference's (below 1: keeping the image pays); "kept_ms" and "unkept_ms" are the times of the 100 updates.

#include "views/CPane.h"
#include "views/CWindow.h"

#include "toolbox/quickdraw/Screen.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr short kWidth = 1024;
constexpr short kHeight = 768;
constexpr int kPanes = 50;
constexpr int kUpdates = 100;

// Paints its frame in a colour of its own.
class ColourPane : public CPane {
public:
    ColourPane(CView* enclosure, short width, short height, short h, short v, UInt16 shade)
        : CPane(enclosure, enclosure, width, height, h, v)
        , colour { shade, UInt16(~shade), UInt16(shade / 2) }
    {
    }
    void Draw(const Rect*) override
    {
        Rect r;
        LongToQDRect(&frame, &r);
        RGBForeColor(&colour);
        PaintRect(&r);
        ForeColor(blackColor);
        FrameRect(&r);
    }

private:
    RGBColor colour;
};

// A window that lets go of its off-screen image after every update.
class UnkeptBufferWindow : public CWindow {
public:
    using CWindow::CWindow;
    void UpdateDraw(Rect* area) override
    {
        CWindow::UpdateDraw(area);
        ReleaseUpdateBuffer();
    }
};

template <class Window> std::unique_ptr<CWindow> MakeWindow()
{
    Rect content { 0, 0, kHeight, kWidth };
    auto window = std::make_unique<Window>(kDocumentWindowClass, content, nullptr, nullptr);
    window->bufferedUpdate = true;
    for (int n = 0; n < kPanes; ++n) {
        short column = short(n % 10), row = short(n / 10);
        new ColourPane(window.get(), 96, 140, short(8 + column * 101), short(8 + row * 150), UInt16(n * 1300));
    }
    window->Show();
    return window;
}

void UpdateAll(CWindow* window)
{
    // The two windows lie on each other: the one timed comes to the front.
    SelectWindow(window->GetMacWindow());
    Rect all { 0, 0, kHeight, kWidth };
    for (int n = 0; n < kUpdates; ++n) {
        InvalWindowRect(window->GetMacWindow(), &all);
        window->Update();
    }
}

void BM_BufferedWindowUpdates(benchmark::State& state)
{
    toolbox::SetScreenSize(kWidth + 64, kHeight + 64);
    std::unique_ptr<CWindow> kept = MakeWindow<CWindow>();
    std::unique_ptr<CWindow> unkept = MakeWindow<UnkeptBufferWindow>();
    using Clock = std::chrono::steady_clock;
    Clock::duration keptTime {}, unkeptTime {};
    for (auto _ : state) {
        auto start = Clock::now();
        UpdateAll(kept.get());
        auto middle = Clock::now();
        UpdateAll(unkept.get());
        auto end = Clock::now();
        keptTime += middle - start;
        unkeptTime += end - middle;
    }
    double iterations = double(state.iterations());
    state.counters["kept_ms"] = std::chrono::duration<double, std::milli>(keptTime).count() / iterations;
    state.counters["unkept_ms"] = std::chrono::duration<double, std::milli>(unkeptTime).count() / iterations;
    state.counters["ratio"] = unkeptTime.count() > 0 ? double(keptTime.count()) / double(unkeptTime.count()) : 0;
}

} // namespace

BENCHMARK(BM_BufferedWindowUpdates)->Unit(benchmark::kMillisecond);
