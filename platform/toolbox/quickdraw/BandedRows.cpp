#include "toolbox/quickdraw/BandedRows.h"

#include "toolbox/base/ParallelFor.h"
#include "toolbox/quickdraw/RegionScanner.h"

#include <algorithm>

namespace toolbox {

BandedRows::BandedRows(RgnHandle rgn)
{
    ForEachRegionBand(rgn, [&](int top, int bottom, const std::vector<SInt16>& row) { AddBand(top, bottom, row); });
}

BandedRows::BandedRows(const Rect& box)
{
    if (box.bottom > box.top && box.right > box.left)
        AddBand(box.top, box.bottom, { box.left, box.right });
}

void BandedRows::AddBand(int top, int bottom, const std::vector<SInt16>& row)
{
    mBands.push_back({ top, bottom, mRows, row });
    long width = 0;
    for (size_t i = 0; i + 1 < row.size(); i += 2)
        width += row[i + 1] - row[i];
    mRows += bottom - top;
    mPixels += width * (bottom - top);
}

void BandedRows::Lay(std::vector<CopyJob>& jobs, bool mayRepeat) const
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
        std::vector<CopyJob> own(jobs);
        LayPiece(own, mayRepeat, begin, end);
    });
}

long BandedRows::Grain(const std::vector<CopyJob>& jobs) const
{
    const bool moved = std::all_of(jobs.begin(), jobs.end(), [](const CopyJob& job) { return job.MovesRows(); });
    const long pieceWork = moved ? kMovedPieceWork : kPieceWork;
    const long rowWork = std::max(1L, mPixels / mRows * long(jobs.size()));
    return std::max(1L, (pieceWork + rowWork - 1) / rowWork);
}

void BandedRows::LayPiece(std::vector<CopyJob>& jobs, bool mayRepeat, long begin, long end) const
{
    auto band = std::upper_bound(mBands.begin(), mBands.end(), begin,
                    [](long row, const Band& b) { return row < b.firstRow; })
        - 1;
    const int first = band->top + int(begin - band->firstRow);
    for (; band != mBands.end() && band->firstRow < end; ++band) {
        const int top = std::max(band->top, first);
        const int bottom = std::min<long>(band->bottom, band->top + (end - band->firstRow));
        for (int y = top; y < bottom; ++y) {
            bool repeat = mayRepeat && y > top
                && std::all_of(jobs.begin(), jobs.end(), [y](const CopyJob& job) { return job.SameSourceRow(y); });
            LayRow(jobs, *band, y, repeat);
        }
    }
}

void BandedRows::LayRow(std::vector<CopyJob>& jobs, const Band& band, int y, bool repeat) const
{
    if (repeat) {
        jobs.front().RepeatRow(y, band.row);
        return;
    }
    // The sources of a stack are read at scattered places: ask for the next row's pixels while this one is laid.
    if (jobs.size() > 1 && y + 1 < band.bottom) {
        for (const CopyJob& job : jobs)
            job.PrefetchRow(y + 1);
    }
    for (CopyJob& job : jobs)
        job.Row(y, band.row);
}

} // namespace toolbox
