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

// Copy count values from one buffer to another in big-endian order (a plain copy on big-endian processors),
// in one pass; the same call turns big-endian values back into the processor's order.
void CopyBigEndian16(const UInt16* from, UInt16* to, unsigned long count);
void CopyBigEndian32(const UInt32* from, UInt32* to, unsigned long count);
// Turn count big-endian values into the processor's order in place (or back); nothing on big-endian processors.
void BigEndianInPlace16(UInt16* buffer, unsigned long count);
void BigEndianInPlace32(UInt32* buffer, unsigned long count);
