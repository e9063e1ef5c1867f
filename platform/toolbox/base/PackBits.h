#pragma once

// PackBits run-length coding, the compression of packed pixel rows in pictures, icons and files.
//
// A packed stream is a sequence of packets, each starting with a signed header byte n: 0..127 is followed by
// n + 1 literal bytes; -127..-1 by one byte repeated 1 - n times; -128 is skipped. Both calls advance the
// caller's pointers past what they read and wrote.

#include "toolbox/base/MacTypes.h"

// Packs srcBytes bytes. The destination must hold the worst case, srcBytes + (srcBytes + 126) / 127 bytes.
void PackBits(Ptr* srcPtr, Ptr* dstPtr, short srcBytes);

// Unpacks until dstBytes bytes have been written. A packet that would write more is cut short: nothing is ever
// written past dstBytes. The source is trusted to hold enough packets; use toolbox::UnpackBitsChecked for data
// from outside.
void UnpackBits(Ptr* srcPtr, Ptr* dstPtr, short dstBytes);

namespace toolbox {

// The largest number of bytes PackBits writes for srcBytes bytes.
long PackBitsMaxSize(long srcBytes);

// Unpacks exactly dstBytes bytes from the bytes between *srcPtr and srcEnd. Answers false (pointers where the
// failure was found, nothing written past dstBytes, nothing read at or past srcEnd) when the packets end early
// or a packet overruns dstBytes.
bool UnpackBitsChecked(Ptr* srcPtr, const char* srcEnd, Ptr* dstPtr, long dstBytes);

} // namespace toolbox
