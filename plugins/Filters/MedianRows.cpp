#include "MedianRows.h"

#include "foundation/Failure.h"
#include "imageops/ImagePixels.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Windows of up to this many values go through the selection network; larger ones through the histogram.
constexpr long kNetworkLimit = 49;

constexpr long MedianRank(long count)
{
    return (count + count % 2) / 2 - 1;
}

// One compare-exchange: the smaller value goes to low, the larger to high; an output nothing later reads is
// not written.
struct Exchange {
    UInt8 low;
    UInt8 high;
    bool keepLow;
    bool keepHigh;
};

struct ExchangeList {
    // Batcher's odd-even merge sort of 64 values has 543 exchanges.
    std::array<Exchange, 544> steps {};
    long size = 0;
};

// The exchanges of Batcher's odd-even merge sort of count values (at most 64), as if padded with values above
// all others to a power of two, keeping only those that the value of the given rank depends on.
constexpr ExchangeList SelectionNetwork(long count, long rank)
{
    long size = 1;
    while (size < count)
        size *= 2;
    ExchangeList all;
    for (long p = 1; p < size; p *= 2)
        for (long k = p; k >= 1; k /= 2)
            for (long j = k % p; j + k < size; j += 2 * k)
                for (long i = 0; i < std::min(k, size - j - k); ++i)
                    if ((i + j) / (p * 2) == (i + j + k) / (p * 2) && i + j + k < count)
                        all.steps[size_t(all.size++)] = { UInt8(i + j), UInt8(i + j + k), true, true };
    std::array<bool, 64> needed {};
    needed[size_t(rank)] = true;
    ExchangeList kept;
    for (long n = all.size - 1; n >= 0; --n) {
        Exchange step = all.steps[size_t(n)];
        step.keepLow = needed[step.low];
        step.keepHigh = needed[step.high];
        if (!step.keepLow && !step.keepHigh)
            continue;
        needed[step.low] = needed[step.high] = true;
        kept.steps[size_t(kept.size++)] = step;
    }
    std::reverse(kept.steps.begin(), kept.steps.begin() + kept.size);
    return kept;
}

template <long kCount> constexpr ExchangeList kFixedNetwork = SelectionNetwork(kCount, MedianRank(kCount));

struct NetworkJob {
    const void* const* rows; // the window's rows, top first
    long column; // of the window's first value for the first pixel
    long height;
    long width;
    const ExchangeList* exchanges;
    long pixels;
    void* out;
};

// The smaller of a and b into a, the larger into b. Vectors pass by reference only: these are all inlined, and
// a vector passed by value would take a calling convention of its own.
template <typename Vector> [[gnu::always_inline]] inline void Order(Vector& a, Vector& b)
{
    const Vector low = a < b ? a : b;
    b = a < b ? b : a;
    a = low;
}

template <typename Vector, typename T> [[gnu::always_inline]] inline void Load(Vector& v, const T* at)
{
    std::memcpy(&v, at, sizeof v);
}

template <typename Vector> [[gnu::always_inline]] inline void Apply(Vector* v, const Exchange& step)
{
    const Vector a = v[step.low], b = v[step.high];
    if (step.keepLow)
        v[step.low] = a < b ? a : b;
    if (step.keepHigh)
        v[step.high] = a < b ? b : a;
}

template <long kCount, typename Vector, size_t... kSteps>
[[gnu::always_inline]] inline void ApplyFixed(Vector* v, std::index_sequence<kSteps...>)
{
    (Apply(v, kFixedNetwork<kCount>.steps[kSteps]), ...);
}

template <long kWidth, typename T, typename Vector, size_t... kValues>
[[gnu::always_inline]] inline void LoadFixed(Vector* v, const T* const* rows, long at, std::index_sequence<kValues...>)
{
    (std::memcpy(&v[kValues], rows[kValues / kWidth] + at + long(kValues % kWidth), sizeof(Vector)), ...);
}

// Runs block (x) for the vectors of pixels starting at x that cover the pixels, the last one overlapping the one
// before it; answers how many pixels were done (none when there are fewer than one vector's worth).
template <long kLanes, typename Block> [[gnu::always_inline]] inline long EachVector(long pixels, Block block)
{
    if (pixels < kLanes)
        return 0;
    long x = 0;
    for (; x + kLanes <= pixels; x += kLanes)
        block(x);
    if (x < pixels)
        block(pixels - kLanes);
    return pixels;
}

// A window of kHeight by kWidth values, its network and loads unrolled so that the values stay in registers.
template <typename T, long kHeight, long kWidth> [[gnu::always_inline]] inline long FixedBlocks(const NetworkJob& job)
{
    typedef T Vector __attribute__((vector_size(32)));
    constexpr long kCount = kHeight * kWidth;
    const T* const* rows = reinterpret_cast<const T* const*>(job.rows);
    T* out = static_cast<T*>(job.out);
    return EachVector<long(sizeof(Vector) / sizeof(T))>(
        job.pixels, [&](long x) __attribute__((always_inline)) {
            Vector v[kCount];
            LoadFixed<kWidth>(v, rows, job.column + x, std::make_index_sequence<size_t(kCount)>());
            ApplyFixed<kCount>(v, std::make_index_sequence<size_t(kFixedNetwork<kCount>.size)>());
            std::memcpy(out + x, &v[MedianRank(kCount)], sizeof(Vector));
        });
}

// Any other window of up to kNetworkLimit values, each value of the window a vector of neighbouring pixels'
// values.
template <typename T> [[gnu::always_inline]] inline long NetworkBlocks(const NetworkJob& job)
{
    if (job.height == 3 && job.width == 3)
        return FixedBlocks<T, 3, 3>(job);
    if (job.height == 5 && job.width == 5)
        return FixedBlocks<T, 5, 5>(job);
    typedef T Vector __attribute__((vector_size(32)));
    const T* const* rows = reinterpret_cast<const T* const*>(job.rows);
    T* out = static_cast<T*>(job.out);
    const Exchange* steps = job.exchanges->steps.data();
    const long stepCount = job.exchanges->size;
    return EachVector<long(sizeof(Vector) / sizeof(T))>(
        job.pixels, [&](long x) __attribute__((always_inline)) {
            Vector v[kNetworkLimit];
            long i = 0;
            for (long r = 0; r < job.height; ++r)
                for (long c = 0; c < job.width; ++c)
                    std::memcpy(&v[i++], rows[r] + job.column + x + c, sizeof(Vector));
            for (long e = 0; e < stepCount; ++e)
                Apply(v, steps[e]);
            std::memcpy(out + x, &v[MedianRank(job.height * job.width)], sizeof(Vector));
        });
}

// The rows of a 3 x 3 window that lies in the plane's rows, and the pixels [left, left + pixels) of a row of the
// plane's width, written to out[left] onwards.
struct ColumnsJob {
    const void* rows[3];
    // A row the windows of the rows below read first, fetched into the caches meanwhile (rows a page long or more
    // each start where the processor's own fetching ahead stops); null for none.
    const void* ahead;
    long left;
    long pixels;
    long width;
    void* out;
};

// The 3 x 3 window through its columns: each column of three values is sorted once for the three pixels whose
// windows hold it, and the median of the nine is the middle one of the largest of the three lowest, the middle of
// the three middle ones and the smallest of the three highest. The sorted columns of a stretch of the row are
// written out first and read back shifted by one and two pixels. The columns just outside the plane hold the
// lowest value twice and the highest once: the median of a window cut to six values by the left or right edge is
// then the lower middle one of the six. Answers the pixels done: none when there are fewer than a vector's worth.
template <typename T, size_t kBytes> [[gnu::always_inline]] inline long SortedColumnBlocks(const ColumnsJob& job)
{
    typedef T Vector __attribute__((vector_size(kBytes)));
    constexpr long kLanes = long(kBytes / sizeof(T));
    // Pixels a stretch: its sorted columns stay in the first level of the cache.
    constexpr long kStretch = 1024 / long(sizeof(T));
    if (job.pixels < kLanes)
        return 0;
    const T* const* rows = reinterpret_cast<const T* const*>(job.rows);
    const T* ahead = static_cast<const T*>(job.ahead);
    T* out = static_cast<T*>(job.out);
    // Index k of a stretch's sorted columns holds column first - 1 + k.
    T low[kStretch + 2], middle[kStretch + 2], high[kStretch + 2];
    auto outside = [&](long k) {
        low[k] = middle[k] = T(0);
        high[k] = T(~T(0));
    };
    for (long start = 0; start < job.pixels; start += kStretch) {
        // A last stretch shorter than a vector starts earlier, doing some pixels again.
        const long first = job.left + std::min(start, job.pixels - kLanes);
        const long count = std::min(kStretch, job.left + job.pixels - first);
        const long from = std::max(0L, first - 1), to = std::min(job.width, first + count + 1);
        const long at = from - (first - 1);
        EachVector<kLanes>(
            to - from, [&](long x) __attribute__((always_inline)) {
                if (ahead)
                    __builtin_prefetch(ahead + from + x);
                Vector a, b, c;
                Load(a, rows[0] + from + x);
                Load(b, rows[1] + from + x);
                Load(c, rows[2] + from + x);
                Order(a, b);
                Order(b, c);
                Order(a, b);
                std::memcpy(low + at + x, &a, sizeof a);
                std::memcpy(middle + at + x, &b, sizeof b);
                std::memcpy(high + at + x, &c, sizeof c);
            });
        if (first == 0)
            outside(0);
        if (first + count == job.width)
            outside(count + 1);
        EachVector<kLanes>(
            count, [&](long x) __attribute__((always_inline)) {
                Vector low0, low1, low2, middle0, middle1, middle2, high0, high1, high2;
                Load(low0, low + x);
                Load(low1, low + x + 1);
                Load(low2, low + x + 2);
                Load(middle0, middle + x);
                Load(middle1, middle + x + 1);
                Load(middle2, middle + x + 2);
                Load(high0, high + x);
                Load(high1, high + x + 1);
                Load(high2, high + x + 2);
                // The largest low into low2, the smallest high into high0, the middle of the middles into middle1
                // (the compiler drops the halves of exchanges nothing reads).
                Order(low0, low1);
                Order(low1, low2);
                Order(high0, high1);
                Order(high0, high2);
                Order(middle0, middle1);
                Order(middle1, middle2);
                Order(middle0, middle1);
                Order(low2, middle1);
                Order(middle1, high0);
                Order(low2, middle1);
                std::memcpy(out + first + x, &middle1, sizeof middle1);
            });
    }
    return job.pixels;
}

// The widest vectors the processor has, chosen when first needed; the baseline's on request.
template <typename T> long SortedColumns(const ColumnsJob& job, bool widest);

long SortedColumnsBaseline8(const ColumnsJob& job)
{
    return SortedColumnBlocks<UInt8, 16>(job);
}

long SortedColumnsBaseline16(const ColumnsJob& job)
{
    return SortedColumnBlocks<UInt16, 16>(job);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target("avx2"))) long SortedColumnsAvx2_8(const ColumnsJob& job)
{
    return SortedColumnBlocks<UInt8, 32>(job);
}

__attribute__((target("avx2"))) long SortedColumnsAvx2_16(const ColumnsJob& job)
{
    return SortedColumnBlocks<UInt16, 32>(job);
}

__attribute__((target("avx512f,avx512bw"))) long SortedColumnsAvx512_8(const ColumnsJob& job)
{
    return SortedColumnBlocks<UInt8, 64>(job);
}

__attribute__((target("avx512f,avx512bw"))) long SortedColumnsAvx512_16(const ColumnsJob& job)
{
    return SortedColumnBlocks<UInt16, 64>(job);
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

bool HasAvx512()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return has;
}

// A row shorter than the widest vector goes to the next narrower one that fits it.
long SortedColumnsWidest(const ColumnsJob& job, long (*avx512)(const ColumnsJob&), long (*avx2)(const ColumnsJob&),
    long (*baseline)(const ColumnsJob&))
{
    if (HasAvx512())
        if (const long done = avx512(job))
            return done;
    if (HasAvx2())
        if (const long done = avx2(job))
            return done;
    return baseline(job);
}

template <> long SortedColumns<UInt8>(const ColumnsJob& job, bool widest)
{
    return widest ? SortedColumnsWidest(job, SortedColumnsAvx512_8, SortedColumnsAvx2_8, SortedColumnsBaseline8)
                  : SortedColumnsBaseline8(job);
}

template <> long SortedColumns<UInt16>(const ColumnsJob& job, bool widest)
{
    return widest ? SortedColumnsWidest(job, SortedColumnsAvx512_16, SortedColumnsAvx2_16, SortedColumnsBaseline16)
                  : SortedColumnsBaseline16(job);
}
#else
template <> long SortedColumns<UInt8>(const ColumnsJob& job, bool)
{
    return SortedColumnsBaseline8(job);
}

template <> long SortedColumns<UInt16>(const ColumnsJob& job, bool)
{
    return SortedColumnsBaseline16(job);
}
#endif

QX_VECTOR_CLONES long NetworkBlocks8(const NetworkJob& job)
{
    return NetworkBlocks<UInt8>(job);
}

QX_VECTOR_CLONES long NetworkBlocks16(const NetworkJob& job)
{
    return NetworkBlocks<UInt16>(job);
}

// The window's counts of 8-bit values for one row of pixels, made from the counts of each column's values within
// the window's rows as the window moves along the row: coarse counts (16 bins of 16 values) at every pixel, fine
// ones only for the coarse bin that holds the median, brought up to date when that bin is next needed.
struct CountsJob {
    const UInt16* fine; // 256 counts for each column from firstColumn on
    const UInt16* coarse; // 16 counts for each column
    long firstColumn;
    long width; // of the plane
    long windowLeft;
    long windowWidth;
    long rows; // of the window, within the plane
    long left;
    long right;
    UInt8* out;
};

// Sixteen counts side by side.
typedef UInt16 Bins __attribute__((vector_size(32)));

[[gnu::always_inline]] inline void AddBins(Bins& to, const UInt16* counts, int sign)
{
    Bins bins;
    std::memcpy(&bins, counts, sizeof bins);
    if (sign > 0)
        to += bins;
    else
        to -= bins;
}

QX_VECTOR_CLONES void RankCountsRow(const CountsJob& job)
{
    auto addCoarse = [&](Bins & to, long c, int sign) __attribute__((always_inline))
    {
        AddBins(to, job.coarse + (c - job.firstColumn) * 16, sign);
    };
    auto addFine = [&](Bins & to, long c, long bin, int sign) __attribute__((always_inline))
    {
        AddBins(to, job.fine + (c - job.firstColumn) * 256 + bin * 16, sign);
    };
    Bins coarse = {};
    Bins fine[16];
    // The columns [fineFirst, fineLast) each coarse bin's fine counts hold; none while fineFirst is -1.
    long fineFirst[16], fineLast[16];
    std::fill_n(fineFirst, 16, -1L);
    std::fill_n(fineLast, 16, -1L);
    long first = std::max(0L, job.left - job.windowLeft);
    long last = std::min(job.width, job.left - job.windowLeft + job.windowWidth);
    for (long c = first; c < last; ++c)
        addCoarse(coarse, c, 1);
    for (long x = job.left; x < job.right; ++x) {
        const long newFirst = std::max(0L, x - job.windowLeft);
        const long newLast = std::min(job.width, x - job.windowLeft + job.windowWidth);
        for (long c = first; c < newFirst; ++c)
            addCoarse(coarse, c, -1);
        for (long c = last; c < newLast; ++c)
            addCoarse(coarse, c, 1);
        first = newFirst;
        last = newLast;
        long need = MedianRank(job.rows * (last - first)) + 1;
        long bin = 0;
        while (coarse[bin] < need)
            need -= coarse[bin++];
        Bins& counts = fine[bin];
        if (fineFirst[bin] < 0 || fineLast[bin] <= first
            || (first - fineFirst[bin]) + (last - fineLast[bin]) > last - first) {
            counts = Bins {};
            for (long c = first; c < last; ++c)
                addFine(counts, c, bin, 1);
        } else {
            for (long c = fineFirst[bin]; c < first; ++c)
                addFine(counts, c, bin, -1);
            for (long c = fineLast[bin]; c < last; ++c)
                addFine(counts, c, bin, 1);
        }
        fineFirst[bin] = first;
        fineLast[bin] = last;
        long value = 0;
        while (counts[value] < need)
            need -= counts[value++];
        job.out[x] = UInt8(bin * 16 + value);
    }
}

} // namespace

// A network for each number of the window's rows that lie inside the plane, so that the rows near the top and
// bottom go through a network too.
template <typename T> struct MedianRows<T>::Network {
    std::vector<ExchangeList> byRows;

    explicit Network(const MedianWindow& window)
        : byRows(size_t(window.height + 1))
    {
        for (long rows = 1; rows <= window.height; ++rows)
            byRows[size_t(rows)] = SelectionNetwork(rows * window.width, MedianRank(rows * window.width));
    }
};

// The counts of each column's 8-bit values within the window's rows, fine and coarse, for the columns the
// windows of the pixels reach; kept from one row to the next.
template <typename T> struct MedianRows<T>::ColumnCounts {
    long first;
    long last;
    std::vector<UInt16> fine;
    std::vector<UInt16> coarse;
    long top = 0;
    long bottom = 0;

    ColumnCounts(long first, long last)
        : first(first)
        , last(last)
        , fine(size_t(std::max(0L, last - first)) * 256, 0)
        , coarse(size_t(std::max(0L, last - first)) * 16, 0)
    {
    }
    void Count(const T* row, int step)
    {
        for (long c = first; c < last; ++c) {
            const T value = row[c];
            UInt16& f = fine[size_t((c - first) * 256 + value)];
            UInt16& g = coarse[size_t((c - first) * 16 + (value >> 4))];
            f = UInt16(f + step);
            g = UInt16(g + step);
        }
    }
    // Counts the rows [newTop, newBottom) of the plane: the rows it leaves behind are read again as they were
    // when counted (a pass in place keeps them).
    void MoveTo(const MedianPlane<T>& plane, long newTop, long newBottom)
    {
        if (newTop < top || newBottom < bottom || newTop > bottom) {
            std::fill(fine.begin(), fine.end(), UInt16(0));
            std::fill(coarse.begin(), coarse.end(), UInt16(0));
            top = bottom = newTop;
        }
        for (; top < newTop; ++top)
            Count(plane.Row(top), -1);
        for (; bottom < newBottom; ++bottom)
            Count(plane.Row(bottom), 1);
    }
};

// Counts of the window's values, fine (one bin a value) and coarse (one bin per 2^kShift values), so that the
// rank is found by a walk over a few coarse bins and then the fine bins of one.
template <typename T> struct MedianRows<T>::Histogram {
    static constexpr int kShift = sizeof(T) == 1 ? 4 : 8;
    std::vector<UInt16> fine;
    std::vector<UInt16> coarse;

    Histogram()
        : fine(size_t(1) << (8 * sizeof(T)), 0)
        , coarse(fine.size() >> kShift, 0)
    {
    }
    void Column(const std::vector<const T*>& rows, long column, int step)
    {
        for (const T* row : rows) {
            const T value = row[column];
            fine[value] = UInt16(fine[value] + step);
            coarse[value >> kShift] = UInt16(coarse[value >> kShift] + step);
        }
    }
    T Ranked(long rank) const
    {
        long need = rank + 1;
        size_t bin = 0;
        while (coarse[bin] < need)
            need -= coarse[bin++];
        size_t value = bin << kShift;
        while (fine[value] < need)
            need -= fine[value++];
        return T(value);
    }
};

template <typename T>
MedianRows<T>::MedianRows(
    const MedianPlane<T>& plane, const MedianWindow& window, long left, long right, MedianSteps steps)
    : plane(plane)
    , window(window)
    , left(left)
    , right(right)
    , steps(steps)
    , values(window.height * window.width)
{
    const long count = window.height * window.width;
    try {
        windowRows.reserve(size_t(window.height));
        if (count > kNetworkLimit && sizeof(T) == 1)
            columnCounts = std::make_unique<ColumnCounts>(
                std::max(0L, left - window.Left()), std::min(plane.width, right - 1 - window.Left() + window.width));
        else if (count > kNetworkLimit)
            histogram = std::make_unique<Histogram>();
        else
            network = std::make_unique<Network>(window);
    } catch (const std::bad_alloc&) {
        Failure(memFullErr, 0);
    }
}

template <typename T> MedianRows<T>::~MedianRows() = default;

template <typename T> void MedianRows<T>::Row(long y, T* out)
{
    top = std::max(0L, y - window.Above());
    bottom = std::min(plane.height, y - window.Above() + window.height);
    if (network && window.height == 3 && window.width == 3 && bottom - top == 3 && steps != MedianSteps::kEachPixel) {
        // Two rows below the window: the row after next reads it first.
        const ColumnsJob job { { plane.Row(top), plane.Row(top + 1), plane.Row(top + 2) },
            top + 4 < plane.height ? plane.Row(top + 4) : nullptr, left, right - left, plane.width, out };
        if (SortedColumns<T>(job, steps == MedianSteps::kWidest))
            return;
    }
    windowRows.clear();
    for (long r = top; r < bottom; ++r)
        windowRows.push_back(plane.Row(r));
    if (histogram) {
        HistogramRow(out);
        return;
    }
    if (columnCounts) {
        CountsRow(out);
        return;
    }
    const long from = std::max(left, window.Left());
    const long to = std::min(right, plane.width - window.width + window.Left() + 1);
    if (from >= to || steps == MedianSteps::kEachPixel) {
        EachPixel(left, right, out);
        return;
    }
    EachPixel(left, from, out);
    const long done = NetworkSpan(from, to, out);
    EachPixel(done, right, out);
}

template <typename T> void MedianRows<T>::EachPixel(long from, long to, T* out)
{
    for (long x = from; x < to; ++x) {
        const long first = std::max(0L, x - window.Left());
        const long last = std::min(plane.width, x - window.Left() + window.width);
        for (const T* row : windowRows)
            for (long c = first; c < last; ++c)
                values.Add(row[c]);
        out[x] = T(values.Median());
        values.Empty();
    }
}

template <typename T> long MedianRows<T>::NetworkSpan(long from, long to, T* out)
{
    const long rows = bottom - top;
    const NetworkJob job { reinterpret_cast<const void* const*>(windowRows.data()), from - window.Left(), rows,
        window.width, &network->byRows[size_t(rows)], to - from, out + from };
    if constexpr (sizeof(T) == 1)
        return from + NetworkBlocks8(job);
    else
        return from + NetworkBlocks16(job);
}

template <typename T> void MedianRows<T>::CountsRow(T* out)
{
    if (left >= right)
        return;
    ColumnCounts& counts = *columnCounts;
    counts.MoveTo(plane, top, bottom);
    if constexpr (sizeof(T) == 1)
        RankCountsRow(CountsJob { counts.fine.data(), counts.coarse.data(), counts.first, plane.width, window.Left(),
            window.width, bottom - top, left, right, out });
}

template <typename T> void MedianRows<T>::HistogramRow(T* out)
{
    if (left >= right)
        return;
    Histogram& counts = *histogram;
    auto columns = [&](long x) {
        return std::pair { std::max(0L, x - window.Left()), std::min(plane.width, x - window.Left() + window.width) };
    };
    auto [first, last] = columns(left);
    for (long c = first; c < last; ++c)
        counts.Column(windowRows, c, 1);
    for (long x = left; x < right; ++x) {
        if (x > left) {
            auto [newFirst, newLast] = columns(x);
            for (long c = first; c < newFirst; ++c)
                counts.Column(windowRows, c, -1);
            for (long c = last; c < newLast; ++c)
                counts.Column(windowRows, c, 1);
            first = newFirst;
            last = newLast;
        }
        out[x] = counts.Ranked(MedianRank((bottom - top) * (last - first)));
    }
    for (long c = first; c < last; ++c)
        counts.Column(windowRows, c, -1);
}

template class MedianRows<UInt8>;
template class MedianRows<UInt16>;
