#pragma once

// One direction of the in-place real-to-complex 3-D transform of an FFT volume, made of batches: 2-D transforms
// of a few planes at a time and 1-D transforms along z of the columns of a few rows at a time. A whole transform
// of a camera-sized stack takes up to a second on a busy machine; a batch takes a small part of that, and a
// worker job's stop is heard before each one. The result is FFTW's 3-D transform, computed the way FFTW's own
// row-column plans compute it.

#include <fftw3.h>

#include <cstddef>
#include <functional>

class XSplitTransform {
public:
    enum class Direction { kForward, kInverse };

    // The volume's values a batch works on at most, where a single plane or row is not larger.
    static constexpr std::size_t kBatchValues = std::size_t(1) << 24;

    // Plans the transform of a volume of logical width w (even), height h and depth d stored at elements, rows of
    // w + 2 floats, in batches of at most batchValues values. The plans never touch the values. Planning must be
    // serialised by the caller: FFTW's planner is not thread-safe.
    XSplitTransform(Direction direction, std::size_t w, std::size_t h, std::size_t d, float* elements,
        std::size_t batchValues = kBatchValues);
    ~XSplitTransform();
    XSplitTransform(const XSplitTransform&) = delete;
    XSplitTransform& operator=(const XSplitTransform&) = delete;

    // Runs the transform on a volume of the planned dimensions at elements, which must have the alignment of
    // the planned address (any block of the volume allocator has).
    void Execute(float* elements) const;
    // The transforms run so far in this process, whole or cut short by a stop: what the benchmarks weigh an
    // iteration against.
    static std::size_t ExecutedCount();

    // How many batches the transform runs in.
    std::size_t BatchCount() const;

    // Work on the complex values [begin, end) of the spectrum, between the transforms along z.
    using SpectrumWork = std::function<void(std::size_t begin, std::size_t end)>;
    // A convolution's three stages in one: forward's transforms along z, work on every complex value and
    // inverse's transforms along z, a few rows' columns at a time while they are in the cache, on every
    // processor. The planes' transforms come before (forward's) and after (inverse's) it; both transforms
    // are counted. forward and inverse are plans of one shape.
    static void ExecuteColumnsThrough(
        const XSplitTransform& forward, const XSplitTransform& inverse, float* elements, const SpectrumWork& work);
    // The transforms of the planes alone.
    void ExecutePlanes(float* elements) const;
    // A forward transform's planes from the image values of another volume of the same shape and alignment,
    // which stays as it is, into this one's: the copy and the transform in one pass.
    void ExecutePlanesFrom(const float* source, float* elements) const;
    // Readies FFTW's threads, once per process, before any plan is made on them.
    static void StartThreads();

private:
    // Equal batches of `size` units (planes or rows) and a last, smaller one; a plan for each.
    struct Batches {
        std::size_t units = 0;
        std::size_t size = 0;
        fftwf_plan whole = nullptr;
        fftwf_plan last = nullptr;
    };

    void PlanPlanes(float* elements, std::size_t batchValues);
    void PlanColumns(float* elements, std::size_t batchValues);
    void PlanColumnGroups(float* elements);
    fftwf_plan PlanePlan(std::size_t planes, float* at, float* to) const;
    fftwf_plan ColumnPlan(std::size_t rows, float* at) const;
    void RunPlanes(float* elements) const;
    void RunColumns(float* elements) const;
    void Destroy() noexcept;

    Direction direction;
    std::size_t width, height, depth;
    Batches planes;
    // The forward planes from another volume.
    Batches planesFrom;
    Batches columns;
    // Single-threaded plans of the columns of a few rows, for the convolution's column stage.
    Batches columnGroups;
};
