#include "XFFTVolume.h"

#include "VolumeRestoreGlobals.h"
#include "XKernelPower.h"
#include "XKernelSpectrum.h"
#include "XParallelBlocks.h"
#include "XVolumeKernels.h"

#include "foundation/CWorkerJob.h"
#include "foundation/Failure.h"
#include "toolbox/base/ParallelFor.h"

#include <algorithm>
#include <complex>
#include <deque>
#include <limits>
#include <mutex>
#include <numeric>
#include <tuple>
#include <vector>

namespace {

// FFTW's planner keeps global state (its thread count among it): plans are made and destroyed one at a time.
std::mutex& PlannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

using SharedTransform = std::shared_ptr<const XSplitTransform>;

// Plans are shared by every volume of the same shape and alignment: the work volumes of an iteration are new each
// time, and FFTW runs one plan on several arrays at once. The last few shapes are kept. Called with the planner's
// lock held.
SharedTransform SharedPlan(
    XSplitTransform::Direction direction, std::size_t w, std::size_t h, std::size_t d, float* elements)
{
    using Key = std::tuple<XSplitTransform::Direction, std::size_t, std::size_t, std::size_t, int>;
    // Never destroyed: the plans stay valid until the process ends, whatever is unloaded first.
    static auto& kept = *new std::deque<std::pair<Key, SharedTransform>>;
    constexpr std::size_t kKept = 8;
    const Key key { direction, w, h, d, fftwf_alignment_of(elements) };
    for (const auto& [shape, plan] : kept)
        if (shape == key)
            return plan;
    auto plan = std::make_shared<const XSplitTransform>(direction, w, h, d, elements);
    if (kept.size() == kKept)
        kept.pop_front();
    kept.emplace_back(key, plan);
    return plan;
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
    forwardPlan.reset();
    inversePlan.reset();
}

// This volume locked.
const XSplitTransform& XFFTVolume::Plan(XSplitTransform::Direction direction)
{
    std::shared_ptr<const XSplitTransform>& plan
        = direction == XSplitTransform::Direction::kForward ? forwardPlan : inversePlan;
    if (!plan) {
        std::lock_guard<std::mutex> planner(PlannerMutex());
        plan = SharedPlan(direction, GetLogicalWidth(), GetHeight(), GetDepth(), Elements());
    }
    return *plan;
}

void XFFTVolume::FourierTransform()
{
    XLock lock(*this, kWriteLock);
    // The transform hears a job's stop between its batches, each a small part of the whole.
    Plan(XSplitTransform::Direction::kForward).Execute(Elements());
}

void XFFTVolume::InverseFourierTransform()
{
    XLock lock(*this, kWriteLock);
    float* elements = Elements();
    const std::size_t stride = GetWidth();
    const float scale = InverseScale();
    // Each group of rows is scaled as the transform leaves it, while it is in the cache.
    Plan(XSplitTransform::Direction::kInverse).Execute(elements, [=](std::size_t first, std::size_t count) {
        std::for_each(elements + first * stride, elements + (first + count) * stride, [=](float& v) { v *= scale; });
    });
}

float XFFTVolume::InverseScale() const
{
    const std::size_t logicalCount = GetLogicalWidth() * GetHeight() * GetDepth();
    return logicalCount != 0 ? float(1.0 / double(logicalCount)) : 1.0f;
}

void XFFTVolume::MultiplySpectra(const XFFTVolume& kernel, Product product, float scale)
{
    XLock lock(*this, kWriteLock);
    XLock kernelLock(kernel, kReadLock);
    const XSplitTransform::SpectrumWork multiply = Multiplication(kernel, product, scale);
    ForEachBlock(GetCount() / 2, [&](std::size_t, std::size_t begin, std::size_t end) { multiply(begin, end); });
}

// Both volumes locked.
XSplitTransform::SpectrumWork XFFTVolume::Multiplication(const XFFTVolume& kernel, Product product, float scale)
{
    QX_ASSERT(kernel.GetWidth() == GetWidth());
    QX_ASSERT(kernel.GetHeight() == GetHeight());
    QX_ASSERT(kernel.GetDepth() == GetDepth());
    float* spectrum = Elements();
    const float* other = kernel.Elements();
    return [=](std::size_t begin, std::size_t end) {
        volume_kernels::MultiplySpectra(spectrum, other, product == Product::kConjugate, scale, begin, end);
    };
}

void XFFTVolume::ComplexMultiply(const XFFTVolume& psf)
{
    MultiplySpectra(psf, Product::kKernel, 1.0f);
}

void XFFTVolume::MultiplyConjugate(const XFFTVolume& src)
{
    MultiplySpectra(src, Product::kConjugate, 1.0f);
}

void XFFTVolume::Convolve(
    const XFFTVolume& kernelSpectrum, Product product, const float* source, const RowsWork& make, const RowsWork& then)
{
    XLock lock(*this, kWriteLock);
    XLock kernelLock(kernelSpectrum, kReadLock);
    const XSplitTransform::SpectrumWork multiply = Multiplication(kernelSpectrum, product, InverseScale());
    ConvolveLocked(
        [&](const XSplitTransform& forward, const XSplitTransform& inverse, float* elements) {
            XSplitTransform::ExecuteColumnsThrough(forward, inverse, elements, multiply);
        },
        source, make, then);
}

void XFFTVolume::Convolve(const XKernelPower& kernelPower, const float* source, const RowsWork& then)
{
    XLock lock(*this, kWriteLock);
    XLock powerLock(kernelPower.Storage(), kReadLock);
    const std::size_t groupRows = Plan(XSplitTransform::Direction::kForward).ColumnGroupRows();
    QX_ASSERT(kernelPower.Fits(*this, groupRows));
    const float* powers = kernelPower.Values();
    const float scale = InverseScale();
    // The powers are laid out as the transforms along z leave each group's values in their buffer.
    ConvolveThroughBuffer(
        [=](float* values, std::size_t count, std::size_t at) {
            volume_kernels::MultiplyByPowers(values, powers + at, scale, count);
        },
        source, {}, then);
}

void XFFTVolume::Convolve(
    const XKernelSpectrum& kernel, Product product, const float* source, const RowsWork& make, const RowsWork& then)
{
    XLock lock(*this, kWriteLock);
    XLock kernelLock(kernel.Storage(), kReadLock);
    QX_ASSERT(kernel.Fits(*this, Plan(XSplitTransform::Direction::kForward).ColumnGroupRows()));
    const float* values = kernel.Values();
    const bool conjugate = product == Product::kConjugate;
    const float scale = InverseScale();
    // The kernel's values are laid out as the buffers hold a group's, from the group's place on.
    ConvolveThroughBuffer(
        [=](float* group, std::size_t count, std::size_t at) {
            volume_kernels::MultiplySpectra(group, values + 2 * at, conjugate, scale, 0, count);
        },
        source, make, then);
}

void XFFTVolume::ConvolveThroughBuffer(
    const XSplitTransform::GroupWork& multiply, const float* source, const RowsWork& make, const RowsWork& then)
{
    ConvolveLocked(
        [&](const XSplitTransform& forward, const XSplitTransform& inverse, float* elements) {
            XSplitTransform::ExecuteColumnsThroughBuffer(forward, inverse, elements, multiply);
        },
        source, make, then);
}

void XFFTVolume::ConvolveLocked(const ColumnStage& columns, const float* source, const RowsWork& make, const RowsWork& then)
{
    QX_ASSERT(!(source && make));
    // The product is taken between the transforms along z, while a few rows' columns are in the cache, and the
    // inverse transform's scale rides on it: neither takes a pass over the volume of its own.
    float* elements = Elements();
    const XSplitTransform& forward = Plan(XSplitTransform::Direction::kForward);
    const XSplitTransform& inverse = Plan(XSplitTransform::Direction::kInverse);
    if (source) {
        if (fftwf_alignment_of(const_cast<float*>(source)) == fftwf_alignment_of(elements)) {
            forward.ExecutePlanesFrom(source, elements);
        } else {
            CopyInBlocks(elements, source, GetCount());
            forward.ExecutePlanes(elements);
        }
    } else {
        forward.ExecutePlanes(elements, make);
    }
    columns(forward, inverse, elements);
    // The reserved values of each group of rows are set as the transform leaves it.
    inverse.ExecutePlanes(elements, [&](std::size_t first, std::size_t count) {
        ReplicateRowEnds(first, count);
        if (then)
            then(first, count);
    });
}

void XFFTVolume::FourierConvolution(const XFFTVolume& kernelSpectrum)
{
    Convolve(kernelSpectrum, Product::kKernel);
}

void XFFTVolume::FourierConvolution(const XKernelSpectrum& kernel)
{
    Convolve(kernel, Product::kKernel);
}

void XFFTVolume::ConvolutionOf(const XFFTVolume& source, const XKernelSpectrum& kernel)
{
    ConvolutionOfVolume(source, kernel);
}

void XFFTVolume::TransposeFourierConvolution(const XKernelSpectrum& kernel, const RowsWork& make, const RowsWork& then)
{
    Convolve(kernel, Product::kConjugate, nullptr, make, then);
}

void XFFTVolume::ConvolutionOf(const XFFTVolume& source, const XFFTVolume& kernelSpectrum)
{
    ConvolutionOfVolume(source, kernelSpectrum);
}

template <typename Kernel> void XFFTVolume::ConvolutionOfVolume(const XFFTVolume& source, const Kernel& kernel)
{
    QX_ASSERT(source.GetWidth() == GetWidth());
    QX_ASSERT(source.GetHeight() == GetHeight());
    QX_ASSERT(source.GetDepth() == GetDepth());
    if (&source == this) {
        Convolve(kernel, Product::kKernel);
        return;
    }
    XLock sourceLock(source, kReadLock);
    Convolve(kernel, Product::kKernel, source.Elements());
}

void XFFTVolume::CorrelatedConvolutionOf(const float* values, const XKernelPower& kernelPower, const RowsWork& then)
{
    Convolve(kernelPower, values, then);
}

void XFFTVolume::TransposeFourierConvolution(
    const XFFTVolume& kernelSpectrum, const RowsWork& make, const RowsWork& then)
{
    // The transpose of a convolution correlates with the kernel: its spectrum enters conjugated.
    Convolve(kernelSpectrum, Product::kConjugate, nullptr, make, then);
}

void XFFTVolume::CorrelatedConvolution(const XKernelPower& kernelPower)
{
    // The spectrum of a convolution is a product, so the two kernels' factors become one real factor, and the
    // inverse and forward transforms between them, which only return the spectrum, are left out.
    Convolve(kernelPower, nullptr, {});
}

void XFFTVolume::VisitSpectrum(const XSplitTransform::StretchWork& work)
{
    XLock lock(*this, kReadLock);
    Plan(XSplitTransform::Direction::kForward).VisitColumns(work);
}

std::size_t XFFTVolume::ColumnGroupRows()
{
    XLock lock(*this, kReadLock);
    return Plan(XSplitTransform::Direction::kForward).ColumnGroupRows();
}

void XFFTVolume::ReplicateEndOfLines()
{
    XLock lock(*this, kWriteLock);
    // One cache line a row: the rows are shared among the processors a few hundred at a time.
    toolbox::ParallelFor(long(GetHeight() * GetDepth()), 256,
        [&](long first, long last) { ReplicateRowEnds(std::size_t(first), std::size_t(last - first)); });
}

// This volume locked.
void XFFTVolume::ReplicateRowEnds(std::size_t first, std::size_t count)
{
    const std::size_t w = GetLogicalWidth(), stride = GetWidth();
    if (w == 0)
        return;
    for (float *row = Elements() + first * stride, *end = row + count * stride; row < end; row += stride)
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
    const std::size_t count = GetCount();
    // Blocks of an even length: each starts on a real part.
    std::vector<double> blockSums(ParallelBlockCount(count), 0.0);
    ForEachBlock(count, [&](std::size_t block, std::size_t begin, std::size_t end) {
        blockSums[block] = RealSumOfBlock(p1, begin, end, count);
    });
    return std::accumulate(blockSums.begin(), blockSums.end(), 0.0);
}

double XFFTVolume::RealSumOfBlock(const float* values, std::size_t begin, std::size_t end, std::size_t count)
{
    // Four partial sums, of the even indices 0, 2, 4 and 6 modulo 8 counted from begin, added in that order, and
    // the last few after them: four additions under way at once instead of one.
    end = std::min(end, count - std::min<std::size_t>(count, 1));
    double sum0 = 0, sum2 = 0, sum4 = 0, sum6 = 0;
    std::size_t i = begin;
    for (; i + 8 <= end + 1; i += 8) {
        sum0 += values[i];
        sum2 += values[i + 2];
        sum4 += values[i + 4];
        sum6 += values[i + 6];
    }
    double sum = ((sum0 + sum2) + sum4) + sum6;
    for (; i < end; i += 2)
        sum += values[i];
    return sum;
}
