// Speed of ratio imaging against numpy on the same pixels: two 4096 by 4096 8-bit images through the 256 by 256
// table (against numpy's table[a, b]) and two 16-bit deep grey images by the per-pixel path, logarithmic
// (against numpy's vectorised divide, log and scale). The goal is to be ahead of numpy on both (the "ratio"
// counter, our time over numpy's, below 1). A preview step (a new range for the table, then the ratio of a
// 1024 by 1024 pair through 32-bit work images that are reused) should take under 20 ms: its counter
// "preview_ms" says how long it takes.

#include "CRatioTable.h"
#include "NumpyReference.h"

#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "imageops/ImagePixels.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr short kSide = 4096;
constexpr short kPreviewSide = 1024;

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// An image of noise (8-bit grey or 16-bit deep grey) and its values.
template <typename Value> struct Noise {
    std::unique_ptr<CGWorld> image;
    std::vector<Value> values;

    Noise(short side, unsigned seed)
    {
        const Rect bounds { 0, 0, side, side };
        if constexpr (sizeof(Value) == 1)
            image = std::make_unique<CGWorld>(&bounds, short(8 | 0x80), nullptr, 0);
        else
            image = std::make_unique<CDeepGrayGWorld>(&bounds, 16, nullptr, 0);
        std::mt19937 random(seed);
        values.resize(size_t(side) * side);
        for (Value& v : values)
            v = Value(random());
        CGWLocker locker(*image, false);
        for (long row = 0; row < side; ++row) {
            Value* out = sizeof(Value) == 1
                ? reinterpret_cast<Value*>(imageops::RowOf<UInt8>(*image, row))
                : reinterpret_cast<Value*>(imageops::DeepRowOf(static_cast<CDeepGrayGWorld&>(*image), row));
            std::copy_n(values.data() + row * side, side, out);
        }
    }
    PixelPlane Plane() const { return { values.data(), values.size() * sizeof(Value) }; }
};

void BM_RatioTable8Bit(benchmark::State& state)
{
    Noise<UInt8> a(kSide, 1), b(kSide, 2);
    const Rect bounds { 0, 0, kSide, kSide };
    CGWorld out(&bounds, short(8 | 0x80), nullptr, 0);
    CRatioTable table;
    table.IRatioTable();
    table.SetRange(0, 0.1, 3.0, 0, 0);
    double ours = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(table.RatioGWorlds(a.image.get(), b.image.get(), &out));
        ours += Seconds(std::chrono::steady_clock::now() - start);
    }
    ReportRatio(state, ours, ReferenceSeconds("ratio_table", { a.Plane(), b.Plane() }, "uint8", kSide, kSide));
}
BENCHMARK(BM_RatioTable8Bit)->Unit(benchmark::kMillisecond);

void BM_RatioDeep16Bit(benchmark::State& state)
{
    Noise<UInt16> a(kSide, 3), b(kSide, 4);
    const Rect bounds { 0, 0, kSide, kSide };
    CDeepGrayGWorld out(&bounds, 16, nullptr, 0);
    CRatioTable table;
    table.IRatioTable();
    table.SetRange(1, 0.1, 3.0, 0, 0);
    auto* na = static_cast<CDeepGrayGWorld*>(a.image.get());
    auto* nb = static_cast<CDeepGrayGWorld*>(b.image.get());
    double ours = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(table.RatioDeepGrayGWorlds(na, nb, &out, 16));
        ours += Seconds(std::chrono::steady_clock::now() - start);
    }
    ReportRatio(state, ours, ReferenceSeconds("ratio_deep", { a.Plane(), b.Plane() }, "uint16", kSide, kSide));
}
BENCHMARK(BM_RatioDeep16Bit)->Unit(benchmark::kMillisecond);

// What the ratio dialog does at each step of a drag: a new range, then the preview pair ratioed again.
void BM_RatioPreviewStep(benchmark::State& state)
{
    Noise<UInt8> a(kPreviewSide, 5), b(kPreviewSide, 6);
    const Rect bounds { 0, 0, kPreviewSide, kPreviewSide };
    CGWorld out(&bounds, short(8 | 0x80), nullptr, 0);
    CRatioTable table;
    table.IRatioTable();
    table.RatioGWorlds2(a.image.get(), b.image.get(), &out);
    double maximum = 3.0;
    double ours = 0;
    for (auto _ : state) {
        maximum = maximum == 3.0 ? 3.5 : 3.0;
        auto start = std::chrono::steady_clock::now();
        table.SetRange(1, 0.1, maximum, 0, 0);
        benchmark::DoNotOptimize(table.RatioGWorlds2(a.image.get(), b.image.get(), &out));
        ours += Seconds(std::chrono::steady_clock::now() - start);
    }
    state.counters["preview_ms"] = ours / double(state.iterations()) * 1000;
}
BENCHMARK(BM_RatioPreviewStep)->Unit(benchmark::kMillisecond);

} // namespace
