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
        for (int bit = 0; bit < 8; ++bit)
            reversed |= ((i >> bit) & 1) << (7 - bit);
        table[size_t(i)] = UInt8(reversed);
    }
    return table;
}();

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
        for (int w = 0; w < words; ++w)
            bits[w] = MatchWord(row + w * kWordBits, std::min(kWordBits, width - w * kWordBits), value);
    }
}

// The bits of word from first to last (0..63).
std::uint64_t BitsBetween(int first, int last)
{
    const std::uint64_t upTo = last >= kWordBits - 1 ? ~std::uint64_t(0) : (std::uint64_t(1) << (last + 1)) - 1;
    return upTo & (~std::uint64_t(0) << first);
}

} // namespace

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
    default:
        break;
    }
}

inline std::uint64_t BitFlood::Open(int y, int word) const
{
    const size_t at = size_t(y) * size_t(mWords) + size_t(word);
    return mOpen[at] & ~mReached[at];
}

bool BitFlood::Reached(int x, int y) const
{
    return (mReached[size_t(y) * size_t(mWords) + size_t(x / kWordBits)] >> (x % kWordBits)) & 1;
}

inline int BitFlood::RunRight(int x, int y) const
{
    int word = x / kWordBits;
    std::uint64_t closed = ~Open(y, word) & (~std::uint64_t(0) << (x % kWordBits));
    while (!closed) {
        if (++word == mWords)
            return mWidth - 1;
        closed = ~Open(y, word);
    }
    return std::min(word * kWordBits + __builtin_ctzll(closed), mWidth) - 1;
}

inline int BitFlood::RunLeft(int x, int y) const
{
    int word = x / kWordBits;
    std::uint64_t closed = ~Open(y, word) & BitsBetween(0, x % kWordBits);
    while (!closed) {
        if (--word < 0)
            return 0;
        closed = ~Open(y, word);
    }
    return word * kWordBits + (kWordBits - 1 - __builtin_clzll(closed)) + 1;
}

inline void BitFlood::MarkRun(int y, int left, int right)
{
    std::uint64_t* row = mReached.data() + size_t(y) * size_t(mWords);
    for (int word = left / kWordBits; word <= right / kWordBits; ++word) {
        const int first = word == left / kWordBits ? left % kWordBits : 0;
        const int last = word == right / kWordBits ? right % kWordBits : kWordBits - 1;
        row[word] |= BitsBetween(first, last);
    }
}

inline void BitFlood::PushRuns(int y, int left, int right)
{
    std::uint64_t carry = 0;
    for (int word = left / kWordBits; word <= right / kWordBits; ++word) {
        const int first = word == left / kWordBits ? left % kWordBits : 0;
        const int last = word == right / kWordBits ? right % kWordBits : kWordBits - 1;
        const std::uint64_t open = Open(y, word) & BitsBetween(first, last);
        std::uint64_t starts = open & ~((open << 1) | carry);
        carry = open >> (kWordBits - 1);
        while (starts) {
            mStack.emplace_back(word * kWordBits + __builtin_ctzll(starts), y);
            starts &= starts - 1;
        }
    }
}

void BitFlood::Fill(int x, int y)
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return;
    mStack.assign(1, { x, y });
    while (!mStack.empty()) {
        const auto [h, v] = mStack.back();
        mStack.pop_back();
        if (!((Open(v, h / kWordBits) >> (h % kWordBits)) & 1))
            continue;
        const int left = RunLeft(h, v);
        const int right = RunRight(h, v);
        MarkRun(v, left, right);
        if (v > 0)
            PushRuns(v - 1, left, right);
        if (v + 1 < mHeight)
            PushRuns(v + 1, left, right);
    }
    mStack.shrink_to_fit();
}

void BitFlood::StoreReached(const PixelAccess& mask, int left, int top) const
{
    const int bytes = (mWidth + 7) / 8;
    for (int y = 0; y < mHeight; ++y) {
        UInt8* out = mask.RowAddress(top + y) + (left - mask.Bounds().left) / 8;
        const std::uint64_t* row = mReached.data() + size_t(y) * size_t(mWords);
        for (int j = 0; j < bytes; ++j) {
            const UInt8 reached = kReversedBytes[(row[j / 8] >> (8 * (j % 8))) & 0xFF];
            const int pixels = std::min(8, mWidth - 8 * j);
            const UInt8 ours = UInt8(0xFF << (8 - pixels));
            out[j] = UInt8((out[j] & ~ours) | (reached & ours));
        }
    }
}

} // namespace toolbox
