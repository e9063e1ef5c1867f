// Speed of the median filter on 4096 by 4096 images, 8-bit grey and 16-bit deep grey, with windows of 3, 5, 7
// and 21 pixels square, filtered in place as the dialog and the tasks do. The references run on the same pixels:
// OpenCV's medianBlur (one thread; 8-bit at every size, 16-bit only up to 5 x 5, which is all it takes) and
// scipy.ndimage.median_filter. The goal: within 1.5 times OpenCV's time ("ratio_cv" at most 1.5) and ahead of
// scipy ("ratio_scipy" below 1) at every size. Like the references, ours is the median of several passes: the
// first pass of a session also maps the memory the filter keeps rows in.

#include "CMedianFilter.h"
#include "NumpyReference.h"

#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "imageops/ImagePixels.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr short kSide = 4096;

template <typename Value> struct Noise {
    std::unique_ptr<CGWorld> image;
    std::vector<Value> values;

    explicit Noise(unsigned seed)
    {
        const Rect bounds { 0, 0, kSide, kSide };
        if constexpr (sizeof(Value) == 1)
            image = std::make_unique<CGWorld>(&bounds, short(8 | 0x80), nullptr, 0);
        else
            image = std::make_unique<CDeepGrayGWorld>(&bounds, 16, nullptr, 0);
        std::mt19937 random(seed);
        values.resize(size_t(kSide) * kSide);
        for (Value& v : values)
            v = Value(random());
        CGWLocker locker(*image, false);
        for (long row = 0; row < kSide; ++row) {
            Value* out = sizeof(Value) == 1
                ? reinterpret_cast<Value*>(imageops::RowOf<UInt8>(*image, row))
                : reinterpret_cast<Value*>(imageops::DeepRowOf(static_cast<CDeepGrayGWorld&>(*image), row));
            std::copy_n(values.data() + row * kSide, kSide, out);
        }
    }
    PixelPlane Plane() const { return { values.data(), values.size() * sizeof(Value) }; }
};

template <typename Value> void BM_Median(benchmark::State& state)
{
    const long size = long(state.range(0));
    Noise<Value> noise { static_cast<unsigned>(size) };
    CMedianFilter filter { static_cast<short>(size), static_cast<short>(size) };
    std::vector<double> passes;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        filter.ApplyFilter(noise.image.get(), nullptr, nullptr);
        passes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(passes.begin(), passes.end());
    const double perRun = passes[passes.size() / 2];
    state.counters["ours_ms"] = perRun * 1000;
    const char* dtype = sizeof(Value) == 1 ? "uint8" : "uint16";
    const std::string name = "median" + std::to_string(size);
    if (sizeof(Value) == 1 || size <= 5) {
        const double cv = ReferenceSeconds(name + "_cv", { noise.Plane() }, dtype, kSide, kSide);
        if (cv > 0) {
            state.counters["ratio_cv"] = perRun / cv;
            state.counters["opencv_ms"] = cv * 1000;
        }
    }
    const double scipy = ReferenceSeconds(name + "_sp", { noise.Plane() }, dtype, kSide, kSide);
    if (scipy <= 0) {
        state.SkipWithError("the scipy reference did not run");
        return;
    }
    state.counters["ratio_scipy"] = perRun / scipy;
    state.counters["scipy_ms"] = scipy * 1000;
}

BENCHMARK_TEMPLATE(BM_Median, UInt8)->Arg(3)->Arg(5)->Arg(7)->Arg(21)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_TEMPLATE(BM_Median, UInt16)->Arg(3)->Arg(5)->Arg(7)->Arg(21)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
