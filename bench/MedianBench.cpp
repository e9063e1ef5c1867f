// Speed of the median filter, 8-bit grey and 16-bit deep grey, filtered in place as the dialog and the tasks do:
// windows of 3 and 5 pixels square at a camera's size (1392 by 1040), and of 3, 5, 7 and 21 on 4096 by 4096 images.
// The references run on the same pixels: OpenCV's medianBlur (8-bit at every size, 16-bit only up to 5 x 5, which
// is all it takes) and scipy.ndimage.median_filter. Each size runs twice, both sides on one thread and both on
// every processor (ours through the pool, OpenCV through its own threads), and the row's name says how many each
// side had. The goal: within 1.2 times OpenCV's time for 3 x 3 and 5 x 5 ("ratio_cv" at most 1.2), within 1.5 for
// the others, and ahead of scipy ("ratio_scipy" below 1, on one thread, all scipy has) at every size. Each pass
// starts from the same noise (put back untimed), and the pixels whose window lies inside the image are compared
// with each reference's. Ours is timed in rounds of several passes after an untimed first one (which also maps
// the memory the filter keeps rows in), each round followed by a run of OpenCV's, which times the median of its
// own passes; the ratio is the median of the rounds'. A deep pass also makes its display again, as it does in the
// program.

#include "CMedianFilter.h"
#include "NumpyReference.h"

#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "foundation/ScopeGuard.h"
#include "imageops/ImagePixels.h"
#include "toolbox/base/ParallelFor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kPassesPerRound = 7;

template <typename Value> struct Noise {
    std::unique_ptr<CGWorld> image;
    std::vector<Value> values;
    long width;
    long height;

    Noise(unsigned seed, long width, long height)
        : width(width)
        , height(height)
    {
        const Rect bounds { 0, 0, short(height), short(width) };
        if constexpr (sizeof(Value) == 1)
            image = std::make_unique<CGWorld>(&bounds, short(8 | 0x80), nullptr, 0);
        else
            image = std::make_unique<CDeepGrayGWorld>(&bounds, 16, nullptr, 0);
        std::mt19937 random(seed);
        values.resize(size_t(width * height));
        for (Value& v : values)
            v = Value(random());
        Refill();
    }
    Value* Row(long row) const
    {
        if constexpr (sizeof(Value) == 1)
            return imageops::RowOf<UInt8>(*image, row);
        else
            return imageops::DeepRowOf(static_cast<CDeepGrayGWorld&>(*image), row);
    }
    void Refill()
    {
        CGWLocker locker(*image, false);
        for (long row = 0; row < height; ++row)
            std::copy_n(values.data() + row * width, width, Row(row));
    }
    // The figures the reference prints for its result, of the filtered image.
    std::string InnerFigures(long size) const
    {
        CGWLocker locker(*image, false);
        const long margin = (size - 1) / 2;
        long long sum = 0, weighted = 0, position = 0;
        for (long row = margin; row < height - margin; ++row) {
            const Value* values = Row(row);
            for (long x = margin; x < width - margin; ++x, ++position) {
                sum += values[x];
                weighted += (long long)(values[x]) * (position % 251 + 1);
            }
        }
        return std::to_string(sum) + " " + std::to_string(weighted);
    }
    PixelPlane Plane() const { return { values.data(), values.size() * sizeof(Value) }; }
};

// The reference's seconds, or an error when its result differs from ours.
template <typename Value>
double CheckedReference(
    benchmark::State& state, const std::string& operation, const Noise<Value>& noise, const std::string& ours)
{
    const char* dtype = sizeof(Value) == 1 ? "uint8" : "uint16";
    const ReferenceRun run = ScriptReferenceRun(
        "image_reference.py", operation, { noise.Plane() }, dtype, int(noise.height), int(noise.width));
    if (run.seconds > 0 && run.check != ours) {
        state.SkipWithError((operation + " gave " + run.check + ", we " + ours).c_str());
        return 0;
    }
    return run.seconds;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Row {
    long size;
    long width;
    long height;
    int threads;
};

template <typename Value> void BM_Median(benchmark::State& state, Row row)
{
    const long size = row.size;
    toolbox::SetParallelWorkers(row.threads);
    const ScopeGuard everyProcessor([] { toolbox::SetParallelWorkers(0); });
    Noise<Value> noise { static_cast<unsigned>(size), row.width, row.height };
    CMedianFilter filter { static_cast<short>(size), static_cast<short>(size) };
    // An untimed first pass, as the references make one: it maps the memory the filter keeps rows in.
    filter.ApplyFilter(noise.image.get(), nullptr, nullptr);
    const std::string name = "median" + std::to_string(size);
    const bool withOpenCV = sizeof(Value) == 1 || size <= 5;
    // Rounds of several passes of ours, each followed by a run of OpenCV's, so that the load of the machine
    // weighs on both alike; the figures are the medians of the rounds'.
    std::vector<double> ourRounds, cvRounds, ratios;
    std::string ours;
    for (auto _ : state) {
        std::vector<double> passes;
        for (int pass = 0; pass < kPassesPerRound; ++pass) {
            noise.Refill();
            const auto start = std::chrono::steady_clock::now();
            filter.ApplyFilter(noise.image.get(), nullptr, nullptr);
            passes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        ourRounds.push_back(Median(passes));
        ours = noise.InnerFigures(size);
        if (!withOpenCV)
            continue;
        const double cv = CheckedReference(state, name + "_cv_t" + std::to_string(row.threads), noise, ours);
        if (state.error_occurred())
            return;
        if (cv > 0) {
            cvRounds.push_back(cv);
            ratios.push_back(ourRounds.back() / cv);
        }
    }
    const double perRun = Median(ourRounds);
    state.counters["ours_ms"] = perRun * 1000;
    if (!ratios.empty()) {
        state.counters["ratio_cv"] = Median(ratios);
        state.counters["opencv_ms"] = Median(cvRounds) * 1000;
    }
    if (row.threads != 1)
        return;
    const double scipy = CheckedReference(state, name + "_sp", noise, ours);
    if (state.error_occurred())
        return;
    if (scipy <= 0) {
        state.SkipWithError("the scipy reference did not run");
        return;
    }
    state.counters["ratio_scipy"] = perRun / scipy;
    state.counters["scipy_ms"] = scipy * 1000;
}

template <typename Value> void Register(const char* type)
{
    const int everyProcessor = toolbox::ParallelWorkers();
    std::vector<Row> rows;
    for (int threads : { 1, everyProcessor }) {
        for (long size : { 3, 5 })
            rows.push_back({ size, 1392, 1040, threads });
        for (long size : { 3, 5, 7, 21 })
            rows.push_back({ size, 4096, 4096, threads });
        if (everyProcessor == 1)
            break;
    }
    for (const Row& row : rows) {
        const std::string name = std::string("BM_Median<") + type + ">/window:" + std::to_string(row.size) + "/"
            + std::to_string(row.width) + "x" + std::to_string(row.height) + "/ours_threads:"
            + std::to_string(row.threads) + "/opencv_threads:" + std::to_string(row.threads);
        benchmark::RegisterBenchmark(name.c_str(), [row](benchmark::State& state) { BM_Median<Value>(state, row); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
}

const bool kRegistered = [] {
    Register<UInt8>("UInt8");
    Register<UInt16>("UInt16");
    return true;
}();

} // namespace
