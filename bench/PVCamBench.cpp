// Speed of the Photometrics grabber: a 1392 x 1040 16-bit frame captured from the simulated PVCAM library into a
// deep image (noiseless frames, which the library copies out of its cache as a camera's DMA would) against memcpy of
// the same bytes in the same run; and its red, green, green, blue demosaic of a 2048 x 2048 frame against OpenCV's
// bilinear Bayer conversion (through image_reference.py). The "ratio" counter is our time over the reference's.
// Goals: the capture within 3 times the copy, the demosaic within 1.5 times OpenCV. A sequence of 200 such frames
// into the layers of a document, with the memory it holds at its height beside its layers: the "beyond_kb" counter
// is what the handles held at the last frame's rebroadcast beyond the layers and one buffer of all 200 frames,
// and the timed runs go under a memory budget of just the layers, that buffer and 32 KB (the grain the buffer is
// grown by), so that any larger need fails the row. Goal: within that budget.

#include "Alternating.h"
#include "NumpyReference.h"
#include "ResourceFiles.h"

#include "CPhotometricsFrameGrabber.h"
#include "cameras/SimulatedSensor.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CRect.h"
#include "foundation/CTimeStamp.h"
#include "foundation/Failure.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayerManager.h"
#include "shared/cameras/RGGBDemosaic.h"
#include "shared/cameras/tests/AcquisitionManagerStandIn.h"
#include "toolbox/storage/MacMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

class CPvcamCamera;
CPvcamCamera* gPvcamCamera = nullptr;
short gRB = 25600;

namespace {

enum : short { kWidth = 1392, kHeight = 1040, kSide = 2048, kSequence = 200 };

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

// The acquisition manager, which notes the bytes the handles hold as each frame of a sequence is rebroadcast.
class MeasuringHub : public camera_test::AcquisitionManagerStandIn {
public:
    using AcquisitionManagerStandIn::AcquisitionManagerStandIn;
    short CallPlugInQuietly(short message, void*) override
    {
        if (message == kCaptureMsgRebroadcastFrame)
            held = std::max(held, toolbox::MemoryInUse());
        return noErr;
    }
    Size held = 0;
};

// The grabber's sequence with the framework's and the bundle's resources, the application and its stand-in
// acquisition manager; each run into a new document of the frame's size.
struct SequenceRun {
    ResFileRefNum framework = OpenResources(QUORVEX_CORE_RESOURCES);
    ResFileRefNum resources = OpenResources(QUORVEX_PVCAM_RESOURCES);
    camera_test::StandInApp app { resources };
    MeasuringHub hub { resources };
    CPhotometricsFrameGrabber grabber;

    SequenceRun()
    {
        CTimeStamp::InitTimeStamps();
        static_cast<camera_test::StandInPlugIns*>(app.GetPlugInManager())->hub = &hub;
        simcamera::Reset();
        simcamera::SetNoise(false);
        grabber.SetInput(3);
        grabber.SetExposure(0);
    }
    ~SequenceRun()
    {
        simcamera::Reset();
        CloseResources({ resources, framework });
    }
    bool Opened() const { return framework != kResFileNotOpened && resources != kResFileNotOpened; }
    // The bytes held with the layers of the sequence made in document, less those held before it; -1 when it
    // failed.
    long long Capture(CBenchMainDocument& document)
    {
        Rect area = { 0, 0, kHeight, kWidth };
        CBetterString base("Frame ");
        const Size before = toolbox::MemoryInUse();
        hub.held = 0;
        try {
            grabber.CaptureMultipleFrames(&area, &area, document.GetLayerManager(), kSequence, 128 + 16, base, 1);
        } catch (const CException&) {
            return -1;
        }
        return static_cast<long long>(toolbox::MemoryInUse()) - static_cast<long long>(before);
    }
};

void BM_Sequence200Frames(benchmark::State& state)
{
    SequenceRun run;
    if (!run.Opened()) {
        state.SkipWithError("the framework's or the bundle's resources are missing");
        return;
    }
    const long long buffer = 2LL * kWidth * kHeight * kSequence;
    // A first sequence, without a budget, measures the layers' bytes and what was held at the last frame.
    auto document = std::make_unique<CBenchMainDocument>(nullptr, kWidth, kHeight, nullptr);
    const Size before = toolbox::MemoryInUse();
    const long long layers = run.Capture(*document);
    if (layers < 0) {
        state.SkipWithError("the sequence failed");
        return;
    }
    const long long atLastFrame = static_cast<long long>(run.hub.held) - static_cast<long long>(before);
    state.counters["beyond_kb"] = double(atLastFrame - layers - buffer) / 1024;
    document.reset();
    long failed = 0;
    std::chrono::steady_clock::duration spent {};
    for (auto _ : state) {
        document = std::make_unique<CBenchMainDocument>(nullptr, kWidth, kHeight, nullptr);
        toolbox::SetMemoryBudget(Size(toolbox::MemoryInUse() + layers + buffer + 32768));
        const auto start = std::chrono::steady_clock::now();
        failed += run.Capture(*document) < 0;
        spent += std::chrono::steady_clock::now() - start;
        toolbox::SetMemoryBudget(0);
        document.reset();
    }
    state.counters["ms_per_frame"]
        = std::chrono::duration<double, std::milli>(spent).count() / double(state.iterations() * kSequence);
    if (failed)
        state.SkipWithError("the sequence needs more than its layers, one buffer and 32 KB");
}
BENCHMARK(BM_Sequence200Frames)->Unit(benchmark::kMillisecond)->Iterations(3);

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
