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

    // jobs bottom first. With mayRepeat, a row whose jobs all read the source rows of the row above comes out as
    // the row above (the bottom job must cover what the destination held).
    void Lay(std::vector<CopyJob>& jobs, bool mayRepeat) const;

    // The area below which a piece is not worth a thread of its own, in destination pixels times jobs.
    static constexpr long kPieceWork = 1L << 16;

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
    // The rows a piece takes at least, for jobs on rows of the region's average width.
    long Grain(size_t jobs) const;

    std::vector<Band> mBands;
    long mRows = 0;
    long mPixels = 0;
};

} // namespace toolbox
