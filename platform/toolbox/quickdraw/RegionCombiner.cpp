#include "toolbox/quickdraw/RegionCombiner.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/RegionBuilder.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

namespace toolbox {

namespace {

constexpr int kEnd = RegionScanner::kEnd;

// For each operation, the pixels where flipping A's pixel (or B's) flips the result's, from the other
// region's pixels, 64 at a time.
struct UnionPixels {
    static uint64_t ByA(uint64_t b) { return ~b; }
    static uint64_t ByB(uint64_t a) { return ~a; }
};
struct SectPixels {
    static uint64_t ByA(uint64_t b) { return b; }
    static uint64_t ByB(uint64_t a) { return a; }
};
struct DiffPixels {
    static uint64_t ByA(uint64_t b) { return ~b; }
    static uint64_t ByB(uint64_t a) { return a; }
};
struct XorPixels {
    static uint64_t ByA(uint64_t) { return ~uint64_t(0); }
    static uint64_t ByB(uint64_t) { return ~uint64_t(0); }
};

// Writes the points where the pixels `differ` of a word whose bit 0 lies at base begin or stop; carry
// says whether they went on from the last pixel of the word before.
inline SInt16* WriteEdges(SInt16* out, int base, uint64_t differ, uint64_t carry)
{
    for (uint64_t edges = differ ^ ((differ << 1) | carry); edges; edges &= edges - 1)
        *out++ = SInt16(base + std::countr_zero(edges));
    return out;
}

} // namespace

RegionCombiner::Source::Source(RgnHandle rgn, int dv)
    : scanner(rgn, 0, false)
    , dv(dv)
    , nextV(INT_MIN)
{
    const SInt16* words = scanner.Words();
    size_t count = scanner.WordCount();
    // Ending in two end marks, the data cannot be read past its end: a scan line's points stop at the
    // second to last word at the latest, and a row read from the last word is the final end mark.
    if (count >= 2 && words[count - 1] == kRegionEndMark && words[count - 2] == kRegionEndMark)
        next = words;
}

inline bool RegionCombiner::Source::ReadNextV()
{
    if (*next == kRegionEndMark) {
        nextV = kEnd;
        return true;
    }
    int v = *next + dv;
    if (v <= nextV)
        return false;
    nextV = v;
    return true;
}

RegionCombiner::RegionCombiner(RgnHandle a, RgnHandle b, int dvB)
    : mA(a, 0)
    , mB(b, dvB)
{
    if (mA.next && mB.next) {
        const Rect& boxA = (**a).rgnBBox;
        const Rect& boxB = (**b).rgnBBox;
        mLeft = std::min(boxA.left, boxB.left);
        mRight = std::max(boxA.right, boxB.right);
    }
}

bool RegionCombiner::Run(RegionOp op)
{
    if (!mA.next || !mB.next || mRight <= mLeft || !mA.ReadNextV() || !mB.ReadNextV())
        return false;
    // Bits for the pixels left .. right - 1, and a word to spare for a run ending at right.
    size_t words = size_t(mRight - mLeft) / 64 + 2;
    for (Source* source : { &mA, &mB })
        source->pixels.assign(words, 0);
    // A change can begin or end at any pixel of the words visited, and once just past them.
    mMaxPoints = 64 * words + 1;
    mChanges = std::make_unique_for_overwrite<SInt16[]>(2 * mMaxPoints);
    // Room for the two regions' scan lines, and for one more of the most points.
    Reserve(mA.scanner.WordCount() + mB.scanner.WordCount() + mMaxPoints + 16);
    switch (op) {
    case RegionOp::Union:
        return RunWith<UnionPixels>();
    case RegionOp::Sect:
        return RunWith<SectPixels>();
    case RegionOp::Diff:
        return RunWith<DiffPixels>();
    case RegionOp::Xor:
        return RunWith<XorPixels>();
    }
    return false;
}

template <typename Op> bool RegionCombiner::RunWith()
{
    for (;;) {
        int v = std::min(mA.nextV, mB.nextV);
        if (v == kEnd)
            break;
        if (v < kMinRegionCoordinate || v > kMaxRegionCoordinate)
            return false;
        bool changeA = mA.nextV == v;
        bool changeB = mB.nextV == v;
        if (changeA && changeB) {
            if (!CombineBoth<Op>())
                return false;
        } else {
            MakeRoom(mMaxPoints);
            mPoints = changeA ? Change<Op, true>(mPoints) : Change<Op, false>(mPoints);
            if (!mPoints)
                return false;
        }
        AppendScanLine(v);
        if (mOverflowed)
            return true;
    }
    auto empty = [](const std::vector<uint64_t>& row) {
        return std::all_of(row.begin(), row.end(), [](uint64_t word) { return word == 0; });
    };
    return empty(mA.pixels) && empty(mB.pixels);
}

// Takes the next scan line of A (or B) alone: flips the pixels between each pair of its points into
// that region's row, and writes to out the points where the result, against the other region's row as
// it stands, begins or stops changing. Answers the end of the points written, or null for a scan line
// not well formed or out of order. The runs of a scan line neither overlap nor touch, so each run's
// points are written apart: its own two where the result changes all along it.
//
// Kept inline in the loop over the scan lines: a call for each of them costs a good part of the work
// of a scan line of a few runs.
template <typename Op, bool ChangedA> [[gnu::always_inline]] inline SInt16* RegionCombiner::Change(SInt16* out)
{
    Source& changed = ChangedA ? mA : mB;
    uint64_t* pixels = changed.pixels.data();
    const uint64_t* other = (ChangedA ? mB : mA).pixels.data();
    const int left = mLeft;
    const int right = mRight;
    // Flips pixels of the row; answers those where the result flips with them.
    auto flip = [&](uint32_t word, uint64_t bits) {
        pixels[word] ^= bits;
        return bits & (ChangedA ? Op::ByA(other[word]) : Op::ByB(other[word]));
    };
    // Writes the points of a word of a run where the result changes; answers whether it changes at the
    // word's last pixel.
    auto write = [&](uint32_t word, uint64_t differ, uint64_t carry) {
        out = WriteEdges(out, left + int(word) * 64, differ, carry);
        return differ >> 63;
    };
    const SInt16* at = changed.next + 1;
    if (*at == kRegionEndMark)
        return nullptr;
    int previous = left - 1;
    for (; *at != kRegionEndMark; at += 2) {
        int from = at[0];
        int to = at[1];
        if (to == kRegionEndMark || from <= previous || to <= from || to > right)
            return nullptr;
        previous = to;
        uint32_t first = uint32_t(from - left);
        uint32_t last = uint32_t(to - left - 1);
        uint64_t head = ~uint64_t(0) << (first % 64);
        uint64_t tail = ~uint64_t(0) >> (63 - last % 64);
        first /= 64;
        last /= 64;
        uint64_t carry;
        if (first == last) {
            uint64_t bits = head & tail;
            uint64_t differ = flip(first, bits);
            if (differ == 0)
                continue;
            if (differ == bits) {
                out[0] = SInt16(from);
                out[1] = SInt16(to);
                out += 2;
                continue;
            }
            carry = write(first, differ, 0);
        } else {
            carry = write(first, flip(first, head), 0);
            for (uint32_t word = first + 1; word < last; ++word)
                carry = write(word, flip(word, ~uint64_t(0)), carry);
            carry = write(last, flip(last, tail), carry);
        }
        // The result changed up to the run's last pixel, at the end of a word.
        if (carry)
            *out++ = SInt16(to);
    }
    changed.next = at + 1;
    return changed.ReadNextV() ? out : nullptr;
}

// A row where both regions change: A's scan line against B's row before, then B's against A's row after.
// A point where only one of the two steps changes the result is where the two steps together change it.
template <typename Op> bool RegionCombiner::CombineBoth()
{
    SInt16* changesA = mChanges.get();
    SInt16* changesB = changesA + mMaxPoints;
    SInt16* endA = Change<Op, true>(changesA);
    SInt16* endB = endA ? Change<Op, false>(changesB) : nullptr;
    if (!endB)
        return false;
    size_t countA = size_t(endA - changesA);
    size_t countB = size_t(endB - changesB);
    MakeRoom(countA + countB);
    mPoints = XorPoints(changesA, countA, changesB, countB, mPoints);
    return true;
}

// Makes room for a scan line of up to `points` points and its row and end marks; its points go to
// mPoints.
inline void RegionCombiner::MakeRoom(size_t points)
{
    if (mUsed + points + 3 > mCapacity)
        Reserve(mUsed + points + 3);
    mPoints = mData.get() + mUsed + 1;
}

// Ends the scan line v whose points were written up to mPoints, unless it has none.
inline void RegionCombiner::AppendScanLine(int v)
{
    SInt16* line = mData.get() + mUsed;
    size_t count = size_t(mPoints - line - 1);
    if (count == 0)
        return;
    if (mUsed + count + 2 > kMaxRegionDataWords) {
        mOverflowed = true;
        return;
    }
    line[0] = SInt16(v);
    line[count + 1] = kRegionEndMark;
    if (mUsed == 0) {
        mFirstV = v;
        mMinH = line[1];
        mMaxH = line[count];
    }
    mLastV = v;
    mMinH = std::min<int>(mMinH, line[1]);
    mMaxH = std::max<int>(mMaxH, line[count]);
    mUsed += count + 2;
}

void RegionCombiner::Reserve(size_t words)
{
    if (words <= mCapacity)
        return;
    size_t capacity = std::max(words, 2 * mCapacity);
    auto data = std::make_unique_for_overwrite<SInt16[]>(capacity);
    if (mUsed)
        std::memcpy(data.get(), mData.get(), mUsed * sizeof(SInt16));
    mData = std::move(data);
    mCapacity = capacity;
}

OSErr RegionCombiner::Store(RgnHandle dst)
{
    if (mOverflowed) {
        RegionBuilder::Store(dst, Rect {}, nullptr, 0);
        return rgnTooBigErr;
    }
    Reserve(mUsed + 1);
    mData[mUsed] = kRegionEndMark;
    Rect box = { SInt16(mFirstV), SInt16(mMinH), SInt16(mLastV), SInt16(mMaxH) };
    return RegionBuilder::StoreScanLines(dst, box, mData.get(), mUsed + 1);
}

} // namespace toolbox
