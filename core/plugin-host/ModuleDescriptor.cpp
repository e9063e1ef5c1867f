/*
 * Decodes a descriptor from fixed byte offsets, so neither the machine's byte order nor struct
 * padding matters, and folds its flags and options into one capability word.
 */
#include "plugin-host/ModuleDescriptor.h"

#include "plugin-host/PlugInInterface.h"
#include "toolbox/base/BigEndian.h"

using toolbox::LoadBE16;
using toolbox::LoadBE32;

bool ModuleDescriptor::Read(Handle descriptor, ModuleDescriptor* out)
{
    // A null master pointer, as a purged handle has, is refused too; bytes beyond the 36 are
    // ignored.
    if (!descriptor || !*descriptor || GetHandleSize(descriptor) < kSize)
        return false;
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*descriptor);
    out->magic = LoadBE32(bytes);
    out->signature = LoadBE32(bytes + 4);
    out->options = LoadBE16(bytes + 8);
    out->reserved = LoadBE16(bytes + 10);
    for (int n = 0; n < 6; ++n)
        out->flags[n] = bytes[12 + n];
    out->internal = bytes[18];
    out->byte19 = bytes[19];
    out->idleInterval = SInt32(LoadBE32(bytes + 20));
    out->word24 = LoadBE32(bytes + 24);
    out->half28 = LoadBE16(bytes + 28);
    out->iconID = SInt16(LoadBE16(bytes + 30));
    out->nameID = SInt16(LoadBE16(bytes + 32));
    out->resBase = SInt16(LoadBE16(bytes + 34));
    return true;
}

UInt32 ModuleDescriptor::Capabilities() const
{
    UInt32 capabilities = 0;
    for (int n = 0; n < 6; ++n) {
        // A nonzero byte n sets bit n: flags[3] gives 0x08, kPlugCapPrefs.
        if (flags[n])
            capabilities |= UInt32(1) << n;
    }
    // Option bits do not keep their positions: option 0x0002 becomes capability 0x100.
    if (options & kOptionLiffBlocks)
        capabilities |= kPlugCapLiffBlocks;
    if (options & kOptionNotForMacOSX)
        capabilities |= kPlugCapNotForMacOSX;
    if (options & kOptionNeedsMacOSX)
        capabilities |= kPlugCapNeedsMacOSX;
    return capabilities;
}
