// Speed of the DCAM grabber over the simulated DCAM library at 2048 x 2048 (noiseless frames, which the library
// keeps in its buffer as a camera's transfer would leave them): a 16-bit frame captured into a 12-bit deep image
// (the image of a layer) against memcpy of the same bytes in the same run; the 8-bit copy shifted by 2 against
// numpy doing the same to the same frame; and the contrast statistics of a frame against numpy's min and max of it
// and of its inner values. Goal: the capture within 3 times the copy, the shifted copy and the statistics ahead of
// numpy (ratio below 1).

#include "Alternating.h"
#include "NumpyReference.h"
#include "ResourceFiles.h"

#include "CDCamFrameGrabber.h"
#include "CDCamModule.h"
#include "CVideoAutoContrastPane.h"
#include "cameras/SimulatedSensor.h"
#include "foundation/CRect.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "imageops/MContrastEnhancementStatsHelper.h"
#include "plugin-host/MStateSaverManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

enum : short { kSide = 2048 };
enum : long { kShift = 9 };

simcamera::DCamModel Camera()
{
    simcamera::DCamModel model = simcamera::DCamCameras().front();
    model.width = model.height = kSide;
    return model;
}

// The framework's resources (the grabber's standard texts) and the plug-in's, open while a benchmark runs, and the
// saved-state manager.
class Resources {
public:
    Resources()
        : framework(OpenResources(QUORVEX_CORE_RESOURCES))
        , plugIn(OpenResources(QUORVEX_DCAM_RESOURCES))
    {
        gRB = kResourceBase;
        MStateSaverManager::sStateSaver = &states;
    }
    ~Resources()
    {
        MStateSaverManager::sStateSaver = nullptr;
        CloseResources({ plugIn, framework });
    }
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

private:
    enum : short { kResourceBase = 24100 };
    ResFileRefNum framework;
    ResFileRefNum plugIn;
    // The feature manager registers the camera's saved-state strategies.
    MStateSaverManager states;
};

std::unique_ptr<CDCamFrameGrabber> OpenGrabber()
{
    simcamera::Reset();
    simcamera::SetNoise(false);
    simcamera::SetDCamCameras({ Camera() });
    auto grabber = std::make_unique<CDCamFrameGrabber>();
    grabber->SetInput(1);
    return grabber;
}

void BM_DCamCapture16(benchmark::State& state)
{
    Resources resources;
    auto grabber = OpenGrabber();
    const CRect whole(kSide, kSide);
    CDeepGrayGWorld image(&whole, 12, nullptr, 0);
    Rect source = whole, target = whole;
    grabber->CaptureFrame(&image, &source, &target);
    const size_t bytes = size_t(kSide) * kSide * 2;
    std::vector<char> from(bytes, 1), to(bytes);
    TimeAgainst(
        state, [&] { grabber->CaptureFrame(&image, &source, &target); },
        [&] { std::memcpy(to.data(), from.data(), bytes); });
}
BENCHMARK(BM_DCamCapture16)->Unit(benchmark::kMillisecond);

// Our time per call of body over the iterations, in seconds.
template <typename Body> double Seconds(benchmark::State& state, Body body)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration total {};
    for (auto _ : state) {
        const auto start = Clock::now();
        body();
        benchmark::ClobberMemory();
        total += Clock::now() - start;
    }
    return std::chrono::duration<double>(total).count();
}

// Our figures as the reference prints them, and the run stopped when they differ from its own.
void CheckFigures(benchmark::State& state, std::initializer_list<unsigned long> figures, const std::string& numpy)
{
    std::string ours;
    for (unsigned long figure : figures)
        ours += (ours.empty() ? "" : " ") + std::to_string(figure);
    if (ours != numpy)
        state.SkipWithError(("numpy has " + numpy + ", we have " + ours).c_str());
}

void BM_DCamShifted8(benchmark::State& state)
{
    Resources resources;
    auto grabber = OpenGrabber();
    grabber->SetControlValue(kShift, 2);
    const CRect whole(kSide, kSide);
    CGWorld image(&whole, 136, nullptr, 0);
    Rect source = whole, target = whole;
    grabber->CaptureFrame(&image, &source, &target);
    const double ours = Seconds(state, [&] { grabber->CaptureFrame(&image, &source, &target); });
    // The frame the camera gave, for numpy to shift: the same pattern at 8 bits.
    std::vector<UInt8> frame(size_t(kSide) * kSide);
    for (long v = 0; v < kSide; ++v)
        for (long u = 0; u < kSide; ++u)
            frame[size_t(v * kSide + u)]
                = UInt8(simcamera::Sample(u, v, simcamera::kGrey, 0, 100000, false) * 256 / 16384);
    const ReferenceRun numpy
        = ScriptReferenceRun("image_reference.py", "shift8", { { frame.data(), frame.size() } }, "uint8", kSide, kSide);
    CGWLocker lock(image, false);
    const auto* first = reinterpret_cast<const UInt8*>(image.GetBaseAddress());
    CheckFigures(state, { first[0], first[1], first[2], first[3] }, numpy.check);
    ReportRatio(state, ours, numpy.seconds);
}
BENCHMARK(BM_DCamShifted8)->Unit(benchmark::kMillisecond);

void BM_DCamContrastStats(benchmark::State& state)
{
    Resources resources;
    auto grabber = OpenGrabber();
    grabber->SetControlValue(kDCamAutoContrastControl, 1);
    const CRect whole(kSide, kSide);
    CDeepGrayGWorld image(&whole, 12, nullptr, 0);
    std::vector<UInt16> frame(size_t(kSide) * kSide);
    for (size_t n = 0; n < frame.size(); ++n)
        frame[n] = UInt16(n % 7 == 0 ? 0 : n % 11 == 0 ? 4095 : (n * 2654435761u >> 8) % 4000 + 20);
    {
        CGWLocker lock(image, false);
        std::memcpy(*image.GetPixels(), frame.data(), frame.size() * 2);
    }
    const double ours = Seconds(state, [&] { CVideoAutoContrastPane::ProcessImage(image, *grabber); });
    MContrastEnhancementStatsHelper stats;
    stats.CalcStats(image);
    const ReferenceRun numpy = ScriptReferenceRun(
        "image_reference.py", "stats12", { { frame.data(), frame.size() * 2 } }, "uint16", kSide, kSide);
    CheckFigures(state, { stats.lowest, stats.highest, stats.lowestInner, stats.highestInner }, numpy.check);
    ReportRatio(state, ours, numpy.seconds);
}
BENCHMARK(BM_DCamContrastStats)->Unit(benchmark::kMillisecond);

} // namespace
