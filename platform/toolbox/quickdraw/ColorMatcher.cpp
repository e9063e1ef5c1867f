/*
 * Finds the table index nearest to a colour, trying the cheapest way first. IndexOf looks in the
 * memo; on a miss Match tries the sorted exact colours, then the grey levels or the 5-bit cells,
 * whichever the constructor prepared. Grey levels are filled up front, cells on demand, both
 * through NearestEntry. ForTable checks the table before building a matcher; the constructor
 * itself checks nothing.
 */
#include "toolbox/quickdraw/ColorMatcher.h"

#include "toolbox/quickdraw/QuickDraw.h"

#include <algorithm>
#include <map>

namespace toolbox {

namespace {

constexpr int kMatchRes = 5;
constexpr int kGreyBits = 12;
constexpr size_t kMaxCachedTables = 32;

long Square(long x)
{
    return x * x;
}

// A later entry has to be strictly nearer to win, so of equally near entries the lowest index is
// returned; with no entries the answer is 0.
int NearestEntry(const RGBColor* colors, int count, long red, long green, long blue)
{
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < count; ++i) {
        const RGBColor& c = colors[i];
        long distance = Square((red - c.red) >> 1) + Square((green - c.green) >> 1) + Square((blue - c.blue) >> 1);
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

constexpr UInt16 kUnknownCell = 0xFFFF;

constexpr int kMemoBits = 12;
// Bit 15 marks a slot in use, with the index below it and the 48-bit key above. Without the flag,
// black (key 0) at index 0 would look like an empty slot.
constexpr UInt64 kMemoFilled = 0x8000;

// Mixes every bit of the key into the slot number: greys, whose three components are equal, spread as well as
// any other colours.
size_t MemoSlot(UInt64 key)
{
    key ^= key >> 33;
    key *= 0xFF51AFD7ED558CCDULL;
    key ^= key >> 33;
    return size_t(key >> (64 - kMemoBits));
}

// The middle of a cell on the 16-bit scale: with res 5, cell 0 gives 1024 and cell 31 gives 63488
// + 1024 = 64512.
long CellCentre(int cell, int res)
{
    return (long(cell) << (16 - res)) + (1L << (15 - res));
}

} // namespace

ColorMatcher::ColorMatcher(CTabHandle table)
    : mMemo(new std::atomic<UInt64>[size_t(1) << kMemoBits]())
{
    // ctSize is the last index, not the count. Indexes are kept as UInt8, so 256 entries are the
    // limit.
    int last = (**table).ctSize;
    for (int i = 0; i <= last; ++i)
        mColors.push_back((**table).ctTable[i].rgb);
    for (int i = 0; i <= last; ++i) {
        const RGBColor& c = mColors[size_t(i)];
        mExact.emplace_back(Key(c), UInt8(i));
        mGreys = mGreys && c.red == c.green && c.green == c.blue;
    }
    // Sorted by colour, the first of equal entries first: that one wins.
    std::stable_sort(mExact.begin(), mExact.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (mGreys) {
        mGreyLevels.resize(size_t(1) << kGreyBits);
        for (size_t level = 0; level < mGreyLevels.size(); ++level) {
            long value = CellCentre(int(level), kGreyBits);
            mGreyLevels[level] = UInt8(NearestEntry(mColors.data(), int(mColors.size()), value, value, value));
        }
    } else {
        mCells.assign(size_t(1) << (3 * kMatchRes), kUnknownCell);
    }
}

std::shared_ptr<const ColorMatcher> ColorMatcher::ForTable(CTabHandle table)
{
    static std::map<SInt32, std::shared_ptr<const ColorMatcher>> cache;
    if (!IsValidColorTable(table))
        return nullptr;
    // Seed 0 names no particular contents.
    if ((**table).ctSeed == 0)
        return std::make_shared<const ColorMatcher>(table);
    auto found = cache.find((**table).ctSeed);
    if (found != cache.end())
        return found->second;
    // Matchers still held by callers outlive this through their shared_ptr.
    if (cache.size() >= kMaxCachedTables)
        cache.clear();
    auto matcher = std::make_shared<const ColorMatcher>(table);
    cache[(**table).ctSeed] = matcher;
    return matcher;
}

UInt32 ColorMatcher::IndexOf(const RGBColor& color) const
{
    const UInt64 key = Key(color);
    std::atomic<UInt64>& memo = mMemo[MemoSlot(key)];
    const UInt64 remembered = memo.load(std::memory_order_relaxed);
    // Different colours can share a slot, so the whole key is compared; a newcomer overwrites the
    // older answer.
    if ((remembered & kMemoFilled) && remembered >> 16 == key)
        return UInt32(remembered & (kMemoFilled - 1));
    const UInt32 index = Match(color, key);
    if (index < kMemoFilled)
        memo.store((key << 16) | kMemoFilled | index, std::memory_order_relaxed);
    return index;
}

UInt32 ColorMatcher::Match(const RGBColor& color, UInt64 key) const
{
    auto exact
        = std::lower_bound(mExact.begin(), mExact.end(), key, [](const auto& a, UInt64 k) { return a.first < k; });
    if (exact != mExact.end() && exact->first == key)
        return exact->second;
    if (mGreys) {
        // Pure red has the mean 65535 / 3 = 21845, which falls in grey level 21845 >> 4 = 1365.
        UInt32 mean = (UInt32(color.red) + color.green + color.blue) / 3;
        return mGreyLevels[mean >> (16 - kGreyBits)];
    }
    constexpr int shift = 16 - kMatchRes;
    int r = color.red >> shift;
    int g = color.green >> shift;
    int b = color.blue >> shift;
    // A cell answers for its centre, so colours with the same top five bits in each component
    // share an entry unless the exact search caught them. Pure red is cell 31 << 10 = 31744.
    UInt16& cell = mCells[(size_t(r) << (2 * kMatchRes)) | (size_t(g) << kMatchRes) | size_t(b)];
    if (cell == kUnknownCell) {
        cell = UInt16(NearestEntry(mColors.data(), int(mColors.size()), CellCentre(r, kMatchRes),
            CellCentre(g, kMatchRes), CellCentre(b, kMatchRes)));
    }
    return cell;
}

void ColorMatcher::BuildInverseTable(CTabHandle table, int res, UInt8* cells)
{
    std::vector<RGBColor> copy;
    for (int i = 0; i <= (**table).ctSize; ++i)
        copy.push_back((**table).ctTable[i].rgb);
    int side = 1 << res;
    size_t cell = 0;
    for (int r = 0; r < side; ++r) {
        for (int g = 0; g < side; ++g) {
            for (int b = 0; b < side; ++b) {
                cells[cell++] = UInt8(NearestEntry(
                    copy.data(), int(copy.size()), CellCentre(r, res), CellCentre(g, res), CellCentre(b, res)));
            }
        }
    }
}

} // namespace toolbox
