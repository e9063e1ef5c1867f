#pragma once

// The rows of the region a copy visits, kept band by band, laid with a stack of copy jobs: every row is
// finished by all the jobs, bottom first, before the next is begun. A large area is laid in pieces of rows on
// several threads (toolbox ParallelFor), each piece with copies of the jobs of its own; small ones stay on the
// calling thread, as do jobs that are more than plain pixel work.

#include "toolbox/quickdraw/CopyJob.h"

#include <span>
#include <vector>

namespace toolbox {

class BandedRows {
public:
    explicit BandedRows(RgnHandle rgn);
    // The rows of rgn within a rectangle: the region's pixels that lie in it, without a region made of them.
    BandedRows(RgnHandle rgn, const Rect& within);
    // The rows of a rectangle.
    explicit BandedRows(const Rect& box);
    // Gives the storage of the rows back to the thread for its next rows: a copy then allocates nothing for them.
    ~BandedRows();
    BandedRows(BandedRows&&) = default;
    BandedRows(const BandedRows&) = delete;
    BandedRows& operator=(const BandedRows&) = delete;

    bool IsEmpty() const { return mRows == 0; }
    // Whether the rows are those of one rectangle.
    bool IsRectangle() const { return mBands.size() == 1 && mBands.front().end - mBands.front().begin == 2; }
    // The smallest rectangle that holds the rows (empty when there are none).
    Rect Bounds() const { return mBounds; }

    // jobs bottom first. With mayRepeat, a row whose jobs all read the source rows of the row above comes out as
    // the row above (the bottom job must cover what the destination held).
    void Lay(std::span<CopyJob> jobs, bool mayRepeat) const;

    // The area below which a piece is not worth a thread of its own, in destination pixels times jobs. Rows
    // moved whole through the caches cost so little a pixel, and are so bound by the memory's speed, that more
    // threads paid on no size measured: a copy of 512 by 512 32-bit pixels took 2.9 times as long on 8 threads
    // as on one, 1024 by 1024 2.2 times, 2048 by 2048 1.2 to 1.3 times.
    static constexpr long kPieceWork = 1L << 16;
    static constexpr long kMovedPieceWork = 1L << 22;
    // Rows streamed past the caches (a copy of kStreamingCopyBytes or more) are the exception: one thread's
    // streamed stores do not use up the memory's speed. A copy of 2048 by 2048 32-bit pixels in pieces of this
    // many bytes took 0.9-1.2 ms against 2.2 ms on one thread; pieces of 2, 4 and 8 MB did less well, and a
    // wake-up of the workers costs some 10-60 us.
    static constexpr long kStreamedPieceBytes = 1L << 20;

private:
    struct Band {
        int top, bottom;
        long firstRow; // the number of rows in the bands above
        size_t begin, end; // the band's span ends in mPoints
    };

    struct Storage {
        std::vector<Band> bands;
        std::vector<SInt16> points;
    };
    // This thread's storage kept from the last rows, up to kKeptPoints points.
    static Storage& Spare();
    static constexpr size_t kKeptPoints = 1 << 14;
    void TakeSpare();

    // Rows begin .. end - 1, counted over all the bands from the top. The first row of a piece is always laid:
    // the row above it may belong to another piece.
    void LayPiece(std::span<CopyJob> jobs, bool mayRepeat, long begin, long end) const;
    void LayRow(std::span<CopyJob> jobs, const Band& band, int y, bool repeat) const;
    CopyJob::Spans SpansOf(const Band& band) const { return { mPoints.data() + band.begin, band.end - band.begin }; }
    // Adds the bands of rgn, read straight from its words while its rows have no more than kNarrowPoints points;
    // false, with some bands added, for a wider one.
    bool AddNarrowBands(RgnHandle rgn);
    static constexpr size_t kNarrowPoints = 64;
    // Adds the rows top .. bottom - 1 of the spans of row that lie within mWithin.
    void AddBand(int top, int bottom, CopyJob::Spans row);
    // The rows a piece takes at least, for jobs on rows of the region's average width.
    long Grain(std::span<const CopyJob> jobs) const;

    Rect mWithin;
    std::vector<Band> mBands;
    std::vector<SInt16> mPoints;
    Rect mBounds {};
    long mRows = 0;
    long mPixels = 0;
};

} // namespace toolbox
