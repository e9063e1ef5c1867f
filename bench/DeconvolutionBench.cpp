// The deconvolution engine. One iteration on a 512 by 512 by 32 stack is timed against the transforms it is made of:
// FFTW real-to-complex and complex-to-real transforms of a volume of the same size, with FFTW's own plans (measured,
// made before any timing and kept for the run) on as many threads as the engine's but at most 8, timed alternately
// with the iterations in the same run; the iterations timed follow three that are not, as most of a run's do
// ("directions": how many the orthonormalisation kept). An iteration
// of n search directions is 9 + 2n convolutions, two transforms each (one for the variance, the residual, the gradient,
// two for each of the two curvature directions, two for each direction of the subspace matrix, two for the
// projections); the engine runs fewer (it reuses the blurred estimate and the gradient and takes each convolution
// followed by its correlation in one pair). The goal is an iteration within 1.3 times those transforms alone ("ratio");
// "ratio_ran" weighs it against as many transforms as it really ran (as the engine counts them), which is what the rest
// of its work costs on top. It runs with every processor (argument 0), 8 threads and one thread; on one thread
// "ratio_ran_cpu" weighs the thread's processor time the same way, which a busy machine disturbs less. BM_TransformPair
// times a transform pair of a 1392 by 1040 by 34 volume against one 1400 wide, the width the run pads such layers to.
// The engine measures its own plans as FFTW's are measured, once for each shape, before any timing; BM_OwnTransforms
// compares its forward transform of a stack of beads with FFTW's ("difference", relative to the largest value).
// The point-spread function of a 512 by 512 by 20 stack is timed on its own (goal: under 2 s; its radial samples are
// taken on every processor). The iteration benchmark also reports the peak memory of the engine's blocks during set-up
// and iterations, in volumes of the stack (goal: at most 11), alone and with the storage kept for reuse between
// iterations. The idle step of the dialog's run is timed with and without its preview.

#include "XCalculatePSF.h"
#include "XEstimatePreview.h"
#include "XFFTVolume.h"
#include "XSplitTransform.h"
#include "XSubSpaceDeconvolver.h"
#include "memory/XMallocMemoryBlock.h"
#include "memory/XMemoryManager.h"
#include "memory/XStorageCache.h"

#include "image/CGWorld.h"
#include "toolbox/base/ParallelFor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fftw3.h>
#include <map>
#include <memory>
#include <random>
#include <time.h>
#include <vector>

namespace {

constexpr std::size_t kWidth = 512, kHeight = 512, kDepth = 20;
constexpr std::size_t kIterationDepth = 32;
// Iterations of BM_Iteration run before the timed ones.
constexpr int kWarmUpIterations = 3;
// The most threads FFTW's reference transforms run on.
constexpr int kBestReferenceThreads = 8;

using Clock = std::chrono::steady_clock;

// The processor time of the calling thread.
double ThreadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Blocks that count the bytes they hold, so that the benchmark can report the peak.
class CountingBlock : public XMallocMemoryBlock {
public:
    using XMallocMemoryBlock::XMallocMemoryBlock;
    ~CountingBlock() override
    {
        if (HasStorage())
            sHeld -= GetSize();
    }

    static std::size_t sHeld;
    static std::size_t sPeak;
    static std::size_t sPeakWithKept;

protected:
    void LockSelf(XLockMode mode) const override
    {
        const bool had = HasStorage();
        XMallocMemoryBlock::LockSelf(mode);
        if (!had && HasStorage()) {
            sHeld += GetSize();
            sPeak = std::max(sPeak, sHeld);
            sPeakWithKept = std::max(sPeakWithKept, sHeld + XStorageCache::KeptBytes());
        }
    }
};

std::size_t CountingBlock::sHeld = 0;
std::size_t CountingBlock::sPeak = 0;
std::size_t CountingBlock::sPeakWithKept = 0;

class CountingManager : public XMemoryManager {
public:
    XMemoryBlock* MakeBlock(std::size_t size) override { return new CountingBlock(size); }
};

// Beads of several brightnesses on a background, blurred by the PSF.
void MakeBeads(XFFTVolume& stack, const XFFTVolume& psfSpectrum)
{
    stack.Fill(20);
    {
        XLock lock(stack, kWriteLock);
        std::mt19937 random(3);
        for (int bead = 0; bead < 200; ++bead)
            stack(random() % kWidth, random() % kHeight, random() % kDepth) += float(500 + random() % 4000);
    }
    stack.FourierConvolution(psfSpectrum);
}

void MakePSF(XFFTVolume& psf)
{
    psf.Fill(0);
    XCalculatePSF optics;
    optics.MakePSF(psf);
}

// The threads of FFTW's reference transforms: the engine's, at most kBestReferenceThreads. FFTW's plans of these
// volumes on a count of threads that does not divide them run their transforms along z on one thread.
int ReferenceThreads()
{
    return std::min(toolbox::ParallelWorkers(), kBestReferenceThreads);
}

// FFTW's own in-place transforms of a volume, planned on the given count of threads with FFTW_MEASURE (FFTW times
// the ways it could run them and keeps the fastest), as a program that cares for their speed plans them.
class ReferenceTransforms {
public:
    ReferenceTransforms(std::size_t width, std::size_t height, std::size_t depth, int threads)
        : count((width + 2) * height * depth)
        , data(fftwf_alloc_real(count))
    {
        auto* spectrum = reinterpret_cast<fftwf_complex*>(data);
        fftwf_init_threads();
        fftwf_plan_with_nthreads(threads);
        // Measuring writes over the array: it is filled afterwards.
        forward = fftwf_plan_dft_r2c_3d(int(depth), int(height), int(width), data, spectrum, FFTW_MEASURE);
        inverse = fftwf_plan_dft_c2r_3d(int(depth), int(height), int(width), spectrum, data, FFTW_MEASURE);
        std::fill_n(data, count, 1.0f);
    }
    ~ReferenceTransforms()
    {
        fftwf_destroy_plan(forward);
        fftwf_destroy_plan(inverse);
        fftwf_free(data);
    }
    ReferenceTransforms(const ReferenceTransforms&) = delete;
    ReferenceTransforms& operator=(const ReferenceTransforms&) = delete;

    // The transforms of the iteration's volume on the given count of threads, planned once in the process before
    // any benchmark times them and kept, with the wisdom FFTW gathered, as the engine keeps its own plans.
    static ReferenceTransforms& Kept(int threads)
    {
        static std::map<int, std::unique_ptr<ReferenceTransforms>> kept;
        std::unique_ptr<ReferenceTransforms>& transforms = kept[threads];
        if (!transforms)
            transforms = std::make_unique<ReferenceTransforms>(kWidth, kHeight, kIterationDepth, threads);
        return *transforms;
    }

    // Forward and inverse in turn, n transforms in all.
    void Run(std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i)
            fftwf_execute(i % 2 == 0 ? forward : inverse);
    }

    // The largest difference of the forward transform of the volume's values from ours, relative to the largest
    // of its values. The volume holds our transform of them.
    double DifferenceOfForward(const float* values, const XFFTVolume& ours)
    {
        std::copy_n(values, count, data);
        fftwf_execute(forward);
        XLock lock(ours, kReadLock);
        const float* spectrum = ours.Elements();
        double largest = 0, difference = 0;
        for (std::size_t i = 0; i < count; ++i) {
            largest = std::max(largest, double(std::abs(data[i])));
            difference = std::max(difference, double(std::abs(data[i] - spectrum[i])));
        }
        return largest > 0 ? difference / largest : difference;
    }

private:
    std::size_t count;
    float* data;
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
};

void BM_Iteration(benchmark::State& state)
{
    toolbox::SetParallelWorkers(int(state.range(0)));
    CountingManager manager;
    CountingBlock::sHeld = CountingBlock::sPeak = 0;
    XFFTVolume image(kWidth, kHeight, kIterationDepth), psf(kWidth, kHeight, kIterationDepth),
        estimate(kWidth, kHeight, kIterationDepth);
    {
        XFFTVolume spectrum(kWidth, kHeight, kIterationDepth);
        MakePSF(spectrum);
        spectrum.FourierTransform();
        MakeBeads(image, spectrum);
    }
    MakePSF(psf);
    estimate.Fill(0);
    CountingBlock::sPeak = CountingBlock::sPeakWithKept = CountingBlock::sHeld;
    XSubSpaceDeconvolver deconvolver;
    deconvolver.Setup(&image, &psf, &estimate);
    // A run's first iteration models the data alone and takes fresh pages: the first few are left out, so that the
    // iterations timed are those of most of a run, and the first is reported on its own.
    const auto firstStart = Clock::now();
    for (int warmUp = 0; warmUp < kWarmUpIterations; ++warmUp) {
        deconvolver.Iterate();
        if (warmUp == 0)
            state.counters["first_iteration_ms"]
                = std::chrono::duration<double, std::milli>(Clock::now() - firstStart).count();
    }
    // FFTW's transforms of this volume run fastest on 8 threads here, fewer than the processors: the iteration on
    // more is weighed against them on 8.
    ReferenceTransforms& reference = ReferenceTransforms::Kept(ReferenceThreads());
    double ours = 0, theirs = 0, modelledTransforms = 0, oursCPU = 0, theirsCPU = 0, directions = 0;
    std::size_t transforms = 0;
    for (auto _ : state) {
        const std::size_t before = XSplitTransform::ExecutedCount();
        const double startCPU = ThreadSeconds();
        auto start = Clock::now();
        deconvolver.Iterate();
        auto middle = Clock::now();
        const double middleCPU = ThreadSeconds();
        const std::size_t ran = XSplitTransform::ExecutedCount() - before;
        const std::size_t modelled = 2 * (9 + 2 * deconvolver.GetDirectionCount());
        reference.Run(modelled);
        auto end = Clock::now();
        ours += std::chrono::duration<double>(middle - start).count();
        theirs += std::chrono::duration<double>(end - middle).count();
        oursCPU += middleCPU - startCPU;
        theirsCPU += ThreadSeconds() - middleCPU;
        transforms += ran;
        modelledTransforms += double(modelled);
        directions += double(deconvolver.GetDirectionCount());
    }
    const double iterations = double(state.iterations());
    const double perTransform = theirs / modelledTransforms;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    state.counters["ratio_ran"] = theirs > 0 ? ours / (perTransform * double(transforms)) : 0;
    state.counters["ours_ms"] = ours * 1000 / iterations;
    state.counters["transforms_ms"] = theirs * 1000 / iterations;
    state.counters["transforms_per_iteration"] = double(transforms) / iterations;
    state.counters["modelled_transforms"] = modelledTransforms / iterations;
    state.counters["directions"] = directions / iterations;
    state.counters["threads"] = toolbox::ParallelWorkers();
    state.counters["reference_threads"] = ReferenceThreads();
    if (toolbox::ParallelWorkers() == 1 && theirsCPU > 0) {
        // On one thread all the work is the caller's: its processor time leaves out the time other programs of a
        // busy machine take from it, what a quiet machine would give.
        state.counters["ratio_ran_cpu"] = oursCPU / (theirsCPU / modelledTransforms * double(transforms));
        state.counters["ours_cpu_ms"] = oursCPU * 1000 / iterations;
    }
    const double volumeBytes = double(image.GetCount() * sizeof(float));
    state.counters["peak_volumes"] = double(CountingBlock::sPeak) / volumeBytes;
    state.counters["peak_volumes_with_kept"] = double(CountingBlock::sPeakWithKept) / volumeBytes;
    toolbox::SetParallelWorkers(0);
}
// Argument: the threads of the passes over the volumes (0: one per processor).
BENCHMARK(BM_Iteration)->Arg(0)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A forward and an inverse transform of a camera-sized volume (20 layers and their guard planes) at the layers'
// width of 1392 and at the 1400 the run pads it to.
void BM_TransformPair(benchmark::State& state)
{
    XMemoryManager manager;
    XFFTVolume volume(std::size_t(state.range(0)), 1040, 34);
    volume.Fill(1);
    for (auto _ : state) {
        volume.FourierTransform();
        volume.InverseFourierTransform();
    }
}
BENCHMARK(BM_TransformPair)->Arg(1392)->Arg(1400)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The engine's own transforms of the iteration's volume against FFTW's 3-D plans on as many threads, at most 8,
// pair by pair in turn: "ratio" is what a transform of ours costs against one of theirs (goal: on every processor
// at most 1, no slower than FFTW on 8 threads).
void BM_OwnTransforms(benchmark::State& state)
{
    toolbox::SetParallelWorkers(int(state.range(0)));
    XMemoryManager manager;
    XFFTVolume volume(kWidth, kHeight, kIterationDepth);
    volume.Fill(1);
    ReferenceTransforms& reference = ReferenceTransforms::Kept(ReferenceThreads());
    // The engine's plans are made before the timing, as the reference's are.
    volume.FourierTransform();
    volume.InverseFourierTransform();
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        volume.FourierTransform();
        volume.InverseFourierTransform();
        auto middle = Clock::now();
        reference.Run(2);
        auto end = Clock::now();
        ours += std::chrono::duration<double>(middle - start).count();
        theirs += std::chrono::duration<double>(end - middle).count();
    }
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    state.counters["ours_ms"] = ours * 1000 / double(state.iterations());
    state.counters["theirs_ms"] = theirs * 1000 / double(state.iterations());
    // The outputs compared: both forward transforms of the same beads.
    XFFTVolume psf(kWidth, kHeight, kIterationDepth);
    MakePSF(psf);
    psf.FourierTransform();
    MakeBeads(volume, psf);
    std::vector<float> values;
    {
        XLock lock(volume, kReadLock);
        values.assign(volume.Elements(), volume.Elements() + volume.GetCount());
    }
    volume.FourierTransform();
    const double difference = reference.DifferenceOfForward(values.data(), volume);
    state.counters["difference"] = difference;
    if (!(difference < 1e-5))
        state.SkipWithError("the transforms differ");
    toolbox::SetParallelWorkers(0);
}
BENCHMARK(BM_OwnTransforms)->Arg(0)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// A convolution of the iteration's volume as the iteration runs it, from another volume with the PSF's spectrum
// (the planes' transforms, the columns' with the product between them, the planes' again), against FFTW's
// 3-D plans of a transform pair on as many threads, at most 8, in turn.
void BM_Convolution(benchmark::State& state)
{
    toolbox::SetParallelWorkers(int(state.range(0)));
    XMemoryManager manager;
    XFFTVolume source(kWidth, kHeight, kIterationDepth), psf(kWidth, kHeight, kIterationDepth),
        volume(kWidth, kHeight, kIterationDepth);
    MakePSF(psf);
    psf.FourierTransform();
    source.Fill(1);
    volume.Fill(0);
    ReferenceTransforms& reference = ReferenceTransforms::Kept(ReferenceThreads());
    // The engine's plans are made before the timing, as the reference's are.
    volume.ConvolutionOf(source, psf);
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        volume.ConvolutionOf(source, psf);
        auto middle = Clock::now();
        reference.Run(2);
        auto end = Clock::now();
        ours += std::chrono::duration<double>(middle - start).count();
        theirs += std::chrono::duration<double>(end - middle).count();
    }
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    state.counters["ours_ms"] = ours * 1000 / double(state.iterations());
    state.counters["theirs_ms"] = theirs * 1000 / double(state.iterations());
    toolbox::SetParallelWorkers(0);
}
BENCHMARK(BM_Convolution)->Arg(0)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_PSF(benchmark::State& state)
{
    XMemoryManager manager;
    XFFTVolume psf(kWidth, kHeight, kDepth);
    for (auto _ : state)
        MakePSF(psf);
}
BENCHMARK(BM_PSF)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The idle step of the dialog's run with its preview against the same iteration alone: the preview writes one
// plane of the estimate into a copy of the layer's 8-bit image, stretched over the estimate's range as the
// deconvolver kept it (goal: the preview adds under 5 %, "preview_ratio" below 1.05). "scan_ratio" is the same
// step when the range is found by a pass over the whole estimate instead.
void BM_PreviewStep(benchmark::State& state)
{
    XMemoryManager manager;
    XFFTVolume image(kWidth, kHeight, kDepth), psf(kWidth, kHeight, kDepth), estimate(kWidth, kHeight, kDepth);
    {
        XFFTVolume spectrum(kWidth, kHeight, kDepth);
        MakePSF(spectrum);
        spectrum.FourierTransform();
        MakeBeads(image, spectrum);
    }
    MakePSF(psf);
    estimate.Fill(0);
    XSubSpaceDeconvolver deconvolver;
    deconvolver.Setup(&image, &psf, &estimate);
    const Rect bounds { 0, 0, short(kHeight), short(kWidth) };
    CGWorld layerImage(&bounds, short(8 | 0x80), nullptr, 0);
    double iterating = 0, previewing = 0, scanning = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        deconvolver.Iterate();
        auto end = Clock::now();
        iterating += std::chrono::duration<double>(end - start).count();
        start = end;
        std::unique_ptr<CGWorld> preview(layerImage.Clone(nullptr));
        XEstimatePreview::Render(estimate, deconvolver, long(kDepth / 2), *preview, 8);
        end = Clock::now();
        previewing += std::chrono::duration<double>(end - start).count();
        start = end;
        float low = 0, high = 0;
        estimate.FindImageMinMax(low, high);
        benchmark::DoNotOptimize(low + high);
        scanning += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["preview_ratio"] = (iterating + previewing) / iterating;
    state.counters["scan_ratio"] = (iterating + previewing + scanning) / iterating;
    state.counters["iteration_ms"] = iterating * 1000 / double(state.iterations());
    state.counters["preview_ms"] = previewing * 1000 / double(state.iterations());
}
BENCHMARK(BM_PreviewStep)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
