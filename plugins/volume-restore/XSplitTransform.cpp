#include "XSplitTransform.h"

#include "foundation/CWorkerJob.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "toolbox/base/ParallelFor.h"

#include <algorithm>
#include <atomic>

namespace {

// Plans by heuristics that never touch the data: the volume holds its values when it is planned.
constexpr unsigned kPlannerFlags = FFTW_ESTIMATE;

// The values of a group of rows' columns that the convolution's column stage keeps in the cache at once.
constexpr std::size_t kGroupValues = std::size_t(48) << 10;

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
        PlanColumnGroups(elements);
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
    for (fftwf_plan plan : { planes.whole, planes.last, planesFrom.whole, planesFrom.last, columns.whole, columns.last,
             columnGroups.whole, columnGroups.last })
        if (plan)
            fftwf_destroy_plan(plan);
    planes = {};
    planesFrom = {};
    columns = {};
    columnGroups = {};
}

void XSplitTransform::PlanPlanes(float* elements, std::size_t batchValues)
{
    // A plane holds h rows of w + 2 floats, (w + 2) / 2 complex values each.
    const std::size_t planeComplex = height * (width / 2 + 1);
    planes.units = depth;
    planes.size = BatchSize(depth, 2 * planeComplex, batchValues, planeComplex % 2 != 0);
    planes.whole = Checked(PlanePlan(planes.size, elements, elements));
    const std::size_t rest = depth % planes.size;
    float* lastAt = elements + (depth - rest) * 2 * planeComplex;
    if (rest != 0)
        planes.last = Checked(PlanePlan(rest, lastAt, lastAt));
    if (direction != Direction::kForward)
        return;
    // Planned from the volume onto itself a plane further on, an address of the same alignment: the plans
    // never touch the values, and run from one volume into another.
    planesFrom = planes;
    planesFrom.whole = Checked(PlanePlan(planes.size, elements, elements + 2 * planeComplex));
    planesFrom.last = nullptr;
    if (rest != 0)
        planesFrom.last = Checked(PlanePlan(rest, lastAt, lastAt + 2 * planeComplex));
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

void XSplitTransform::PlanColumnGroups(float* elements)
{
    const std::size_t rowComplex = width / 2 + 1;
    columnGroups.units = height;
    columnGroups.size
        = BatchSize(height, 2 * rowComplex * std::max<std::size_t>(depth, 1), kGroupValues, rowComplex % 2 != 0);
    if (depth < 2)
        return;
    // Each group runs on one thread, several groups at once. The planner's count of threads is left at one.
    StartThreads();
    fftwf_plan_with_nthreads(1);
    columnGroups.whole = Checked(ColumnPlan(columnGroups.size, elements));
    if (const std::size_t rest = height % columnGroups.size; rest != 0)
        columnGroups.last = Checked(ColumnPlan(rest, elements + (height - rest) * 2 * rowComplex));
}

fftwf_plan XSplitTransform::PlanePlan(std::size_t count, float* at, float* to) const
{
    int n[] = { int(height), int(width) };
    int real[] = { int(height), int(width + 2) };
    int complex[] = { int(height), int(width / 2 + 1) };
    const int realDistance = int(height * (width + 2)), complexDistance = int(height * (width / 2 + 1));
    if (direction == Direction::kForward)
        return fftwf_plan_many_dft_r2c(2, n, int(count), at, real, 1, realDistance, Spectrum(to), complex, 1,
            complexDistance, kPlannerFlags | (at != to ? FFTW_PRESERVE_INPUT : 0));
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

void XSplitTransform::ExecutePlanes(float* elements) const
{
    RunPlanes(elements);
}

void XSplitTransform::ExecutePlanesFrom(const float* source, float* elements) const
{
    QX_ASSERT(direction == Direction::kForward);
    QX_ASSERT(fftwf_alignment_of(const_cast<float*>(source)) == fftwf_alignment_of(elements));
    const std::size_t planeValues = height * (width + 2);
    for (std::size_t first = 0; first < planesFrom.units; first += planesFrom.size) {
        CWorkerJob::StopPoint();
        const fftwf_plan plan = first + planesFrom.size <= planesFrom.units ? planesFrom.whole : planesFrom.last;
        // FFTW's execute takes a writable input, which a plan that preserves its input never writes.
        fftwf_execute_dft_r2c(
            plan, const_cast<float*>(source + first * planeValues), Spectrum(elements + first * planeValues));
    }
}

void XSplitTransform::ExecuteColumnsThrough(
    const XSplitTransform& forward, const XSplitTransform& inverse, float* elements, const SpectrumWork& work)
{
    sExecuted.fetch_add(2, std::memory_order_relaxed);
    const Batches& groups = forward.columnGroups;
    const std::size_t rowComplex = forward.width / 2 + 1, planeComplex = forward.height * rowComplex;
    // A stop is heard about as often as between the batches of a transform along z.
    const std::size_t groupCount = (groups.units + groups.size - 1) / groups.size;
    const std::size_t perBatch
        = forward.columns.size != 0 ? std::max<std::size_t>(forward.columns.size / groups.size, 1) : groupCount;
    for (std::size_t firstGroup = 0; firstGroup < groupCount; firstGroup += perBatch) {
        CWorkerJob::StopPoint();
        const std::size_t lastGroup = std::min(groupCount, firstGroup + perBatch);
        toolbox::ParallelFor(long(lastGroup - firstGroup), 1, [&](long first, long last) {
            for (std::size_t group = firstGroup + std::size_t(first); group < firstGroup + std::size_t(last); ++group) {
                const std::size_t row = group * groups.size, rows = std::min(groups.size, groups.units - row);
                fftwf_complex* at = Spectrum(elements + row * (forward.width + 2));
                const bool whole = rows == groups.size;
                if (const fftwf_plan plan = whole ? groups.whole : groups.last)
                    fftwf_execute_dft(plan, at, at);
                for (std::size_t plane = 0; plane < forward.depth; ++plane) {
                    const std::size_t begin = plane * planeComplex + row * rowComplex;
                    work(begin, begin + rows * rowComplex);
                }
                if (const fftwf_plan plan = whole ? inverse.columnGroups.whole : inverse.columnGroups.last)
                    fftwf_execute_dft(plan, at, at);
            }
        });
    }
}

void XSplitTransform::StartThreads()
{
    static const bool started = [] { return fftwf_init_threads() != 0; }();
    (void)started;
}

std::size_t XSplitTransform::ExecutedCount()
{
    return sExecuted.load(std::memory_order_relaxed);
}
