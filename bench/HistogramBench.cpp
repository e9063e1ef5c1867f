// Speed of taking the histograms of a whole 4096 by 4096 image against numpy's bincount of the same pixels
// (the "ratio" counter: our time over numpy's): the one histogram of a 16-bit deep grey image, and the
// luminance, red, green and blue histograms of a 32-bit colour image. Goal: a ratio of 1 or less.

#include "NumpyReference.h"

#include "documents/CImageHistogramSample.h"
#include "documents/CImageSampleList.h"
#include "foundation/CRect.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr short kSide = 4096;

// Random values into the image's rows (deep values for a deep image), and the same values row after row.
template <class Value> std::vector<Value> FillWithNoise(Value* rows, long rowBytes, Value mask)
{
    std::mt19937 random(5);
    std::vector<Value> values(size_t(kSide) * kSide);
    for (Value& value : values)
        value = Value(random()) & mask;
    for (long row = 0; row < kSide; ++row)
        std::copy_n(values.data() + row * kSide, kSide,
            reinterpret_cast<Value*>(reinterpret_cast<UInt8*>(rows) + row * rowBytes));
    return values;
}

template <class Image, class Value>
void TimeHistograms(benchmark::State& state, const Image& image, const std::vector<Value>& values,
    const char* operation, const char* dtype)
{
    CImageHistogramSample sampler(CRect(short(0), short(0), kSide, kSide));
    double ours = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::unique_ptr<CImageSampleList> list(sampler.Sample(&image));
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(list.get());
    }
    ReportRatio(state, ours,
        ReferenceSeconds(operation, { { values.data(), values.size() * sizeof(Value) } }, dtype, kSide, kSide));
}

void BM_HistogramDeep16(benchmark::State& state)
{
    CRect bounds(short(0), short(0), kSide, kSide);
    CDeepGrayGWorld image(&bounds, 16, nullptr, 0);
    std::vector<UInt16> values;
    {
        CGWLocker locker(image, false);
        values = FillWithNoise<UInt16>(
            reinterpret_cast<UInt16*>(*image.GetPixels()), image.GetDeepRowBytes(), UInt16(0xFFFF));
    }
    TimeHistograms(state, image, values, "histogram16", "uint16");
}
BENCHMARK(BM_HistogramDeep16)->Unit(benchmark::kMillisecond);

void BM_Histograms32(benchmark::State& state)
{
    CRect bounds(short(0), short(0), kSide, kSide);
    CGWorld image(&bounds, 32, nullptr, 0);
    std::vector<UInt32> values;
    {
        CGWLocker locker(image, false);
        values = FillWithNoise<UInt32>(
            reinterpret_cast<UInt32*>(image.GetBaseAddress()), image.GetRowBytes(), UInt32(0x00FFFFFF));
    }
    TimeHistograms(state, image, values, "histograms32", "uint32");
}
BENCHMARK(BM_Histograms32)->Unit(benchmark::kMillisecond);

} // namespace
