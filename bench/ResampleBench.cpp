// The volume slicer's resampler and slice builder. BM_Resize: a 4096 x 4096 8-bit grey, 16-bit deep grey or
// 32-bit colour image made 2048 x 2048 (down) or 6144 x 6144 (up) with each of the six kernels, against
// OpenCV's resize with the matching interpolation in the same run ("vs_opencv" is its time over ours): the box
// against INTER_AREA down and INTER_NEAREST up, the triangle against INTER_LINEAR, the bell, B-spline and Mitchell
// curves against INTER_CUBIC, Lanczos3 against INTER_LANCZOS4; and against Pillow's resize ("vs_pillow") with the
// box, bilinear, bicubic (bell, B-spline, Mitchell) and Lanczos filters. The threads row runs ours and OpenCV on one
// thread (1) or on every processor (0); Pillow always runs on one and is timed once for both. "mean_gap" is the mean of
// our output less that of OpenCV's, a check that both made the whole image. BM_ObliqueSlices: 100 slices along the
// diagonal of 256 layers of 1024 x 1024, read where they lie, against cv2.remap with INTER_NEAREST or INTER_LINEAR
// (linear 1) at the same whole-pixel samples, each side on the threads its row names (one, or one per processor
// the process may use); "ratio" is our time over OpenCV's, "same" is 1 when every value of every slice agrees
// (a sum of the values weighted by their places). The references run through resample_reference.py. Each time is
// the median of five resizes after two untimed ones, or of three series of slices after one, ours and the
// references' alike: a first call faults in new memory and may find the processors idling at a low clock. A resize
// whose second untimed run takes under 2 ms is timed 25 times after 10 untimed ones, five in each of the row's
// iterations, and OpenCV's the same: a resize that short is as long as a processor's wake-up, and the first few after
// the processors have idled run up to twice as long as the later ones.

#include "NumpyReference.h"

#include "CImageResampleTool.h"
#include "CVolumeSlicerTool.h"

#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/base/ParallelFor.h"
#include "toolbox/base/PixelComponents.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr short kSide = 4096;
constexpr short kDown = 2048, kUp = 6144;
constexpr short kStackSide = 1024, kLayers = 256, kSlices = 100;

// Resizes shorter than kQuickSeconds: untimed runs first, and timed runs in each of the row's iterations.
constexpr double kQuickSeconds = 0.002;
constexpr int kQuickWarmups = 10, kQuickRunsPerIteration = 5;

const char* const kOpenCVDown[] = { "", "area", "linear", "cubic", "cubic", "cubic", "lanczos4" };
const char* const kOpenCVUp[] = { "", "nearest", "linear", "cubic", "cubic", "cubic", "lanczos4" };
const char* const kPillow[] = { "", "box", "bilinear", "bicubic", "bicubic", "bicubic", "lanczos" };

std::unique_ptr<CGWorld> MakeImage(short kind, short width, short height)
{
    const Rect bounds { 0, 0, height, width };
    if (kind == 16)
        return std::make_unique<CDeepGrayGWorld>(&bounds, 16, nullptr, 0);
    return std::make_unique<CGWorld>(&bounds, kind == 8 ? short(8 | 0x80) : short(32), nullptr, 0);
}

// Rows of noise in the image, and the same pixels packed for the reference.
std::vector<UInt8> FillWithNoise(CGWorld& image, short kind, unsigned seed)
{
    Rect b;
    image.GetSize(&b);
    const long width = b.right - b.left, height = b.bottom - b.top;
    const long bytes = kind / 8;
    std::mt19937 random(seed);
    std::vector<UInt8> packed(size_t(width * height * bytes));
    CGWLocker lock(image, false);
    for (long y = 0; y < height; ++y) {
        UInt8* row = packed.data() + y * width * bytes;
        for (long x = 0; x < width; ++x) {
            const UInt32 value = random();
            if (kind == 8)
                row[x] = UInt8(value);
            else if (kind == 16)
                reinterpret_cast<UInt16*>(row)[x] = UInt16(value);
            else
                reinterpret_cast<UInt32*>(row)[x] = toolbox::Pixel32(value & 0xFF, (value >> 8) & 0xFF, value >> 24);
        }
        UInt8* target = nullptr;
        if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(&image))
            target = reinterpret_cast<UInt8*>(*deep->GetPixels()) + y * deep->GetDeepRowBytes();
        else
            target = reinterpret_cast<UInt8*>(image.GetBaseAddress()) + y * image.GetRowBytes();
        std::memcpy(target, row, size_t(width * bytes));
    }
    return packed;
}

struct Source {
    std::unique_ptr<CGWorld> image;
    std::vector<UInt8> packed;
};

// The images live until the process ends, never destroyed: the toolbox's own table of images is gone before the
// destructors of static objects would run.
Source& SourceOf(short kind)
{
    static auto& sources = *new std::map<short, Source>;
    Source& source = sources[kind];
    if (!source.image) {
        source.image = MakeImage(kind, kSide, kSide);
        source.packed = FillWithNoise(*source.image, kind, 11);
    }
    return source;
}

const char* DTypeOf(short kind)
{
    return kind == 8 ? "uint8" : kind == 16 ? "uint16" : "uint32";
}

// Pillow's time for a kind, kernel and direction, timed once for both thread rows.
double PillowSeconds(const Source& source, short kind, int kernel, short side)
{
    static std::map<std::string, double> seconds;
    const std::string operation = std::string("pillow-") + kPillow[kernel] + "-" + std::to_string(side);
    const std::string key = operation + "-" + std::to_string(kind);
    if (!seconds.count(key))
        seconds[key] = ScriptReferenceSeconds("resample_reference.py", operation,
            { { source.packed.data(), source.packed.size() } }, DTypeOf(kind), kSide, kSide);
    return seconds[key];
}

// The mean of an image's values as OpenCV's check gives it: a colour pixel's four bytes count as four values.
double MeanOf(const CGWorld& image, short kind)
{
    Rect b;
    image.GetSize(&b);
    const long width = b.right - b.left, height = b.bottom - b.top;
    CGWLocker lock(image, false);
    double total = 0;
    for (long y = 0; y < height; ++y) {
        if (const auto* deep = dynamic_cast<const CDeepGrayGWorld*>(&image)) {
            const auto* row = reinterpret_cast<const UInt16*>(
                reinterpret_cast<const UInt8*>(*deep->GetPixels()) + y * deep->GetDeepRowBytes());
            for (long x = 0; x < width; ++x)
                total += row[x];
            continue;
        }
        const UInt8* row = reinterpret_cast<const UInt8*>(image.GetBaseAddress()) + y * image.GetRowBytes();
        for (long x = 0; x < width; ++x) {
            if (kind == 8) {
                total += row[x];
                continue;
            }
            const UInt32 pixel = toolbox::LoadPixel32(row + 4 * x);
            for (int c = 0; c < toolbox::kPixelComponents; ++c)
                total += toolbox::ComponentOf(32, pixel, c);
        }
    }
    return total / double(width * height * (kind == 32 ? 4 : 1));
}

// Rows: the kind (8, 16 or 32), the kernel (1-6), down (0) or up (1), one thread (1) or every processor (0).
void BM_Resize(benchmark::State& state)
{
    const short kind = short(state.range(0));
    const auto mode = CFilterMode(state.range(1));
    const bool up = state.range(2) != 0;
    const int threads = int(state.range(3));
    toolbox::SetParallelWorkers(threads);
    const short side = up ? kUp : kDown;
    Source& source = SourceOf(kind);
    std::unique_ptr<CGWorld> target = MakeImage(kind, side, side);
    const CRect from(0, 0, kSide, kSide), to(0, 0, side, side);
    // A new tool for every resize, as the program makes one for each: nothing it keeps from one resize to the
    // next counts, as nothing is kept between OpenCV's calls.
    const auto resize = [&] {
        CImageResampleTool tool;
        tool.SetFilter(mode, nullptr);
        CGWLocker lock(*target, false);
        tool.ApplyTool(*source.image, *target, from, to, nullptr);
    };
    const auto timed = [&] {
        const auto start = std::chrono::steady_clock::now();
        resize();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    timed();
    const bool quick = timed() < kQuickSeconds;
    const int warmups = quick ? kQuickWarmups : 2, runs = quick ? kQuickRunsPerIteration : 1;
    for (int warmup = 2; warmup < warmups; ++warmup)
        resize();
    std::vector<double> seconds;
    for (auto _ : state)
        for (int run = 0; run < runs; ++run)
            seconds.push_back(timed());
    toolbox::SetParallelWorkers(0);
    const std::string operation = std::string("resize-") + (up ? kOpenCVUp : kOpenCVDown)[state.range(1)] + "-"
        + std::to_string(side) + "-" + std::to_string(threads) + "-" + std::to_string(warmups) + "-"
        + std::to_string(seconds.size());
    const ReferenceRun reference = ScriptReferenceRun("resample_reference.py", operation,
        { { source.packed.data(), source.packed.size() } }, DTypeOf(kind), kSide, kSide);
    const double opencv = reference.seconds;
    if (opencv <= 0) {
        state.SkipWithError("the OpenCV reference did not run");
        return;
    }
    const double pillow = PillowSeconds(source, kind, int(state.range(1)), side);
    if (pillow <= 0) {
        state.SkipWithError("the Pillow reference did not run");
        return;
    }
    std::nth_element(seconds.begin(), seconds.begin() + long(seconds.size() / 2), seconds.end());
    const double ours = seconds[seconds.size() / 2];
    state.counters["ours_ms"] = ours * 1000;
    state.counters["opencv_ms"] = opencv * 1000;
    state.counters["vs_opencv"] = opencv / ours;
    state.counters["pillow_ms"] = pillow * 1000;
    state.counters["vs_pillow"] = pillow / ours;
    // Both outputs are the whole resized noise: their means differ by what the kernels and truncation make of it.
    state.counters["mean_gap"] = MeanOf(*target, kind) - std::atof(reference.check.c_str());
}

// A stack of 8-bit noise layers, and its pixels packed for the reference.
struct Stack {
    Stack()
    {
        for (short k = 0; k < kLayers; ++k) {
            images.push_back(MakeImage(8, kStackSide, kStackSide));
            const std::vector<UInt8> layer = FillWithNoise(*images.back(), 8, unsigned(k));
            packed.insert(packed.end(), layer.begin(), layer.end());
            list.Add(images.back().get());
        }
    }
    std::vector<std::unique_ptr<CGWorld>> images;
    CPtrArray<CGWorld> list;
    std::vector<UInt8> packed;
};

// The reference's check: every value of the slices times its place, counted from 1 in each slice, times the
// slice's number counted from 1.
long long PlaceWeightedSum(const std::vector<std::unique_ptr<CGWorld>>& slices, short width)
{
    long long total = 0;
    for (size_t s = 0; s < slices.size(); ++s) {
        CGWLocker lock(*slices[s], false);
        const auto* base = reinterpret_cast<const UInt8*>(slices[s]->GetBaseAddress());
        long long sum = 0, place = 0;
        for (short k = 0; k < kLayers; ++k)
            for (short i = 0; i < width; ++i)
                sum += (++place) * base[k * slices[s]->GetRowBytes() + i];
        total += (long long)(s + 1) * sum;
    }
    return total;
}

// Rows: OpenCV's INTER_NEAREST (0) or INTER_LINEAR (1), our threads, OpenCV's threads.
void BM_ObliqueSlices(benchmark::State& state)
{
    static Stack& stack = *new Stack;
    const bool linear = state.range(0) != 0;
    const int threads = int(state.range(1)), referenceThreads = int(state.range(2));
    const X2Vector<double> start(0, 0), end(kStackSide - 1, kStackSide - 1);
    X2Vector<double> normal(-(end - start).Y(), (end - start).X());
    normal.Normalise();
    CVolumeSlicerTool tool(start, end, normal, RGBColor { 0, 0, 0 });
    const short width = short((end - start).Length());
    const Rect bounds { 0, 0, kLayers, width };
    std::vector<std::unique_ptr<CGWorld>> slices;
    for (short s = 0; s < kSlices; ++s)
        slices.push_back(std::make_unique<CGWorld>(&bounds, 8 | 0x80, nullptr, 0));
    toolbox::SetParallelWorkers(threads);
    const auto slice = [&] {
        for (short s = 0; s < kSlices; ++s)
            tool.BuildSlice(stack.list, double(s), *slices[size_t(s)]);
    };
    slice();
    std::vector<double> seconds;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        slice();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    toolbox::SetParallelWorkers(0);
    std::vector<PixelPlane> planes;
    const size_t layerBytes = stack.packed.size() / kLayers;
    for (short k = 0; k < kLayers; ++k)
        planes.push_back({ stack.packed.data() + k * layerBytes, layerBytes });
    const std::string operation = std::string("oblique-") + (linear ? "linear" : "nearest") + "-"
        + std::to_string(kSlices) + "-" + std::to_string(referenceThreads);
    const ReferenceRun opencv
        = ScriptReferenceRun("resample_reference.py", operation, planes, "uint8", kStackSide, kStackSide);
    if (opencv.seconds <= 0) {
        state.SkipWithError("the OpenCV reference did not run");
        return;
    }
    std::nth_element(seconds.begin(), seconds.begin() + long(seconds.size() / 2), seconds.end());
    const double ours = seconds[seconds.size() / 2];
    state.counters["ours_ms"] = ours * 1000;
    state.counters["opencv_ms"] = opencv.seconds * 1000;
    state.counters["ratio"] = ours / opencv.seconds;
    state.counters["same"] = opencv.check == std::to_string(PlaceWeightedSum(slices, width)) ? 1 : 0;
}

void ObliqueRows(benchmark::internal::Benchmark* b)
{
    b->ArgNames({ "linear", "threads_ours", "threads_opencv" });
    const int every = toolbox::ParallelWorkers();
    for (int linear : { 0, 1 })
        for (int threads : { 1, every })
            b->Args({ linear, threads, threads });
}

void ResizeRows(benchmark::internal::Benchmark* b)
{
    b->ArgNames({ "kind", "kernel", "up", "threads" });
    for (int kind : { 8, 16, 32 })
        for (int kernel = 1; kernel <= 6; ++kernel)
            for (int up : { 0, 1 })
                for (int threads : { 1, 0 })
                    b->Args({ kind, kernel, up, threads });
}

} // namespace

BENCHMARK(BM_Resize)->Apply(ResizeRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ObliqueSlices)->Apply(ObliqueRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
