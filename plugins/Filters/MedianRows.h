#pragma once

// Medians of a rectangular window over one plane of pixel values (8-bit or 16-bit), row by row. The window of
// pixel (x, y) covers rows y - (height - 1) / 2 onwards and columns x - (width - 1) / 2 onwards; positions
// outside the plane are left out, so the window shrinks at the edges. Of the n values gathered, the one of
// ascending rank ((n + n mod 2) / 2) - 1 is taken: the middle one, or the lower middle one for even n.
//
// Small windows are ranked by a selection network applied to many pixels side by side; large ones by a
// sliding histogram; the pixels near the edges one at a time.

#include "CMedianArray.h"

#include "toolbox/base/MacTypes.h"

#include <memory>
#include <utility>
#include <vector>

struct MedianWindow {
    long height;
    long width;
    long Above() const { return (height - 1) / 2; }
    long Left() const { return (width - 1) / 2; }
};

template <typename T> struct MedianPlane {
    const T* base;
    long stride; // values from one row to the next
    long width;
    long height;
    const T* Row(long y) const { return base + y * stride; }
};

template <typename T> class MedianRows {
public:
    // Medians of the columns [left, right) of each row asked for. Fails with -108 when its storage cannot be
    // made.
    MedianRows(const MedianPlane<T>& plane, const MedianWindow& window, long left, long right);
    ~MedianRows();
    MedianRows(const MedianRows&) = delete;
    MedianRows& operator=(const MedianRows&) = delete;

    // The medians of row y, written to out[left] .. out[right - 1].
    void Row(long y, T* out);

private:
    struct Histogram;

    // The pixels of columns [from, to) one at a time.
    void EachPixel(long y, long from, long to, T* out);
    // Answers the first column not done.
    long NetworkSpan(long y, long from, long to, T* out);
    void HistogramRow(long y, T* out);

    MedianPlane<T> plane;
    MedianWindow window;
    long left;
    long right;
    CMedianArray values;
    std::vector<std::pair<UInt8, UInt8>> network;
    long networkRank = 0;
    std::unique_ptr<Histogram> histogram;
};

extern template class MedianRows<UInt8>;
extern template class MedianRows<UInt16>;
