/*
 * Finds the pixels connected to a starting point through pixels of one value, handling up to 64 in
 * one step. MatchValue has to fill the open bits before Fill is called; Fill then seeds one pixel,
 * FillRuns widens seeds to whole runs, and Spread passes newly reached bits to a neighbouring row
 * until no row changes. Rows connect only straight up and down, not diagonally. Reached bits are
 * not cleared between fills, so several calls to Fill add up, and Reached and StoreReached read
 * the total.
 */
#include "toolbox/quickdraw/BitFlood.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace toolbox {

namespace {

constexpr int kWordBits = 64;

// Bit maps keep their leftmost pixel in the high bit of a byte, the flood in the low bit.
constexpr std::array<UInt8, 256> kReversedBytes = [] {
    std::array<UInt8, 256> table {};
    for (int i = 0; i < 256; ++i) {
        int reversed = 0;
        // Bit 0 moves to bit 7, bit 1 to bit 6 and so on: 6, with bits 1 and 2 set, becomes 96,
        // with bits 6 and 5.
        for (int bit = 0; bit < 8; ++bit)
            reversed |= ((i >> bit) & 1) << (7 - bit);
        table[size_t(i)] = UInt8(reversed);
    }
    return table;
}();

// Takes at most 64 pixels. Bits from count upwards stay 0, so pixels beyond the width are never
// open and no run can leave the row. The widening before the shift is needed for i above 31.
template <typename Pixel> std::uint64_t MatchWord(const Pixel* pixels, int count, Pixel value)
{
    std::uint64_t word = 0;
    for (int i = 0; i < count; ++i)
        word |= std::uint64_t(pixels[i] == value) << i;
    return word;
}

#if defined(__SSE2__)
std::uint64_t MatchWord(const UInt8* pixels, int count, UInt8 value)
{
    // A short last word is read pixel by pixel, as loading a full 64 bytes would run past the
    // rectangle.
    if (count < kWordBits) {
        std::uint64_t word = 0;
        for (int i = 0; i < count; ++i)
            word |= std::uint64_t(pixels[i] == value) << i;
        return word;
    }
    const __m128i wanted = _mm_set1_epi8(char(value));
    std::uint64_t word = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16 * part));
        // The mask has one bit a byte with the first byte in bit 0, which is already the flood's
        // order.
        word |= std::uint64_t(UInt16(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, wanted)))) << (16 * part);
    }
    return word;
}
#endif

template <typename Pixel>
void MatchRows(
    const PixelAccess& source, int left, int top, int width, int height, int words, Pixel value, std::uint64_t* open)
{
    for (int y = 0; y < height; ++y) {
        const Pixel* row = reinterpret_cast<const Pixel*>(source.RowAddress(top + y)) + (left - source.Bounds().left);
        std::uint64_t* bits = open + size_t(y) * size_t(words);
        // A width of 100 takes two words, the first with 64 pixels and the second with 36.
        for (int w = 0; w < words; ++w)
            bits[w] = MatchWord(row + w * kWordBits, std::min(kWordBits, width - w * kWordBits), value);
    }
}

} // namespace

// Negative sizes become 0, which gives empty bit maps that Fill leaves alone. The word count
// rounds up: 64 pixels take one word, 65 take two. Each member is computed from those declared
// before it, so their order in the class matters.
BitFlood::BitFlood(int width, int height)
    : mWidth(std::max(width, 0))
    , mHeight(std::max(height, 0))
    , mWords((mWidth + kWordBits - 1) / kWordBits)
    , mOpen(size_t(mWords) * size_t(mHeight), 0)
    , mReached(mOpen.size(), 0)
{
}

void BitFlood::MatchValue(const PixelAccess& source, int left, int top, UInt32 value)
{
    switch (source.Depth()) {
    case 8:
        MatchRows<UInt8>(source, left, top, mWidth, mHeight, mWords, UInt8(value), mOpen.data());
        break;
    case 16:
        MatchRows<UInt16>(source, left, top, mWidth, mHeight, mWords, UInt16(value), mOpen.data());
        break;
    case 32:
        MatchRows<UInt32>(source, left, top, mWidth, mHeight, mWords, value, mOpen.data());
        break;
    // Other depths leave the open bits as they were, which is all closed in a new object.
    default:
        break;
    }
}

// Does no range check, so x and y must lie within the width and height. Pixel 70 is bit 6 of word
// 1.
bool BitFlood::Reached(int x, int y) const
{
    return (mReached[size_t(y) * size_t(mWords) + size_t(x / kWordBits)] >> (x % kWordBits)) & 1;
}

namespace {

// Swaps neighbouring bits, then pairs, then groups of four, and last the bytes, so that bit 0 ends
// up as bit 63.
std::uint64_t Reversed(std::uint64_t word)
{
    word = ((word >> 1) & 0x5555555555555555ULL) | ((word & 0x5555555555555555ULL) << 1);
    word = ((word >> 2) & 0x3333333333333333ULL) | ((word & 0x3333333333333333ULL) << 2);
    word = ((word >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((word & 0x0F0F0F0F0F0F0F0FULL) << 4);
    return __builtin_bswap64(word);
}

// One word of a fill towards higher bits: every open bit from a seed up to the end of its run. Adding the seeds
// to the open bits carries through each seeded run and clears it from the seed on; the carry out of the word
// goes on into the next.
std::uint64_t FillUp(std::uint64_t open, std::uint64_t seeds, std::uint64_t* carry)
{
    // With open bits 00111011 and a seed at bit 4, the sum is 01001011; the open bits it cleared
    // are 4 and 5, and bit 3 below the seed stays out.
    unsigned long long sum = 0;
    const bool over = __builtin_uaddll_overflow(open, seeds, &sum);
    const bool overAgain = __builtin_uaddll_overflow(sum, *carry, &sum);
    *carry = (over || overAgain) ? 1 : 0;
    // A second seed in the same run leaves its own bit set in the sum, so the seeds are put back:
    // open 1111 with seeds 0101 would otherwise lose bit 2.
    return (open & ~std::uint64_t(sum)) | seeds;
}

} // namespace

BitFlood::Range BitFlood::FillRuns(int y, const std::uint64_t* seeds, Range words)
{
    const std::uint64_t* open = mOpen.data() + size_t(y) * size_t(mWords);
    std::uint64_t* reached = mReached.data() + size_t(y) * size_t(mWords);
    Range changed { mWords, -1 };
    auto add = [&](int w, std::uint64_t filled) {
        // Only words that gain pixels count as changed. This is what ends the flood, as a row is
        // queued again only after new pixels were reached in it.
        if (!(filled & ~reached[w]))
            return;
        reached[w] |= filled;
        changed.first = std::min(changed.first, w);
        changed.last = std::max(changed.last, w);
    };
    // Seeds on closed pixels are dropped. Words outside the range count as 0 because mSeeds may
    // still hold bits from an earlier row there.
    auto seedsAt = [&](int w) { return w >= words.first && w <= words.last ? seeds[w] & open[w] : 0; };
    // Up from the first word with seeds for as long as there are seeds or a run carries on; down likewise.
    std::uint64_t carry = 0;
    for (int w = words.first; w < mWords && (w <= words.last || carry); ++w)
        add(w, FillUp(open[w], seedsAt(w), &carry));
    carry = 0;
    // Reversing the bits lets the same upward carry fill towards lower bits, and the result is
    // reversed back.
    for (int w = words.last; w >= 0 && (w >= words.first || carry); --w)
        add(w, Reversed(FillUp(Reversed(open[w]), Reversed(seedsAt(w)), &carry)));
    return changed;
}

BitFlood::Range BitFlood::Spread(int from, int to, Range words)
{
    const std::uint64_t* reached = mReached.data() + size_t(from) * size_t(mWords);
    const std::uint64_t* target = mReached.data() + size_t(to) * size_t(mWords);
    bool any = false;
    for (int w = words.first; w <= words.last; ++w) {
        // Pixels already reached in the target need no seed: FillRuns reaches runs whole, so the
        // rest of their run is reached too.
        mSeeds[size_t(w)] = reached[w] & ~target[w];
        any = any || mSeeds[size_t(w)];
    }
    return any ? FillRuns(to, mSeeds.data(), words) : Range { mWords, -1 };
}

void BitFlood::Fill(int x, int y)
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return;
    // Also gives mSeeds its size, which Spread relies on when it writes to it.
    mSeeds.assign(size_t(mWords), 0);
    const int word = x / kWordBits;
    mSeeds[size_t(word)] = std::uint64_t(1) << (x % kWordBits);
    const Range first = FillRuns(y, mSeeds.data(), { word, word });
    // The starting pixel is closed, or an earlier fill has already reached it and everything
    // connected to it.
    if (first.last < 0)
        return;
    // Rows whose reached pixels changed, with the words that changed, to spread to the rows above and below.
    std::vector<Range> dirty(size_t(mHeight), Range { mWords, -1 });
    std::vector<int> pending { y };
    dirty[size_t(y)] = first;
    while (!pending.empty()) {
        const int v = pending.back();
        pending.pop_back();
        const Range words = dirty[size_t(v)];
        // Emptied before spreading, so the row can be queued again if a neighbour later reaches
        // more of it.
        dirty[size_t(v)] = { mWords, -1 };
        for (int next : { v - 1, v + 1 }) {
            if (next < 0 || next >= mHeight)
                continue;
            const Range changed = Spread(v, next, words);
            if (changed.last < 0)
                continue;
            Range& waiting = dirty[size_t(next)];
            // An empty range means the row is not pending, so a row is queued at most once at a
            // time.
            if (waiting.last < 0)
                pending.push_back(next);
            // The merged range also covers words in between: 2 to 3 with 7 to 7 gives 2 to 7. That
            // costs some extra looking but reaches nothing wrong.
            waiting = { std::min(waiting.first, changed.first), std::max(waiting.last, changed.last) };
        }
    }
}

void BitFlood::StoreReached(const PixelAccess& mask, int left, int top) const
{
    const int bytes = (mWidth + 7) / 8;
    for (int y = 0; y < mHeight; ++y) {
        // The division drops any remainder, so left must be a multiple of 8 pixels from the map's
        // left edge.
        UInt8* out = mask.RowAddress(top + y) + (left - mask.Bounds().left) / 8;
        const std::uint64_t* row = mReached.data() + size_t(y) * size_t(mWords);
        for (int j = 0; j < bytes; ++j) {
            const UInt8 reached = kReversedBytes[(row[j / 8] >> (8 * (j % 8))) & 0xFF];
            const int pixels = std::min(8, mWidth - 8 * j);
            // For a width of 20 the third byte has 4 pixels, so ours is 0xF0 and the low four bits
            // keep what the map held. Within the width, unreached pixels are written as 0.
            const UInt8 ours = UInt8(0xFF << (8 - pixels));
            out[j] = UInt8((out[j] & ~ours) | (reached & ours));
        }
    }
}

} // namespace toolbox
