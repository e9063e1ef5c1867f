#pragma once

// Byte-order flippers: routines that turn a typed block of data between the big-endian order it is stored in and
// the processor's own. The Resource Manager calls the flipper of a resource's type (domain 'rsrc') when it reads the
// resource's bytes into memory and when it writes a changed resource out, on a little-endian processor only, so that
// programs see their records in native order and files keep them big-endian.

#include "toolbox/base/MacTypes.h"

enum : OSType { kCoreEndianResourceManagerDomain = 'rsrc', kCoreEndianAppleEventManagerDomain = 'aevt' };

// currentlyNative: whether the data is in native order now (it is being written) or big-endian (being read).
typedef OSStatus (*CoreEndianFlipProc)(OSType dataDomain, OSType dataType, SInt16 id, void* dataPtr, ByteCount dataSize,
    Boolean currentlyNative, void* refcon);

// Installs (or, with a null proc, removes) the flipper of a type in a domain; a later one replaces an earlier one.
OSStatus CoreEndianInstallFlipper(OSType dataDomain, OSType dataType, CoreEndianFlipProc proc, void* refcon);
// paramErr when the type has no flipper.
OSStatus CoreEndianGetFlipper(OSType dataDomain, OSType dataType, CoreEndianFlipProc* proc, void** refcon);
// Runs the type's flipper on the data; noErr when there is none.
OSStatus CoreEndianFlipData(
    OSType dataDomain, OSType dataType, SInt16 id, void* data, ByteCount dataSize, Boolean currentlyNative);
