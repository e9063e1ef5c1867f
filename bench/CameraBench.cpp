// Speed of the C14 grabber's fast acquisition at the camera's largest frame, 3900 x 3090, from the simulated C14
// library (noiseless frames, which it copies out of its cache as a camera's DMA would): grey 16-bit samples into a
// 14-bit deep image, and 48-bit colour samples into a 32-bit image through the look-up tables, each against memcpy
// of the same bytes in the same run (the "ratio" counter: our time over memcpy's). Goal: grey within 2 times the
// copy and colour within 3 times, so that the preview keeps up with the camera.

#include "Alternating.h"

#include "cameras/SimulatedSensor.h"
#include "foundation/CRect.h"
#include "foundation/SystemChecks.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWorld.h"
#include "shared/cameras/CC14BaseFrameGrabber.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

const char* const gC14LibraryName = "C14 Library";

namespace {

enum : short { kWidth = 3900, kHeight = 3090 };

void FastAcquisition(benchmark::State& state, int kind, meScanMode mode, int samplesPerPixel)
{
    simcamera::Reset();
    simcamera::SetNoise(false);
    simcamera::SetCameraKind(kind);
    // The preview of the largest modes runs the fast acquisition here.
    gImportFlags.onMacOSX = 0;
    CC14BaseFrameGrabber grabber;
    grabber.SetScanMode(mode);
    const CRect whole(kWidth, kHeight);
    std::unique_ptr<CGWorld> image(samplesPerPixel == 1 ? new CDeepGrayGWorld(&whole, 14, nullptr, 0)
                                                         : new CGWorld(&whole, 32, nullptr, 0));
    const size_t bytes = size_t(kWidth) * kHeight * 2 * samplesPerPixel;
    std::vector<char> from(bytes, 1), to(bytes);
    // The first frame starts the acquisition and fills the library's cache.
    grabber.AcquireOneFast(whole, whole, *image);
    TimeAgainst(
        state, [&] { grabber.AcquireOneFast(whole, whole, *image); },
        [&] { std::memcpy(to.data(), from.data(), bytes); });
    grabber.StopFastAcquire();
    simcamera::Reset();
}

void BM_FastAcquisitionGrey16(benchmark::State& state)
{
    FastAcquisition(state, 0, 15, 1);
}
BENCHMARK(BM_FastAcquisitionGrey16)->Unit(benchmark::kMillisecond);

void BM_FastAcquisitionColour48(benchmark::State& state)
{
    FastAcquisition(state, 1, 14, 3);
}
BENCHMARK(BM_FastAcquisitionColour48)->Unit(benchmark::kMillisecond);

} // namespace
