#include "foundation/ByteOrder.h"

#include "toolbox/base/BigEndian.h"

#include <cstring>

short GetByteOrderFromPlatform()
{
    return toolbox::kHostIsBigEndian ? 1 : 0;
}

void SwapBuffer16(UInt16* buffer, unsigned long count)
{
    for (unsigned long i = 0; i < count; ++i)
        buffer[i] = toolbox::SwapBytes16(buffer[i]);
}

void SwapBuffer32(UInt32* buffer, unsigned long count)
{
    for (unsigned long i = 0; i < count; ++i)
        buffer[i] = toolbox::SwapBytes32(buffer[i]);
}

void SwapBuffer64(SInt64* buffer, unsigned long count)
{
    for (unsigned long i = 0; i < count; ++i)
        buffer[i] = SInt64(toolbox::SwapBytes64(UInt64(buffer[i])));
}

namespace {

template <typename Word> void CopyBigEndian(const Word* from, Word* to, unsigned long count)
{
    if constexpr (toolbox::kHostIsBigEndian) {
        std::memcpy(to, from, count * sizeof(Word));
    } else {
        for (unsigned long i = 0; i < count; ++i)
            to[i] = sizeof(Word) == 2 ? Word(toolbox::SwapBytes16(UInt16(from[i])))
                                      : Word(toolbox::SwapBytes32(UInt32(from[i])));
    }
}

} // namespace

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
