#pragma once

// PackBits over 16-bit units, the packed form of deep pixel values in pictures. A packet starts with a signed
// header byte n: 0..127 is followed by n + 1 literal units, -1..-128 by one unit standing for 1 - n equal units.
// Units keep the byte order they have in the source; deep pictures store them big-endian.

#include "toolbox/base/MacTypes.h"

enum : OSErr { kErrUnpackBits16 = 358, kErrPackBits16 = 359 };

// Packs the GetHandleSize (source) / 2 units of source into packed, which is sized to fit what was written.
// *sourceSize receives the source's byte size. -50 for a null handle; 359 (packed emptied) when the output
// would not fit; otherwise the Memory Manager's result.
OSErr PackBits16(Handle source, Handle packed, long* sourceSize);

// Unpacks size / 2 units into the first size bytes of destination, growing it when it is smaller. -50 for a
// null handle or a size below 1; 358 when a packet would write past size bytes or the packed data ends early.
OSErr UnpackBits16(Handle packed, Handle destination, long size);
