#include "DeepRowRing.h"

#include <algorithm>

namespace {

// Rows beyond those of one list, so that the rows of the next lists do not take the places of rows still named.
constexpr long kSpareSlots = 2;

// The ring's rows, kept by each thread for its next bands.
double* RingBuffer(long count)
{
    thread_local std::vector<double> buffer;
    if (long(buffer.size()) < count)
        buffer.resize(size_t(count));
    return buffer.data();
}

} // namespace

DeepRowRing::DeepRowRing(const UInt16* first, long stride, long sourceWidth, const FlatContributions& rowTable,
    const DoubleHalfStep& half, long width, long slots, double top)
    : itsFirst(first)
    , itsStride(stride)
    , itsSourceWidth(sourceWidth)
    , itsRowTable(rowTable)
    , itsHalf(half)
    , itsWidth(width)
    , itsTop(top)
    , itsTags(size_t(slots), -1)
    , itsRows(RingBuffer(slots * width))
{
}

const double* DeepRowRing::Row(long r)
{
    const long slot = r % long(itsTags.size());
    double* row = itsRows + slot * itsWidth;
    if (itsTags[size_t(slot)] != r) {
        StoreDoubleHalfStepDeep(
            itsFirst + r * itsStride, itsSourceWidth, itsHalf, itsRowTable, 0, itsWidth, itsTop, row);
        itsTags[size_t(slot)] = r;
    }
    return row;
}

long DeepRowRing::SlotsFor(const FlatContributions& table)
{
    long widest = 1;
    for (size_t d = 0; d < table.count.size(); ++d) {
        if (table.count[d] == 0)
            continue;
        const auto list = table.pixel.begin() + table.start[d];
        const auto [low, high] = std::minmax_element(list, list + table.count[d]);
        widest = std::max(widest, long(*high) - long(*low) + 1);
    }
    return widest + kSpareSlots;
}
