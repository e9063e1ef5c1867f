#pragma once

// Makes a region from rows of covered pixel spans, top to bottom. Shapes (ovals, round rectangles,
// polygons), bit maps and every region operation record their pixels through it.
//
//     toolbox::RegionBuilder builder;
//     builder.StartRow(10);         // row 10 ...
//     builder.AddSpan(4, 9);        // ... covers the pixels 4 to 8
//     builder.StartRow(11, 5);      // rows 11 to 15 ...
//     builder.AddSpan(2, 12);
//     OSErr err = builder.Finish(rgn);
//
// Rows that are never started are empty. Coordinates outside the range a region can hold are clamped
// to it. The data is encoded as it comes, so memory stays bounded by the region limit.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <cstddef>
#include <vector>

namespace toolbox {

// The most a region's handle can hold. Its 16-bit size field says kLargeRegionSize for regions
// larger than it can count.
constexpr size_t kMaxRegionBytes = 0x7FFFFFFF;
constexpr UInt16 kLargeRegionSize = 0xFFFF;

// The value of the size field of a region of that many bytes.
constexpr UInt16 RegionSizeField(size_t bytes)
{
    return bytes < kLargeRegionSize ? UInt16(bytes) : kLargeRegionSize;
}

constexpr size_t kRegionHeaderBytes = sizeof(MacRegion);
// Scan-line words that fit: header, data and the final end mark within kMaxRegionBytes.
constexpr size_t kMaxRegionDataWords = (kMaxRegionBytes - kRegionHeaderBytes) / 2 - 1;
// 0x7FFF ends scan lines and point lists, so no boundary may lie there.
constexpr int kMinRegionCoordinate = -32768;
constexpr int kMaxRegionCoordinate = 32766;
constexpr SInt16 kRegionEndMark = 0x7FFF;

class RegionBuilder {
public:
    RegionBuilder();

    // Starts the rows v .. v + height - 1, which all cover the spans added next. Rows must come in
    // ascending order without overlapping the rows before; a row out of order makes Finish fail.
    void StartRow(int v, int height = 1);
    // Adds the pixels left .. right - 1 to the current rows. Spans may come in any order, overlap or touch.
    void AddSpan(int left, int right);
    // The inversion points of the current rows, for callers that write a whole row at once instead of
    // adding spans: ascending, distinct, within the coordinate range. Writing them outside a started
    // row has no effect.
    std::vector<SInt16>& RowPoints() { return mRow; }

    // True once the region has grown past kMaxRegionBytes: nothing more is recorded.
    bool Overflowed() const { return mOverflowed; }

    // Stores the region into rgn: noErr; rgnTooBigErr (rgn becomes empty); paramErr for rows out of
    // order or a nil region; memFullErr (rgn unchanged). The builder is spent afterwards.
    OSErr Finish(RgnHandle rgn);
    // Makes a spent builder new again, keeping its memory for the next region.
    void Reset();

    // Replaces rgn's contents by the bounding box and scan-line words given (native byte order).
    static OSErr Store(RgnHandle rgn, const Rect& box, const SInt16* words, size_t count);
    // Sizes rgn's handle to hold bytes, leaving one of that size as it is (a region stored again at its size, as a
    // drag's are move after move, costs no call to the Memory Manager's allocator): noErr or the Memory Manager's
    // error.
    static OSErr Resize(RgnHandle rgn, size_t bytes);
    // Stores count words of scan lines, the final end mark included, whose extent is box: as the empty
    // region when there are none, as the header alone when they make a rectangle.
    static OSErr StoreScanLines(RgnHandle rgn, const Rect& box, const SInt16* words, size_t count);

private:
    void CommitRow();
    void NormaliseRow();
    // Moves to row, whose contents are left unspecified.
    void ChangeRow(int v, std::vector<SInt16>& row);
    void ChangeToEmptyRow(int v);
    void AppendScanLine(int v, const std::vector<SInt16>& points);

    std::vector<SInt16> mData; // scan lines, each ended by kRegionEndMark
    std::vector<SInt16> mRow; // inversion points of the rows being recorded
    std::vector<SInt16> mPreviousRow;
    std::vector<SInt16> mDelta;
    std::vector<SInt16> mEmptyRow;
    int mRowTop = 0;
    int mRowBottom = kMinRegionCoordinate;
    int mPreviousBottom = kMinRegionCoordinate;
    bool mRowOpen = false;
    bool mRowSorted = true;
    bool mOutOfOrder = false;
    bool mOverflowed = false;
    int mScanLines = 0;
    int mFirstV = 0;
    int mLastV = 0;
    int mMinH = 0;
    int mMaxH = 0;
};

} // namespace toolbox
