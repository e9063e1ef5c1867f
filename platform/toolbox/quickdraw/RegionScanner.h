#pragma once

// Reads a region scan line by scan line. Each scan line gives the row where the inside/outside pattern
// changes (v) and the points where it changes; the row that results holds down to the next scan line.
// A rectangular region reads as its two scan lines. Reading never goes past the region's handle, and
// data that is out of order ends the reading, so a damaged region reads as some region, never past
// its bytes.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <climits>
#include <cstddef>
#include <span>
#include <vector>

namespace toolbox {

// The scan-line words of rgn up to its handle's end, those of a rectangle made up in rectWords with the final end
// mark; none for a missing or empty region.
std::span<const SInt16> RegionScanWords(RgnHandle rgn, SInt16 (&rectWords)[9]);

class RegionScanner {
public:
    static constexpr int kEnd = INT_MAX;

    // dv moves every scan line (without limit: v can leave the 16-bit range). With trackRows false,
    // Row() stays empty and only Points() is kept up to date. The region must not change while it is read.
    explicit RegionScanner(RgnHandle rgn, int dv = 0, bool trackRows = true);
    ~RegionScanner();
    RegionScanner(const RegionScanner&) = delete;
    RegionScanner& operator=(const RegionScanner&) = delete;

    // The row of the next scan line, or kEnd when there is none.
    int NextV() const { return mNextV; }
    // Moves to the next scan line (NextV() must not be kEnd).
    void Advance();

    // The inversion points of the rows from the current scan line down to NextV().
    const std::vector<SInt16>& Row() const { return mRow; }
    // The points of the current scan line.
    const SInt16* Points() const { return mWords + mPointsStart; }
    size_t PointCount() const { return mPointsEnd - mPointsStart; }

    // All the scan-line words read, up to the region's end (a rectangle's made up, with its final end mark).
    const SInt16* Words() const { return mWords; }
    size_t WordCount() const { return mCount; }

private:
    void FindNext();

    const SInt16* mWords = nullptr;
    size_t mCount = 0;
    size_t mNext = 0;
    size_t mPointsStart = 0;
    size_t mPointsEnd = 0;
    int mDv;
    bool mTrackRows;
    int mNextV = kEnd;
    SInt16 mRectWords[9] = {};
    std::vector<SInt16> mRow;
    std::vector<SInt16> mScratch;
};

// Calls visit(top, bottom, row) for every band of rows top .. bottom - 1 that share the inversion points
// of row, top to bottom.
template <typename Visit> void ForEachRegionBand(RgnHandle rgn, Visit visit)
{
    RegionScanner scanner(rgn);
    while (scanner.NextV() != RegionScanner::kEnd) {
        int top = scanner.NextV();
        scanner.Advance();
        int bottom = scanner.NextV();
        if (bottom == RegionScanner::kEnd)
            break;
        visit(top, bottom, scanner.Row());
    }
}

// Calls visit(y, left, right) for every span of the region, top to bottom.
template <typename Visit> void ForEachRegionSpan(RgnHandle rgn, Visit visit)
{
    ForEachRegionBand(rgn, [&](int top, int bottom, const std::vector<SInt16>& row) {
        for (int y = top; y < bottom; ++y) {
            for (size_t i = 0; i + 1 < row.size(); i += 2)
                visit(y, row[i], row[i + 1]);
        }
    });
}

} // namespace toolbox
