// Speed of reading every value of a 16-bit deep grey image, 2048 by 2048, against numpy's max of the same
// values (the "ratio" counter: our time over numpy's; it should stay within 2), and of setting one value.

#include "NumpyReference.h"

#include "foundation/CRect.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr short kSide = 2048;

// A 16-bit deep image of noise, and its values row after row.
struct NoiseImage {
    std::unique_ptr<CDeepGrayGWorld> image;
    std::vector<UInt16> values;

    NoiseImage()
    {
        CRect bounds(short(0), short(0), kSide, kSide);
        image = std::make_unique<CDeepGrayGWorld>(&bounds, 16, nullptr, 0);
        std::mt19937 random(5);
        values.resize(size_t(kSide) * kSide);
        for (UInt16& value : values)
            value = UInt16(random() % 60000);
        {
            CGWLocker locker(*image, false);
            auto deep = reinterpret_cast<UInt16*>(*image->GetPixels());
            for (long row = 0; row < kSide; ++row)
                std::copy_n(values.data() + row * kSide, kSide, deep + row * (image->GetDeepRowBytes() / 2));
        }
        image->DeepBufferToGWorld();
    }
    double NumpyMaxSeconds() const
    {
        return ReferenceSeconds("max", { { values.data(), values.size() * 2 } }, "uint16", kSide, kSide);
    }
};

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

template <typename Operation> void RunAgainstMax(benchmark::State& state, Operation operation)
{
    NoiseImage noise;
    double ours = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        operation(*noise.image);
        ours += Seconds(std::chrono::steady_clock::now() - start);
    }
    ReportRatio(state, ours, noise.NumpyMaxSeconds());
}

void BM_FindBiggestPixelValue(benchmark::State& state)
{
    RunAgainstMax(state, [](const CDeepGrayGWorld& image) { benchmark::DoNotOptimize(image.FindBiggestPixelValue()); });
}
BENCHMARK(BM_FindBiggestPixelValue)->Unit(benchmark::kMillisecond);

UInt16 gLargest = 0;

short Largest(void* pixel, long)
{
    gLargest = std::max(gLargest, *static_cast<const UInt16*>(pixel));
    return 0;
}

void BM_ScanPixelsDeep(benchmark::State& state)
{
    RunAgainstMax(state, [](const CDeepGrayGWorld& image) {
        gLargest = 0;
        image.ScanPixels(Largest, nullptr, 0);
        benchmark::DoNotOptimize(gLargest);
    });
}
BENCHMARK(BM_ScanPixelsDeep)->Unit(benchmark::kMillisecond);

void BM_SetIndexValueOfPixelDeep(benchmark::State& state)
{
    NoiseImage noise;
    unsigned long x = 0;
    for (auto _ : state) {
        x = (x + 7919) % kSide;
        noise.image->SetIndexValueOfPixel(x, x / 2, UInt16(x));
    }
}
BENCHMARK(BM_SetIndexValueOfPixelDeep)->Unit(benchmark::kMicrosecond);

} // namespace
