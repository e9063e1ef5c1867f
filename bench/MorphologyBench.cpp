// Speed of binary morphology against OpenCV and scipy on the same pixels (image_reference.py): 10 passes of
// erosion and of dilation by the full 3 x 3 square on a 4096 by 4096 1-bit image, made straight on the pixel
// buffer the tools work on (a layer cannot be that large), against OpenCV's erode and dilate on one thread (the
// "ratio" counter, our time over OpenCV's; goal 1.5) and scipy's binary_erosion and binary_dilation
// ("scipy_ratio", goal below 1). The dilation that keeps objects apart runs one pass over 2048 by 2048 images of
// 250 to 4000 objects: its time should not grow with the objects ("us_per_object" falls), and "ratio" compares it
// with scipy doing the same per-object work.

#include "CErosionOperTool.h"
#include "NumpyReference.h"
#include "ProgressStallWatch.h"

#include "image/CGWLocker.h"
#include "image/CGWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr short kSide = 4096;
constexpr short kFeatureSide = 2048;

// A 1-bit image and its pixels one byte each (1 set, 0 clear).
struct BinaryImage {
    std::unique_ptr<CGWorld> image;
    std::vector<UInt8> bytes;

    explicit BinaryImage(short side)
        : bytes(size_t(side) * side, 0)
    {
        const Rect bounds { 0, 0, side, side };
        image = std::make_unique<CGWorld>(&bounds, 1, nullptr, 0);
    }
    long Side() const
    {
        Rect b;
        image->GetSize(&b);
        return b.right;
    }
    void Store()
    {
        const long side = Side();
        CGWLocker lock(image.get(), false);
        UInt8* base = reinterpret_cast<UInt8*>(image->GetBaseAddress());
        const long rowBytes = image->GetRowBytes() & 0x3FFF;
        for (long y = 0; y < side; ++y) {
            UInt8* row = base + y * rowBytes;
            std::fill(row, row + rowBytes, 0);
            for (long x = 0; x < side; ++x)
                if (bytes[size_t(y * side + x)])
                    row[x / 8] |= UInt8(0x80 >> (x % 8));
        }
    }
    double Reference(const char* operation) const
    {
        const int side = int(Side());
        return ReferenceSeconds(operation, { { bytes.data(), bytes.size() } }, "uint8", side, side);
    }
};

// Blobs: noise averaged over 9 x 9 squares, set above one half.
BinaryImage Blobs(short side, unsigned seed)
{
    BinaryImage made(side);
    std::mt19937 random(seed);
    const long stride = side + 1;
    std::vector<long> sums(size_t(stride * stride), 0);
    for (long y = 0; y < side; ++y)
        for (long x = 0; x < side; ++x)
            sums[size_t((y + 1) * stride + x + 1)] = long(random() & 1) + sums[size_t(y * stride + x + 1)]
                + sums[size_t((y + 1) * stride + x)] - sums[size_t(y * stride + x)];
    auto sum = [&](long y, long x) { return sums[size_t(y * stride + x)]; };
    for (long y = 0; y < side; ++y)
        for (long x = 0; x < side; ++x) {
            const long top = std::max(0L, y - 4), left = std::max(0L, x - 4);
            const long bottom = std::min(long(side), y + 5), right = std::min(long(side), x + 5);
            const long set = sum(bottom, right) - sum(top, right) - sum(bottom, left) + sum(top, left);
            made.bytes[size_t(y * side + x)] = 2 * set > (bottom - top) * (right - left) ? 1 : 0;
        }
    made.Store();
    return made;
}

// count squares of 3 to 9 pixels, one to a cell of a grid.
BinaryImage Objects(short side, int count, unsigned seed)
{
    BinaryImage made(side);
    std::mt19937 random(seed);
    int columns = 1;
    while (columns * columns < count)
        ++columns;
    const int cell = side / columns;
    for (int n = 0; n < count; ++n) {
        const int size = 3 + int(random() % 7);
        const int top = (n / columns) * cell + 2, left = (n % columns) * cell + 2;
        for (int y = top; y < top + size && y < side; ++y)
            for (int x = left; x < left + size && x < side; ++x)
                made.bytes[size_t(y * side + x)] = 1;
    }
    made.Store();
    return made;
}

// Runs the tool over the source into result in every iteration; answers the mean seconds of one run.
double TimeRuns(benchmark::State& state, const BinaryImage& source, CGWorld* result, const TErosionInfo& settings)
{
    CErosionOperTool tool;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        tool.ErosionProcess(source.image.get(), result, settings, kRunInCall);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double mean = seconds / double(state.iterations());
    state.counters["ms"] = mean * 1000;
    return mean;
}

TErosionInfo Settings(UInt8 operation, UInt8 method, SInt16 passes, SInt16 count = 0, SInt16 mask = 0x1EF)
{
    TErosionInfo settings;
    settings.operation = operation;
    settings.method = method;
    settings.iterations = passes;
    settings.count = count;
    settings.neighbourMask = mask;
    return settings;
}

void SetRatio(benchmark::State& state, const char* name, double ours, double reference)
{
    if (reference <= 0)
        state.SkipWithError("the reference did not run");
    else
        state.counters[name] = ours / reference;
}

void Square10(benchmark::State& state, UInt8 operation, const char* cv, const char* scipy)
{
    const BinaryImage source = Blobs(kSide, 1);
    BinaryImage result(kSide);
    const double ours = TimeRuns(state, source, result.image.get(), Settings(operation, kAllNeighbours, 10));
    SetRatio(state, "ratio", ours, source.Reference(cv));
    SetRatio(state, "scipy_ratio", ours, source.Reference(scipy));
}

void BM_Erode10(benchmark::State& state)
{
    Square10(state, kErosion, "erode10_cv", "erode10_sp");
}
BENCHMARK(BM_Erode10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Dilate10(benchmark::State& state)
{
    Square10(state, kDilation, "dilate10_cv", "dilate10_sp");
}
BENCHMARK(BM_Dilate10)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same ten passes counting four chosen neighbours (the bit-sliced counting step), against OpenCV's square.
void BM_Erode10ChosenNeighbours(benchmark::State& state)
{
    const BinaryImage source = Blobs(kSide, 1);
    BinaryImage result(kSide);
    const double ours
        = TimeRuns(state, source, result.image.get(), Settings(kErosion, kChosenNeighbours, 10, 1, 0x0AA));
    SetRatio(state, "ratio", ours, source.Reference("erode10_cv"));
}
BENCHMARK(BM_Erode10ChosenNeighbours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FeatureDilation(benchmark::State& state)
{
    const int count = int(state.range(0));
    const BinaryImage source = Objects(kFeatureSide, count, 2);
    BinaryImage result(kFeatureSide);
    const double ours = TimeRuns(state, source, result.image.get(), Settings(kFeatureDilation, kAllNeighbours, 1));
    state.counters["us_per_object"] = ours * 1e6 / count;
    SetRatio(state, "ratio", ours, source.Reference("features_sp"));
}
BENCHMARK(BM_FeatureDilation)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The longest time between two progress reports of the tool (where the progress window of the dialog's OK serves
// the events and hears a Stop) during a dilation keeping 4000 objects apart on an image of as many pixels as
// 1392 x 1040 (1204 x 1204); goal under 100 ms ("stall_ms").
void BM_FeatureDilationLongestStall(benchmark::State& state)
{
    const BinaryImage source = Objects(1204, 4000, 2);
    BinaryImage result(1204);
    CErosionOperTool tool;
    double longest = 0;
    for (auto _ : state) {
        ProgressStallWatch watch(*tool.GetStagedProcess());
        tool.ErosionProcess(
            source.image.get(), result.image.get(), Settings(kFeatureDilation, kAllNeighbours, 1), kRunInCall);
        watch.Mark();
        longest = std::max(longest, watch.Longest());
    }
    state.counters["stall_ms"] = longest;
}
BENCHMARK(BM_FeatureDilationLongestStall)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
