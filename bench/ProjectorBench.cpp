// The stack projector's renderer on 256 slices of 512 x 512, 8-bit grey and 32-bit colour, one frame an iteration
// turning through 36 angles, on one thread and on all; scipy's affine_transform (nearest) followed by a maximum
// along depth, and numpy doing the projector's own scheme, each time one frame of the same stack in the same run
// (projector_reference.py). The preview row renders the dialog's reduced stack at half quality. The slices are
// read where they lie.

#include "NumpyReference.h"

#include "CSimple3DProjector.h"

#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/base/ParallelFor.h"
#include "toolbox/base/PixelComponents.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <random>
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

BenchStack& StackOf(short side, short depth)
{
    static std::map<std::pair<short, short>, std::unique_ptr<BenchStack>> stacks;
    auto& stack = stacks[{ side, depth }];
    if (!stack)
        stack = std::make_unique<BenchStack>(side, kLayers, depth);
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

} // namespace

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
