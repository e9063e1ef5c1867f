#pragma once

// One direction of the in-place real-to-complex 3-D transform of an FFT volume, made of small units: the 1-D
// transforms of groups of a plane's rows along x, of blocks of a plane's columns along y and of the columns of
// groups of rows along z. Every unit runs on one thread with a plan of its own shape, several at once on every
// processor, so the result does not depend on the count of processors. Each plane goes to one thread, in the
// processor's own cache; a volume of fewer planes than threads is shared out unit by unit. The units run in
// batches and a worker job's stop is heard before each one. The result is FFTW's 3-D transform, computed the way FFTW's
// own row-column plans compute it.

#include <fftw3.h>

#include <array>
#include <cstddef>
#include <functional>

class XSplitTransform {
public:
    enum class Direction { kForward, kInverse };

    // The volume's values a batch works on at most, where a single unit is not larger.
    static constexpr std::size_t kBatchValues = std::size_t(1) << 24;

    // Plans the transform of a volume of logical width w (even), height h and depth d stored at elements, rows of
    // w + 2 floats, in batches of at most batchValues values. FFTW measures the plans on scratch values at the
    // alignment of elements, never on the volume's; a shape it measured before in the process is planned at once.
    // A job's stop is heard between the plans. Planning must be serialised by the caller: FFTW's planner is not
    // thread-safe.
    XSplitTransform(Direction direction, std::size_t w, std::size_t h, std::size_t d, float* elements,
        std::size_t batchValues = kBatchValues);
    ~XSplitTransform();
    XSplitTransform(const XSplitTransform&) = delete;
    XSplitTransform& operator=(const XSplitTransform&) = delete;

    // Work on the image rows [first, first + count) of the volume, counted from the first plane's first row, while
    // they are in the cache: as an inverse transform leaves them, or making them just before a forward transform
    // takes them in place.
    using RowsWork = std::function<void(std::size_t first, std::size_t count)>;

    // Runs the transform on a volume of the planned dimensions at elements, which must have the alignment of
    // the planned address (any block of the volume allocator has); an inverse transform does rowsWork on every
    // row it makes, a forward one has rowsWork make every row it takes.
    void Execute(float* elements, const RowsWork& rowsWork = {}) const;
    // The transforms run so far in this process, whole or cut short by a stop: what the benchmarks weigh an
    // iteration against.
    static std::size_t ExecutedCount();

    // How many batches the transform runs in on one thread.
    std::size_t BatchCount() const;

    // Work on the complex values [begin, end) of the spectrum, between the transforms along z.
    using SpectrumWork = std::function<void(std::size_t begin, std::size_t end)>;
    // A convolution's three stages in one: forward's transforms along z, work on every complex value and
    // inverse's transforms along z, a few rows' columns at a time while they are in the cache, on every
    // processor. The planes' transforms come before (forward's) and after (inverse's) it; both transforms
    // are counted. forward and inverse are plans of one shape.
    static void ExecuteColumnsThrough(
        const XSplitTransform& forward, const XSplitTransform& inverse, float* elements, const SpectrumWork& work);
    // The same three stages with the transforms along z out of the volume into a buffer and back, where the work
    // takes each group of rows' spectrum: count complex values at values, column by column (the columns of the
    // group's rows one after another), each column's planes one after another. at is the place of the group's
    // first value in a whole spectrum laid out so, group after group. forward and inverse are plans of one shape.
    using GroupWork = std::function<void(float* values, std::size_t count, std::size_t at)>;
    static void ExecuteColumnsThroughBuffer(
        const XSplitTransform& forward, const XSplitTransform& inverse, float* elements, const GroupWork& work);
    // Visits a spectrum of the planned shape in that layout: the complex values [begin, end) of the spectrum, a
    // stretch of one plane of a group, go to the places at, at + step, at + 2 step, ...
    using StretchWork = std::function<void(std::size_t begin, std::size_t end, std::size_t at, std::size_t step)>;
    void VisitColumns(const StretchWork& work) const;
    // The rows of a group of the transforms along z (the last may hold fewer).
    std::size_t ColumnGroupRows() const { return columns.size; }
    // The transforms of the planes alone, with rowsWork as Execute's.
    void ExecutePlanes(float* elements, const RowsWork& rowsWork = {}) const;
    // A forward transform's planes from the image values of another volume of the same shape and alignment,
    // which stays as it is, into this one's: the copy and the transform in one pass.
    void ExecutePlanesFrom(const float* source, float* elements) const;

private:
    // Units of `size` items (rows or columns) each, the last one shorter where they do not divide the items, in
    // each of `repeats` planes or once, run perBatch at a time. plans[parity][short]: the plans of a whole and of
    // the last, shorter unit, for units in planes at the alignment of the first (parity 0) and, where a plane
    // holds an odd count of complex values, in every other plane, 8 bytes off it.
    struct Units {
        std::size_t items = 0;
        std::size_t size = 0;
        std::size_t count = 0;
        std::size_t repeats = 1;
        std::size_t perBatch = 0;
        std::array<std::array<fftwf_plan, 2>, 2> plans {};

        // Units of `size` items of itemValues floats, at least one, as many to a batch as batchValues holds.
        void Divide(std::size_t items, std::size_t size, std::size_t itemValues, std::size_t batchValues,
            std::size_t repeats = 1);
        std::size_t Total() const { return count * repeats; }
        std::size_t Batches() const;
        bool IsShort(std::size_t unit) const { return unit + 1 == count && items % size != 0; }
        std::size_t LastItems() const { return items - (count - 1) * size; }
    };

    void PlanPlanes(float* elements, std::size_t batchValues);
    void PlanColumns(float* elements, std::size_t batchValues);
    // Plans the units of every plane: plan(items, at) for a unit of `items` items at `at`, itemValues floats apart.
    template <typename Plan> void PlanInPlanes(Units& units, float* elements, std::size_t itemValues, const Plan& plan);
    fftwf_plan RowPlan(std::size_t rows, float* at, float* to) const;
    fftwf_plan PlaneColumnPlan(std::size_t columns, float* at) const;
    fftwf_plan ColumnPlan(std::size_t rows, float* at) const;
    // Where a run of the planes' transforms reads (source, or the volume itself where it is null) and writes, and
    // the work on the rows an inverse makes.
    struct Volumes {
        const float* source;
        float* elements;
        const RowsWork& rowsWork;
    };
    void RunPlanes(const Volumes& volumes) const;
    void RunRows(std::size_t plane, std::size_t group, const Volumes& volumes) const;
    void RunPlaneColumns(std::size_t plane, std::size_t block, float* elements) const;
    void RunPlane(std::size_t plane, const Volumes& volumes) const;
    // The units of every plane, one plane's after another's in each stage.
    void RunPlanesByUnits(const Volumes& volumes) const;
    void RunColumns(float* elements) const;
    void PlanBuffer(float* elements);
    // Runs group(group, first row, rows, place of its first value in the buffer layout) for every group of rows
    // of the transforms along z, several at once.
    template <typename Group> void RunColumnGroups(const Group& group) const;
    void Destroy() noexcept;

    // Readies FFTW's threads once per process, so that the planner may be told to plan for one thread.
    static void StartThreads();

    std::size_t RowValues() const { return width + 2; }
    std::size_t RowComplex() const { return width / 2 + 1; }
    std::size_t PlaneComplex() const { return height * RowComplex(); }
    std::size_t Parity(std::size_t plane) const { return PlaneComplex() % 2 != 0 ? plane % 2 : 0; }

    Direction direction;
    std::size_t width, height, depth;
    // The planes, a whole one to a thread, as many to a batch as batchValues holds.
    std::size_t planesPerBatch = 1;
    // Groups of a plane's rows along x, in place.
    Units rows;
    // The same from another volume, forward only.
    Units rowsFrom;
    // Blocks of a plane's columns along y.
    Units planeColumns;
    // The columns along z of groups of rows.
    Units columns;
    // The same out of the volume into a group's buffer (forward) or in place in the buffer (inverse), whose values
    // a copy of their own takes back, for a whole and the last, shorter group.
    std::array<fftwf_plan, 2> bufferPlans {};
};
