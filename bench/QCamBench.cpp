// Speed of the QCam plug-in's Bayer demosaicing: a 2048 x 2048 8-bit mosaic into a 32-bit image, against OpenCV's
// bilinear Bayer conversion of the same frame (through image_reference.py; the "ratio" counter: our median time over
// OpenCV's). Goal: within 1.5 times OpenCV. OpenCV's pattern is the same red-first cell; our result must match its
// red, its blue and its green at red and blue sites within one (its means round, ours truncate), while at green
// sites green is the mean of the sample and its four diagonal neighbours, where OpenCV keeps the sample.

#include "NumpyReference.h"

#include "Bayer2RGB.h"
#include "foundation/CRect.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

enum : short { kSide = 2048 };

void BM_Demosaic2048(benchmark::State& state)
{
    std::vector<UInt8> frame(std::size_t(kSide) * kSide);
    std::mt19937 random(5);
    for (UInt8& sample : frame)
        sample = UInt8(random() & 0xFF);
    CRect whole(kSide, kSide);
    CGWorld image(&whole, 32, nullptr, 0);
    Rect area = whole;
    std::vector<double> seconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        BayerToGWorld8bit(nullptr, frame.data(), &area, &area, image, kBayerRGGB, 1.0, 1.0, 1.0, 0);
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // The median conversion against the reference's median, so that a turn lost to another process on a loaded
    // machine weighs on neither.
    std::nth_element(seconds.begin(), seconds.begin() + long(seconds.size() / 2), seconds.end());
    const double median = seconds.empty() ? 0 : seconds[seconds.size() / 2];
    // Our pixels after the mosaic, as four planes of bytes, for the reference to compare.
    std::vector<UInt32> ours(std::size_t(kSide) * kSide);
    {
        CGWLocker locker(&image, false);
        for (long y = 0; y < kSide; ++y) {
            const auto* row = reinterpret_cast<const UInt32*>(image.GetBaseAddress() + y * image.GetRowBytes());
            std::copy_n(row, kSide, ours.begin() + y * kSide);
        }
    }
    std::vector<PixelPlane> planes { { frame.data(), frame.size() } };
    for (std::size_t n = 0; n < 4; ++n)
        planes.push_back({ reinterpret_cast<const UInt8*>(ours.data()) + n * frame.size(), frame.size() });
    const ReferenceRun reference = ScriptReferenceRun("image_reference.py", "bayer_cv", planes, "uint8", kSide, kSide);
    ReportRatio(state, median * double(state.iterations()), reference.seconds);
    long largest = -1, greenApart = -1;
    std::sscanf(reference.check.c_str(), "%ld %ld", &largest, &greenApart);
    state.counters["largest_difference"] = double(largest);
    state.counters["green_not_mean_of_five"] = double(greenApart);
    if (reference.seconds > 0 && (largest < 0 || largest > 1 || greenApart != 0))
        state.SkipWithError("the result is not OpenCV's, within its rounding, with green as the mean of five");
}
BENCHMARK(BM_Demosaic2048)->Unit(benchmark::kMillisecond);

} // namespace
