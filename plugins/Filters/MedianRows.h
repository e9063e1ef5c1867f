#pragma once

// Medians of a rectangular window over one plane of pixel values (8-bit or 16-bit), row by row. The window of
// pixel (x, y) covers rows y - (height - 1) / 2 onwards and columns x - (width - 1) / 2 onwards; positions
// outside the plane are left out, so the window shrinks at the edges. Of the n values gathered, the one of
// ascending rank ((n + n mod 2) / 2) - 1 is taken: the middle one, or the lower middle one for even n.
//
// Small windows are ranked by a selection network applied to many pixels side by side (3 x 3 through its sorted
// columns, 5 x 5 by a network fixed when the program is compiled, held in vector registers; the rows near the top
// and bottom by networks of their smaller windows); large ones by a sliding histogram, for 8-bit values made from
// counts of each column kept from row to row; the pixels near the left and right edges one at a time.

#include "CMedianArray.h"

#include "toolbox/base/MacTypes.h"

#include <memory>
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
    // What a pass in place wrote over: rows [keptTop, keptBottom) are read from kept instead, a ring of keptRows
    // rows keptStride values apart (row y at y mod keptRows), and the other rows that saved has an entry for
    // (row y at saved[y - savedTop], null for none) from there.
    const T* kept = nullptr;
    long keptStride = 0;
    long keptRows = 1;
    long keptTop = 0;
    long keptBottom = 0;
    const T* const* saved = nullptr;
    long savedTop = 0;
    long savedBottom = 0;

    const T* Row(long y) const
    {
        if (y >= keptTop && y < keptBottom)
            return kept + (y % keptRows) * keptStride;
        if (y >= savedTop && y < savedBottom && saved[y - savedTop])
            return saved[y - savedTop];
        return base + y * stride;
    }
};

// How the pixels of a window of up to 49 values are ranked away from the edges: with the widest vectors the
// processor has, with those of the baseline processor, or one pixel at a time as near the edges (the last two to
// check the others by).
enum class MedianSteps { kWidest, kBaseline, kEachPixel };

template <typename T> class MedianRows {
public:
    // Medians of the columns [left, right) of each row asked for. The plane is read afresh for every row (its
    // kept rows may grow in between) and must outlive this. Fails with -108 when its storage cannot be made.
    MedianRows(const MedianPlane<T>& plane, const MedianWindow& window, long left, long right,
        MedianSteps steps = MedianSteps::kWidest);
    ~MedianRows();
    MedianRows(const MedianRows&) = delete;
    MedianRows& operator=(const MedianRows&) = delete;

    // The medians of row y, written to out[left] .. out[right - 1]; out may be row y of the plane's own
    // values when that row is kept.
    void Row(long y, T* out);

private:
    struct Histogram;
    struct ColumnCounts;
    struct Network;

    // The pixels of columns [from, to) one at a time.
    void EachPixel(long from, long to, T* out);
    // Answers the first column not done.
    long NetworkSpan(long from, long to, T* out);
    void HistogramRow(T* out);
    void CountsRow(T* out);

    const MedianPlane<T>& plane;
    MedianWindow window;
    long left;
    long right;
    MedianSteps steps;
    CMedianArray values;
    std::unique_ptr<Network> network;
    std::unique_ptr<Histogram> histogram;
    std::unique_ptr<ColumnCounts> columnCounts;
    // The plane's rows within the window of the row being done, top first, and their range.
    std::vector<const T*> windowRows;
    long top = 0;
    long bottom = 0;
};

extern template class MedianRows<UInt8>;
extern template class MedianRows<UInt16>;
