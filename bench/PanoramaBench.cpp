// Drawing the image view of a 3-layer 4080 by 4080 document (the largest image the image model makes; 32-bit
// layers, the top one at 50 % and the middle one at 30 % over an opaque bottom one) into a 1280 by 854 view at
// 100 %, 25 % and 400 %, against a plain memcpy of the same number of screen pixels in the same run. The "ratio"
// counter is our time over memcpy's; the goal is within 4 at 100 %. The layers are laid by "threads" threads;
// "serial_ratio" is the same draw on the calling thread alone. The scroll benchmark moves the view down one
// line (one arrow step) and counts the view pixels redrawn ("drawn_pixels"): only the exposed strip, with the
// image pixels it cuts, not the view.

#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "foundation/CTimeStamp.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/base/ParallelFor.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/ui/Controls.h"
#include "views/CScrollPane.h"
#include "views/CWindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// The largest image the image model makes (a 4096-pixel side is refused).
constexpr short kSide = 4080;
constexpr short kViewWidth = 1280;
constexpr short kViewHeight = 854;
// The scroll pane's frame and bars around the view.
constexpr short kBars = 17;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

struct ViewedDocument {
    std::unique_ptr<CBenchMainDocument> document;
    std::unique_ptr<CWindow> window;
    CLayerPanorama* panorama = nullptr;

    ViewedDocument()
    {
        toolbox::SetScreenSize(kViewWidth + 64, kViewHeight + 96);
        CTimeStamp::InitTimeStamps();
        document = std::make_unique<CBenchMainDocument>(nullptr, kSide, kSide, nullptr);
        Rect content { 40, 8, short(40 + kViewHeight + kBars), short(8 + kViewWidth + kBars) };
        window = std::make_unique<CWindow>(kDocumentWindowClass, content, nullptr, nullptr);
        // As an image window: the view covers its area, so an update does not erase it first.
        window->eraseOnUpdate = false;
        auto* scrollPane = new CScrollPane(window.get(), window.get(), short(kViewWidth + kBars),
            short(kViewHeight + kBars), 0, 0, sizELASTIC, sizELASTIC, true, true, true);
        panorama = new CLayerPanorama(scrollPane, document.get(), kSide, kSide);
        std::mt19937 random(5);
        CLayerManager* manager = panorama->GetLayerManager();
        for (int n = 0; n < 3; ++n) {
            auto* layer = new CLayer(manager, kImageLayer, 32);
            manager->AddLayer(layer);
            CGWorld* image = layer->GetImage();
            CGWLocker locker(*image, true);
            auto* base = reinterpret_cast<UInt8*>(image->GetBaseAddress());
            for (long row = 0; row < kSide; ++row) {
                auto* pixels = reinterpret_cast<UInt32*>(base + row * image->GetRowBytes());
                for (long column = 0; column < kSide; ++column)
                    pixels[column] = UInt32(random()) & 0x00F0F0F0;
            }
        }
        manager->SelectLayer(manager->GetNthLayer(1));
        manager->GetNthLayer(1)->SetLayerOpacity(50);
        manager->GetNthLayer(2)->SetLayerOpacity(30);
        window->Show();
        window->Select();
        window->Update();
    }
    bool Stacked() const { return panorama->GetLayerManager()->CountLayersToDraw() == 3; }
};

double MemcpySeconds(long pixels)
{
    std::vector<UInt32> from(size_t(pixels), 0x00808080);
    std::vector<UInt32> to(size_t(pixels), 0);
    double best = 1e9;
    for (int n = 0; n < 20; ++n) {
        auto start = Clock::now();
        std::memcpy(to.data(), from.data(), size_t(pixels) * 4);
        benchmark::DoNotOptimize(to.data());
        best = std::min(best, Seconds(Clock::now() - start));
    }
    return best;
}

// The mean time of one draw with every loop kept on the calling thread.
double SerialDrawSeconds(ViewedDocument& viewed, long draws)
{
    toolbox::SetParallelWorkers(1);
    viewed.panorama->RedrawVisiblePortion();
    auto start = Clock::now();
    for (long n = 0; n < draws; ++n)
        viewed.panorama->RedrawVisiblePortion();
    const double seconds = Seconds(Clock::now() - start) / double(draws);
    toolbox::SetParallelWorkers(0);
    return seconds;
}

void BM_DrawView(benchmark::State& state)
{
    ViewedDocument viewed;
    if (!viewed.Stacked()) {
        state.SkipWithError("the layers do not stack as expected");
        return;
    }
    viewed.panorama->SetZoom(state.range(0), true);
    // Somewhere in the middle of the image.
    viewed.panorama->SetScrollToPoint(Point { kSide / 2, kSide / 2 });
    double ours = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        viewed.panorama->RedrawVisiblePortion();
        ours += Seconds(Clock::now() - start);
    }
    const double serial = SerialDrawSeconds(viewed, std::min<long>(state.iterations(), 100));
    double reference = MemcpySeconds(long(kViewWidth) * kViewHeight);
    state.counters["ratio"] = ours / double(state.iterations()) / reference;
    state.counters["serial_ratio"] = serial / reference;
    state.counters["threads"] = toolbox::ParallelWorkers();
    state.counters["memcpy_ms"] = reference * 1000;
}
BENCHMARK(BM_DrawView)->Arg(100)->Arg(25)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_ScrollOneLine(benchmark::State& state)
{
    ViewedDocument viewed;
    viewed.panorama->SetZoom(state.range(0), true);
    CScrollPane* scrollPane = viewed.panorama->GetScrollPane();
    long drawn = 0, scrolls = 0;
    double ours = 0;
    for (auto _ : state) {
        LongPt top { 0, 0 };
        viewed.panorama->ScrollTo(&top, true);
        CLayerPanorama::ClearDrawCount();
        auto start = Clock::now();
        scrollPane->DoVertScroll(kControlDownButtonPart);
        viewed.window->Update();
        ours += Seconds(Clock::now() - start);
        drawn += CLayerPanorama::DrawnPixels();
        ++scrolls;
    }
    state.counters["drawn_pixels"] = double(drawn) / double(scrolls);
    state.counters["view_pixels"] = double(kViewWidth) * kViewHeight;
    double reference = MemcpySeconds(long(kViewWidth) * kViewHeight);
    state.counters["ratio"] = ours / double(state.iterations()) / reference;
}
BENCHMARK(BM_ScrollOneLine)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

} // namespace
