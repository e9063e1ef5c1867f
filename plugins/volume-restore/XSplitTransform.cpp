#include "XSplitTransform.h"

#include "foundation/CWorkerJob.h"
#include "foundation/Failure.h"

#include <algorithm>
#include <atomic>

namespace {

// Plans by heuristics that never touch the data: the volume holds its values when it is planned.
constexpr unsigned kPlannerFlags = FFTW_ESTIMATE;

std::atomic<std::size_t> sExecuted { 0 };

// Units (planes or rows) of unitValues floats per batch: as many as fit batchValues, at least one, and even
// when pairingNeeded, so that every batch begins a multiple of 16 bytes after the first and runs on a plan made
// for an address of the same alignment.
std::size_t BatchSize(std::size_t units, std::size_t unitValues, std::size_t batchValues, bool pairingNeeded)
{
    std::size_t size = std::clamp<std::size_t>(
        batchValues / std::max<std::size_t>(unitValues, 1), 1, std::max<std::size_t>(units, 1));
    if (pairingNeeded && size % 2 != 0 && size < units)
        ++size;
    return size;
}

fftwf_plan Checked(fftwf_plan plan)
{
    if (!plan)
        Failure(memFullErr, 0);
    return plan;
}

fftwf_complex* Spectrum(float* at)
{
    return reinterpret_cast<fftwf_complex*>(at);
}

} // namespace

XSplitTransform::XSplitTransform(
    Direction aDirection, std::size_t w, std::size_t h, std::size_t d, float* elements, std::size_t batchValues)
    : direction(aDirection)
    , width(w)
    , height(h)
    , depth(d)
{
    try {
        PlanPlanes(elements, batchValues);
        PlanColumns(elements, batchValues);
    } catch (...) {
        Destroy();
        throw;
    }
}

XSplitTransform::~XSplitTransform()
{
    Destroy();
}

void XSplitTransform::Destroy() noexcept
{
    for (fftwf_plan plan : { planes.whole, planes.last, columns.whole, columns.last })
        if (plan)
            fftwf_destroy_plan(plan);
    planes = {};
    columns = {};
}

void XSplitTransform::PlanPlanes(float* elements, std::size_t batchValues)
{
    // A plane holds h rows of w + 2 floats, (w + 2) / 2 complex values each.
    const std::size_t planeComplex = height * (width / 2 + 1);
    planes.units = depth;
    planes.size = BatchSize(depth, 2 * planeComplex, batchValues, planeComplex % 2 != 0);
    planes.whole = Checked(PlanePlan(planes.size, elements));
    if (const std::size_t rest = depth % planes.size; rest != 0)
        planes.last = Checked(PlanePlan(rest, elements + (depth - rest) * 2 * planeComplex));
}

void XSplitTransform::PlanColumns(float* elements, std::size_t batchValues)
{
    // The transforms along z are the identity for one plane.
    if (depth < 2)
        return;
    const std::size_t rowComplex = width / 2 + 1;
    columns.units = height;
    columns.size = BatchSize(height, 2 * rowComplex * depth, batchValues, rowComplex % 2 != 0);
    columns.whole = Checked(ColumnPlan(columns.size, elements));
    if (const std::size_t rest = height % columns.size; rest != 0)
        columns.last = Checked(ColumnPlan(rest, elements + (height - rest) * 2 * rowComplex));
}

fftwf_plan XSplitTransform::PlanePlan(std::size_t count, float* at) const
{
    int n[] = { int(height), int(width) };
    int real[] = { int(height), int(width + 2) };
    int complex[] = { int(height), int(width / 2 + 1) };
    const int realDistance = int(height * (width + 2)), complexDistance = int(height * (width / 2 + 1));
    if (direction == Direction::kForward)
        return fftwf_plan_many_dft_r2c(
            2, n, int(count), at, real, 1, realDistance, Spectrum(at), complex, 1, complexDistance, kPlannerFlags);
    return fftwf_plan_many_dft_c2r(
        2, n, int(count), Spectrum(at), complex, 1, complexDistance, at, real, 1, realDistance, kPlannerFlags);
}

fftwf_plan XSplitTransform::ColumnPlan(std::size_t rows, float* at) const
{
    // The columns of consecutive rows lie next to each other; one column's values are a plane apart.
    int n[] = { int(depth) };
    const int columnCount = int(rows * (width / 2 + 1)), planeStride = int(height * (width / 2 + 1));
    const int sign = direction == Direction::kForward ? FFTW_FORWARD : FFTW_BACKWARD;
    return fftwf_plan_many_dft(1, n, columnCount, Spectrum(at), nullptr, planeStride, 1, Spectrum(at), nullptr,
        planeStride, 1, sign, kPlannerFlags);
}

std::size_t XSplitTransform::BatchCount() const
{
    auto count = [](const Batches& batches) {
        return batches.size != 0 ? (batches.units + batches.size - 1) / batches.size : 0;
    };
    return count(planes) + count(columns);
}

void XSplitTransform::Execute(float* elements) const
{
    sExecuted.fetch_add(1, std::memory_order_relaxed);
    // Forward: the planes, then along z; the inverse undoes them in the opposite order.
    if (direction == Direction::kForward) {
        RunPlanes(elements);
        RunColumns(elements);
    } else {
        RunColumns(elements);
        RunPlanes(elements);
    }
}

void XSplitTransform::RunPlanes(float* elements) const
{
    const std::size_t planeValues = height * (width + 2);
    for (std::size_t first = 0; first < planes.units; first += planes.size) {
        CWorkerJob::StopPoint();
        float* at = elements + first * planeValues;
        const fftwf_plan plan = first + planes.size <= planes.units ? planes.whole : planes.last;
        if (direction == Direction::kForward)
            fftwf_execute_dft_r2c(plan, at, Spectrum(at));
        else
            fftwf_execute_dft_c2r(plan, Spectrum(at), at);
    }
}

void XSplitTransform::RunColumns(float* elements) const
{
    const std::size_t rowValues = width + 2;
    for (std::size_t first = 0; first < columns.units; first += columns.size) {
        CWorkerJob::StopPoint();
        fftwf_complex* at = Spectrum(elements + first * rowValues);
        fftwf_execute_dft(first + columns.size <= columns.units ? columns.whole : columns.last, at, at);
    }
}

std::size_t XSplitTransform::ExecutedCount()
{
    return sExecuted.load(std::memory_order_relaxed);
}
