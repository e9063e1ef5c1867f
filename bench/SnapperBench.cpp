// Speed of the DIG-16 grabber over the simulated Snapper board at 1024 x 1024 (noiseless frames, which the board
// keeps as its transfer would leave them): a deep 12-bit grab into a deep image, and the transfer of a 100-frame
// 16-bit stream buffer into the deep images of 100 layers, each against memcpy of the same bytes in the same run.
// Goal: within 3 times the copy per frame. A Snapper-24 colour grab of 768 x 576 with the Y/C correction of
// mode 0, against memcpy of its pixels and numpy's products of the same correction in the same run. Goal: within 3
// times the copy and ahead of numpy. The C4742 colour camera's demosaic of a 1280 x 1024 mosaic frame into 32-bit
// colour against OpenCV's bilinear Bayer conversion of the same frame (through image_reference.py). Goal: within
// 1.5 times OpenCV in one pass. A C4880 stream of 100 8-bit frames of its 646 x 492 frame moved into the images of
// 100 layers, against memcpy of the same bytes. Goal: within 3 times the copy.

#include "Alternating.h"
#include "ResourceFiles.h"

#include "C4742ColourCamera.h"
#include "CDIG16Camera.h"
#include "CSnapper24FrameGrabber.h"
#include "CSnapperCamera.h"
#include "CSnapperDIG16FrameGrabber.h"
#include "NumpyReference.h"
#include "cameras/SimulatedSensor.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

enum : short { kSide = 1024, kResourceBase = 16500, kFrames = 100 };
enum : long { kPlainModel = 7 };

// The plug-in's texts open while a benchmark runs, and the board found.
class Board {
public:
    explicit Board(std::uint8_t type = kDIG16Board)
        : plugIn(OpenResources(QUORVEX_SNAPPER_RESOURCES))
    {
        gRB = kResourceBase;
        simcamera::Reset();
        simcamera::SetNoise(false);
        simcamera::SnapperBoardModel model;
        model.type = type;
        simcamera::SetSnapperBoards({ model });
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

void BM_C4742ColourDemosaic(benchmark::State& state)
{
    enum : short { kWidth = 1280, kHeight = 1024 };
    enum : long { kColourModel = 16 };
    Board board;
    CSnapperDIG16FrameGrabber grabber;
    C4742ColourCamera* camera = nullptr;
    const auto& cameras = grabber.GetCameras();
    for (std::size_t i = 0; i < cameras.size(); ++i)
        if (cameras[i]->GetID() == kColourModel) {
            grabber.SetInput(short(3 + i));
            camera = dynamic_cast<C4742ColourCamera*>(cameras[i].get());
        }
    if (!camera) {
        state.SkipWithError("no colour camera");
        return;
    }
    const Rect bounds = { 0, 0, kHeight, kWidth };
    CGWorld grey(&bounds, 8, nullptr, 0), colour(&bounds, 32, nullptr, 0);
    std::vector<std::uint8_t> mosaic(std::size_t(kWidth) * kHeight);
    for (std::size_t i = 0; i < mosaic.size(); ++i)
        mosaic[i] = std::uint8_t((i * 2654435761u) >> 24);
    {
        CGWLocker lock(grey, false);
        for (long y = 0; y < kHeight; ++y)
            std::memcpy(grey.GetBaseAddress() + y * grey.GetRowBytes(), &mosaic[std::size_t(y) * kWidth], kWidth);
    }
    Rect sensor = { 1, 7, short(kHeight + 1), short(kWidth + 7) }, area = bounds;
    std::vector<double> seconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        camera->PostProcess(&grey, &colour, &sensor, &area);
        benchmark::ClobberMemory();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(seconds.begin(), seconds.begin() + long(seconds.size() / 2), seconds.end());
    const double median = seconds.empty() ? 0 : seconds[seconds.size() / 2];
    const double opencv = ReferenceSeconds("bayer_cv", { { mosaic.data(), mosaic.size() } }, "uint8", kHeight, kWidth);
    ReportRatio(state, median * double(state.iterations()), opencv);
}
BENCHMARK(BM_C4742ColourDemosaic)->Unit(benchmark::kMillisecond);

void BM_C4880StreamIntoLayers(benchmark::State& state)
{
    const Rect bounds = { 0, 0, 492, 646 };
    const std::size_t pixels = std::size_t(bounds.right) * std::size_t(bounds.bottom);
    std::vector<std::uint8_t> stream(pixels * kFrames);
    for (std::size_t i = 0; i < stream.size(); ++i)
        stream[i] = std::uint8_t(i);
    std::vector<std::unique_ptr<CGWorld>> layers;
    for (int n = 0; n < kFrames; ++n)
        layers.push_back(std::make_unique<CGWorld>(&bounds, 8, nullptr, 0));
    std::vector<std::uint8_t> to(stream.size());
    TimeAgainst(
        state,
        [&] {
            for (int n = 0; n < kFrames; ++n)
                CSnapperDIG16FrameGrabber::CopyRawBits8Bit(
                    stream.data() + pixels * std::size_t(n), bounds, bounds, bounds, *layers[std::size_t(n)]);
        },
        [&] { std::memcpy(to.data(), stream.data(), stream.size()); });
}
BENCHMARK(BM_C4880StreamIntoLayers)->Unit(benchmark::kMillisecond);

void BM_Snapper24ColourGrabWithYC(benchmark::State& state)
{
    enum : short { kWidth = 768, kHeight = 576 };
    Board board(kSnapper24Board);
    CSnapper24FrameGrabber grabber;
    grabber.SetInputStandard(2);
    grabber.SetControlValue(24, 1);
    grabber.StartCapture();
    const Rect bounds = { 0, 0, kHeight, kWidth };
    CGWorld image(&bounds, 32, nullptr, 0);
    const std::size_t bytes = std::size_t(kWidth) * kHeight * 4;
    std::vector<char> from(bytes, 1), to(bytes);
    std::chrono::steady_clock::duration ours {};
    TimeAgainst(
        state,
        [&] {
            const auto start = std::chrono::steady_clock::now();
            grabber.CaptureFrame(&image, nullptr, nullptr);
            benchmark::DoNotOptimize(&image);
            ours += std::chrono::steady_clock::now() - start;
        },
        [&] { std::memcpy(to.data(), from.data(), bytes); });
    grabber.FinishCapture();
    std::vector<std::uint32_t> pixels(std::size_t(kWidth) * kHeight);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint32_t(i * 2654435761u) & 0x00FFFFFF;
    const double numpy = ReferenceSeconds("ybarc", { { pixels.data(), pixels.size() * 4 } }, "uint32", kHeight, kWidth);
    if (numpy <= 0 || state.iterations() == 0)
        return;
    const double perGrab = std::chrono::duration<double>(ours).count() / double(state.iterations());
    state.counters["numpy_ms"] = numpy * 1000;
    state.counters["numpy_ratio"] = perGrab / numpy;
}
BENCHMARK(BM_Snapper24ColourGrabWithYC)->Unit(benchmark::kMillisecond);

} // namespace
