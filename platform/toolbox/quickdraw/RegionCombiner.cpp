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
constexpr uint32_t kNoWord = UINT32_MAX;

// The pixels of the result from those of A and B, 64 at a time.
struct UnionPixels {
    static uint64_t Apply(uint64_t a, uint64_t b) { return a | b; }
};
struct SectPixels {
    static uint64_t Apply(uint64_t a, uint64_t b) { return a & b; }
};
struct DiffPixels {
    static uint64_t Apply(uint64_t a, uint64_t b) { return a & ~b; }
};
struct XorPixels {
    static uint64_t Apply(uint64_t a, uint64_t b) { return a ^ b; }
};

// Writes the points where a row and the row before begin or stop differing, from the pixels where
// they differ given a word at a time, words in ascending order.
struct EdgeWriter {
    SInt16* out;
    int left;
    uint64_t carry = 0; // whether the rows differ at the last pixel of the word before
    uint32_t previous = kNoWord;

    void Write(uint32_t word, uint64_t differ)
    {
        if (carry && word != previous + 1) {
            *out++ = SInt16(left + int(previous + 1) * 64);
            carry = 0;
        }
        const int base = left + int(word) * 64;
        for (uint64_t edges = differ ^ ((differ << 1) | carry); edges; edges &= edges - 1)
            *out++ = SInt16(base + std::countr_zero(edges));
        carry = differ >> 63;
        previous = word;
    }

    SInt16* Finish()
    {
        if (carry)
            *out++ = SInt16(left + int(previous + 1) * 64);
        return out;
    }
};

uint32_t NextWord(const uint32_t* at, const uint32_t* end)
{
    return at != end ? *at : kNoWord;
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
    for (Source* source : { &mA, &mB }) {
        source->pixels.assign(words, 0);
        source->changes.assign(words, 0);
        source->touched.assign(words + 1, kNoWord);
    }
    Reserve(mA.scanner.WordCount() + mB.scanner.WordCount() + 16);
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
        bool read = changeA != changeB ? CombineOneSide<Op>(changeA) : MarkChanges(mA) && MarkChanges(mB);
        if (!read)
            return false;
        if (size_t touched = mA.touchedCount + mB.touchedCount) {
            // Every word visited gives at most 64 points, and one more where a run ended with the word
            // before.
            MakeRoom(65 * touched);
            CombineWords<Op>();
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

// Calls flip(word, bits) for the pixels between each pair of points of the source's next scan line;
// answers its end mark, or null where the scan line is not well formed.
template <typename Flip> inline const SInt16* RegionCombiner::FlipRuns(const Source& source, Flip flip) const
{
    const SInt16* at = source.next + 1;
    if (*at == kRegionEndMark)
        return nullptr;
    const int left = mLeft;
    const int right = mRight;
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
        if (first == last) {
            flip(first, head & tail);
            continue;
        }
        flip(first, head);
        for (uint32_t word = first + 1; word < last; ++word)
            flip(word, ~uint64_t(0));
        flip(last, tail);
    }
    return at;
}

// Flips the pixels between each pair of the scan line's points into source.changes, and makes room
// for the points the words it touches can give.
inline bool RegionCombiner::MarkChanges(Source& source)
{
    uint64_t* changes = source.changes.data();
    uint32_t* touched = source.touched.data();
    size_t count = 0;
    const SInt16* end = FlipRuns(source, [&](uint32_t word, uint64_t bits) {
        changes[word] ^= bits;
        touched[count + 1] = word;
        count += touched[count] != word;
    });
    if (!end)
        return false;
    source.touchedCount = count;
    source.next = end + 1;
    return source.ReadNextV();
}

// A scan line of only one region. Its pixels are flipped straight into the row; where the other
// region's row is empty or full in every word the scan line touches, the result there is the changed
// row, its inverse or a constant, so the result changes at the scan line's own points or nowhere.
// Otherwise the scan line is walked again, word by word, reading the row before the flip back from
// the pixels it flipped, and the result's changes are read off there.
template <typename Op> bool RegionCombiner::CombineOneSide(bool changedA)
{
    Source& changed = changedA ? mA : mB;
    uint64_t* pixels = changed.pixels.data();
    const uint64_t* other = (changedA ? mB : mA).pixels.data();
    uint64_t any = 0;
    uint64_t all = ~uint64_t(0);
    const SInt16* end = FlipRuns(changed, [&](uint32_t word, uint64_t bits) {
        pixels[word] ^= bits;
        any |= other[word];
        all &= other[word];
    });
    if (!end)
        return false;
    if (any != 0 && all != ~uint64_t(0)) {
        // Each word visited gives at most 64 points, and one more where a run ended with the word before.
        MakeRoom(65 * changed.pixels.size());
        EdgeWriter writer { mPoints, mLeft };
        uint32_t current = kNoWord;
        uint64_t flipped = 0;
        auto write = [&] {
            uint64_t now = pixels[current];
            uint64_t before = now ^ flipped;
            uint64_t o = other[current];
            writer.Write(current,
                changedA ? Op::Apply(before, o) ^ Op::Apply(now, o) : Op::Apply(o, before) ^ Op::Apply(o, now));
        };
        FlipRuns(changed, [&](uint32_t word, uint64_t bits) {
            if (word != current) {
                if (current != kNoWord)
                    write();
                current = word;
                flipped = 0;
            }
            flipped |= bits;
        });
        write();
        mPoints = writer.Finish();
    } else {
        const SInt16* points = changed.next + 1;
        size_t count = size_t(end - points);
        MakeRoom(count);
        bool follows = changedA ? Op::Apply(~uint64_t(0), any) != Op::Apply(0, any)
                                : Op::Apply(any, ~uint64_t(0)) != Op::Apply(any, 0);
        if (follows) {
            std::memcpy(mPoints, points, count * sizeof(SInt16));
            mPoints += count;
        }
    }
    changed.next = end + 1;
    return changed.ReadNextV();
}

// Makes room for a scan line of up to `points` points and its row and end marks; its points go to
// mPoints.
inline void RegionCombiner::MakeRoom(size_t points)
{
    if (mUsed + points + 3 > mCapacity)
        Reserve(mUsed + points + 3);
    mPoints = mData.get() + mUsed + 1;
}

// Visits the words either scan line touched, in order: flips the rows there and writes the points
// where the result's row before and after begin or stop differing.
template <typename Op> void RegionCombiner::CombineWords()
{
    const uint32_t* atA = mA.touched.data() + 1;
    const uint32_t* endA = atA + mA.touchedCount;
    const uint32_t* atB = mB.touched.data() + 1;
    const uint32_t* endB = atB + mB.touchedCount;
    uint64_t* pixelsA = mA.pixels.data();
    uint64_t* pixelsB = mB.pixels.data();
    uint64_t* changesA = mA.changes.data();
    uint64_t* changesB = mB.changes.data();
    EdgeWriter writer { mPoints, mLeft };
    for (;;) {
        uint32_t word = std::min(NextWord(atA, endA), NextWord(atB, endB));
        if (word == kNoWord)
            break;
        atA += atA != endA && *atA == word;
        atB += atB != endB && *atB == word;
        uint64_t a = pixelsA[word];
        uint64_t b = pixelsB[word];
        uint64_t newA = a ^ changesA[word];
        uint64_t newB = b ^ changesB[word];
        pixelsA[word] = newA;
        pixelsB[word] = newB;
        changesA[word] = 0;
        changesB[word] = 0;
        writer.Write(word, Op::Apply(a, b) ^ Op::Apply(newA, newB));
    }
    mPoints = writer.Finish();
    mA.touchedCount = 0;
    mB.touchedCount = 0;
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
