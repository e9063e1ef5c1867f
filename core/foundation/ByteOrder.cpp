#include "foundation/ByteOrder.h"

#include "toolbox/base/BigEndian.h"

#include <cstring>

short GetByteOrderFromPlatform()
{
    return toolbox::kHostIsBigEndian ? 1 : 0;
}

namespace {

// Swaps words a block at a time, each block through a local copy, so the compiler swaps a block in a few vector
// instructions even where the source and the destination are the same words.
template <typename Word, typename Swap> void SwapWords(const Word* from, Word* to, unsigned long count, Swap swap)
{
    constexpr unsigned long kBlock = 32 / sizeof(Word);
    unsigned long i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        Word block[kBlock];
        std::memcpy(block, from + i, sizeof block);
        for (unsigned long j = 0; j < kBlock; ++j)
            block[j] = swap(block[j]);
        std::memcpy(to + i, block, sizeof block);
    }
    for (; i < count; ++i)
        to[i] = swap(from[i]);
}

UInt16 Swap16(UInt16 value)
{
    return toolbox::SwapBytes16(value);
}

UInt32 Swap32(UInt32 value)
{
    return toolbox::SwapBytes32(value);
}

template <typename Word> void CopyBigEndian(const Word* from, Word* to, unsigned long count)
{
    if constexpr (toolbox::kHostIsBigEndian)
        std::memcpy(to, from, count * sizeof(Word));
    else if constexpr (sizeof(Word) == 2)
        SwapWords(from, to, count, Swap16);
    else
        SwapWords(from, to, count, Swap32);
}

} // namespace

void SwapBuffer16(UInt16* buffer, unsigned long count)
{
    SwapWords(buffer, buffer, count, Swap16);
}

void SwapBuffer32(UInt32* buffer, unsigned long count)
{
    SwapWords(buffer, buffer, count, Swap32);
}

void SwapBuffer64(SInt64* buffer, unsigned long count)
{
    SwapWords(buffer, buffer, count, [](SInt64 value) { return SInt64(toolbox::SwapBytes64(UInt64(value))); });
}

void CopyBigEndian16(const UInt16* from, UInt16* to, unsigned long count)
{
    CopyBigEndian(from, to, count);
}

void CopyBigEndian32(const UInt32* from, UInt32* to, unsigned long count)
{
    CopyBigEndian(from, to, count);
}

void BigEndianInPlace16(UInt16* buffer, unsigned long count)
{
    if constexpr (!toolbox::kHostIsBigEndian)
        SwapBuffer16(buffer, count);
}

void BigEndianInPlace32(UInt32* buffer, unsigned long count)
{
    if constexpr (!toolbox::kHostIsBigEndian)
        SwapBuffer32(buffer, count);
}
