#pragma once

// A module descriptor ('MDIR' resource of a plug-in bundle): 36 big-endian bytes that say what a module is,
// what it can do and where its resources start.

#include "toolbox/storage/MacMemory.h"

struct ModuleDescriptor {
    enum : Size { kSize = 36 };
    enum : OSType { kMagic = 'PLG+' };
    enum : UInt16 { kOptionLiffBlocks = 0x0001, kOptionNotForMacOSX = 0x0002, kOptionNeedsMacOSX = 0x0004 };

    OSType magic;
    OSType signature;
    UInt16 options;
    UInt16 reserved;
    UInt8 flags[6];
    UInt8 internal;
    UInt8 byte19;
    SInt32 idleInterval;
    UInt32 word24;
    UInt16 half28;
    SInt16 iconID;
    SInt16 nameID;
    SInt16 resBase;

    // False when the handle holds fewer than 36 bytes; then nothing is read.
    static bool Read(Handle descriptor, ModuleDescriptor* out);
    // The capability word: the six flag bytes and the option bits.
    UInt32 Capabilities() const;
};
