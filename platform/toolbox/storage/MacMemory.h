#pragma once

// Memory Manager: relocatable blocks (handles) and non-relocatable blocks (pointers).
//
// A handle points at a master pointer that points at the block's bytes. Blocks are never moved behind
// the caller's back: the bytes of a handle change address only when its size is changed or it is
// reallocated. All live memory counts against an allocation budget (unlimited unless a test sets one);
// when a request does not fit, purgeable handles are purged, then the grow-zone procedure is asked to
// free memory, and only then does the request fail with memFullErr.

#include "toolbox/base/MacTypes.h"

typedef SInt8 HandleState;
typedef long (*GrowZoneProcPtr)(Size cbNeeded);
typedef GrowZoneProcPtr GrowZoneUPP;

// Bits of a handle's state byte.
enum {
    kHandleIsResourceBit = 5,
    kHandlePurgeableBit = 6,
    kHandleLockedBit = 7,
    kHandleIsResourceMask = 0x20,
    kHandlePurgeableMask = 0x40,
    kHandleLockedMask = 0x80
};

OSErr MemError();

Handle NewHandle(Size byteCount);
Handle NewHandleClear(Size byteCount);
Handle NewHandleSys(Size byteCount);
Handle NewHandleSysClear(Size byteCount);
Handle NewEmptyHandle();
Handle TempNewHandle(Size byteCount, OSErr* resultCode);
void DisposeHandle(Handle h);
Size GetHandleSize(Handle h);
void SetHandleSize(Handle h, Size newSize);
void HLock(Handle h);
void HLockHi(Handle h);
void HUnlock(Handle h);
void MoveHHi(Handle h);
HandleState HGetState(Handle h);
void HSetState(Handle h, HandleState flags);
void HPurge(Handle h);
void HNoPurge(Handle h);
void HSetRBit(Handle h);
void HClrRBit(Handle h);
void EmptyHandle(Handle h);
void ReallocateHandle(Handle h, Size byteCount);
Handle RecoverHandle(Ptr p);

OSErr HandToHand(Handle* theHndl);
OSErr HandAndHand(Handle hand1, Handle hand2);
OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, long size);
OSErr PtrToXHand(const void* srcPtr, Handle dstHndl, long size);
OSErr PtrAndHand(const void* ptr1, Handle hand2, long size);
long Munger(Handle h, long offset, const void* ptr1, long len1, const void* ptr2, long len2);

Ptr NewPtr(Size byteCount);
Ptr NewPtrClear(Size byteCount);
Ptr NewPtrSys(Size byteCount);
Ptr NewPtrSysClear(Size byteCount);
void DisposePtr(Ptr p);
Size GetPtrSize(Ptr p);
void SetPtrSize(Ptr p, Size newSize);

void BlockMove(const void* srcPtr, void* destPtr, Size byteCount);
void BlockMoveData(const void* srcPtr, void* destPtr, Size byteCount);
void BlockZero(void* destPtr, Size byteCount);

void MoreMasters();
void MaxApplZone();
long FreeMem();
long MaxBlock();
Size MaxMem(Size* grow);
long TempFreeMem();
Size TempMaxMem(Size* grow);
Size CompactMem(Size cbNeeded);
void PurgeMem(Size cbNeeded);
void PurgeSpace(long* total, long* contig);
void SetGrowZone(GrowZoneUPP growZone);
GrowZoneUPP NewGrowZoneUPP(GrowZoneProcPtr userRoutine);
void DisposeGrowZoneUPP(GrowZoneUPP userUPP);
Handle GZSaveHnd();

namespace toolbox {

// The allocation budget in bytes (0 = unlimited). Tests set it to exercise low-memory paths.
void SetMemoryBudget(Size bytes);
Size MemoryBudget();
// Bytes held by live handles and pointers.
Size MemoryInUse();
// True when h is a live handle made by this Memory Manager.
bool IsValidHandle(Handle h);
// True when the handle has been purged (its master pointer is nil).
bool IsPurged(Handle h);

} // namespace toolbox
