// Speed of the QCam plug-in's Bayer demosaicing: a 2048 x 2048 8-bit mosaic into a 32-bit image, against OpenCV's
// bilinear Bayer conversion of the same frame (through image_reference.py; the "ratio" counter: our median time over
// OpenCV's). Goal: within 1.5 times OpenCV.

#include "NumpyReference.h"

#include "Bayer2RGB.h"
#include "foundation/CRect.h"
#include "image/CGWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
    ReportRatio(state, median * double(state.iterations()),
        ReferenceSeconds("bayer_cv", { { frame.data(), frame.size() } }, "uint8", kSide, kSide));
}
BENCHMARK(BM_Demosaic2048)->Unit(benchmark::kMillisecond);

} // namespace
