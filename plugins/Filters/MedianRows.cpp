#include "MedianRows.h"

#include "foundation/Failure.h"
#include "imageops/ImagePixels.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Windows of up to this many values go through the selection network; larger ones through the histogram.
constexpr long kNetworkLimit = 49;

long MedianRank(long count)
{
    return (count + count % 2) / 2 - 1;
}

// The compare-exchanges (lower index gets the smaller value) of Batcher's odd-even merge sort of count values,
// as if padded with values above all others to a power of two, keeping only those that the value of the
// given rank depends on.
std::vector<std::pair<UInt8, UInt8>> SelectionNetwork(long count, long rank)
{
    long size = 1;
    while (size < count)
        size *= 2;
    std::vector<std::pair<UInt8, UInt8>> all;
    for (long p = 1; p < size; p *= 2)
        for (long k = p; k >= 1; k /= 2)
            for (long j = k % p; j + k < size; j += 2 * k)
                for (long i = 0; i < std::min(k, size - j - k); ++i)
                    if ((i + j) / (p * 2) == (i + j + k) / (p * 2) && i + j + k < count)
                        all.emplace_back(UInt8(i + j), UInt8(i + j + k));
    std::vector<bool> needed(size_t(count), false);
    needed[size_t(rank)] = true;
    std::vector<std::pair<UInt8, UInt8>> kept;
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!needed[it->first] && !needed[it->second])
            continue;
        needed[it->first] = needed[it->second] = true;
        kept.push_back(*it);
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

struct NetworkJob {
    const void* topLeft; // the window's first value for the first pixel
    long stride;
    long height;
    long width;
    const std::pair<UInt8, UInt8>* exchanges;
    long exchangeCount;
    long rank;
    long pixels;
    void* out;
};

// Whole blocks of pixels, each value of the window a vector of neighbouring pixels' values; answers how many
// pixels were done.
template <typename T> [[gnu::always_inline]] inline long NetworkBlocks(const NetworkJob& job)
{
    typedef T Vector __attribute__((vector_size(32)));
    constexpr long kLanes = long(sizeof(Vector) / sizeof(T));
    const T* topLeft = static_cast<const T*>(job.topLeft);
    T* out = static_cast<T*>(job.out);
    Vector v[kNetworkLimit];
    long x = 0;
    for (; x + kLanes <= job.pixels; x += kLanes) {
        long i = 0;
        for (long r = 0; r < job.height; ++r) {
            const T* row = topLeft + r * job.stride + x;
            for (long c = 0; c < job.width; ++c)
                std::memcpy(&v[i++], row + c, sizeof(Vector));
        }
        for (long e = 0; e < job.exchangeCount; ++e) {
            const Vector a = v[job.exchanges[e].first], b = v[job.exchanges[e].second];
            v[job.exchanges[e].first] = a < b ? a : b;
            v[job.exchanges[e].second] = a < b ? b : a;
        }
        std::memcpy(out + x, &v[job.rank], sizeof(Vector));
    }
    return x;
}

QX_VECTOR_CLONES long NetworkBlocks8(const NetworkJob& job)
{
    return NetworkBlocks<UInt8>(job);
}

QX_VECTOR_CLONES long NetworkBlocks16(const NetworkJob& job)
{
    return NetworkBlocks<UInt16>(job);
}

} // namespace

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
    void Column(const MedianPlane<T>& plane, long column, long top, long bottom, int step)
    {
        const T* at = plane.Row(top) + column;
        for (long r = top; r < bottom; ++r, at += plane.stride) {
            fine[*at] = UInt16(fine[*at] + step);
            coarse[*at >> kShift] = UInt16(coarse[*at >> kShift] + step);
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
MedianRows<T>::MedianRows(const MedianPlane<T>& plane, const MedianWindow& window, long left, long right)
    : plane(plane)
    , window(window)
    , left(left)
    , right(right)
    , values(window.height * window.width)
{
    const long count = window.height * window.width;
    try {
        if (count > kNetworkLimit) {
            histogram = std::make_unique<Histogram>();
        } else {
            networkRank = MedianRank(count);
            network = SelectionNetwork(count, networkRank);
        }
    } catch (const std::bad_alloc&) {
        Failure(memFullErr, 0);
    }
}

template <typename T> MedianRows<T>::~MedianRows() = default;

template <typename T> void MedianRows<T>::Row(long y, T* out)
{
    if (histogram) {
        HistogramRow(y, out);
        return;
    }
    const bool rowInside = y - window.Above() >= 0 && y - window.Above() + window.height <= plane.height;
    const long from = std::max(left, window.Left());
    const long to = std::min(right, plane.width - window.width + window.Left() + 1);
    if (!rowInside || from >= to) {
        EachPixel(y, left, right, out);
        return;
    }
    EachPixel(y, left, from, out);
    const long done = NetworkSpan(y, from, to, out);
    EachPixel(y, done, right, out);
}

template <typename T> void MedianRows<T>::EachPixel(long y, long from, long to, T* out)
{
    const long top = std::max(0L, y - window.Above());
    const long bottom = std::min(plane.height, y - window.Above() + window.height);
    for (long x = from; x < to; ++x) {
        const long first = std::max(0L, x - window.Left());
        const long last = std::min(plane.width, x - window.Left() + window.width);
        for (long r = top; r < bottom; ++r) {
            const T* row = plane.Row(r);
            for (long c = first; c < last; ++c)
                values.Add(row[c]);
        }
        out[x] = T(values.Median());
        values.Empty();
    }
}

template <typename T> long MedianRows<T>::NetworkSpan(long y, long from, long to, T* out)
{
    const NetworkJob job { plane.Row(y - window.Above()) + from - window.Left(), plane.stride, window.height,
        window.width, network.data(), long(network.size()), networkRank, to - from, out + from };
    if constexpr (sizeof(T) == 1)
        return from + NetworkBlocks8(job);
    else
        return from + NetworkBlocks16(job);
}

template <typename T> void MedianRows<T>::HistogramRow(long y, T* out)
{
    if (left >= right)
        return;
    const long top = std::max(0L, y - window.Above());
    const long bottom = std::min(plane.height, y - window.Above() + window.height);
    Histogram& counts = *histogram;
    auto columns = [&](long x) {
        return std::pair { std::max(0L, x - window.Left()), std::min(plane.width, x - window.Left() + window.width) };
    };
    auto [first, last] = columns(left);
    for (long c = first; c < last; ++c)
        counts.Column(plane, c, top, bottom, 1);
    for (long x = left; x < right; ++x) {
        if (x > left) {
            auto [newFirst, newLast] = columns(x);
            for (long c = first; c < newFirst; ++c)
                counts.Column(plane, c, top, bottom, -1);
            for (long c = last; c < newLast; ++c)
                counts.Column(plane, c, top, bottom, 1);
            first = newFirst;
            last = newLast;
        }
        out[x] = counts.Ranked(MedianRank((bottom - top) * (last - first)));
    }
    for (long c = first; c < last; ++c)
        counts.Column(plane, c, top, bottom, -1);
}

template class MedianRows<UInt8>;
template class MedianRows<UInt16>;
