#include "XSplitTransform.h"

#include "XVolumeKernels.h"

#include "foundation/CWorkerJob.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "toolbox/base/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <numeric>
#include <utility>

namespace {

// FFTW times the ways it could run each unit and keeps the fastest. Measuring writes over the arrays it plans
// for: the units are planned on scratch values, never on the volume's.
constexpr unsigned kPlannerFlags = FFTW_MEASURE;

// The values a group of rows works on at once, in a processor's own cache with room for as many of a kernel's
// where a convolution's product rides on the transforms along z.
constexpr std::size_t kGroupValues = std::size_t(48) << 10;

// Complex columns of a plane transformed together along y: two cache lines of each row.
constexpr std::size_t kBlockColumns = 16;

std::atomic<std::size_t> sExecuted { 0 };

// Items of itemValues floats per unit: as many as fit kGroupValues (and a batch), at least one, and a multiple of
// `multiple` where fewer than all.
std::size_t GroupSize(std::size_t items, std::size_t itemValues, std::size_t multiple, std::size_t batchValues)
{
    const std::size_t values = std::min(kGroupValues, batchValues);
    std::size_t size = std::max<std::size_t>(values / std::max<std::size_t>(itemValues, 1), 1);
    size = (size + multiple - 1) / multiple * multiple;
    return std::min(size, std::max<std::size_t>(items, 1));
}

// A plan made, after a stop point: measuring a unit's ways takes a while.
template <typename Make> fftwf_plan Checked(const Make& make)
{
    CWorkerJob::StopPoint();
    const fftwf_plan plan = make();
    if (!plan)
        Failure(memFullErr, 0);
    return plan;
}

fftwf_complex* Spectrum(float* at)
{
    return reinterpret_cast<fftwf_complex*>(at);
}

struct FFTWFree {
    void operator()(void* values) const { fftwf_free(values); }
};

// A buffer of at least count complex values at FFTW's alignment, one per thread, kept for the thread's life and
// grown as needed.
fftwf_complex* GroupBuffer(std::size_t count)
{
    thread_local std::unique_ptr<fftwf_complex[], FFTWFree> buffer;
    thread_local std::size_t held = 0;
    if (held < count) {
        buffer.reset(fftwf_alloc_complex(count));
        held = buffer ? count : 0;
        if (!buffer)
            Failure(memFullErr, 0);
    }
    return buffer.get();
}

// Scratch values at the alignment of `like`, for plans that run on arrays of that alignment. A unit's plan reaches
// only its own unit's values: the pages of the rest of a large scratch are never touched.
class PlanningScratch {
public:
    PlanningScratch(std::size_t count, const float* like)
        : storage(fftwf_alloc_real(count + kAlignmentFloats))
    {
        if (!storage)
            Failure(memFullErr, 0);
        const std::size_t offset = std::size_t(fftwf_alignment_of(const_cast<float*>(like))) / sizeof(float);
        at = storage.get() + offset;
        QX_ASSERT(fftwf_alignment_of(at) == fftwf_alignment_of(const_cast<float*>(like)));
    }
    float* Values() const { return at; }

private:
    // More than fftwf_alignment_of answers: an offset below the alignment of FFTW's own allocations.
    static constexpr std::size_t kAlignmentFloats = 16;
    std::unique_ptr<float[], FFTWFree> storage;
    float* at = nullptr;
};

// Runs unit(u) for every u of [0, units), perBatch at a time with a stop point before each batch, the units of a
// batch on every processor.
template <typename Unit> void RunInBatches(std::size_t units, std::size_t perBatch, const Unit& unit)
{
    for (std::size_t first = 0; first < units; first += perBatch) {
        CWorkerJob::StopPoint();
        const std::size_t count = std::min(perBatch, units - first);
        toolbox::ParallelFor(long(count), 1, [&](long begin, long end) {
            for (std::size_t u = first + std::size_t(begin); u < first + std::size_t(end); ++u)
                unit(u);
        });
    }
}

} // namespace

void XSplitTransform::Units::Divide(
    std::size_t itemCount, std::size_t unitSize, std::size_t itemValues, std::size_t batchValues, std::size_t times)
{
    items = itemCount;
    size = std::clamp<std::size_t>(unitSize, 1, std::max<std::size_t>(items, 1));
    count = (items + size - 1) / size;
    repeats = times;
    perBatch = std::max<std::size_t>(batchValues / std::max<std::size_t>(size * itemValues, 1), 1);
}

std::size_t XSplitTransform::Units::Batches() const
{
    return (Total() + perBatch - 1) / perBatch;
}

XSplitTransform::XSplitTransform(
    Direction aDirection, std::size_t w, std::size_t h, std::size_t d, float* elements, std::size_t batchValues)
    : direction(aDirection)
    , width(w)
    , height(h)
    , depth(d)
{
    // Every unit runs on one thread, several at once: the planner is told to plan for one, whatever another
    // part of the process left it at.
    StartThreads();
    fftwf_plan_with_nthreads(1);
    // A plane more than the volume: the plans from another volume write a group of rows past the one they read.
    const PlanningScratch scratch(RowValues() * height * (depth + 1), elements);
    try {
        PlanPlanes(scratch.Values(), batchValues);
        PlanColumns(scratch.Values(), batchValues);
        PlanBuffer(scratch.Values());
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
    for (Units* units : { &rows, &rowsFrom, &planeColumns, &columns }) {
        for (auto& parity : units->plans)
            for (fftwf_plan& plan : parity)
                if (plan)
                    fftwf_destroy_plan(std::exchange(plan, nullptr));
    }
    for (fftwf_plan& plan : bufferPlans)
        if (plan)
            fftwf_destroy_plan(std::exchange(plan, nullptr));
}

template <typename Plan>
void XSplitTransform::PlanInPlanes(Units& units, float* elements, std::size_t itemValues, const Plan& plan)
{
    if (units.count == 0)
        return;
    for (std::size_t parity = 0; parity < std::min<std::size_t>(depth, Parity(1) + 1); ++parity) {
        float* plane = elements + parity * 2 * PlaneComplex();
        units.plans[parity][0] = Checked([&] { return plan(units.size, plane); });
        if (units.IsShort(units.count - 1))
            units.plans[parity][1]
                = Checked([&] { return plan(units.LastItems(), plane + (units.count - 1) * units.size * itemValues); });
    }
}

void XSplitTransform::PlanPlanes(float* elements, std::size_t batchValues)
{
    if (depth == 0)
        return;
    planesPerBatch = std::max<std::size_t>(batchValues / std::max<std::size_t>(2 * PlaneComplex(), 1), 1);
    // Groups of an even count of rows where a row holds an odd count of complex values, so that every group of a
    // plane begins a multiple of 16 bytes after the plane.
    rows.Divide(height, GroupSize(height, RowValues(), RowComplex() % 2 != 0 ? 2 : 1, batchValues), RowValues(),
        batchValues, depth);
    PlanInPlanes(rows, elements, RowValues(), [&](std::size_t count, float* at) { return RowPlan(count, at, at); });
    if (direction == Direction::kForward) {
        rowsFrom = rows;
        rowsFrom.plans = {};
        // Planned from a group onto the next, an address of the same alignment: the plans run from one volume
        // into another.
        PlanInPlanes(rowsFrom, elements, RowValues(),
            [&](std::size_t count, float* at) { return RowPlan(count, at, at + count * RowValues()); });
    }
    // The transforms along y are the identity for one row. An even count of columns a block (fewer where a batch
    // is smaller), so that every block begins at the alignment of its plane.
    if (height < 2)
        return;
    const std::size_t blockColumns
        = std::max<std::size_t>(std::min(kBlockColumns, batchValues / (2 * height)) / 2 * 2, 2);
    planeColumns.Divide(RowComplex(), blockColumns, 2 * height, batchValues, depth);
    PlanInPlanes(planeColumns, elements, 2, [&](std::size_t count, float* at) { return PlaneColumnPlan(count, at); });
}

void XSplitTransform::PlanColumns(float* elements, std::size_t batchValues)
{
    // Groups whose count of columns is a multiple of four, which FFTW's widest vector codelets take along z, and
    // so of two, which keeps every group at the alignment of the first.
    const std::size_t itemValues = 2 * RowComplex() * std::max<std::size_t>(depth, 1);
    const std::size_t multiple = 4 / std::gcd<std::size_t>(RowComplex(), 4);
    columns.Divide(height, GroupSize(height, itemValues, multiple, batchValues), itemValues, batchValues);
    // The transforms along z are the identity for one plane.
    if (depth < 2 || columns.count == 0)
        return;
    columns.plans[0][0] = Checked([&] { return ColumnPlan(columns.size, elements); });
    if (columns.IsShort(columns.count - 1))
        columns.plans[0][1] = Checked([&] {
            return ColumnPlan(columns.LastItems(), elements + (columns.count - 1) * columns.size * RowValues());
        });
}

void XSplitTransform::PlanBuffer(float* elements)
{
    if (columns.count == 0 || RowComplex() * depth == 0)
        return;
    // A group's buffer holds its columns one after another, each column's planes one after another.
    const std::unique_ptr<fftwf_complex[], FFTWFree> buffer(fftwf_alloc_complex(columns.size * RowComplex() * depth));
    if (!buffer)
        Failure(memFullErr, 0);
    const int sign = direction == Direction::kForward ? FFTW_FORWARD : FFTW_BACKWARD;
    const int n[] = { int(depth) };
    const int planeStride = int(PlaneComplex()), columnStride = int(depth);
    const auto plan = [&](std::size_t rowCount, float* at) {
        const int columnCount = int(rowCount * RowComplex());
        if (direction == Direction::kForward)
            return fftwf_plan_many_dft(1, n, columnCount, Spectrum(at), nullptr, planeStride, 1, buffer.get(),
                nullptr, 1, columnStride, sign, kPlannerFlags);
        // In place in the buffer: the values go back into the volume by a copy of their own, which writes each
        // plane's stretch in one run.
        return fftwf_plan_many_dft(1, n, columnCount, buffer.get(), nullptr, 1, columnStride, buffer.get(), nullptr,
            1, columnStride, sign, kPlannerFlags);
    };
    bufferPlans[0] = Checked([&] { return plan(columns.size, elements); });
    if (columns.IsShort(columns.count - 1))
        bufferPlans[1] = Checked(
            [&] { return plan(columns.LastItems(), elements + (columns.count - 1) * columns.size * RowValues()); });
}

fftwf_plan XSplitTransform::RowPlan(std::size_t count, float* at, float* to) const
{
    int n[] = { int(width) };
    if (direction == Direction::kForward)
        return fftwf_plan_many_dft_r2c(1, n, int(count), at, nullptr, 1, int(RowValues()), Spectrum(to), nullptr, 1,
            int(RowComplex()), kPlannerFlags | (at != to ? FFTW_PRESERVE_INPUT : 0));
    return fftwf_plan_many_dft_c2r(
        1, n, int(count), Spectrum(at), nullptr, 1, int(RowComplex()), at, nullptr, 1, int(RowValues()), kPlannerFlags);
}

fftwf_plan XSplitTransform::PlaneColumnPlan(std::size_t count, float* at) const
{
    // Neighbouring columns of a plane lie next to each other; one column's values are a row apart.
    int n[] = { int(height) };
    const int sign = direction == Direction::kForward ? FFTW_FORWARD : FFTW_BACKWARD;
    return fftwf_plan_many_dft(1, n, int(count), Spectrum(at), nullptr, int(RowComplex()), 1, Spectrum(at), nullptr,
        int(RowComplex()), 1, sign, kPlannerFlags);
}

fftwf_plan XSplitTransform::ColumnPlan(std::size_t count, float* at) const
{
    // The columns of consecutive rows lie next to each other; one column's values are a plane apart.
    int n[] = { int(depth) };
    const int columnCount = int(count * RowComplex()), planeStride = int(PlaneComplex());
    const int sign = direction == Direction::kForward ? FFTW_FORWARD : FFTW_BACKWARD;
    return fftwf_plan_many_dft(1, n, columnCount, Spectrum(at), nullptr, planeStride, 1, Spectrum(at), nullptr,
        planeStride, 1, sign, kPlannerFlags);
}

std::size_t XSplitTransform::BatchCount() const
{
    return (depth + planesPerBatch - 1) / planesPerBatch + (depth >= 2 ? columns.Batches() : 0);
}

void XSplitTransform::Execute(float* elements, const RowsWork& rowsWork) const
{
    sExecuted.fetch_add(1, std::memory_order_relaxed);
    // Forward: the planes, then along z; the inverse undoes them in the opposite order.
    if (direction == Direction::kForward) {
        ExecutePlanes(elements, rowsWork);
        RunColumns(elements);
    } else {
        RunColumns(elements);
        ExecutePlanes(elements, rowsWork);
    }
}

void XSplitTransform::ExecutePlanes(float* elements, const RowsWork& rowsWork) const
{
    RunPlanes({ nullptr, elements, rowsWork });
}

void XSplitTransform::ExecutePlanesFrom(const float* source, float* elements) const
{
    QX_ASSERT(direction == Direction::kForward);
    QX_ASSERT(fftwf_alignment_of(const_cast<float*>(source)) == fftwf_alignment_of(elements));
    RunPlanes({ source, elements, {} });
}

void XSplitTransform::RunPlanes(const Volumes& volumes) const
{
    // No more threads than planes: fewer planes are shared out unit by unit. Batches of as many planes as there
    // are threads, or of a multiple of that.
    const std::size_t workers = std::size_t(std::max(toolbox::ParallelWorkers(), 1));
    if (depth < workers) {
        RunPlanesByUnits(volumes);
        return;
    }
    const std::size_t perBatch = std::max<std::size_t>(planesPerBatch / workers, 1) * workers;
    RunInBatches(depth, perBatch, [&](std::size_t plane) { RunPlane(plane, volumes); });
}

void XSplitTransform::RunPlane(std::size_t plane, const Volumes& volumes) const
{
    // Forward: along x, then along y; the inverse the other way round.
    if (direction == Direction::kInverse)
        for (std::size_t block = 0; block < planeColumns.count; ++block)
            RunPlaneColumns(plane, block, volumes.elements);
    for (std::size_t group = 0; group < rows.count; ++group)
        RunRows(plane, group, volumes);
    if (direction == Direction::kForward)
        for (std::size_t block = 0; block < planeColumns.count; ++block)
            RunPlaneColumns(plane, block, volumes.elements);
}

void XSplitTransform::RunPlanesByUnits(const Volumes& volumes) const
{
    // Unit u is unit u / depth of plane u % depth, so that the units running at once mostly lie in different
    // planes and seldom share a cache line.
    auto alongX = [&] {
        RunInBatches(rows.Total(), rows.perBatch, [&](std::size_t u) { RunRows(u % depth, u / depth, volumes); });
    };
    auto alongY = [&] {
        RunInBatches(planeColumns.Total(), planeColumns.perBatch,
            [&](std::size_t u) { RunPlaneColumns(u % depth, u / depth, volumes.elements); });
    };
    if (direction == Direction::kForward) {
        alongX();
        alongY();
    } else {
        alongY();
        alongX();
    }
}

void XSplitTransform::RunRows(std::size_t plane, std::size_t group, const Volumes& volumes) const
{
    const Units& units = volumes.source ? rowsFrom : rows;
    const std::size_t offset = plane * 2 * PlaneComplex() + group * units.size * RowValues();
    const fftwf_plan plan = units.plans[Parity(plane)][units.IsShort(group)];
    float* at = volumes.elements + offset;
    const auto work = [&] {
        if (volumes.rowsWork)
            volumes.rowsWork(
                plane * height + group * units.size, units.IsShort(group) ? units.LastItems() : units.size);
    };
    if (direction == Direction::kInverse) {
        fftwf_execute_dft_c2r(plan, Spectrum(at), at);
        work();
    } else if (volumes.source) {
        // FFTW's execute takes a writable input, which a plan that preserves its input never writes.
        fftwf_execute_dft_r2c(plan, const_cast<float*>(volumes.source + offset), Spectrum(at));
    } else {
        work();
        fftwf_execute_dft_r2c(plan, at, Spectrum(at));
    }
}

void XSplitTransform::RunPlaneColumns(std::size_t plane, std::size_t block, float* elements) const
{
    fftwf_complex* at = Spectrum(elements) + plane * PlaneComplex() + block * planeColumns.size;
    fftwf_execute_dft(planeColumns.plans[Parity(plane)][planeColumns.IsShort(block)], at, at);
}

void XSplitTransform::RunColumns(float* elements) const
{
    if (depth < 2)
        return;
    RunInBatches(columns.Total(), columns.perBatch, [&](std::size_t unit) {
        fftwf_complex* at = Spectrum(elements + unit * columns.size * RowValues());
        fftwf_execute_dft(columns.plans[0][columns.IsShort(unit)], at, at);
    });
}

template <typename Group> void XSplitTransform::RunColumnGroups(const Group& group) const
{
    RunInBatches(columns.Total(), columns.perBatch, [&](std::size_t unit) {
        const std::size_t row = unit * columns.size;
        const std::size_t rowCount = columns.IsShort(unit) ? columns.LastItems() : columns.size;
        group(unit, row, rowCount, row * RowComplex() * depth);
    });
}

void XSplitTransform::ExecuteColumnsThrough(
    const XSplitTransform& forward, const XSplitTransform& inverse, float* elements, const SpectrumWork& work)
{
    sExecuted.fetch_add(2, std::memory_order_relaxed);
    const std::size_t rowComplex = forward.RowComplex(), planeComplex = forward.PlaneComplex();
    forward.RunColumnGroups([&](std::size_t group, std::size_t row, std::size_t rowCount, std::size_t) {
        const bool isShort = forward.columns.IsShort(group);
        fftwf_complex* at = Spectrum(elements + row * forward.RowValues());
        if (const fftwf_plan plan = forward.columns.plans[0][isShort])
            fftwf_execute_dft(plan, at, at);
        for (std::size_t plane = 0; plane < forward.depth; ++plane) {
            const std::size_t begin = plane * planeComplex + row * rowComplex;
            work(begin, begin + rowCount * rowComplex);
        }
        if (const fftwf_plan plan = inverse.columns.plans[0][isShort])
            fftwf_execute_dft(plan, at, at);
    });
}

void XSplitTransform::ExecuteColumnsThroughBuffer(
    const XSplitTransform& forward, const XSplitTransform& inverse, float* elements, const GroupWork& work)
{
    sExecuted.fetch_add(2, std::memory_order_relaxed);
    forward.RunColumnGroups([&](std::size_t group, std::size_t row, std::size_t rowCount, std::size_t first) {
        const bool isShort = forward.columns.IsShort(group);
        fftwf_complex* at = Spectrum(elements + row * forward.RowValues());
        const std::size_t count = rowCount * forward.RowComplex() * forward.depth;
        fftwf_complex* buffer = GroupBuffer(forward.columns.size * forward.RowComplex() * forward.depth);
        fftwf_execute_dft(forward.bufferPlans[isShort], at, buffer);
        work(reinterpret_cast<float*>(buffer), count, first);
        fftwf_execute_dft(inverse.bufferPlans[isShort], buffer, buffer);
        volume_kernels::ColumnsToPlanes(reinterpret_cast<const float*>(buffer), rowCount * forward.RowComplex(),
            forward.depth, reinterpret_cast<float*>(at), forward.PlaneComplex());
    });
}

void XSplitTransform::VisitColumns(const StretchWork& work) const
{
    const std::size_t rowComplex = RowComplex(), planeComplex = PlaneComplex();
    RunColumnGroups([&](std::size_t, std::size_t row, std::size_t rowCount, std::size_t first) {
        for (std::size_t plane = 0; plane < depth; ++plane) {
            const std::size_t begin = plane * planeComplex + row * rowComplex;
            work(begin, begin + rowCount * rowComplex, first + plane, depth);
        }
    });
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
