// The stack projector's renderer on 256 slices of 512 x 512, 8-bit grey and 32-bit colour, one frame an iteration
// turning through 36 angles, on one thread and on all; scipy's affine_transform (nearest) followed by a maximum
// along depth, and numpy doing the projector's own scheme, each time one frame of the same stack in the same run
// (projector_reference.py). The preview row renders the dialog's reduced stack at half quality. The slices are
// read where they lie.
// BM_ProjectAlongAxis: views along an axis (quarter turns) of 64 slices of 512 x 512 8-bit grey, the way a user
// looks at a stack, against what the user would run instead: numpy's maximum along that axis (one thread), each
// frame of ours followed by one of numpy's, the frame's sum and count of maxima compared with numpy's. Goal: within
// 1.5x ("ratio", the median frame of ours over numpy's median) with ours on one thread; the row of every processor
// is reported beside it. The row's time holds both.
// BM_ProjectionLongestStall: one oblique frame of 100 slices of 1024 x 1024 grey on one thread, the longest time
// between two of its progress reports (each where the progress window serves the events and hears a Stop; goal
// under 100 ms) beside the frame's time.

#include "NumpyReference.h"
#include "ReferencePeer.h"

#include "CSimple3DProjector.h"

#include "controls/CProgress.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/base/ParallelFor.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <tuple>
#include <vector>

namespace {

constexpr short kSide = 512;
constexpr short kLayers = 256;
constexpr short kPreviewSide = 200;
constexpr int kAngles = 36;

// A stack of spheres of noise in a dark volume, so that the maximum has work on every ray.
class BenchStack {
public:
    BenchStack(short side, short layers, short depth)
    {
        const Rect bounds = { 0, 0, side, side };
        CTabHandle grey = depth == 8 ? GetCTable(40) : nullptr;
        std::mt19937 random(7);
        for (short k = 0; k < layers; ++k) {
            images.push_back(std::make_unique<CGWorld>(&bounds, depth, grey, 0));
            CGWorld& image = *images.back();
            CGWLocker lock(image, false);
            auto* base = reinterpret_cast<UInt8*>(image.GetBaseAddress());
            const long rowBytes = image.GetRowBytes();
            for (short y = 0; y < side; ++y)
                for (short x = 0; x < side; ++x) {
                    const long dx = x - side / 2, dy = y - side / 2, dz = (k - layers / 2) * side / layers;
                    const bool inside = dx * dx + dy * dy + dz * dz < long(side) * side / 5;
                    const UInt32 level = inside ? random() & 0xFF : 0;
                    if (depth == 8)
                        base[y * rowBytes + x] = UInt8(255 - level);
                    else
                        toolbox::StorePixel32(base + y * rowBytes + 4 * x,
                            inside ? toolbox::Pixel32(level, (level * 3) & 0xFF, 255 - level) : 0);
                }
            list.Add(&image);
            // The reference reads rows without their padding.
            const size_t rowLength = size_t(side) * size_t(depth / 8);
            for (short y = 0; y < side; ++y)
                packed.insert(packed.end(), base + y * rowBytes, base + y * rowBytes + rowLength);
        }
        if (grey)
            DisposeCTable(grey);
    }
    CPtrArray<CGWorld>* List() { return &list; }
    std::vector<PixelPlane> Planes() const { return { { packed.data(), packed.size() } }; }

private:
    std::vector<std::unique_ptr<CGWorld>> images;
    CPtrArray<CGWorld> list;
    std::vector<UInt8> packed;
};

BenchStack& StackOf(short side, short depth, short layers = kLayers)
{
    static std::map<std::tuple<short, short, short>, std::unique_ptr<BenchStack>> stacks;
    auto& stack = stacks[{ side, depth, layers }];
    if (!stack)
        stack = std::make_unique<BenchStack>(side, layers, depth);
    return *stack;
}

// One frame of the reference, once a run for each operation and depth.
double ReferenceFrameSeconds(const char* operation, short depth)
{
    static std::map<std::pair<std::string, short>, double> seconds;
    auto [at, fresh] = seconds.try_emplace({ operation, depth }, 0.0);
    if (fresh)
        at->second = ScriptReferenceSeconds("projector_reference.py", operation, StackOf(kSide, depth).Planes(),
            depth == 8 ? "uint8" : "uint32", kSide, kSide);
    return at->second;
}

// Rows: the slices' depth, and the threads (0 for every processor).
void BM_Project(benchmark::State& state)
{
    const short depth = short(state.range(0));
    toolbox::SetParallelWorkers(int(state.range(1)));
    BenchStack& stack = StackOf(kSide, depth);
    CSimple3DProjector projector;
    projector.SetSource(stack.List());
    projector.SetSubsample(1, 1, 1);
    projector.SetDepthCue(false);
    const Rect frameBounds = { 0, 0, 2 * kSide, 2 * kSide };
    CTabHandle grey = depth == 8 ? GetCTable(40) : nullptr;
    CGWorld frame(&frameBounds, depth, grey, 0);
    if (grey)
        DisposeCTable(grey);
    int angle = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const short result
            = projector.ProjectOne(&frame, 0, 0, 0, 30, 10 * (angle++ % kAngles), 0, 1, 1, 1, nullptr, 0, 0);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result != 0)
            state.SkipWithError("the frame did not finish");
    }
    toolbox::SetParallelWorkers(0);
    const double perFrame = seconds / double(state.iterations());
    state.counters["frames_per_s"] = 1.0 / perFrame;
    state.counters["36_angles_s"] = perFrame * kAngles;
    const double scipy = ReferenceFrameSeconds("scipy", depth), numpy = ReferenceFrameSeconds("numpy", depth);
    if (scipy > 0)
        state.counters["vs_scipy"] = scipy / perFrame;
    if (numpy > 0)
        state.counters["vs_numpy"] = numpy / perFrame;
}

// The preview's reduced stack at half quality (steps 2, 2, 2) into an 8-bit frame of the pane's size.
void BM_PreviewFrame(benchmark::State& state)
{
    BenchStack& stack = StackOf(kPreviewSide, 8);
    CSimple3DProjector projector;
    projector.SetSource(stack.List());
    projector.SetSubsample(2, 2, 2);
    projector.SetDepthCue(false);
    const Rect frameBounds = { 0, 0, kPreviewSide, kPreviewSide };
    CTabHandle grey = GetCTable(40);
    CGWorld frame(&frameBounds, 8, grey, 0);
    DisposeCTable(grey);
    int angle = 0;
    for (auto _ : state)
        projector.ProjectOne(&frame, 0, 0, 0, 30, 10 * (angle++ % kAngles), 0, 0.8, 0.8, 0.8, nullptr, 0, 0);
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

constexpr short kAxisLayers = 64;

// The projector on the stack, every voxel sampled, without depth cue.
void EveryVoxel(CSimple3DProjector& projector, BenchStack& stack)
{
    projector.SetSource(stack.List());
    projector.SetSubsample(1, 1, 1);
    projector.SetDepthCue(false);
}

// A square 8-bit grey frame.
std::unique_ptr<CGWorld> GreyFrame(short side)
{
    const Rect bounds = { 0, 0, side, side };
    CTabHandle grey = GetCTable(40);
    auto frame = std::make_unique<CGWorld>(&bounds, 8, grey, 0);
    DisposeCTable(grey);
    return frame;
}

double Median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct AxisView {
    const char* name;
    long ax, ay, az;
    int numpyAxis;
};

// Views along z face on and from behind, turned in the frame, along x from either side and along y, and along x
// and y turned in the frame.
constexpr AxisView kAxisViews[] = { { "z 0", 0, 0, 0, 0 }, { "z 180", 0, 180, 0, 0 }, { "z turned 90", 0, 0, 90, 0 },
    { "z turned 270", 0, 0, 270, 0 }, { "x 90", 0, 90, 0, 2 }, { "x 270", 0, 270, 0, 2 }, { "y 90", 90, 0, 0, 1 },
    { "y 270", 270, 0, 0, 1 }, { "x 90 turned 90", 0, 90, 90, 2 }, { "y 90 turned 90", 90, 0, 90, 1 } };

// Rows: the view, and our threads (0 for every processor); numpy's maximum runs on one.
void BM_ProjectAlongAxis(benchmark::State& state)
{
    const AxisView& view = kAxisViews[state.range(0)];
    state.SetLabel(view.name);
    toolbox::SetParallelWorkers(int(state.range(1)));
    BenchStack& stack = StackOf(kSide, 8, kAxisLayers);
    CSimple3DProjector projector;
    EveryVoxel(projector, stack);
    const std::unique_ptr<CGWorld> grey = GreyFrame(2 * kSide);
    CGWorld& frame = *grey;
    ReferencePeer numpy("projector_reference.py", "max" + std::to_string(view.numpyAxis), stack.Planes(), "uint8",
        kSide, kSide);
    if (numpy.Check().empty()) {
        state.SkipWithError("numpy did not run");
        return;
    }
    // A frame of ours, then numpy's maximum, in turn: a burst of load on the machine weighs on both alike.
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const short result
            = projector.ProjectOne(&frame, 0, 0, 0, view.ax, view.ay, view.az, 1, 1, 1, nullptr, 0, 0);
        ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        theirs.push_back(numpy.Run());
        if (result != 0)
            state.SkipWithError("the frame did not finish");
    }
    toolbox::SetParallelWorkers(0);
    long long sum = 0, lit = 0;
    {
        CGWLocker lock(frame, false);
        const auto* base = reinterpret_cast<const UInt8*>(frame.GetBaseAddress());
        for (long v = 0; v < 2 * kSide; ++v)
            for (long h = 0; h < 2 * kSide; ++h) {
                const UInt8 index = base[v * frame.GetRowBytes() + h];
                sum += 255 - index;
                lit += index != 255;
            }
    }
    long long numpySum = -1, numpyCount = -1;
    std::istringstream(numpy.Check()) >> numpySum >> numpyCount;
    // The maxima of black rays stay black in the frame: the sums compare, and the frame lights no more pixels.
    if (numpySum != sum || lit > numpyCount)
        state.SkipWithError(("the frame differs from numpy's maximum: " + std::to_string(sum) + " "
            + std::to_string(lit) + " against " + numpy.Check())
                                .c_str());
    const double perFrame = Median(ours), numpySeconds = Median(theirs);
    if (numpySeconds <= 0) {
        state.SkipWithError("numpy did not answer");
        return;
    }
    state.counters["ours_ms"] = perFrame * 1000;
    state.counters["numpy_ms"] = numpySeconds * 1000;
    state.counters["ratio"] = perFrame / numpySeconds;
}

// A progress window that only notes the longest time between two of its reports.
class StallProgress : public CProgress {
public:
    StallProgress()
        : CProgress(100, CBetterString("Projecting"), 0, 30000)
    {
    }
    Boolean Update(long) override
    {
        const auto now = std::chrono::steady_clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        return true;
    }
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    double longest = 0;
};

void BM_ProjectionLongestStall(benchmark::State& state)
{
    constexpr short kStallSide = 1024, kStallLayers = 100;
    toolbox::SetParallelWorkers(1);
    BenchStack& stack = StackOf(kStallSide, 8, kStallLayers);
    CSimple3DProjector projector;
    EveryVoxel(projector, stack);
    const std::unique_ptr<CGWorld> grey = GreyFrame(2 * kStallSide);
    CGWorld& frame = *grey;
    double longest = 0, seconds = 0;
    for (auto _ : state) {
        StallProgress progress;
        const auto start = std::chrono::steady_clock::now();
        progress.last = start;
        projector.ProjectOne(&frame, 0, 0, 0, 30, 45, 0, 1, 1, 1, &progress, 0, 100);
        progress.Update(100);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        longest = std::max(longest, progress.longest);
    }
    toolbox::SetParallelWorkers(0);
    state.counters["longest_stall_ms"] = longest;
    state.counters["frame_ms"] = seconds * 1000 / double(state.iterations());
}

} // namespace

BENCHMARK(BM_ProjectionLongestStall)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProjectAlongAxis)
    ->ArgNames({ "view", "threads" })
    ->ArgsProduct({ { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, { 1, 0 } })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(0.5);
BENCHMARK(BM_Project)
    ->ArgNames({ "depth", "threads" })
    ->Args({ 8, 1 })
    ->Args({ 8, 0 })
    ->Args({ 32, 1 })
    ->Args({ 32, 0 })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(BM_PreviewFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
