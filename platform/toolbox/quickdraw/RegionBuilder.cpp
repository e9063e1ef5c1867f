/*
 * Encodes rows of spans as region scan lines, each holding only the points where a row differs
 * from the one above. StartRow commits the row before it, AddSpan gathers the new row's points,
 * and Finish commits the last row, closes the region and stores it. The previous row and its
 * bottom edge carry over between commits, which is why rows must arrive from top to bottom.
 * Storing is static, so finished scan lines can also be written without a builder.
 */
#include "toolbox/quickdraw/RegionBuilder.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/RegionRows.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace toolbox {

namespace {

int Clamp(long long value)
{
    return int(std::clamp<long long>(value, kMinRegionCoordinate, kMaxRegionCoordinate));
}

} // namespace

RegionBuilder::RegionBuilder() = default;

void RegionBuilder::StartRow(int v, int height)
{
    // Comes before the early returns, so a rejected row still ends the one before and its spans
    // are dropped.
    CommitRow();
    if (mOverflowed || height <= 0)
        return;
    // Rows partly out of range are cut: v = -32770 with height 5 leaves -32768 to -32765. Rows
    // wholly outside collapse and are skipped.
    int top = Clamp(v);
    int bottom = Clamp((long long)v + height);
    if (bottom <= top)
        return;
    if (top < mPreviousBottom) {
        mOutOfOrder = true;
        return;
    }
    mRowOpen = true;
    mRowTop = top;
    mRowBottom = bottom;
    mRow.clear();
    mRowSorted = true;
}

void RegionBuilder::AddSpan(int left, int right)
{
    if (!mRowOpen)
        return;
    left = Clamp(left);
    right = Clamp(right);
    if (right <= left)
        return;
    // Strictly greater, so touching spans merge: 4 to 9 followed by 9 to 12 leaves the points 4
    // and 12, without a doubled 9.
    if (mRow.empty() || left > mRow.back()) {
        mRow.push_back(SInt16(left));
        mRow.push_back(SInt16(right));
    } else if (mRowSorted && left >= mRow[mRow.size() - 2]) {
        mRow.back() = SInt16(std::max<int>(mRow.back(), right));
    } else {
        mRowSorted = false;
        mRow.push_back(SInt16(left));
        mRow.push_back(SInt16(right));
    }
}

void RegionBuilder::NormaliseRow()
{
    if (mRowSorted)
        return;
    std::vector<std::pair<SInt16, SInt16>> spans;
    spans.reserve(mRow.size() / 2);
    for (size_t i = 0; i + 1 < mRow.size(); i += 2)
        spans.emplace_back(mRow[i], mRow[i + 1]);
    // Sorted by left edge, every span now either follows the last one or merges with it, so
    // AddSpan cannot mark the row unsorted again.
    std::sort(spans.begin(), spans.end());
    mRow.clear();
    mRowSorted = true;
    for (const auto& [left, right] : spans)
        AddSpan(left, right);
}

void RegionBuilder::CommitRow()
{
    if (!mRowOpen)
        return;
    // Must run while the row is still open, since it adds the spans again through AddSpan, which
    // ignores them otherwise.
    NormaliseRow();
    mRowOpen = false;
    // Rows skipped since the last commit are empty, so the previous row has to stop at its own
    // bottom edge.
    if (mRowTop > mPreviousBottom)
        ChangeToEmptyRow(mPreviousBottom);
    ChangeRow(mRowTop, mRow);
    mPreviousBottom = mRowBottom;
}

void RegionBuilder::ChangeRow(int v, std::vector<SInt16>& row)
{
    if (mOverflowed)
        return;
    // Keeps the points found in just one of the rows: 4, 9 followed by 2, 12 gives 2, 4, 9, 12.
    // Equal rows give none and need no scan line.
    XorPoints(mPreviousRow.data(), mPreviousRow.size(), row.data(), row.size(), mDelta);
    if (mDelta.empty())
        return;
    AppendScanLine(v, mDelta);
    // Swapping avoids a copy but leaves old points in row, so it must be cleared before its next
    // use.
    mPreviousRow.swap(row);
}

void RegionBuilder::ChangeToEmptyRow(int v)
{
    mEmptyRow.clear();
    ChangeRow(v, mEmptyRow);
}

void RegionBuilder::AppendScanLine(int v, const std::vector<SInt16>& points)
{
    if (mData.size() + points.size() + 2 > kMaxRegionDataWords) {
        mOverflowed = true;
        mData = {};
        mRow = {};
        mPreviousRow = {};
        return;
    }
    mData.push_back(SInt16(v));
    mData.insert(mData.end(), points.begin(), points.end());
    mData.push_back(kRegionEndMark);
    if (mScanLines++ == 0) {
        mFirstV = v;
        mMinH = points.front();
        mMaxH = points.back();
    }
    mLastV = v;
    mMinH = std::min<int>(mMinH, points.front());
    mMaxH = std::max<int>(mMaxH, points.back());
}

OSErr RegionBuilder::Finish(RgnHandle rgn)
{
    CommitRow();
    // Every span still open has to be ended, which also makes the last scan line the bottom of the
    // bounding box.
    if (!mPreviousRow.empty())
        ChangeToEmptyRow(mPreviousBottom);
    OSErr err = noErr;
    Rect box = { SInt16(mFirstV), SInt16(mMinH), SInt16(mLastV), SInt16(mMaxH) };
    if (!rgn || mOutOfOrder)
        err = paramErr;
    else if (mOverflowed) {
        Store(rgn, Rect {}, nullptr, 0);
        err = rgnTooBigErr;
    } else {
        mData.push_back(kRegionEndMark);
        err = StoreScanLines(rgn, box, mData.data(), mData.size());
    }
    SetQDError(err);
    return err;
}

void RegionBuilder::Reset()
{
    mData.clear();
    mRow.clear();
    mPreviousRow.clear();
    mDelta.clear();
    mEmptyRow.clear();
    mRowTop = 0;
    mRowBottom = kMinRegionCoordinate;
    mPreviousBottom = kMinRegionCoordinate;
    mRowOpen = false;
    mRowSorted = true;
    mOutOfOrder = false;
    mOverflowed = false;
    mScanLines = 0;
    mFirstV = mLastV = mMinH = mMaxH = 0;
}

OSErr RegionBuilder::Store(RgnHandle rgn, const Rect& box, const SInt16* words, size_t count)
{
    if (!rgn)
        return paramErr;
    Handle handle = reinterpret_cast<Handle>(rgn);
    Size bytes = Size(kRegionHeaderBytes + count * sizeof(SInt16));
    // Resizing comes first, so a failure leaves the old contents alone. The handle is dereferenced
    // only afterwards, as resizing may move the block.
    if (OSErr err = Resize(rgn, size_t(bytes)))
        return err;
    MacRegion header = { RegionSizeField(size_t(bytes)), box };
    std::memcpy(*handle, &header, kRegionHeaderBytes);
    if (count)
        std::memcpy(*handle + kRegionHeaderBytes, words, count * sizeof(SInt16));
    return noErr;
}

OSErr RegionBuilder::Resize(RgnHandle rgn, size_t bytes)
{
    // Only a live handle with its block answers a size other than 0.
    Handle handle = reinterpret_cast<Handle>(rgn);
    if (GetHandleSize(handle) == Size(bytes))
        return noErr;
    SetHandleSize(handle, Size(bytes));
    return MemError();
}

OSErr RegionBuilder::StoreScanLines(RgnHandle rgn, const Rect& box, const SInt16* words, size_t count)
{
    // A single word is just the final end mark, with no scan lines before it.
    if (count <= 1)
        return Store(rgn, Rect {}, nullptr, 0);
    // Two scan lines of two points each: [top, l, r, end, bottom, l, r, end, end].
    bool rectangle = count == 9 && words[3] == kRegionEndMark && words[1] == words[5] && words[2] == words[6];
    // For rows 10 to 14 covering pixels 4 to 8 the words are 10, 4, 9, end, 15, 4, 9, end, end,
    // which the box alone already describes.
    return rectangle ? Store(rgn, box, nullptr, 0) : Store(rgn, box, words, count);
}

} // namespace toolbox
