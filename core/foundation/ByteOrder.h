#pragma once

// Conversion between the processor's byte order and the big-endian order of every stored format. Readers
// swap after reading and writers before writing, on processors that are not big-endian.

#include "toolbox/base/MacTypes.h"

// 1 when the processor stores the most significant byte first, 0 when it stores the least significant first.
short GetByteOrderFromPlatform();

// Reverse the bytes of each of count values in place (count is a number of values, not of bytes).
void SwapBuffer16(UInt16* buffer, unsigned long count);
void SwapBuffer32(UInt32* buffer, unsigned long count);
void SwapBuffer64(SInt64* buffer, unsigned long count);
