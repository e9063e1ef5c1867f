#pragma once

// Mirroring of raw pixel rows in place, for flips of whole images.

#include "toolbox/base/MacTypes.h"

// Reverses count pixels in place, the first becoming the last.
void ReversePixels(UInt8* pixels, long count);
void ReversePixels(UInt16* pixels, long count);
void ReversePixels(UInt32* pixels, long count);

// Mirrors a block of width by height pixels of pixelBytes (1, 2 or 4) bytes, rows rowBytes apart: each row
// reversed (horizontal) or the rows swapped end for end. Large blocks are shared among threads.
void MirrorPixels(char* base, long rowBytes, long width, long height, int pixelBytes, bool horizontal);
