#include "toolbox/quickdraw/RegionCombiner.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/quickdraw/RegionBuilder.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace toolbox {

namespace {

constexpr int kEnd = RegionScanner::kEnd;
// Two words: a list's head reads the word after it.
const SInt16 kNoPoints[] = { kRegionEndMark, kRegionEndMark };

// The merge's state is four bits: inside A's row before the scan line (bit 0) and after it (bit 1),
// inside B's before (bit 2) and after (bit 3). Bit `state` of the table says whether the result's row
// differs there before and after.
unsigned ChangeTable(RegionOp op)
{
    unsigned truth = TruthTable(op);
    unsigned table = 0;
    for (unsigned state = 0; state < 16; ++state) {
        unsigned before = (truth >> (2 * (state & 1) + ((state >> 2) & 1))) & 1;
        unsigned after = (truth >> (2 * ((state >> 1) & 1) + ((state >> 3) & 1))) & 1;
        table |= (before ^ after) << state;
    }
    return table;
}

// The lists merged at one scan line, each ended by kRegionEndMark: the rows of A and B so far and their
// changes; and where the new rows and the result's changes go.
struct Merge {
    const SInt16* a;
    const SInt16* da;
    const SInt16* b;
    const SInt16* db;
    SInt16* newA;
    SInt16* newB;
    SInt16* out;
    bool ascending;
};

// The head of one list in the merge. The word after it is loaded ahead, so that moving on costs a
// select rather than a load: the next comparison waits on nothing but the one before it.
class Head {
public:
    explicit Head(const SInt16* p)
        : mAt(p)
        , mValue(p[0])
        , mFollowing(p[1])
    {
    }
    int Value() const { return mValue; }
    const SInt16* At() const { return mAt; }
    // Moves on by one word when step is 1.
    void Step(unsigned step)
    {
        mValue = step ? mFollowing : mValue;
        mAt += step;
        mFollowing = mAt[1];
    }

private:
    const SInt16* mAt;
    int mValue;
    int mFollowing;
};

// A source that does not change keeps its row: its list then stands for its row both before and after.
// The steps are free of branches but the loop's end: every output is written and kept or not.
template <bool ChangeA, bool ChangeB> void MergeScanLine(Merge& m, unsigned table)
{
    Head a(m.a);
    Head da(m.da);
    Head b(m.b);
    Head db(m.db);
    SInt16* newA = m.newA;
    SInt16* newB = m.newB;
    SInt16* out = m.out;
    unsigned state = 0;
    unsigned changed = 0;
    int previous = INT_MIN;
    bool ascending = true;
    for (;;) {
        int x = std::min(a.Value(), b.Value());
        if constexpr (ChangeA)
            x = std::min(x, da.Value());
        if constexpr (ChangeB)
            x = std::min(x, db.Value());
        if (x == kRegionEndMark)
            break;
        ascending &= x > previous;
        previous = x;
        unsigned hitA = a.Value() == x;
        unsigned hitB = b.Value() == x;
        a.Step(hitA);
        b.Step(hitB);
        unsigned flip = (hitA * 0b0011) ^ (hitB * 0b1100);
        if constexpr (ChangeA) {
            unsigned hit = da.Value() == x;
            da.Step(hit);
            flip ^= hit * 0b0010;
            *newA = SInt16(x);
            newA += (flip >> 1) & 1;
        }
        if constexpr (ChangeB) {
            unsigned hit = db.Value() == x;
            db.Step(hit);
            flip ^= hit * 0b1000;
            *newB = SInt16(x);
            newB += (flip >> 3) & 1;
        }
        state ^= flip;
        unsigned now = (table >> state) & 1;
        *out = SInt16(x);
        out += now ^ changed;
        changed = now;
    }
    m = { a.At(), da.At(), b.At(), db.At(), newA, newB, out, ascending };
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
    if (count < 2 || words[count - 1] != kRegionEndMark || words[count - 2] != kRegionEndMark)
        return;
    next = words;
    end = words + count;
    // Every row holds at most all the points of the scan lines before it, then its end mark and the
    // word its head reads ahead.
    rows = std::make_unique_for_overwrite<SInt16[]>(2 * (count + 2));
    row = rows.get();
    spare = row + count + 2;
    row[0] = row[1] = kRegionEndMark;
}

bool RegionCombiner::Source::ReadNextV()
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

bool RegionCombiner::Source::TakeRow(SInt16* rowEnd, const SInt16* changesEnd)
{
    rowEnd[0] = rowEnd[1] = kRegionEndMark;
    rowLength = size_t(rowEnd - spare);
    std::swap(row, spare);
    next = changesEnd + 1;
    return ReadNextV();
}

RegionCombiner::RegionCombiner(RgnHandle a, RgnHandle b, int dvB)
    : mA(a, 0)
    , mB(b, dvB)
{
}

bool RegionCombiner::Run(RegionOp op)
{
    if (!mA.next || !mB.next || !mA.ReadNextV() || !mB.ReadNextV())
        return false;
    const unsigned table = ChangeTable(op);
    Reserve(2 * (mA.Remaining() + mB.Remaining()) + 16);
    for (;;) {
        int v = std::min(mA.nextV, mB.nextV);
        if (v == kEnd)
            break;
        if (v < kMinRegionCoordinate || v > kMaxRegionCoordinate || !CombineScanLine(v, table))
            return false;
        if (mOverflowed)
            return true;
    }
    return mA.rowLength == 0 && mB.rowLength == 0;
}

bool RegionCombiner::CombineScanLine(int v, unsigned table)
{
    bool changeA = mA.nextV == v;
    bool changeB = mB.nextV == v;
    // The result changes at most where some list merged has a point; a scan line's changes are
    // within what remains of its source.
    Reserve(mUsed + mA.rowLength + mA.Remaining() + mB.rowLength + mB.Remaining() + 3);
    SInt16* points = mData.get() + mUsed + 1;
    Merge m = { mA.row, changeA ? mA.next + 1 : kNoPoints, mB.row, changeB ? mB.next + 1 : kNoPoints, mA.spare,
        mB.spare, points, true };
    if (changeA && changeB)
        MergeScanLine<true, true>(m, table);
    else if (changeA)
        MergeScanLine<true, false>(m, table);
    else
        MergeScanLine<false, true>(m, table);
    if (!m.ascending)
        return false;
    if ((changeA && !mA.TakeRow(m.newA, m.da)) || (changeB && !mB.TakeRow(m.newB, m.db)))
        return false;
    if (m.out != points)
        AppendScanLine(v, m.out);
    return true;
}

void RegionCombiner::AppendScanLine(int v, const SInt16* pointsEnd)
{
    SInt16* line = mData.get() + mUsed;
    size_t count = size_t(pointsEnd - line - 1);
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
