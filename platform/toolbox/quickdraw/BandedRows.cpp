/*
 * Turns a region or rectangle into bands of rows that share the same spans, clipped to a
 * rectangle, and runs copy jobs along them. The constructors borrow the thread's spare vectors and
 * fill them through AddBand, which also keeps the bounds and the row and pixel counts. Lay weighs
 * those counts to choose between one pass on the calling thread and pieces run in parallel; either
 * way LayPiece finds the band of its first row and works down from there. Bands have to be added
 * from top to bottom, because that search relies on ascending row numbers.
 */
#include "toolbox/quickdraw/BandedRows.h"

#include "toolbox/base/ParallelFor.h"
#include "toolbox/quickdraw/RegionBuilder.h"
#include "toolbox/quickdraw/RegionRows.h"
#include "toolbox/quickdraw/RegionScanner.h"

#include <algorithm>

namespace toolbox {

namespace {

// The full range of a 16-bit coordinate, so clipping to it in AddBand changes nothing.
constexpr Rect kEverywhere { -32768, -32768, 32767, 32767 };

} // namespace

BandedRows::BandedRows(RgnHandle rgn)
    : BandedRows(rgn, kEverywhere)
{
}

BandedRows::BandedRows(RgnHandle rgn, const Rect& within)
    : mWithin(within)
{
    TakeSpare();
    if (AddNarrowBands(rgn))
        return;
    // AddNarrowBands may have added bands before it met a row too wide for it. They and their
    // totals are dropped, or the second reading would count those rows twice.
    mBands.clear();
    mPoints.clear();
    mBounds = {};
    mRows = mPixels = 0;
    ForEachRegionBand(rgn, [&](int top, int bottom, const std::vector<SInt16>& row) { AddBand(top, bottom, row); });
}

bool BandedRows::AddNarrowBands(RgnHandle rgn)
{
    SInt16 rectWords[9];
    const std::span<const SInt16> words = RegionScanWords(rgn, rectWords);
    // XorPoints reads one row while writing the other, so two buffers take turns.
    SInt16 rows[2][kNarrowPoints];
    SInt16* row = rows[0];
    SInt16* next = rows[1];
    size_t rowCount = 0;
    // Read as a scanner reads: scan lines in ascending rows up to the region's end, each band ended by the next.
    size_t i = 0;
    while (i < words.size() && words[i] != kRegionEndMark) {
        const SInt16 v = words[i];
        size_t end = i + 1;
        while (end < words.size() && words[end] != kRegionEndMark)
            ++end;
        // Checked before the merge, on the most points it could give: 62 held and 4 new are
        // refused even if some would cancel out.
        if (rowCount + (end - i - 1) > kNarrowPoints)
            return false;
        // A scan line lists the points where the row changes from the one above, and a point
        // present in both cancels: 10 20 with 20 30 becomes 10 30.
        rowCount = size_t(XorPoints(row, rowCount, &words[i + 1], end - i - 1, next) - next);
        std::swap(row, next);
        i = std::min(end + 1, words.size());
        // A line with no later line below it closes the last band, so it adds none itself.
        if (i >= words.size() || words[i] == kRegionEndMark || words[i] <= v)
            break;
        AddBand(v, words[i], { row, rowCount });
    }
    return true;
}

BandedRows::BandedRows(const Rect& box)
    : mWithin(box)
{
    // An empty or inverted box adds no band, as AddBand drops it, and the object is then empty.
    TakeSpare();
    const SInt16 row[] = { box.left, box.right };
    AddBand(box.top, box.bottom, row);
}

BandedRows::~BandedRows()
{
    Storage& spare = Spare();
    // Only storage larger than the spare is handed back, so the spare grows to fit the thread's
    // largest rows, up to the limit. The smaller storage swapped out is freed with this object.
    if (mPoints.capacity() > spare.points.capacity() && mPoints.capacity() <= kKeptPoints) {
        spare.points.swap(mPoints);
        spare.bands.swap(mBands);
    }
}

BandedRows::Storage& BandedRows::Spare()
{
    // At a fixed offset, as the library is loaded with the program: every copy takes and gives it back.
    __attribute__((tls_model("initial-exec"))) thread_local Storage spare;
    return spare;
}

void BandedRows::TakeSpare()
{
    // Swapping leaves the spare empty, so a second object alive on the same thread gets storage of
    // its own. Clearing then drops the old contents but keeps the capacity.
    Storage& spare = Spare();
    mBands.swap(spare.bands);
    mPoints.swap(spare.points);
    mBands.clear();
    mPoints.clear();
}

void BandedRows::AddBand(int top, int bottom, CopyJob::Spans row)
{
    top = std::max<int>(top, mWithin.top);
    bottom = std::min<int>(bottom, mWithin.bottom);
    if (bottom <= top)
        return;
    const size_t begin = mPoints.size();
    long width = 0;
    for (size_t i = 0; i + 1 < row.size(); i += 2) {
        const SInt16 left = std::max(row[i], mWithin.left);
        const SInt16 right = std::min(row[i + 1], mWithin.right);
        if (right <= left)
            continue;
        mPoints.push_back(left);
        mPoints.push_back(right);
        width += right - left;
    }
    // No points were added in this case, so there is nothing to undo. Skipped bands leave gaps in
    // y, but firstRow counts only the rows kept.
    if (width == 0)
        return;
    // Spans run from left to right, so the band's first and last points are its extremes.
    const Rect extent { SInt16(top), mPoints[begin], SInt16(bottom), mPoints.back() };
    // Starting from the first band keeps the zero rectangle in mBounds out of the union; rows from
    // 100 to 200 would otherwise get a top of 0.
    if (mBands.empty())
        mBounds = extent;
    mBounds = { std::min(mBounds.top, extent.top), std::min(mBounds.left, extent.left),
        std::max(mBounds.bottom, extent.bottom), std::max(mBounds.right, extent.right) };
    mBands.push_back({ top, bottom, mRows, begin, mPoints.size() });
    mRows += bottom - top;
    mPixels += width * (bottom - top);
}

void BandedRows::Lay(std::span<CopyJob> jobs, bool mayRepeat) const
{
    if (jobs.empty() || mRows == 0)
        return;
    const long grain = Grain(jobs);
    const bool pixelsOnly = std::all_of(jobs.begin(), jobs.end(), [](const CopyJob& job) { return job.WorksOnPixelsOnly(); });
    if (!pixelsOnly || grain >= mRows || ParallelWorkers() <= 1) {
        LayPiece(jobs, mayRepeat, 0, mRows);
        return;
    }
    ParallelFor(mRows, grain, [&](long begin, long end) {
        std::vector<CopyJob> own(jobs.begin(), jobs.end());
        LayPiece(own, mayRepeat, begin, end);
    });
}

long BandedRows::Grain(std::span<const CopyJob> jobs) const
{
    const bool moved = std::all_of(jobs.begin(), jobs.end(), [](const CopyJob& job) { return job.MovesRows(); });
    const bool streamed = moved && jobs.size() == 1 && jobs.front().Streams();
    const long pieceWork = streamed ? kStreamedPieceBytes * 8 / std::max(1, jobs.front().PixelBits())
        : moved                     ? kMovedPieceWork
                                    : kPieceWork;
    // Lay has ruled out zero rows before this division. One plain job on 512 by 512 pixels has a
    // row work of 512, so a piece takes at least 65536 / 512 = 128 rows; at 256 by 256 the grain
    // is all 256 rows and Lay stays on one thread.
    const long rowWork = std::max(1L, mPixels / mRows * long(jobs.size()));
    return std::max(1L, (pieceWork + rowWork - 1) / rowWork);
}

void BandedRows::LayPiece(std::span<CopyJob> jobs, bool mayRepeat, long begin, long end) const
{
    // The band before the first one that starts after begin is the one holding it. With firstRow
    // values 0, 10 and 25, begin 12 finds the band at 10 and starts 2 rows below its top.
    auto band = std::upper_bound(mBands.begin(), mBands.end(), begin,
                    [](long row, const Band& b) { return row < b.firstRow; })
        - 1;
    const int first = band->top + int(begin - band->firstRow);
    for (; band != mBands.end() && band->firstRow < end; ++band) {
        const int top = std::max(band->top, first);
        const int bottom = std::min<long>(band->bottom, band->top + (end - band->firstRow));
        if (jobs.size() == 1) {
            jobs.front().Band(top, bottom, SpansOf(*band), mayRepeat);
            continue;
        }
        for (int y = top; y < bottom; ++y) {
            // The first row of a band is never a repeat, as the band above has other spans or may
            // not touch it.
            bool repeat = mayRepeat && y > top
                && std::all_of(jobs.begin(), jobs.end(), [y](const CopyJob& job) { return job.SameSourceRow(y); });
            LayRow(jobs, *band, y, repeat);
        }
    }
}

void BandedRows::LayRow(std::span<CopyJob> jobs, const Band& band, int y, bool repeat) const
{
    // The row above already holds the result of the whole stack, so one job is enough to repeat
    // it.
    if (repeat) {
        jobs.front().RepeatRow(y, SpansOf(band));
        return;
    }
    // The sources of a stack are read at scattered places: ask for the next row's pixels while this one is laid.
    if (y + 1 < band.bottom) {
        for (const CopyJob& job : jobs)
            job.PrefetchRow(y + 1);
    }
    for (CopyJob& job : jobs)
        job.Row(y, SpansOf(band));
}

} // namespace toolbox
