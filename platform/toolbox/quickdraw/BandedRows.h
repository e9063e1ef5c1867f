#pragma once

// The rows of the region a copy visits, kept band by band, laid with a stack of copy jobs: every row is
// finished by all the jobs, bottom first, before the next is begun. A large area is laid in pieces of rows on
// several threads (toolbox ParallelFor), each piece with copies of the jobs of its own; small ones stay on the
// calling thread, as do jobs that are more than plain pixel work.

#include "toolbox/quickdraw/CopyJob.h"

#include <vector>

namespace toolbox {

class BandedRows {
public:
    explicit BandedRows(RgnHandle rgn);
    // The rows of a rectangle.
    explicit BandedRows(const Rect& box);

    // jobs bottom first. With mayRepeat, a row whose jobs all read the source rows of the row above comes out as
    // the row above (the bottom job must cover what the destination held).
    void Lay(std::vector<CopyJob>& jobs, bool mayRepeat) const;

    // The area below which a piece is not worth a thread of its own, in destination pixels times jobs. Rows
    // moved whole cost so little a pixel, and are so bound by the memory's speed, that more threads paid on no
    // size measured: a copy of 512 by 512 32-bit pixels took 2.9 times as long on 8 threads as on one, 1024 by
    // 1024 2.2 times, 2048 by 2048 1.2 to 1.3 times.
    static constexpr long kPieceWork = 1L << 16;
    static constexpr long kMovedPieceWork = 1L << 22;

private:
    struct Band {
        int top, bottom;
        long firstRow; // the number of rows in the bands above
        std::vector<SInt16> row;
    };

    // Rows begin .. end - 1, counted over all the bands from the top. The first row of a piece is always laid:
    // the row above it may belong to another piece.
    void LayPiece(std::vector<CopyJob>& jobs, bool mayRepeat, long begin, long end) const;
    void LayRow(std::vector<CopyJob>& jobs, const Band& band, int y, bool repeat) const;
    void AddBand(int top, int bottom, const std::vector<SInt16>& row);
    // The rows a piece takes at least, for jobs on rows of the region's average width.
    long Grain(const std::vector<CopyJob>& jobs) const;

    std::vector<Band> mBands;
    long mRows = 0;
    long mPixels = 0;
};

} // namespace toolbox
