#include "toolbox/quickdraw/RegionScanner.h"

#include "toolbox/quickdraw/RegionBuilder.h"
#include "toolbox/quickdraw/RegionRows.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>

namespace toolbox {

RegionScanner::RegionScanner(RgnHandle rgn, int dv, bool trackRows)
    : mDv(dv)
    , mTrackRows(trackRows)
{
    if (!rgn || !*rgn)
        return;
    size_t bytes = size_t(std::max<Size>(GetHandleSize(reinterpret_cast<Handle>(rgn)), 0));
    if (bytes < kRegionHeaderBytes)
        return;
    const MacRegion& header = **rgn;
    const Rect& box = header.rgnBBox;
    if (box.bottom <= box.top || box.right <= box.left)
        return;
    if (bytes <= kRegionHeaderBytes) {
        SInt16 top = std::min<SInt16>(box.top, kMaxRegionCoordinate);
        SInt16 bottom = std::min<SInt16>(box.bottom, kMaxRegionCoordinate);
        SInt16 left = std::min<SInt16>(box.left, kMaxRegionCoordinate);
        SInt16 right = std::min<SInt16>(box.right, kMaxRegionCoordinate);
        const SInt16 words[9]
            = { top, left, right, kRegionEndMark, bottom, left, right, kRegionEndMark, kRegionEndMark };
        std::copy(words, words + 9, mRectWords);
        mWords = mRectWords;
        mCount = (top < bottom && left < right) ? 9 : 0;
    } else {
        mWords = reinterpret_cast<const SInt16*>(reinterpret_cast<const char*>(*rgn) + kRegionHeaderBytes);
        mCount = (bytes - kRegionHeaderBytes) / sizeof(SInt16);
    }
    FindNext();
}

void RegionScanner::FindNext()
{
    int previous = mNextV;
    mNextV = kEnd;
    if (mNext >= mCount || mWords[mNext] == kRegionEndMark)
        return;
    int v = mWords[mNext] + mDv;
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
        XorPoints(mRow.data(), mRow.size(), Points(), PointCount(), mScratch);
        mRow.swap(mScratch);
    }
    FindNext();
}

} // namespace toolbox
