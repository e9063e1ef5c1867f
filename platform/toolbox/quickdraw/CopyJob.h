#pragma once

// One copy of PixelCopier worked out once and laid on the destination row by row: the mapping of destination
// to source pixels, the conversion, the transfer mode, and the shortcut that the maps and mode allow.

#include "toolbox/quickdraw/PixelAccess.h"
#include "toolbox/quickdraw/PixelConverter.h"
#include "toolbox/quickdraw/PixelCopier.h"
#include "toolbox/quickdraw/TransferMode.h"

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace toolbox {

// One axis of the mapping from destination to source coordinates.
struct CopyAxis {
    long dst0, dstLength, src0, srcLength;

    static CopyAxis Horizontal(const Rect& dst, const Rect& src);
    static CopyAxis Vertical(const Rect& dst, const Rect& src);

    long Map(long x) const;
    // The first destination coordinate whose source is at or after lo.
    long First(long lo) const;
    bool Unscaled() const { return srcLength == dstLength; }
};

// The colours a request is copied with: its own, or its colour port's.
CopyColors ColorsOf(const CopyRequest& request);

// A job copied from another shares its source, destination and mask and its column map, but has scratch and
// remembered answers of its own: copies of one job may lay different rows at the same time.
class CopyJob {
public:
    // src, dst and mask must outlive the job and its copies; area is the destination rectangle it may visit.
    CopyJob(const CopyRequest& request, const PixelAccess& src, const PixelAccess& dst, const PixelAccess* mask,
        const Rect& area);

    // The left and right ends of the spans of a row, pair by pair.
    using Spans = std::span<const SInt16>;

    // The rows top .. bottom - 1, each covering the spans of row, top down. With mayRepeat, a row whose source
    // row is that of the row above repeats what was written there.
    void Band(int top, int bottom, Spans row, bool mayRepeat);
    // Row y of the destination, over the spans of row.
    void Row(int y, Spans row);
    // Row y as the destination's row above it, over the spans of row.
    void RepeatRow(int y, Spans row);
    // Row y .. top, bottom up.
    void BandUpwards(int top, int bottom, Spans row);

    // Works out which source bytes PrefetchRow asks for; before the job is copied.
    void PlanPrefetches();
    // Asks the processor to start fetching the source pixels that row y reads, so that a row laid on the
    // destination need not wait for them line by line (nothing unless PlanPrefetches was called).
    void PrefetchRow(int y) const;

    // Whether every row is moved whole, unscaled and unconverted (a copy within one map may then go without
    // a snapshot of its source, taking the rows in the order that reads each before it is overwritten).
    bool MovesRows() const { return mFast == Fast::Bytes && mV.Unscaled(); }
    // Whether the rows moved whole are streamed past the caches (a copy too large for them).
    bool Streams() const { return mStreams; }
    // The bits of one destination pixel.
    int PixelBits() const { return mDst.Depth(); }
    // Moves the rows of box whole, one copy a row; only for a job that MovesRows.
    void MoveBox(const Rect& box) const;
    // Whether row y reads the source row that row y - 1 read.
    bool SameSourceRow(int y) const { return mV.Map(y) == mV.Map(y - 1); }
    // Whether what the copy leaves does not depend on what the destination held.
    bool Covers() const { return mMode.IsCopy() && !mMask; }
    // Whether Band may repeat a row that reads the source row of the row above.
    bool RepeatsRows() const { return mFast != Fast::None && mFast != Fast::Blend32 && mFast != Fast::Transparent; }
    // Whether each row is plain work on the pixels of its own row and the source's: a shortcut that reads
    // nothing shared that it could change (no colour searches, no remembered answers), so that copies of the
    // job may lay different rows on different threads.
    bool WorksOnPixelsOnly() const { return mFast != Fast::None; }

    // How a copy in requestMode colours its source pixels: inverted, or coloured by the fore and back colours.
    static SourceColoring Coloring(short requestMode, const CopyColors& colors);
    // Whether a copy in requestMode takes its source pixels as they are: neither inverted nor coloured.
    static bool KeepsSourceColors(short requestMode, const CopyColors& colors);

private:
    // Bytes: rows of the same pixels; Gather: the same pixels, stretched; IndexedTo32: 8-bit pixels
    // through the converter's lookup into 32-bit ones; MaskAndFlip: direct pixels of one depth through
    // the converter's mask and flip (an inverting copy); Blend32: 32-bit pixels blended straight into
    // 32-bit destination rows (blend reads only the colour components, so the source needs no conversion);
    // Transparent: 8- or 32-bit pixels of one depth and table laid straight on the destination's rows where they
    // are not the back value.
    enum class Fast { None, Bytes, Gather, IndexedTo32, MaskAndFlip, Blend32, Transparent };

    // Whether a copy in requestMode colours its source by the fore and back colours.
    static bool Colorizes(short requestMode, const CopyColors& colors);
    static UInt32 PixelValueOf(const PixelAccess& dst, const RGBColor& color);
    void ChooseFastPath();
    UInt8* DstAddress(int y, int left) const;
    // memmove of count bytes of a row, streamed past the caches in a large copy.
    void MoveBytes(UInt8* dst, const UInt8* src, std::size_t count) const;
    // Whether rows are unscaled both ways and go by one of the shortcuts that need no scratch, so that a band is
    // laid by stepping from row to row.
    bool StepsRows() const;
    void StepRows(int top, int bottom, Spans row);
    // Calls lay(in, out, count) for the spans of the rows top .. bottom - 1, stepping from row to row.
    template <typename Lay> void StepRowsBy(int top, int bottom, Spans row, Lay lay) const;
    // count pixels from in to out by a shortcut, unscaled.
    void StraightSpan(const UInt8* in, UInt8* out, int count);
    bool IsStraight() const;
    // The source column, from the source map's left, of destination column x.
    int SourceColumn(int x) const { return mColumns ? (*mColumns)[size_t(x - mLeft)] : x + mShift; }
    void RepeatSpan(int y, int left, int right);
    void Span(int y, int sy, int left, int right);
    void SpanByPixel(int y, int sy, int left, int count, const int* columns); // columns: as ReadSource's
    void GatherSpan(const UInt8* in, const int* columns, int count, UInt8* out) const;
    // Unscaled, columns is null.
    void ReadSource(int sy, int left, const int* columns, int count, UInt32* out) const;
    void WeighByMask(int y, int left, int count);
    // Scratch of at least count pixels.
    UInt32* Scratch(std::vector<UInt32>& scratch, int count);

    const PixelAccess& mSrc;
    const PixelAccess& mDst;
    const PixelAccess* mMask;
    CopyAxis mH, mV, mMaskH, mMaskV;
    PixelConverter mConverter;
    TransferMode mMode;
    int mLeft;
    // Unscaled, the source column of destination column x is x + mShift.
    int mShift;
    Fast mFast = Fast::None;
    // Whether the rows moved whole are too large in all for the caches to keep.
    bool mStreams = false;
    UInt32 mComponents = 0;
    UInt32 mFlip = 0;
    std::vector<UInt32> mSource, mOriginal, mResult; // scratch, sized when first needed
    // Scaled, for each destination column from mLeft on, its source column in the row; unscaled none.
    std::shared_ptr<const std::vector<int>> mColumns;
    int mWidth;
    // The byte offsets in a source row that PrefetchRow asks for.
    std::shared_ptr<const std::vector<long>> mFetches;
};

} // namespace toolbox
