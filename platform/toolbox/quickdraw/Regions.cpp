/*
 * Creates, combines, moves, insets, maps, tests and converts regions. The public combining calls
 * go through CombinePublic, which answers empty operands and simple rectangle cases by itself and
 * otherwise calls Combine: RegionCombiner first, then row by row with RegionScanner and
 * RegionBuilder if Run refuses. Moves and maps that cannot be done in place rebuild the region
 * band by band. A rectangular region is just its header, so size alone tells the two forms apart.
 * Combined and rebuilt results are gathered before they are stored, which lets the destination be
 * one of the operands.
 */
#include "toolbox/quickdraw/Regions.h"

#include "toolbox/base/BigEndian.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/RegionCombiner.h"
#include "toolbox/quickdraw/RegionRows.h"
#include "toolbox/quickdraw/RegionScanner.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

using toolbox::kMaxRegionBytes;
using toolbox::kRegionEndMark;
using toolbox::kRegionHeaderBytes;
using toolbox::RegionBuilder;
using toolbox::RegionOp;
using toolbox::RegionScanner;
using toolbox::SetQDError;

namespace {

constexpr int kEnd = RegionScanner::kEnd;
// Far enough outside the coordinate range that clamping later gives the right edge, small enough that
// sums of such values stay within an int.
constexpr long long kMappedLimit = 1 << 20;

Handle AsHandle(RgnHandle rgn)
{
    return reinterpret_cast<Handle>(rgn);
}

// The bytes of the region: those of its handle.
size_t RegionBytes(RgnHandle rgn)
{
    if (!rgn || !*rgn)
        return 0;
    Size handleBytes = GetHandleSize(AsHandle(rgn));
    // The length comes from the handle, not from rgnSize. A handle too short for the header counts
    // as 0, so IsEmpty answers before reading rgnBBox.
    return handleBytes < Size(kRegionHeaderBytes) ? 0 : size_t(handleBytes);
}

bool IsRectEmpty(const Rect& r)
{
    return r.bottom <= r.top || r.right <= r.left;
}

bool IsEmpty(RgnHandle rgn)
{
    return RegionBytes(rgn) < kRegionHeaderBytes || IsRectEmpty((**rgn).rgnBBox);
}

bool IsRectangle(RgnHandle rgn)
{
    return RegionBytes(rgn) == kRegionHeaderBytes && !IsRectEmpty((**rgn).rgnBBox);
}

int ClampCoordinate(int value)
{
    return std::clamp(value, toolbox::kMinRegionCoordinate, toolbox::kMaxRegionCoordinate);
}

// Clamps before testing for emptiness: a rectangle wholly beyond the range collapses onto its edge
// and, like an inverted one, is stored as the all-zero rectangle.
OSErr StoreRect(RgnHandle rgn, int left, int top, int right, int bottom)
{
    Rect box = { SInt16(ClampCoordinate(top)), SInt16(ClampCoordinate(left)), SInt16(ClampCoordinate(bottom)),
        SInt16(ClampCoordinate(right)) };
    if (IsRectEmpty(box))
        box = Rect {};
    return RegionBuilder::Store(rgn, box, nullptr, 0);
}

OSErr StoreEmpty(RgnHandle rgn)
{
    return RegionBuilder::Store(rgn, Rect {}, nullptr, 0);
}

OSErr Copy(RgnHandle src, RgnHandle dst)
{
    if (!src || !dst)
        return paramErr;
    if (src == dst)
        return noErr;
    size_t bytes = RegionBytes(src);
    if (bytes < kRegionHeaderBytes)
        return StoreEmpty(dst);
    // Resizing a handle can move its block, so *src and *dst are read only after it.
    if (OSErr err = RegionBuilder::Resize(dst, bytes))
        return err;
    std::memmove(*dst, *src, bytes);
    (**dst).rgnSize = toolbox::RegionSizeField(bytes);
    return noErr;
}

// The height of the band of rows from v down to the next scan line (one row after the last, which
// is empty).
int BandHeight(int v, int next)
{
    return next == kEnd ? 1 : next - v;
}

// Rebuilds src into dst band by band: each band's rows move to mapV(top) .. mapV(bottom) and addRow
// gives the builder the spans of its row.
template <typename MapV, typename AddRow> OSErr RebuildBands(RgnHandle src, RgnHandle dst, MapV mapV, AddRow addRow)
{
    // The builder holds the whole result until Finish, so src may be dst. mapV must not reverse
    // the order of rows; two scan lines it sends to the same row give a band of height 0.
    RegionBuilder builder;
    RegionScanner scanner(src);
    while (scanner.NextV() != kEnd && !builder.Overflowed()) {
        int v = scanner.NextV();
        scanner.Advance();
        int next = scanner.NextV();
        int top = mapV(v);
        int bottom = next == kEnd ? top + 1 : mapV(next);
        builder.StartRow(top, bottom - top);
        addRow(builder, scanner.Row());
    }
    return builder.Finish(dst);
}

template <typename MapH> void AddMappedSpans(RegionBuilder& builder, const std::vector<SInt16>& row, MapH mapH)
{
    for (size_t i = 0; i + 1 < row.size(); i += 2)
        builder.AddSpan(mapH(row[i]), mapH(row[i + 1]));
}

// dst = a op (b moved by dvB rows), row by row through the builder: slower than RegionCombiner, but it
// reads whatever a scanner reads and clamps rows moved beyond the coordinate range.
OSErr CombineRowByRow(RgnHandle a, RgnHandle b, RegionOp op, RgnHandle dst, int dvB)
{
    RegionBuilder builder;
    RegionScanner scanA(a);
    RegionScanner scanB(b, dvB);
    while (!builder.Overflowed()) {
        // The next band starts at the nearer scan line of the two, and only a region with a scan
        // line there advances; the other keeps its row. With scan lines at 0 and 10 in a, and at 5
        // and 15 in b, the bands start at 0, 5, 10 and 15.
        int v = std::min(scanA.NextV(), scanB.NextV());
        if (v == kEnd)
            break;
        if (scanA.NextV() == v)
            scanA.Advance();
        if (scanB.NextV() == v)
            scanB.Advance();
        builder.StartRow(v, BandHeight(v, std::min(scanA.NextV(), scanB.NextV())));
        CombineRows(scanA.Row(), scanB.Row(), op, builder.RowPoints());
    }
    return builder.Finish(dst);
}

// dst = a op (b moved by dvB rows).
OSErr Combine(RgnHandle a, RgnHandle b, RegionOp op, RgnHandle dst, int dvB = 0)
{
    // Run is not given dst, so after a refusal a and b are still whole for the row-by-row pass,
    // even if dst is one of them.
    toolbox::RegionCombiner combiner(a, b, dvB);
    OSErr err = combiner.Run(op) ? combiner.Store(dst) : CombineRowByRow(a, b, op, dst, dvB);
    SetQDError(err);
    return err;
}

bool Encloses(const Rect& outer, const Rect& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right
        && outer.bottom >= inner.bottom;
}

// The answers that need no scan: an empty operand, or two rectangles meeting.
bool CombineTrivially(RgnHandle a, RgnHandle b, RegionOp op, RgnHandle dst, OSErr& err)
{
    bool emptyA = IsEmpty(a);
    bool emptyB = IsEmpty(b);
    // The order of the tests matters. Past the first two, an empty b leaves a for union,
    // difference and exclusive-or alike; an empty a can then only mean union or exclusive-or,
    // which leave b.
    if (emptyA && (op == RegionOp::Sect || op == RegionOp::Diff))
        err = StoreEmpty(dst);
    else if (emptyB && op == RegionOp::Sect)
        err = StoreEmpty(dst);
    else if (emptyB)
        err = Copy(a, dst);
    else if (emptyA)
        err = Copy(b, dst);
    else if (op == RegionOp::Sect && IsRectangle(a) && IsRectangle(b)) {
        const Rect& ra = (**a).rgnBBox;
        const Rect& rb = (**b).rgnBBox;
        // Rectangles that do not meet cross over and end up empty in StoreRect: 0 to 10 and 20 to
        // 30 give left 20 and right 10.
        err = StoreRect(dst, std::max(ra.left, rb.left), std::max(ra.top, rb.top), std::min(ra.right, rb.right),
            std::min(ra.bottom, rb.bottom));
    } else if (op == RegionOp::Sect && IsRectangle(a) && Encloses((**a).rgnBBox, (**b).rgnBBox))
        err = Copy(b, dst);
    else if (op == RegionOp::Sect && IsRectangle(b) && Encloses((**b).rgnBBox, (**a).rgnBBox))
        err = Copy(a, dst);
    else
        return false;
    return true;
}

void CombinePublic(RgnHandle a, RgnHandle b, RegionOp op, RgnHandle dst)
{
    OSErr err = paramErr;
    if (a && b && dst && !CombineTrivially(a, b, op, dst, err))
        err = Combine(a, b, op, dst);
    SetQDError(err);
}

OSErr OffsetInPlace(RgnHandle rgn, int dh, int dv)
{
    Rect& box = (**rgn).rgnBBox;
    box = { SInt16(box.top + dv), SInt16(box.left + dh), SInt16(box.bottom + dv), SInt16(box.right + dh) };
    // Only the box moves for a rectangle, where count is 0. End marks must stay as they are, so
    // the inner loop stops on one and i then steps over it; a second mark in a row ends the walk.
    // OffsetInto has checked that no coordinate leaves the range.
    size_t count = (RegionBytes(rgn) - kRegionHeaderBytes) / sizeof(SInt16);
    SInt16* words = reinterpret_cast<SInt16*>(reinterpret_cast<char*>(*rgn) + kRegionHeaderBytes);
    size_t i = 0;
    while (i < count && words[i] != kRegionEndMark) {
        words[i++] += dv;
        for (; i < count && words[i] != kRegionEndMark; ++i)
            words[i] += dh;
        ++i;
    }
    return noErr;
}

OSErr OffsetInto(RgnHandle src, int dh, int dv, RgnHandle dst)
{
    const Rect& box = (**src).rgnBBox;
    // Tests both axes with one pair of sums: a box with top 10 and left 2, moved by dh -5 and dv
    // 3, gives 2 - 5 = -3 as the lowest value. That can be stricter than needed, which only sends
    // the move to the slower rebuilding.
    bool fits = std::min(box.top, box.left) + std::min(dh, dv) >= toolbox::kMinRegionCoordinate
        && std::max(box.bottom, box.right) + std::max(dh, dv) <= toolbox::kMaxRegionCoordinate;
    if (fits) {
        OSErr err = Copy(src, dst);
        return err ? err : OffsetInPlace(dst, dh, dv);
    }
    return RebuildBands(
        src, dst, [dv](int v) { return v + dv; },
        [dh](RegionBuilder& builder, const std::vector<SInt16>& row) {
            AddMappedSpans(builder, row, [dh](int h) { return h + dh; });
        });
}

OSErr InsetHorizontally(RgnHandle rgn, int dh)
{
    return RebuildBands(
        rgn, rgn, [](int v) { return v; },
        [dh](RegionBuilder& builder, const std::vector<SInt16>& row) {
            // Moves both edges of a span: with dh 3 the span 10 to 20 becomes 13 to 17, with dh -3
            // it becomes 7 to 23 and may run into its neighbour.
            for (size_t i = 0; i + 1 < row.size(); i += 2)
                builder.AddSpan(row[i] + dh, row[i + 1] - dh);
        });
}

// Makes run's row v op of rows v .. v + length - 1 of rgn (step -1) or of rows v - length + 1 .. v
// (step 1). The rows are gathered by doubling, so the cost grows with log(length).
OSErr GatherRows(RgnHandle rgn, RegionOp op, int length, int step, RgnHandle run)
{
    // For length 5 the loop starts at bit 1: doubling covers 2 rows, doubling again covers 4, and
    // the set low bit adds one row of rgn to make 5. Length 1 is the plain copy. rgn is read again
    // in the loop, so run must be another region.
    OSErr err = Copy(rgn, run);
    int covered = 1; // run's row v holds `covered` rows of rgn
    for (int bit = std::bit_width(unsigned(length)) - 2; bit >= 0 && !err; --bit) {
        // The second operand is shifted by the rows already covered, so its rows follow on without
        // a gap: with step -1, row v meets row v + covered.
        err = Combine(run, run, op, run, step * covered);
        covered *= 2;
        if (!err && ((length >> bit) & 1)) {
            err = Combine(run, rgn, op, run, step * covered);
            covered += 1;
        }
    }
    return err;
}

// Row v of the result is op (intersection to shrink, union to grow) of rows v - reach .. v + reach of
// rgn: gathered upwards and moved down by reach. Near the top of the coordinate range that would cut
// off rows on the way, so there the rows are gathered upwards over reach + 1 rows and then downwards
// over reach + 1 rows, which keeps every step within the result's own rows.
OSErr InsetVertically(RgnHandle rgn, int dv)
{
    RegionOp op = dv > 0 ? RegionOp::Sect : RegionOp::Union;
    int reach = std::abs(dv);
    toolbox::OwnedRegion run;
    if (!run)
        return memFullErr;
    OSErr err = noErr;
    // Gathering upwards works with copies shifted by up to 2 * reach rows. With dv 2, run's row v
    // stands for rows v to v + 4; moving it down by 2 centres that on v - 2 to v + 2.
    if ((**rgn).rgnBBox.top - 2 * reach >= toolbox::kMinRegionCoordinate) {
        err = GatherRows(rgn, op, 2 * reach + 1, -1, run.get());
        if (!err)
            err = OffsetInto(run.get(), 0, reach, rgn);
    } else {
        toolbox::OwnedRegion up;
        if (!up)
            return memFullErr;
        // With reach 2, up's row v stands for rows v to v + 2; gathering up's rows v - 2 to v then
        // takes in rows v - 2 to v + 2. rgn stays as it was until the final copy.
        err = GatherRows(rgn, op, reach + 1, -1, up.get());
        if (!err)
            err = GatherRows(up.get(), op, reach + 1, 1, run.get());
        if (!err)
            err = Copy(run.get(), rgn);
    }
    if (err == rgnTooBigErr)
        StoreEmpty(rgn);
    return err;
}

long long FloorDivide(long long numerator, long long denominator)
{
    // Integer division rounds towards zero, which would switch the direction of rounding at the
    // origin: -7 / 2 gives -3 with a remainder, and the signs differ, so the answer is -4.
    long long quotient = numerator / denominator;
    return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1 : quotient;
}

int MapCoordinate(int c, int fromStart, int fromEnd, int toStart, int toEnd)
{
    // fromEnd must differ from fromStart; MapRgn refuses an empty source. Mapping 0 to 10 onto 0
    // to 25 sends 3 to 7 and -3 to -8. The 64-bit product keeps a far coordinate times a long side
    // from overflowing.
    long long mapped = toStart + FloorDivide((long long)(c - fromStart) * (toEnd - toStart), fromEnd - fromStart);
    return int(std::clamp(mapped, -kMappedLimit, kMappedLimit));
}

bool RowMeets(const std::vector<SInt16>& row, int left, int right)
{
    for (size_t i = 0; i + 1 < row.size(); i += 2) {
        // Spans ascend, so once one starts at or past right no later one can meet. Edges are
        // half-open: the span 10 to 20 does not meet a range starting at 20.
        if (row[i] >= right)
            return false;
        if (row[i + 1] > left)
            return true;
    }
    return false;
}

// Adds the runs of set bits of one bit-map row; the bits past width are ignored. Whole words of 64 pixels are
// read at once and only the places where a pixel differs from the one before are visited.
void AddBitRuns(RegionBuilder& builder, const UInt8* bits, int width, int left)
{
    bool inside = false;
    int start = 0;
    auto change = [&](int h) {
        if (inside)
            builder.AddSpan(left + start, left + h);
        else
            start = h;
        inside = !inside;
    };
    const int byteCount = (width + 7) / 8;
    int i = 0;
    for (; i + 8 <= byteCount; i += 8) {
        const std::uint64_t word = toolbox::LoadBE64(bits + i);
        // Loaded big-endian, the leftmost pixel is the top bit. Each pixel is compared with its
        // left neighbour, the first with the state carried in inside: pixels 0110 against 0011
        // give 0101, so a run starts at pixel 1 and ends at pixel 3.
        std::uint64_t changes = word ^ ((word >> 1) | (std::uint64_t(inside) << 63));
        while (changes) {
            const int k = std::countl_zero(changes);
            // The remaining changes lie past the width, in padding. Stopping keeps inside as it
            // was at the last real pixel, and the code after the loops closes an open run at
            // width.
            if (i * 8 + k >= width)
                break;
            change(i * 8 + k);
            changes &= ~(std::uint64_t(1) << (63 - k));
        }
    }
    for (; i < byteCount; ++i) {
        const UInt8 byte = bits[i];
        if (byte == (inside ? 0xFF : 0x00))
            continue;
        for (int bit = 0; bit < 8; ++bit) {
            const int h = i * 8 + bit;
            if (h >= width)
                break;
            if (bool((byte << bit) & 0x80) != inside)
                change(h);
        }
    }
    if (inside)
        builder.AddSpan(left + start, left + width);
}

// Checks region data word by word; see toolbox::RegionFromFlattened for the rules.
class RegionDataChecker {
public:
    RegionDataChecker(const void* bytes, size_t length, bool bigEndian)
        : mBytes(static_cast<const UInt8*>(bytes))
        , mCount(length / 2)
        , mBigEndian(bigEndian)
    {
    }

    SInt16 Word(size_t index) const
    {
        const UInt8* word = mBytes + 2 * index;
        return SInt16(mBigEndian ? toolbox::LoadBE16(word) : toolbox::LoadLE16(word));
    }

    // The order counts: length is settled before Word reads anything, and the scan lines are
    // walked before PointsBalance sorts the points they gathered. The members are filled along the
    // way, so a checker serves for one call.
    OSErr Check(size_t length)
    {
        if (!mBytes || length < kRegionHeaderBytes)
            return paramErr;
        if (length > kMaxRegionBytes)
            return rgnTooBigErr;
        if (UInt16(Word(0)) != toolbox::RegionSizeField(length))
            return paramErr;
        if (length == kRegionHeaderBytes)
            return noErr;
        if (length % 2 || !CheckScanLines() || !PointsBalance())
            return paramErr;
        // The stored box must be exactly the tight one: first and last scan line, least and
        // greatest point. A bare header has returned already, so its box is taken as it stands.
        Rect box = { Word(1), Word(2), Word(3), Word(4) };
        Rect extent = { SInt16(mFirstV), SInt16(mMinH), SInt16(mLastV), SInt16(mMaxH) };
        return std::memcmp(&box, &extent, sizeof(Rect)) == 0 ? OSErr(noErr) : OSErr(paramErr);
    }

private:
    bool CheckScanLines()
    {
        size_t i = kRegionHeaderBytes / 2;
        int previousV = kEnd;
        while (i < mCount) {
            SInt16 v = Word(i++);
            // Succeeds only on a final mark that is the very last word, after at least one point;
            // running out of words first is a failure.
            if (v == kRegionEndMark)
                return i == mCount && !mPoints.empty();
            if (previousV != kEnd && v <= previousV)
                return false;
            if (!CheckPoints(i))
                return false;
            if (previousV == kEnd)
                mFirstV = v;
            mLastV = previousV = v;
        }
        return false;
    }

    bool CheckPoints(size_t& i)
    {
        // mPoints collects the points of all scan lines, so first marks where this one's begin;
        // the ascending test must not look back past it. On success i is left just after the end
        // mark.
        size_t first = mPoints.size();
        while (i < mCount) {
            SInt16 h = Word(i++);
            if (h == kRegionEndMark) {
                size_t count = mPoints.size() - first;
                return count > 0 && count % 2 == 0;
            }
            if (mPoints.size() > first && h <= mPoints.back())
                return false;
            mPoints.push_back(h);
            mMinH = std::min<int>(mMinH, h);
            mMaxH = std::max<int>(mMaxH, h);
        }
        return false;
    }

    // Every point must occur an even number of times over all scan lines, or the last row is not empty.
    bool PointsBalance()
    {
        // Each scan line flips pixels, so points must cancel in pairs: 10, 20, 10, 20 sorts to 10,
        // 10, 20, 20 and passes, while 10, 20, 10, 30 leaves 20 beside 30 and fails.
        std::sort(mPoints.begin(), mPoints.end());
        for (size_t i = 0; i < mPoints.size(); i += 2) {
            if (i + 1 == mPoints.size() || mPoints[i] != mPoints[i + 1])
                return false;
        }
        return true;
    }

    const UInt8* mBytes;
    size_t mCount;
    bool mBigEndian;
    std::vector<SInt16> mPoints;
    int mFirstV = 0;
    int mLastV = 0;
    int mMinH = kEnd;
    int mMaxH = -kEnd;
};

// The union of a few rectangles written straight as scan lines, each band's spans found among them all, so that a
// shape's changed bands make their region without a builder: false (nothing done) for more than kFewRects or a
// coordinate a region cannot hold, which the builder clamps.
constexpr size_t kFewRects = 8;

bool UnionOfFewRects(const Rect* rects, size_t count, RgnHandle result, OSErr& err)
{
    if (count > kFewRects)
        return false;
    // The rectangles by their left edges, so that each band meets its spans left to right, and their top and bottom
    // edges in order, once each.
    Rect live[kFewRects];
    SInt16 edges[2 * kFewRects];
    size_t liveCount = 0;
    size_t edgeCount = 0;
    auto addEdge = [&](SInt16 v) {
        // Insertion into a sorted list: finds the place from the end and leaves out an edge that
        // is already there, so no band has height 0.
        size_t at = edgeCount;
        while (at > 0 && edges[at - 1] > v)
            --at;
        if (at > 0 && edges[at - 1] == v)
            return;
        std::copy_backward(edges + at, edges + edgeCount, edges + edgeCount + 1);
        edges[at] = v;
        ++edgeCount;
    };
    for (size_t i = 0; i < count; ++i) {
        const Rect& r = rects[i];
        if (IsRectEmpty(r))
            continue;
        // Nothing has been written to result yet, so the caller can still start over with the
        // builder.
        if (r.bottom > toolbox::kMaxRegionCoordinate || r.right > toolbox::kMaxRegionCoordinate)
            return false;
        size_t at = liveCount++;
        for (; at > 0 && live[at - 1].left > r.left; --at)
            live[at] = live[at - 1];
        live[at] = r;
        addEdge(r.top);
        addEdge(r.bottom);
    }
    // Every edge a scan line of at most the points of two rows.
    SInt16 words[2 * kFewRects * (4 * kFewRects + 2) + 1];
    SInt16 rows[2][2 * kFewRects];
    SInt16* previous = rows[0];
    SInt16* row = rows[1];
    size_t previousCount = 0;
    size_t used = 0;
    Rect box {};
    for (size_t e = 0; e < edgeCount; ++e) {
        const SInt16 v = edges[e];
        // The spans of the rows from v down to the next edge, those that meet or touch joined.
        size_t rowCount = 0;
        for (size_t i = 0; i < liveCount; ++i) {
            const Rect& r = live[i];
            if (r.top > v || r.bottom <= v)
                continue;
            // live is in order of left edges, so only the last span can touch the new one: 0 to 10
            // and 10 to 20 become 0 to 20. std::max keeps the far edge when the new one lies
            // inside.
            if (rowCount && r.left <= row[rowCount - 1])
                row[rowCount - 1] = std::max(row[rowCount - 1], r.right);
            else {
                row[rowCount++] = r.left;
                row[rowCount++] = r.right;
            }
        }
        SInt16* points = words + used + 1;
        // A scan line holds the differences from the row above. Where there are none nothing is
        // kept, used stays put and the next band writes over the same place.
        SInt16* end = toolbox::XorPoints(previous, previousCount, row, rowCount, points);
        if (end != points) {
            if (used == 0)
                box = { v, points[0], v, end[-1] };
            box = { box.top, std::min(box.left, points[0]), v, std::max(box.right, end[-1]) };
            words[used] = v;
            *end = kRegionEndMark;
            used = size_t(end - words) + 1;
        }
        std::swap(previous, row);
        previousCount = rowCount;
    }
    words[used++] = kRegionEndMark;
    err = RegionBuilder::StoreScanLines(result, box, words, used);
    return true;
}

} // namespace

RgnHandle NewRgn()
{
    Handle handle = NewHandleClear(Size(kRegionHeaderBytes));
    if (!handle)
        return nullptr;
    RgnHandle rgn = reinterpret_cast<RgnHandle>(handle);
    (**rgn).rgnSize = UInt16(kRegionHeaderBytes);
    return rgn;
}

void DisposeRgn(RgnHandle rgn)
{
    if (rgn)
        DisposeHandle(AsHandle(rgn));
}

void CopyRgn(RgnHandle srcRgn, RgnHandle dstRgn)
{
    SetQDError(Copy(srcRgn, dstRgn));
}

void SetEmptyRgn(RgnHandle rgn)
{
    SetQDError(StoreEmpty(rgn));
}

void SetRectRgn(RgnHandle rgn, short left, short top, short right, short bottom)
{
    SetQDError(StoreRect(rgn, left, top, right, bottom));
}

void RectRgn(RgnHandle rgn, const Rect* r)
{
    SetQDError(r ? StoreRect(rgn, r->left, r->top, r->right, r->bottom) : OSErr(paramErr));
}

void UnionRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn)
{
    CombinePublic(srcRgnA, srcRgnB, RegionOp::Union, dstRgn);
}

void SectRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn)
{
    CombinePublic(srcRgnA, srcRgnB, RegionOp::Sect, dstRgn);
}

void DiffRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn)
{
    CombinePublic(srcRgnA, srcRgnB, RegionOp::Diff, dstRgn);
}

void XorRgn(RgnHandle srcRgnA, RgnHandle srcRgnB, RgnHandle dstRgn)
{
    CombinePublic(srcRgnA, srcRgnB, RegionOp::Xor, dstRgn);
}

void InsetRgn(RgnHandle rgn, short dh, short dv)
{
    if (!rgn) {
        SetQDError(paramErr);
        return;
    }
    OSErr err = noErr;
    if (IsEmpty(rgn))
        err = StoreEmpty(rgn);
    else if (IsRectangle(rgn)) {
        // Insetting past the middle crosses the edges over and gives an empty region: dh 3 on 10
        // to 14 asks for 13 to 11.
        const Rect box = (**rgn).rgnBBox;
        err = StoreRect(rgn, box.left + dh, box.top + dv, box.right - dh, box.bottom - dv);
    } else {
        if (dh)
            err = InsetHorizontally(rgn, dh);
        if (!err && dv)
            err = InsetVertically(rgn, dv);
    }
    SetQDError(err);
}

void OffsetRgn(RgnHandle rgn, short dh, short dv)
{
    OSErr err = noErr;
    if (!rgn)
        err = paramErr;
    else if (!IsEmpty(rgn) && (dh || dv))
        err = OffsetInto(rgn, dh, dv, rgn);
    SetQDError(err);
}

void MapRgn(RgnHandle rgn, const Rect* srcRect, const Rect* dstRect)
{
    // The source must have an area, as its sides are divided by; the destination may have no width
    // or height but must not be inverted.
    if (!rgn || !srcRect || !dstRect || IsRectEmpty(*srcRect) || dstRect->right < dstRect->left
        || dstRect->bottom < dstRect->top) {
        SetQDError(paramErr);
        return;
    }
    if (IsEmpty(rgn) || std::memcmp(srcRect, dstRect, sizeof(Rect)) == 0) {
        SetQDError(noErr);
        return;
    }
    Rect from = *srcRect;
    Rect to = *dstRect;
    // Between rectangles of one size every coordinate moves by the same amount.
    if (to.right - to.left == from.right - from.left && to.bottom - to.top == from.bottom - from.top) {
        SetQDError(OffsetInto(rgn, to.left - from.left, to.top - from.top, rgn));
        return;
    }
    auto mapV = [from, to](int v) { return MapCoordinate(v, from.top, from.bottom, to.top, to.bottom); };
    auto mapH = [from, to](int h) { return MapCoordinate(h, from.left, from.right, to.left, to.right); };
    SetQDError(RebuildBands(rgn, rgn, mapV,
        [mapH](RegionBuilder& builder, const std::vector<SInt16>& row) { AddMappedSpans(builder, row, mapH); }));
}

Boolean PtInRgn(Point pt, RgnHandle rgn)
{
    if (IsEmpty(rgn))
        return false;
    const Rect& box = (**rgn).rgnBBox;
    if (pt.v < box.top || pt.v >= box.bottom || pt.h < box.left || pt.h >= box.right)
        return false;
    if (IsRectangle(rgn))
        return true;
    // A pixel is inside when an odd number of inversion points lie at or left of it on the scan lines
    // at or above it.
    RegionScanner scanner(rgn, 0, false);
    bool inside = false;
    // kEnd is above any pt.v, so the loop also ends after the last scan line. For points 10 and
    // 20, h 10 counts one and is inside, while h 20 counts two and is outside.
    while (scanner.NextV() <= pt.v) {
        scanner.Advance();
        const SInt16* points = scanner.Points();
        size_t count = std::upper_bound(points, points + scanner.PointCount(), pt.h) - points;
        inside ^= (count & 1) != 0;
    }
    return inside;
}

Boolean RectInRgn(const Rect* r, RgnHandle rgn)
{
    if (!r || IsRectEmpty(*r) || IsEmpty(rgn))
        return false;
    const Rect& box = (**rgn).rgnBBox;
    if (r->bottom <= box.top || r->top >= box.bottom || r->right <= box.left || r->left >= box.right)
        return false;
    RegionScanner scanner(rgn);
    while (scanner.NextV() < r->bottom) {
        scanner.Advance();
        // After Advance, Row holds from the scan line just read down to NextV, so a band ending at
        // or above the rectangle's top is passed over.
        if (scanner.NextV() > r->top && RowMeets(scanner.Row(), r->left, r->right))
            return true;
    }
    return false;
}

Boolean EqualRgn(RgnHandle rgnA, RgnHandle rgnB)
{
    if (IsEmpty(rgnA) || IsEmpty(rgnB))
        return IsEmpty(rgnA) && IsEmpty(rgnB);
    size_t bytes = RegionBytes(rgnA);
    // Compares byte for byte, so it relies on equal regions being stored in the same form, as with
    // rectangles kept as a bare header.
    return bytes == RegionBytes(rgnB) && std::memcmp(*rgnA, *rgnB, bytes) == 0;
}

Boolean EmptyRgn(RgnHandle rgn)
{
    return IsEmpty(rgn);
}

Rect* GetRegionBounds(RgnHandle region, Rect* bounds)
{
    if (bounds)
        *bounds = IsEmpty(region) ? Rect {} : (**region).rgnBBox;
    return bounds;
}

Boolean IsRegionRectangular(RgnHandle region)
{
    // True for an empty region as well, unlike IsRectangle; a missing one has 0 bytes and gives
    // false.
    return RegionBytes(region) == kRegionHeaderBytes;
}

OSErr BitMapToRegion(RgnHandle region, const BitMap* bMap)
{
    OSErr err = paramErr;
    if (!region || !bMap) {
        SetQDError(err);
        return err;
    }
    // A pixel map (the 0x8000 flag in rowBytes) is accepted only when it has one bit per pixel.
    if ((bMap->rowBytes & 0x8000) && reinterpret_cast<const PixMap*>(bMap)->pixelSize != 1) {
        SetQDError(pixMapTooDeepErr);
        return pixMapTooDeepErr;
    }
    const Rect& bounds = bMap->bounds;
    int width = bounds.right - bounds.left;
    int height = bounds.bottom - bounds.top;
    int rowBytes = bMap->rowBytes & 0x3FFF;
    if (width <= 0 || height <= 0)
        err = StoreEmpty(region);
    else if (bMap->baseAddr && rowBytes * 8 >= width) {
        RegionBuilder builder;
        const UInt8* row = reinterpret_cast<const UInt8*>(bMap->baseAddr);
        for (int v = 0; v < height && !builder.Overflowed(); ++v, row += rowBytes) {
            builder.StartRow(bounds.top + v);
            AddBitRuns(builder, row, width, bounds.left);
        }
        err = builder.Finish(region);
    }
    SetQDError(err);
    return err;
}

OSStatus RgnToHandle(RgnHandle region, Handle flattenedRgnDataHdl)
{
    size_t bytes = RegionBytes(region);
    OSErr err = paramErr;
    if (bytes >= kRegionHeaderBytes && flattenedRgnDataHdl) {
        // The words are converted into a separate buffer first. SetHandleSize may move the
        // target's block, so *flattenedRgnDataHdl is read only after it.
        std::vector<UInt8> flat(bytes);
        const SInt16* words = reinterpret_cast<const SInt16*>(*region);
        for (size_t i = 0; i < bytes / 2; ++i) {
            UInt16 word = i == 0 ? toolbox::RegionSizeField(bytes) : UInt16(words[i]);
            toolbox::StoreBE16(&flat[2 * i], word);
        }
        SetHandleSize(flattenedRgnDataHdl, Size(bytes));
        err = MemError();
        if (!err)
            std::memcpy(*flattenedRgnDataHdl, flat.data(), bytes);
    }
    SetQDError(err);
    return err;
}

OSStatus HandleToRgn(Handle oldRegion, RgnHandle region)
{
    if (!oldRegion || !*oldRegion || !region) {
        SetQDError(paramErr);
        return paramErr;
    }
    return toolbox::RegionFromFlattened(*oldRegion, size_t(GetHandleSize(oldRegion)), region);
}

namespace toolbox {

OSErr RegionFromFlattened(const void* bytes, size_t length, RgnHandle region)
{
    RegionDataChecker checker(bytes, length, true);
    OSErr err = region ? checker.Check(length) : OSErr(paramErr);
    if (!err) {
        // A copy in host order, made before region is resized, so bytes may lie in region's own
        // block.
        std::vector<SInt16> words(length / 2);
        for (size_t i = 0; i < words.size(); ++i)
            words[i] = checker.Word(i);
        int top = words[1], left = words[2], bottom = words[3], right = words[4];
        // A rectangle written out as scan lines: [top, l, r, end, bottom, l, r, end, end].
        bool rectangle = words.size() == 14 && words[6] == words[10] && words[7] == words[11];
        // Both ways of writing a rectangle are stored as a bare header, the form IsRectangle and
        // EqualRgn count on.
        if (words.size() == 5 || rectangle)
            err = StoreRect(region, left, top, right, bottom);
        else
            err = RegionBuilder::Store(region, { SInt16(top), SInt16(left), SInt16(bottom), SInt16(right) },
                words.data() + 5, words.size() - 5);
    }
    SetQDError(err);
    return err;
}

bool IsValidRegionData(const void* bytes, size_t length)
{
    return RegionDataChecker(bytes, length, kHostIsBigEndian).Check(length) == noErr;
}

OSErr SectRgnsInRect(Rect within, std::initializer_list<RgnHandle> regions, RgnHandle result)
{
    std::vector<RgnHandle> cuts;
    cuts.reserve(regions.size());
    for (RgnHandle rgn : regions) {
        if (!rgn)
            continue;
        // Rectangles just narrow within, with no region work. An empty region has an empty box and
        // so empties within.
        if (IsRegionRectangular(rgn))
            SectRect(&within, &(**rgn).rgnBBox, &within);
        else
            cuts.push_back(rgn);
    }
    if (EmptyRect(&within)) {
        SetEmptyRgn(result);
        return QDError();
    }
    RgnHandle from = nullptr;
    for (RgnHandle cut : cuts) {
        // from is null until a start is found. A cut lying wholly inside within is already its own
        // intersection with it, so it serves as the start without being copied; otherwise within
        // itself goes into result first.
        if (!from && Encloses(within, (**cut).rgnBBox)) {
            from = cut;
            continue;
        }
        if (!from) {
            RectRgn(result, &within);
            from = result;
        }
        SectRgn(from, cut, result);
        if (QDError() != noErr)
            return QDError();
        from = result;
    }
    if (!from)
        RectRgn(result, &within);
    else if (from != result)
        CopyRgn(from, result);
    return QDError();
}

OSErr UnionOfRects(const Rect* rects, size_t count, RegionBuilder& builder, RgnHandle result)
{
    if (OSErr err = noErr; UnionOfFewRects(rects, count, result, err)) {
        SetQDError(err);
        return err;
    }
    builder.Reset();
    auto empty = [](const Rect& r) { return r.top >= r.bottom || r.left >= r.right; };
    int v = INT_MAX;
    for (size_t i = 0; i < count; ++i) {
        if (!empty(rects[i]))
            v = std::min(v, int(rects[i].top));
    }
    // Sweeps from edge to edge: rectangles over rows 0 to 10 and 5 to 15 give bands starting at 0,
    // 5 and 10. At 15 no edge lies below, next stays INT_MAX and the loop ends. The rows of a gap
    // become a band without spans.
    while (v != INT_MAX) {
        int next = INT_MAX;
        for (size_t i = 0; i < count; ++i) {
            if (empty(rects[i]))
                continue;
            if (rects[i].top > v)
                next = std::min(next, int(rects[i].top));
            if (rects[i].bottom > v)
                next = std::min(next, int(rects[i].bottom));
        }
        if (next == INT_MAX)
            break;
        builder.StartRow(v, next - v);
        for (size_t i = 0; i < count; ++i) {
            if (!empty(rects[i]) && rects[i].top <= v && rects[i].bottom > v)
                builder.AddSpan(rects[i].left, rects[i].right);
        }
        v = next;
    }
    return builder.Finish(result);
}

} // namespace toolbox
