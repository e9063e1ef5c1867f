/*
 * Turns a region's stored words into successive rows. RegionScanWords finds the words, making up
 * nine for a bare rectangle, and the constructor looks up the first scan line with FindNext. Each
 * Advance then takes in that scan line's points, flips them into mRow and calls FindNext for the
 * one after, until mNextV becomes kEnd. Row buffers are borrowed from a per-thread store and
 * offered back by the destructor.
 */
#include "toolbox/quickdraw/RegionScanner.h"

#include "toolbox/quickdraw/RegionBuilder.h"
#include "toolbox/quickdraw/RegionRows.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>

namespace toolbox {

namespace {

// The rows of scanners gone, kept with their memory for the next ones: drawing scans a few regions for every
// shape, many shapes a second while a shape is dragged.
constexpr size_t kSpareRows = 8;
// Counted in points, so the buffer of one huge region is freed rather than kept.
constexpr size_t kLargestSpareRow = 4096;
thread_local std::vector<std::vector<SInt16>> tSpareRows;

void TakeSpareRow(std::vector<SInt16>& row)
{
    if (tSpareRows.empty())
        return;
    row.swap(tSpareRows.back());
    tSpareRows.pop_back();
    row.clear();
}

void GiveSpareRow(std::vector<SInt16>& row)
{
    if (row.capacity() == 0 || row.capacity() > kLargestSpareRow || tSpareRows.size() >= kSpareRows)
        return;
    if (tSpareRows.capacity() < kSpareRows)
        tSpareRows.reserve(kSpareRows);
    tSpareRows.push_back(std::move(row));
}

} // namespace

RegionScanner::~RegionScanner()
{
    GiveSpareRow(mRow);
    GiveSpareRow(mScratch);
}

std::span<const SInt16> RegionScanWords(RgnHandle rgn, SInt16 (&rectWords)[9])
{
    if (!rgn || !*rgn)
        return {};
    size_t bytes = size_t(std::max<Size>(GetHandleSize(reinterpret_cast<Handle>(rgn)), 0));
    if (bytes < kRegionHeaderBytes)
        return {};
    const MacRegion& header = **rgn;
    const Rect& box = header.rgnBBox;
    if (box.bottom <= box.top || box.right <= box.left)
        return {};
    if (bytes > kRegionHeaderBytes)
        return { reinterpret_cast<const SInt16*>(reinterpret_cast<const char*>(*rgn) + kRegionHeaderBytes),
            (bytes - kRegionHeaderBytes) / sizeof(SInt16) };
    // A rectangle lying wholly past the limit has both edges capped to the same value and then
    // yields no words.
    SInt16 top = std::min<SInt16>(box.top, kMaxRegionCoordinate);
    SInt16 bottom = std::min<SInt16>(box.bottom, kMaxRegionCoordinate);
    SInt16 left = std::min<SInt16>(box.left, kMaxRegionCoordinate);
    SInt16 right = std::min<SInt16>(box.right, kMaxRegionCoordinate);
    const SInt16 words[9] = { top, left, right, kRegionEndMark, bottom, left, right, kRegionEndMark, kRegionEndMark };
    std::copy(words, words + 9, rectWords);
    return { rectWords, (top < bottom && left < right) ? size_t(9) : size_t(0) };
}

RegionScanner::RegionScanner(RgnHandle rgn, int dv, bool trackRows)
    : mDv(dv)
    , mTrackRows(trackRows)
{
    if (trackRows) {
        TakeSpareRow(mRow);
        TakeSpareRow(mScratch);
    }
    // For a rectangle the words lie in mRectWords, inside this object, so a copied scanner would
    // point into the original.
    const std::span<const SInt16> words = RegionScanWords(rgn, mRectWords);
    mWords = words.data();
    mCount = words.size();
    if (mCount)
        FindNext();
}

void RegionScanner::FindNext()
{
    int previous = mNextV;
    mNextV = kEnd;
    if (mNext >= mCount || mWords[mNext] == kRegionEndMark)
        return;
    int v = mWords[mNext] + mDv;
    // mNextV starts as kEnd, so the first scan line is taken whatever its row; later ones must lie
    // strictly lower or reading stops here.
    if (previous != kEnd && v <= previous)
        return;
    mNextV = v;
}

void RegionScanner::Advance()
{
    if (mNextV == kEnd)
        return;
    mPointsStart = mNext + 1;
    mPointsEnd = mPointsStart;
    while (mPointsEnd < mCount && mWords[mPointsEnd] != kRegionEndMark)
        ++mPointsEnd;
    mNext = std::min(mPointsEnd + 1, mCount);
    if (mTrackRows) {
        // Goes through mScratch since XorPoints cannot write into its own input; the swap keeps
        // both buffers in use.
        XorPoints(mRow.data(), mRow.size(), Points(), PointCount(), mScratch);
        mRow.swap(mScratch);
    }
    FindNext();
}

} // namespace toolbox
