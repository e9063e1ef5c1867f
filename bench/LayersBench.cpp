// Speed of the layer operations of a 2048 by 2048 document against numpy doing the same to the same pixels
// (the "ratio" counter: our time over numpy's). Picking the optimum colour table of a 32-bit layer should
// stay within 3, and rendering three 32-bit layers (two of them blended over the third) within 1.2. The magic
// wand on black and white noise is timed against scipy labelling the black pixels' 4-connected parts, and
// should stay within 2.

#include "NumpyReference.h"

#include "documents/CBenchMainDocument.h"
#include "foundation/CTimeStamp.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/MagicWand.h"
#include "toolbox/storage/MacMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr short kSide = 2048;

// A document of kSide by kSide with 32-bit layers of noise, and the pixels of each layer row after row.
struct NoiseDocument {
    std::unique_ptr<CBenchMainDocument> document;
    std::vector<CLayer*> layers;
    std::vector<std::vector<UInt32>> pixels;

    NoiseDocument(int count, unsigned seed)
    {
        CTimeStamp::InitTimeStamps();
        document = std::make_unique<CBenchMainDocument>(nullptr, kSide, kSide, nullptr);
        std::mt19937 random(seed);
        for (int n = 0; n < count; ++n) {
            auto* layer = new CLayer(document->GetLayerManager(), kImageLayer, 32);
            document->GetLayerManager()->AddLayer(layer);
            layers.push_back(layer);
            pixels.emplace_back(size_t(kSide) * kSide);
            // Few enough colours that the popular ones stand out, as in a stained sample.
            for (UInt32& pixel : pixels.back())
                pixel = UInt32(random()) & 0x00F0F0F0;
            Fill(layer->GetImage(), pixels.back());
        }
    }
    static void Fill(CGWorld* image, const std::vector<UInt32>& values)
    {
        CGWLocker locker(*image, true);
        auto base = reinterpret_cast<UInt8*>(image->GetBaseAddress());
        for (long row = 0; row < kSide; ++row)
            std::copy_n(
                values.data() + row * kSide, kSide, reinterpret_cast<UInt32*>(base + row * image->GetRowBytes()));
    }
    std::vector<PixelPlane> Planes() const
    {
        std::vector<PixelPlane> planes;
        for (const auto& plane : pixels)
            planes.push_back({ plane.data(), plane.size() * 4 });
        return planes;
    }
};

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

void BM_GetOptimumCTable(benchmark::State& state)
{
    NoiseDocument noise(1, 7);
    double ours = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        CTabHandle table = noise.layers[0]->GetOptimumCTable(8);
        ours += Seconds(std::chrono::steady_clock::now() - start);
        if (!table) {
            state.SkipWithError("no colour table");
            return;
        }
        DisposeCTable(table);
    }
    ReportRatio(state, ours, ReferenceSeconds("popular", noise.Planes(), "uint32", kSide, kSide));
}
BENCHMARK(BM_GetOptimumCTable)->Unit(benchmark::kMillisecond);

// Renders the layers, the top one at 50% and the middle one at 30% over an opaque bottom one, into a
// window of the document's size.
void BM_RenderLayers(benchmark::State& state)
{
    NoiseDocument noise(3, 11);
    CLayerManager* manager = noise.document->GetLayerManager();
    manager->SelectLayer(noise.layers[0]);
    noise.layers[0]->SetLayerOpacity(50);
    noise.layers[1]->SetLayerOpacity(30);
    if (manager->CountLayersToDraw() != 3) {
        state.SkipWithError("the layers do not stack as expected");
        return;
    }
    Rect frame = { 0, 0, kSide, kSide };
    CGWorld window(&frame, 32, nullptr, 0);
    CGWLocker locker(window, true);
    double ours = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        manager->RenderLayers(&frame, false);
        ours += Seconds(std::chrono::steady_clock::now() - start);
    }
    ReportRatio(state, ours, ReferenceSeconds("blend3", noise.Planes(), "uint32", kSide, kSide));
}
BENCHMARK(BM_RenderLayers)->Unit(benchmark::kMillisecond);

// Fills from a black pixel of noise that is black at 75% of the pixels: nearly all of them one 4-connected part.
void BM_MagicWand(benchmark::State& state)
{
    NoiseDocument noise(1, 13);
    std::mt19937 random(17);
    std::vector<UInt32>& pixels = noise.pixels[0];
    for (UInt32& pixel : pixels)
        pixel = random() % 100 < 75 ? 0 : 0x00FFFFFF;
    NoiseDocument::Fill(noise.layers[0]->GetImage(), pixels);
    size_t first = 0;
    while (pixels[first] != 0 || pixels[first + 1] != 0 || pixels[first + kSide] != 0)
        ++first;
    Point seed = { short(first / kSide), short(first % kSide) };
    Rect frame = { 0, 0, kSide, kSide };
    double ours = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        RgnHandle region = WandFillRegion(noise.layers[0], &frame, seed, 0);
        ours += Seconds(std::chrono::steady_clock::now() - start);
        state.counters["region_height"] = (**region).rgnBBox.bottom - (**region).rgnBBox.top;
        state.counters["region_width"] = (**region).rgnBBox.right - (**region).rgnBBox.left;
        DisposeRgn(region);
    }
    ReportRatio(state, ours, ReferenceSeconds("label4", noise.Planes(), "uint32", kSide, kSide));
}
BENCHMARK(BM_MagicWand)->Unit(benchmark::kMillisecond);

} // namespace
