/*
 * Allocates zeroed 1-bit bit maps in locked handles, later found again from the base address
 * alone, and makes GWorlds once the size and depth asked for pass a range check.
 */
#include "image/OffscreenAllocation.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"

namespace {

constexpr long kMaxSafeSide = 8000;

} // namespace

OSErr MakeBitMap(BitMap* bits, Rect* bounds)
{
    long width = long(bounds->right) - bounds->left;
    long height = long(bounds->bottom) - bounds->top;
    // Rounds up to whole 16-bit words: a width of 17 gives 2 words, so 4 bytes.
    long rowBytes = ((width + 15) / 16) * 2;
    // Row bytes must fit the bit map's 14 bits.
    if (width < 0 || height < 0 || rowBytes > 0x3FFF)
        return paramErr;
    Handle block = NewHandleClear(Size(height * rowBytes));
    OSErr err = MemError();
    if (!block)
        return err != noErr ? err : OSErr(memFullErr);
    // The base address is a bare pointer into the block, so the block must stay locked until
    // DisposeBitMap.
    HLockHi(block);
    bits->baseAddr = *block;
    bits->rowBytes = SInt16(rowBytes);
    bits->bounds = *bounds;
    return noErr;
}

void DisposeBitMap(BitMap* bits)
{
    if (bits->baseAddr) {
        if (Handle block = RecoverHandle(bits->baseAddr)) {
            HUnlock(block);
            DisposeHandle(block);
        }
    }
    bits->baseAddr = nullptr;
}

OSErr MakeSafeGWorld(GWorldPtr* world, Rect* bounds, short depth, CTabHandle colours, unsigned char allowTempMemory)
{
    long width = long(bounds->right) - bounds->left;
    long height = long(bounds->bottom) - bounds->top;
    // Through UInt16 a negative depth becomes a large number, so it is refused too.
    if (width < 0 || height < 0 || width > kMaxSafeSide || height > kMaxSafeSide || width == 0 || height == 0
        || UInt16(depth) > 32)
        return paramErr;
    OSErr err = NewGWorld(world, depth, bounds, colours, nullptr, 0);
    if (err == memFullErr && allowTempMemory)
        err = NewGWorld(world, depth, bounds, colours, nullptr, useTempMem);
    return err;
}
