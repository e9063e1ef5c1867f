// Speed of the DIG-16 grabber over the simulated Snapper board at 1024 x 1024 (noiseless frames, which the board
// keeps as its transfer would leave them): a deep 12-bit grab into a deep image, and the transfer of a 100-frame
// 16-bit stream buffer into the deep images of 100 layers, each against memcpy of the same bytes in the same run.
// Goal: within 3 times the copy per frame.

#include "Alternating.h"
#include "ResourceFiles.h"

#include "CDIG16Camera.h"
#include "CSnapperCamera.h"
#include "CSnapperDIG16FrameGrabber.h"
#include "cameras/SimulatedSensor.h"
#include "image/CDeepGrayGWorld.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

enum : short { kSide = 1024, kResourceBase = 16500, kFrames = 100 };
enum : long { kPlainModel = 7 };

// The plug-in's texts open while a benchmark runs, and the board found.
class Board {
public:
    Board()
        : plugIn(OpenResources(QUORVEX_SNAPPER_RESOURCES))
    {
        gRB = kResourceBase;
        simcamera::Reset();
        simcamera::SetNoise(false);
        CSnapperFrameGrabber::InitSnappers();
    }
    ~Board()
    {
        CSnapperFrameGrabber::FinaliseSnappers();
        CloseResources({ plugIn });
    }
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

private:
    ResFileRefNum plugIn;
};

void BM_DIG16DeepGrab(benchmark::State& state)
{
    Board board;
    CSnapperDIG16FrameGrabber grabber;
    const auto& cameras = grabber.GetCameras();
    for (std::size_t i = 0; i < cameras.size(); ++i)
        if (cameras[i]->GetID() == kPlainModel)
            grabber.SetInput(short(3 + i));
    grabber.StartCapture();
    const Rect bounds = { 0, 0, kSide, kSide };
    CDeepGrayGWorld image(&bounds, 12, nullptr, 0);
    const std::size_t bytes = std::size_t(kSide) * kSide * 2;
    std::vector<char> from(bytes, 1), to(bytes);
    TimeAgainst(
        state,
        [&] {
            grabber.CaptureFrame(&image, nullptr, nullptr);
            benchmark::DoNotOptimize(image.GetPixels());
        },
        [&] { std::memcpy(to.data(), from.data(), bytes); });
    grabber.FinishCapture();
}
BENCHMARK(BM_DIG16DeepGrab)->Unit(benchmark::kMillisecond);

void BM_DIG16StreamIntoLayers(benchmark::State& state)
{
    const Rect bounds = { 0, 0, kSide, kSide };
    const std::size_t pixels = std::size_t(kSide) * kSide;
    std::vector<std::uint16_t> stream(pixels * kFrames);
    for (std::size_t i = 0; i < stream.size(); ++i)
        stream[i] = std::uint16_t(i & 0xFFF);
    std::vector<std::unique_ptr<CDeepGrayGWorld>> layers;
    for (int n = 0; n < kFrames; ++n)
        layers.push_back(std::make_unique<CDeepGrayGWorld>(&bounds, 12, nullptr, 0));
    std::vector<std::uint16_t> to(stream.size());
    TimeAgainst(
        state,
        [&] {
            for (int n = 0; n < kFrames; ++n)
                CSnapperDIG16FrameGrabber::CopyRawBits16Bit(
                    stream.data() + pixels * std::size_t(n), bounds, bounds, bounds, *layers[std::size_t(n)]);
        },
        [&] { std::memcpy(to.data(), stream.data(), stream.size() * 2); });
}
BENCHMARK(BM_DIG16StreamIntoLayers)->Unit(benchmark::kMillisecond);

} // namespace
