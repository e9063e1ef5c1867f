// The level slicer: a 4096 x 4096 camera-like image sliced into a 1-bit mask by RGB and by HSI ranges (32-bit),
// and a 16-bit deep one by a grey range, against numpy (range tests and packbits) and OpenCV (cvtColor to HSV
// and inRange) on the same pixels; and re-slicing a 1024 x 768 preview per slider step, which should fit in one
// 60 Hz frame (16.7 ms).

#include "NumpyReference.h"

#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "shared/analysis/CGWorldSlicer.h"
#include "toolbox/base/PixelComponents.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace {

// A multiple of 8, so each mask row fills 512 whole bytes, as CountSet needs.
constexpr short kSide = 4096;

// Rect takes top, left, bottom, right, so height comes before width.
Rect Bounds(short width, short height)
{
    return Rect { 0, 0, height, width };
}

// Smooth colour fields under camera noise, so that neighbouring pixels differ as they do in a micrograph.
std::vector<UInt32> CameraPixels(short width, short height)
{
    // The fixed seed gives the same noise sequence on every run, so timings compare like with
    // like.
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0, 3);
    std::vector<UInt32> pixels(size_t(width) * height);
    // Clamped before the cast: noise can push a base near 0 below zero, and converting a negative
    // double to unsigned is undefined.
    auto level = [&](double base) { return UInt32(std::clamp(base + noise(random), 0.0, 255.0)); };
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) {
            // Both fractions stay below 1. Halfway across and down they are 0.5, so before noise
            // red is 127.5 and blue 255 * 0.5 * 0.5 = 63.75.
            const double fx = double(x) / width, fy = double(y) / height;
            pixels[size_t(y * width + x)]
                = toolbox::Pixel32(level(255 * fx), level(128 + 120 * std::sin(9 * fy)), level(255 * (1 - fx) * fy));
        }
    return pixels;
}

// The height comes from the pixel count divided by width, so the image must be 32-bit and at least
// that large. Rows are copied singly because the image's row stride may exceed width * 4 bytes.
void Fill(CGWorld& image, const std::vector<UInt32>& pixels, short width)
{
    CGWLocker lock(image, false);
    UInt8* base = reinterpret_cast<UInt8*>(image.GetBaseAddress());
    const long rowBytes = image.GetRowBytes();
    for (size_t row = 0; row < pixels.size() / size_t(width); ++row)
        std::copy_n(pixels.data() + row * size_t(width), width, reinterpret_cast<UInt32*>(base + long(row) * rowBytes));
}

// Counts the selected pixels of a 1-bit mask eight at a time. Columns past the last whole byte
// would be left out, so the width must be a multiple of 8; row padding is never counted.
long CountSet(const CGWorld& mask)
{
    Rect b;
    mask.GetSize(&b);
    CGWLocker lock(mask, false);
    const UInt8* base = reinterpret_cast<const UInt8*>(mask.GetBaseAddress());
    const long rowBytes = mask.GetRowBytes();
    long count = 0;
    for (long y = 0; y < b.bottom - b.top; ++y)
        for (long x = 0; x < (b.right - b.left) / 8; ++x)
            count += __builtin_popcount(base[y * rowBytes + x]);
    return count;
}

// Sets the limits for both modes, so one call serves either. The reference script is not passed
// these limits, so a change here must be matched there or the counts in Report part.
void SetRanges(CGWorldSlicer& slicer, short mode)
{
    slicer.SetMode(mode);
    slicer.SetRedRange(0x4000, 0xC0FF);
    slicer.SetGreenRange(0x2000, 0xE0FF);
    slicer.SetBlueRange(0x0000, 0x9FFF);
    slicer.SetHueRange(0x1000, 0x90FF);
    slicer.SetSatRange(0x2000, 0xFFFF);
    slicer.SetIntRange(0x3000, 0xF0FF);
}

// Returns the total over all passes, not the mean; Report divides by the iterations. Every pass
// writes the same mask, which afterwards holds the last result for CountSet.
double TimeSlices(benchmark::State& state, CGWorldSlicer& slicer, const CGWorld& source, CGWorld& mask)
{
    Rect bounds;
    source.GetSize(&bounds);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        slicer.SliceCopy(&source, &mask, &bounds, &bounds, nullptr);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return seconds;
}

// Fails the run unless our count of set pixels equals numpy's exactly; OpenCV's is not compared.
// With 0.5 s over 5 iterations and 0.05 s for OpenCV, opencv_ratio is 0.1 / 0.05 = 2.
void Report(benchmark::State& state, double ours, const ReferenceRun& numpy, const ReferenceRun* opencv, long set)
{
    ReportRatio(state, ours, numpy.seconds);
    if (std::to_string(set) != numpy.check)
        state.SkipWithError(("numpy selects " + numpy.check + ", we " + std::to_string(set)).c_str());
    if (opencv && opencv->seconds > 0) {
        state.counters["opencv_ms"] = opencv->seconds * 1000;
        state.counters["opencv_ratio"] = ours / double(state.iterations()) / opencv->seconds;
    }
}

void SliceColour(benchmark::State& state, short mode, const char* numpyOperation, const char* opencvOperation)
{
    const Rect bounds = Bounds(kSide, kSide);
    CGWorld image(&bounds, 32, nullptr, 0);
    const std::vector<UInt32> pixels = CameraPixels(kSide, kSide);
    Fill(image, pixels, kSide);
    CGWorld mask(&bounds, 1, nullptr, 0);
    CGWorldSlicer slicer;
    SetRanges(slicer, mode);
    const double ours = TimeSlices(state, slicer, image, mask);
    const std::vector<PixelPlane> planes { { pixels.data(), pixels.size() * 4 } };
    const ReferenceRun numpy
        = ScriptReferenceRun("slicer_reference.py", numpyOperation, planes, "uint32", kSide, kSide);
    const ReferenceRun opencv
        = ScriptReferenceRun("slicer_reference.py", opencvOperation, planes, "uint32", kSide, kSide);
    Report(state, ours, numpy, &opencv, CountSet(mask));
}

void BM_SliceRGB32(benchmark::State& state)
{
    SliceColour(state, 0, "rgb32", "rgb32_cv");
}
// A fixed count keeps the library from calling the function again with growing counts, which would
// repeat the setup and both reference runs.
BENCHMARK(BM_SliceRGB32)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SliceHSI32(benchmark::State& state)
{
    SliceColour(state, 1, "hsi32", "hsi32_cv");
}
BENCHMARK(BM_SliceHSI32)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SliceDeep16(benchmark::State& state)
{
    const Rect bounds = Bounds(kSide, kSide);
    CDeepGrayGWorld image(&bounds, 16, nullptr, 0);
    std::vector<UInt16> values(size_t(kSide) * kSide);
    {
        const std::vector<UInt32> pixels = CameraPixels(kSide, kSide);
        // Spreads two 8-bit levels over 14 bits: red 128 and blue 200 give 8192 + 50 = 8242, and
        // the largest value is 16320 + 63 = 16383.
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = UInt16(toolbox::Red32(pixels[i]) * 64 + toolbox::Blue32(pixels[i]) / 4);
        CGWLocker lock(image, false);
        // The stride is in bytes, so the row offset is added to a byte pointer before the cast to
        // 16-bit pixels.
        for (long row = 0; row < kSide; ++row)
            std::copy_n(values.data() + row * kSide, kSide,
                reinterpret_cast<UInt16*>(
                    reinterpret_cast<UInt8*>(*image.GetPixels()) + row * image.GetDeepRowBytes()));
    }
    CGWorld mask(&bounds, 1, nullptr, 0);
    CGWorldSlicer slicer;
    // The red range carries the grey limits here; the mode and other ranges stay as constructed.
    slicer.SetRedRange(0x0800, 0x3000);
    const double ours = TimeSlices(state, slicer, image, mask);
    const ReferenceRun numpy = ScriptReferenceRun(
        "slicer_reference.py", "deep16", { { values.data(), values.size() * 2 } }, "uint16", kSide, kSide);
    Report(state, ours, numpy, nullptr, CountSet(mask));
}
BENCHMARK(BM_SliceDeep16)->Unit(benchmark::kMillisecond)->Iterations(5);

// One slider step of the preview: the range moves and the 1024 x 768 preview is sliced again.
void BM_PreviewStep(benchmark::State& state)
{
    const Rect bounds = Bounds(1024, 768);
    CGWorld image(&bounds, 32, nullptr, 0);
    Fill(image, CameraPixels(1024, 768), 1024);
    CGWorld mask(&bounds, 1, nullptr, 0);
    CGWorldSlicer slicer;
    SetRanges(slicer, short(state.range(0)));
    unsigned short step = 0;
    for (auto _ : state) {
        // Steps through 128 lower limits: after 0x7F00 the mask turns 0x8000 into 0. The limit
        // thus stays below both upper ends, 0xC0FF and 0x90FF, and the range never inverts.
        step = UInt16((step + 0x0100) & 0x7FFF);
        slicer.SetRedRange(step, 0xC0FF);
        slicer.SetHueRange(step, 0x90FF);
        slicer.SliceCopy(&image, &mask, &bounds, &bounds, nullptr);
    }
}
// The argument is the slicer's mode, 0 for RGB and 1 for HSI.
BENCHMARK(BM_PreviewStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
