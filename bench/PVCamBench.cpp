// Speed of the Photometrics grabber: a 1392 x 1040 16-bit frame captured from the simulated PVCAM library into a
// deep image (noiseless frames, which the library copies out of its cache as a camera's DMA would) against memcpy of
// the same bytes in the same run; and its red, green, green, blue demosaic of a 2048 x 2048 frame against OpenCV's
// bilinear Bayer conversion (through image_reference.py). The "ratio" counter is our time over the reference's.
// Goals: the capture within 3 times the copy, the demosaic within 1.5 times OpenCV.

#include "Alternating.h"
#include "NumpyReference.h"

#include "CPhotometricsFrameGrabber.h"
#include "RGGBDemosaic.h"
#include "cameras/SimulatedSensor.h"
#include "foundation/CRect.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

class CPvcamCamera;
CPvcamCamera* gPvcamCamera = nullptr;
short gRB = 25600;

namespace {

enum : short { kWidth = 1392, kHeight = 1040, kSide = 2048 };

void BM_CaptureFrame16(benchmark::State& state)
{
    simcamera::Reset();
    simcamera::SetNoise(false);
    CPhotometricsFrameGrabber grabber;
    grabber.SetInput(3);
    grabber.SetShutterMode(1);
    grabber.SetExposure(0);
    const CRect whole(kWidth, kHeight);
    CDeepGrayGWorld image(&whole, 16, nullptr, 0);
    Rect area = whole;
    const std::size_t bytes = std::size_t(kWidth) * kHeight * 2;
    std::vector<char> from(bytes, 1), to(bytes);
    grabber.StartCapture();
    // The first frame sets the sequence up and fills the library's cache.
    grabber.CaptureFrame(&image, &area, &area);
    TimeAgainst(
        state, [&] { grabber.CaptureFrame(&image, &area, &area); },
        [&] { std::memcpy(to.data(), from.data(), bytes); });
    grabber.FinishCapture();
    simcamera::Reset();
}
BENCHMARK(BM_CaptureFrame16)->Unit(benchmark::kMillisecond);

void BM_DemosaicRGGB2048(benchmark::State& state)
{
    std::vector<UInt8> frame(std::size_t(kSide) * kSide), indices(frame.size());
    std::mt19937 random(5);
    for (std::size_t n = 0; n < frame.size(); ++n) {
        frame[n] = UInt8(random() & 0xFF);
        // The grabber demosaics display indices, 0 white: the reference gets the samples they show.
        indices[n] = UInt8(255 - frame[n]);
    }
    std::vector<UInt32> ours(frame.size());
    const TMosaicFrame mosaic = { indices.data(), kSide, kSide, kSide, false, false };
    const UInt32 unity[3] = { 65536, 65536, 65536 };
    std::vector<double> seconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        DemosaicRGGB(mosaic, kSide, kSide, ours.data(), kSide * 4, unity);
        benchmark::ClobberMemory();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(seconds.begin(), seconds.begin() + long(seconds.size() / 2), seconds.end());
    const double median = seconds.empty() ? 0 : seconds[seconds.size() / 2];
    std::vector<PixelPlane> planes { { frame.data(), frame.size() } };
    for (std::size_t n = 0; n < 4; ++n)
        planes.push_back({ reinterpret_cast<const UInt8*>(ours.data()) + n * frame.size(), frame.size() });
    const ReferenceRun reference = ScriptReferenceRun("image_reference.py", "bayer_cv", planes, "uint8", kSide, kSide);
    ReportRatio(state, median * double(state.iterations()), reference.seconds);
    long largest = -1, greenApart = -1;
    std::sscanf(reference.check.c_str(), "%ld %ld", &largest, &greenApart);
    // Our means round up where OpenCV's round to nearest: one apart at most; green sites keep their sample, as
    // OpenCV's do.
    state.counters["largest_difference"] = double(largest);
    if (reference.seconds > 0 && (largest < 0 || largest > 1))
        state.SkipWithError("the result is not OpenCV's within its rounding");
}
BENCHMARK(BM_DemosaicRGGB2048)->Unit(benchmark::kMillisecond);

} // namespace
