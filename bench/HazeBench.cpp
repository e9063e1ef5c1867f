// Speed of the haze removal. "BM_HazeRemoval": the haze of the middle plane of a 2048 x 2048 16-bit stack with 3
// neighbours each side and its removal, against scipy.ndimage.correlate of the same float32 kernels on the same
// planes and the same subtraction (haze_reference.py, same run); goal: ahead of scipy ("ratio" below 1).
// "BM_PSFAndKernels": the point-spread function sampled and the six kernels of such a run built from the optics;
// goal: under 0.5 s ("seconds"). "BM_PreviewCrop": what the preview redoes for a 600 x 400 crop of such a stack
// after new optics: the crops of the seven planes copied, the kernels, the haze and the removal; goal: under 100 ms
// ("goal_ratio" below 1). "BM_HazeLongestStall": the longest time between two progress reports of the engine (each
// one a point where the progress window of the dialog's OK serves its events and hears a Stop) while the kernels,
// the haze and the removal of a 1392 x 1040 plane with 3 neighbours each side are made on the main thread; goal
// under 100 ms ("stall_ms"). "BM_HazeAgainstOpenCV/0": the haze of a 1392 x 1040 plane with one neighbour each
// side (its kernels 15 x 15) and its removal, against cv2.filter2D of the same float32 kernels, the same sum,
// subtraction and clamping to 16 bits, on as many threads as ours (haze_reference.py, same run), the results
// compared inside the border (none more than one apart); goal: "ratio" at most 1.2. "/1": both on one thread.

#include "CDeconvolver.h"
#include "DeconvolutionGlobals.h"
#include "NumpyReference.h"
#include "ProgressStallWatch.h"

#include "foundation/CThread.h"
#include "foundation/ScopeGuard.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "imageops/CKernelFilter.h"
#include "imageops/ImagePixels.h"
#include "toolbox/base/ParallelFor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr short kSide = 2048;
constexpr int kNeighbours = 3, kPlanes = 2 * kNeighbours + 1;
constexpr double kRemoval = 0.95;

// Beads of light blurred more the further their plane from the middle, over noise.
struct Stack {
    CPtrArray<CGWorld> list;
    std::vector<std::unique_ptr<CDeepGrayGWorld>> images;
    std::vector<UInt16> values;

    explicit Stack(short width = kSide, short height = kSide)
    {
        const Rect bounds { 0, 0, height, width };
        std::mt19937 random(7);
        for (int z = 0; z < kPlanes; ++z) {
            auto image = std::make_unique<CDeepGrayGWorld>(&bounds, 16, nullptr, 0);
            CGWLocker locker(*image, false);
            for (long y = 0; y < height; ++y) {
                UInt16* row = imageops::DeepRowOf(*image, y);
                for (long x = 0; x < width; ++x) {
                    const double dx = double(x % 64) - 32, dy = double(y % 64) - 32,
                                 spread = 4.0 + 3.0 * std::abs(z - kNeighbours);
                    row[x] = UInt16(2000 + 40000 * std::exp(-(dx * dx + dy * dy) / (2 * spread * spread)) / spread
                        + random() % 500);
                }
                values.insert(values.end(), row, row + width);
            }
            image->DeepBufferToGWorld();
            list.Add(image.get());
            images.push_back(std::move(image));
        }
    }
};

Stack& SharedStack()
{
    static Stack stack;
    return stack;
}

constexpr short kCameraWidth = 1392, kCameraHeight = 1040;

Stack& CameraStack()
{
    static Stack stack(kCameraWidth, kCameraHeight);
    return stack;
}

void SetUpEngine(CDeconvolver& engine, Stack& stack)
{
    engine.SetGWorldList(&stack.list);
    engine.SetLayerRange(kNeighbours, kNeighbours);
    engine.SetFocusLayer(kNeighbours + 1);
    engine.SetRemoval(kRemoval);
    engine.SetAutoContrast(false);
}

std::string SizesOf(const CPtrArray<CKernelFilter>& kernels, std::vector<double>& flat)
{
    std::string text;
    for (long i = 1; i <= kernels.GetNumItems(); ++i) {
        const CKernelFilter* kernel = kernels.NthItem(i);
        flat.insert(flat.end(), kernel->GetKernel().begin(), kernel->GetKernel().end());
        text += (text.empty() ? "" : ",") + std::to_string(kernel->GetWidth());
    }
    return text.empty() ? "-" : text;
}

// The planes from first to last of a stack, as the reference reads them.
struct ReferencePlanes {
    const Stack& stack;
    int first, last;
    short width, height;
};

// Runs haze_reference.py over the planes with the engine's kernels: its correlation is "scipy" or "opencv"
// (on threads), and the result it writes is read back into result when given.
double ReferenceSeconds(const ReferencePlanes& planes, const CDeconvolver& engine, const std::string& correlation,
    int threads = 1, std::vector<UInt16>* result = nullptr)
{
    std::vector<double> flat;
    const std::string above = SizesOf(engine.FiltersAbove(), flat), below = SizesOf(engine.FiltersBelow(), flat);
    const std::string path
        = (std::filesystem::temp_directory_path() / ("quorvex-haze-bench-" + std::to_string(getpid()))).string();
    const std::string output = path + ".out";
    const size_t planeValues = size_t(planes.width) * size_t(planes.height);
    {
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(planes.stack.values.data() + size_t(planes.first) * planeValues),
            std::streamsize((planes.last - planes.first + 1) * planeValues * 2));
        file.write(reinterpret_cast<const char*>(flat.data()), std::streamsize(flat.size() * sizeof(double)));
    }
    const std::string command = "/usr/bin/python3 '" QUORVEX_BENCH_DIR "/haze_reference.py' '" + path + "' "
        + std::to_string(planes.height) + " " + std::to_string(planes.width) + " "
        + std::to_string(planes.last - planes.first + 1) + " " + above + " " + below + " " + std::to_string(kRemoval)
        + " " + correlation + " " + std::to_string(threads) + " '" + output + "'";
    const double seconds = CommandSeconds(command);
    if (result && seconds > 0) {
        result->assign(planeValues, 0);
        std::ifstream file(output, std::ios::binary);
        file.read(reinterpret_cast<char*>(result->data()), std::streamsize(planeValues * 2));
    }
    std::filesystem::remove(path);
    std::filesystem::remove(output);
    return seconds;
}

// The seconds of every haze and removal of the benchmark's loop, together.
double TimeHazeAndRemoval(benchmark::State& state, CDeconvolver& engine, CDeepGrayGWorld& destination)
{
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.CalculateHaze(1);
        engine.RemoveHaze(&destination, 1);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return seconds;
}

void BM_HazeRemoval(benchmark::State& state)
{
    Stack& stack = SharedStack();
    CDeconvolver engine;
    SetUpEngine(engine, stack);
    engine.MakeFilters();
    const Rect bounds { 0, 0, kSide, kSide };
    CDeepGrayGWorld destination(&bounds, 16, nullptr, 0);
    const double ours = TimeHazeAndRemoval(state, engine, destination);
    state.counters["kernel_above_1"] = double(engine.FiltersAbove().NthItem(1)->GetWidth());
    state.counters["kernel_above_3"] = double(engine.FiltersAbove().NthItem(3)->GetWidth());
    const double scipy = ReferenceSeconds({ stack, 0, kPlanes - 1, kSide, kSide }, engine, "scipy");
    if (scipy <= 0) {
        state.SkipWithError("the scipy reference did not run");
        return;
    }
    state.counters["ratio"] = ours / double(state.iterations()) / scipy;
    state.counters["scipy_ms"] = scipy * 1000;
}
BENCHMARK(BM_HazeRemoval)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_PSFAndKernels(benchmark::State& state)
{
    Stack& stack = SharedStack();
    CDeconvolver engine;
    SetUpEngine(engine, stack);
    double ours = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.MakeFilters();
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["seconds"] = ours / double(state.iterations());
    state.counters["goal_ratio"] = ours / double(state.iterations()) / 0.5;
}
BENCHMARK(BM_PSFAndKernels)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_PreviewCrop(benchmark::State& state)
{
    Stack& stack = SharedStack();
    const Rect crop { 0, 0, 400, 600 };
    const Rect from { 800, 700, 1200, 1300 };
    CPtrArray<CGWorld> copies;
    std::vector<std::unique_ptr<CDeepGrayGWorld>> images;
    for (int z = 0; z < kPlanes; ++z) {
        images.push_back(std::make_unique<CDeepGrayGWorld>(&crop, 16, nullptr, 0));
        copies.Add(images.back().get());
    }
    CDeconvolver engine;
    engine.SetGWorldList(&copies);
    engine.SetLayerRange(kNeighbours, kNeighbours);
    engine.SetFocusLayer(kNeighbours + 1);
    engine.SetRemoval(kRemoval);
    CDeepGrayGWorld result(&crop, 16, nullptr, 0);
    double ours = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int z = 0; z < kPlanes; ++z)
            images[size_t(z)]->CopyIn(stack.images[size_t(z)].get(), &from, &crop, 0, nullptr);
        engine.MakeFilters();
        engine.CalculateHaze(1);
        engine.RemoveHaze(&result, 1);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["seconds"] = ours / double(state.iterations());
    state.counters["goal_ratio"] = ours / double(state.iterations()) / 0.1;
}
BENCHMARK(BM_PreviewCrop)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The pixels inside the border where two results are more than one apart, and the largest difference there.
void CompareInside(benchmark::State& state, const UInt16* ours, const std::vector<UInt16>& theirs, long border)
{
    long apart = 0, largest = 0;
    for (long y = border; y < kCameraHeight - border; ++y)
        for (long x = border; x < kCameraWidth - border; ++x) {
            const size_t at = size_t(y * kCameraWidth + x);
            const long difference = std::abs(long(ours[at]) - long(theirs[at]));
            largest = std::max(largest, difference);
            apart += difference > 1;
        }
    state.counters["largest_difference"] = double(largest);
    state.counters["pixels_apart"] = double(apart);
    if (apart)
        state.SkipWithError("the result differs from OpenCV's by more than one");
}

void BM_HazeAgainstOpenCV(benchmark::State& state)
{
    const int threads = state.range(0) ? int(state.range(0)) : toolbox::ParallelWorkers();
    toolbox::SetParallelWorkers(threads);
    ScopeGuard allThreads([] { toolbox::SetParallelWorkers(0); });
    Stack& stack = CameraStack();
    CDeconvolver engine;
    SetUpEngine(engine, stack);
    engine.SetLayerRange(1, 1);
    engine.MakeFilters();
    const Rect bounds { 0, 0, kCameraHeight, kCameraWidth };
    CDeepGrayGWorld destination(&bounds, 16, nullptr, 0);
    const double ours = TimeHazeAndRemoval(state, engine, destination);
    state.counters["kernel_above"] = double(engine.FiltersAbove().NthItem(1)->GetWidth());
    state.counters["kernel_below"] = double(engine.FiltersBelow().NthItem(1)->GetWidth());
    state.counters["threads"] = threads;
    std::vector<UInt16> theirs;
    const double opencv = ReferenceSeconds(
        { stack, kNeighbours - 1, kNeighbours + 1, kCameraWidth, kCameraHeight }, engine, "opencv", threads, &theirs);
    if (opencv <= 0) {
        state.SkipWithError("the OpenCV reference did not run");
        return;
    }
    state.counters["ratio"] = ours / double(state.iterations()) / opencv;
    state.counters["opencv_ms"] = opencv * 1000;
    CGWLocker locker(destination, false);
    CompareInside(state, imageops::DeepValuesOf(destination), theirs, engine.GetBorder());
}
BENCHMARK(BM_HazeAgainstOpenCV)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

namespace {

void BM_HazeLongestStall(benchmark::State& state)
{
    // As the program's start does: this thread is the main thread, which the progress window's events reach.
    CThread::Initialise();
    Stack& stack = CameraStack();
    const Rect bounds { 0, 0, kCameraHeight, kCameraWidth };
    CDeepGrayGWorld destination(&bounds, 16, nullptr, 0);
    double longest = 0;
    for (auto _ : state) {
        CDeconvolver engine;
        SetUpEngine(engine, stack);
        ProgressStallWatch watch(*engine.GetStagedProcess());
        engine.MakeFilters();
        engine.CalculateHaze(1);
        engine.RemoveHaze(&destination, 1);
        watch.Mark();
        longest = std::max(longest, watch.Longest());
    }
    state.counters["stall_ms"] = longest;
}
BENCHMARK(BM_HazeLongestStall)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
