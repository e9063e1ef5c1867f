#pragma once

// Plain 1-bit bit maps and checked off-screen worlds. These return their error instead of raising it.

#include "toolbox/quickdraw/QuickDraw.h"

// A zero-filled bit map of whole 16-bit words per row; 0, or -108 with the bit map untouched.
OSErr MakeBitMap(BitMap* bits, Rect* bounds);
// Frees what MakeBitMap allocated; the base address becomes null in any case.
void DisposeBitMap(BitMap* bits);
// A new off-screen world after checking the request (-50 for an inverted or empty rectangle, a side over 8000
// or a depth over 32); out of memory, it tries temporary memory once when allowed.
OSErr MakeSafeGWorld(GWorldPtr* world, Rect* bounds, short depth, CTabHandle colours, unsigned char allowTempMemory);
