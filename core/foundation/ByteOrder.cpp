#include "foundation/ByteOrder.h"

#include "toolbox/base/BigEndian.h"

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
