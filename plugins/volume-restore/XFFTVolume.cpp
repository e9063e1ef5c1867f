#include "XFFTVolume.h"

#include "VolumeRestoreGlobals.h"
#include "XParallelBlocks.h"

#include "foundation/CWorkerJob.h"
#include "foundation/Failure.h"
#include "toolbox/base/ParallelFor.h"

#include <complex>
#include <limits>
#include <mutex>
#include <numeric>

namespace {

constexpr unsigned kPlannerFlags = FFTW_ESTIMATE | FFTW_PRESERVE_INPUT;

// FFTW's planner keeps global state (its thread count among it): plans are made and destroyed one at a time.
std::mutex& PlannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

void StartPlannerThreads()
{
    static const bool started = [] { return fftwf_init_threads() != 0; }();
    (void)started;
}

} // namespace

XFFTVolume::XFFTVolume(std::size_t logicalWidth, std::size_t height, std::size_t depth)
    : XVolume<float>(logicalWidth + 2, height, depth)
{
    if (logicalWidth % 2 != 0)
        Failure(OddDimensionFailure(), 0);
}

XFFTVolume::XFFTVolume(const XFFTVolume& other)
    : XVolume<float>()
{
    Copy(other);
}

XFFTVolume& XFFTVolume::operator=(const XFFTVolume& other)
{
    if (&other == this)
        return *this;
    DestroyPlans();
    Copy(other);
    return *this;
}

XFFTVolume::~XFFTVolume()
{
    DestroyPlans();
}

void XFFTVolume::DestroyPlans() noexcept
{
    if (!forwardPlan && !inversePlan)
        return;
    std::lock_guard<std::mutex> planner(PlannerMutex());
    if (forwardPlan)
        fftwf_destroy_plan(forwardPlan);
    if (inversePlan)
        fftwf_destroy_plan(inversePlan);
    forwardPlan = nullptr;
    inversePlan = nullptr;
}

fftwf_plan XFFTVolume::PlanFor(bool forward, float* elements) const
{
    const int d = int(GetDepth()), h = int(GetHeight()), w = int(GetLogicalWidth());
    auto* spectrum = reinterpret_cast<fftwf_complex*>(elements);
    std::lock_guard<std::mutex> planner(PlannerMutex());
    StartPlannerThreads();
    // A transform runs on as many threads as the passes over the volume.
    fftwf_plan_with_nthreads(toolbox::ParallelWorkers());
    fftwf_plan plan = forward ? fftwf_plan_dft_r2c_3d(d, h, w, elements, spectrum, kPlannerFlags)
                              : fftwf_plan_dft_c2r_3d(d, h, w, spectrum, elements, kPlannerFlags);
    if (!plan)
        Failure(memFullErr, 0);
    return plan;
}

void XFFTVolume::Transform(bool forward)
{
    // A transform is the engine's longest indivisible piece of work: a job's stop is honoured before each.
    CWorkerJob::StopPoint();
    XLock lock(*this, kWriteLock);
    float* elements = Elements();
    fftwf_plan& plan = forward ? forwardPlan : inversePlan;
    if (!plan)
        plan = PlanFor(forward, elements);
    auto* spectrum = reinterpret_cast<fftwf_complex*>(elements);
    if (forward)
        fftwf_execute_dft_r2c(plan, elements, spectrum);
    else
        fftwf_execute_dft_c2r(plan, spectrum, elements);
}

void XFFTVolume::FourierTransform()
{
    Transform(true);
}

void XFFTVolume::InverseFourierTransform()
{
    XLock lock(*this, kWriteLock);
    Transform(false);
    *this *= InverseScale();
}

float XFFTVolume::InverseScale() const
{
    const std::size_t logicalCount = GetLogicalWidth() * GetHeight() * GetDepth();
    return logicalCount != 0 ? float(1.0 / double(logicalCount)) : 1.0f;
}

void XFFTVolume::MultiplySpectra(const XFFTVolume& kernel, bool conjugate, float scale)
{
    XLock lock(*this, kWriteLock);
    XLock kernelLock(kernel, kReadLock);
    QX_ASSERT(kernel.GetWidth() == GetWidth());
    QX_ASSERT(kernel.GetHeight() == GetHeight());
    QX_ASSERT(kernel.GetDepth() == GetDepth());
    float* spectrum = Elements();
    const float* other = kernel.Elements();
    const float sign = conjugate ? -1.0f : 1.0f;
    ForEachBlock(GetCount() / 2, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            float* p1 = spectrum + 2 * i;
            const float* p2 = other + 2 * i;
            const float im2 = sign * p2[1];
            const float re = p1[0] * p2[0] - p1[1] * im2;
            const float im = p1[1] * p2[0] + p1[0] * im2;
            p1[0] = re * scale;
            p1[1] = im * scale;
        }
    });
}

void XFFTVolume::ComplexMultiply(const XFFTVolume& psf)
{
    MultiplySpectra(psf, false, 1.0f);
}

void XFFTVolume::MultiplyConjugate(const XFFTVolume& src)
{
    MultiplySpectra(src, true, 1.0f);
}

void XFFTVolume::Convolve(const XFFTVolume& kernelSpectrum, bool transposed)
{
    // The inverse transform's scale rides on the product, which saves a pass over the volume.
    XLock lock(*this, kWriteLock);
    Transform(true);
    MultiplySpectra(kernelSpectrum, transposed, InverseScale());
    Transform(false);
    ReplicateEndOfLines();
}

void XFFTVolume::FourierConvolution(const XFFTVolume& kernelSpectrum)
{
    Convolve(kernelSpectrum, false);
}

void XFFTVolume::TransposeFourierConvolution(const XFFTVolume& kernelSpectrum)
{
    // The transpose of a convolution correlates with the kernel: its spectrum enters conjugated.
    Convolve(kernelSpectrum, true);
}

void XFFTVolume::ReplicateEndOfLines()
{
    XLock lock(*this, kWriteLock);
    const std::size_t w = GetLogicalWidth(), stride = GetWidth();
    if (w == 0)
        return;
    float* row = Elements();
    for (std::size_t r = 0, rows = GetHeight() * GetDepth(); r < rows; ++r, row += stride)
        row[w] = row[w + 1] = row[w - 1];
}

void XFFTVolume::FindImageMinMax(float& minimum, float& maximum) const
{
    XLock lock(*this, kReadLock);
    minimum = std::numeric_limits<float>::infinity();
    maximum = -std::numeric_limits<float>::infinity();
    const std::size_t w = GetLogicalWidth(), stride = GetWidth();
    const float* row = Elements();
    for (std::size_t r = 0, rows = GetHeight() * GetDepth(); r < rows; ++r, row += stride)
        for (std::size_t x = 0; x < w; ++x) {
            minimum = std::min(minimum, row[x]);
            maximum = std::max(maximum, row[x]);
        }
}

double XFFTVolume::FindImageSum() const
{
    XLock lock(*this, kReadLock);
    const std::size_t w = GetLogicalWidth(), stride = GetWidth();
    const float* row = Elements();
    double sum = 0;
    for (std::size_t r = 0, rows = GetHeight() * GetDepth(); r < rows; ++r, row += stride)
        sum = std::accumulate(row, row + w, sum);
    return sum;
}

void XFFTVolume::AutoScaleIgnoringFFTWFilter(float lo, float hi)
{
    XLock lock(*this, kWriteLock);
    float minimum = 0, maximum = 0;
    FindImageMinMax(minimum, maximum);
    if (!(maximum > minimum)) {
        // One value throughout (or no image at all): no range to stretch.
        Fill(lo);
        return;
    }
    const float scale = (hi - lo) / (maximum - minimum);
    *this -= minimum;
    *this *= scale;
    *this += lo;
    ReplicateEndOfLines();
}

double XFFTVolume::FindRealSum() const
{
    XLock lock(*this, kReadLock);
    const float* p1 = Elements();
    double sum = 0;
    for (std::size_t i = 0, count = GetCount(); i + 1 < count; i += 2)
        sum += p1[i];
    return sum;
}
