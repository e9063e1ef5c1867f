#include "toolbox/storage/MacMemory.h"

#include "toolbox/base/FlatPointerMap.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/HandleRecordPool.h"
#include "toolbox/storage/LargeBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <vector>

namespace {

constexpr UInt64 kHandleBlockMagic = 0x48616E646C654D4DULL; // "HandleMM"
constexpr UInt64 kPtrBlockMagic = 0x506F696E7465724DULL;    // "PointerM"
constexpr int kMaxGrowZoneCalls = 64;

using toolbox::HandleRecord;

// Every block's bytes follow this header, so that a pointer can be traced back to its owner.
struct alignas(16) BlockHeader {
    HandleRecord* owner;
    Size size;
    UInt64 magic;
};

struct MemoryState {
    MemoryState()
    {
#ifdef M_MXFAST
        // Small blocks are merged with their free neighbours as they are freed. Held back in the allocator's
        // fast lists instead, the tens of thousands that closing a large document frees would all be merged
        // at once by the next large free, each one fetched again from memory long after it left the caches.
        // Blocks freed and soon made again keep their fast path in the per-thread cache.
        mallopt(M_MXFAST, 0);
#endif
    }

    std::recursive_mutex lock;
    // Every handle operation checks its handle here.
    toolbox::HandleRecordPool handles;
    toolbox::FlatPointerMap<toolbox::NoValue> pointers;
    Size inUse = 0;
    Size budget = 0;
    GrowZoneUPP growZone = nullptr;
    Handle protectedHandle = nullptr;
    bool inGrowZone = false;
};

MemoryState& State()
{
    static MemoryState* state = new MemoryState; // never destroyed: blocks may outlive static destructors
    return *state;
}

// The library is loaded with the program, never opened later: its thread's error is reached at a fixed offset
// rather than through a look-up on every call.
__attribute__((tls_model("initial-exec"))) thread_local OSErr tMemError = noErr;
// The slab of the last handle this thread found live (never a slab's start until then).
__attribute__((tls_model("initial-exec"))) thread_local std::uintptr_t tKnownSlab = ~std::uintptr_t(0);

OSErr SetError(OSErr err)
{
    tMemError = err;
    return err;
}

HandleRecord* RecordOf(Handle h)
{
    return reinterpret_cast<HandleRecord*>(h);
}

// The live record of h, or nullptr (with MemError set) when h is nil or not a handle. Needs no lock: reading a
// handle's own record is as safe as reading its master pointer, which callers do without one.
HandleRecord* LiveRecord(Handle h)
{
    if (!h) {
        SetError(nilHandleErr);
        return nullptr;
    }
    HandleRecord* record = RecordOf(h);
    // The slabs of the manager's pool last as long as the program: one found once need not be looked up again.
    const std::uintptr_t slab = toolbox::HandleRecordPool::SlabOf(record);
    if (slab != tKnownSlab) {
        if (!State().handles.HasSlab(slab)) {
            SetError(memWZErr);
            return nullptr;
        }
        tKnownSlab = slab;
    }
    if (!toolbox::HandleRecordPool::IsLiveRecordIn(record, slab)) {
        SetError(memWZErr);
        return nullptr;
    }
    return record;
}

BlockHeader* HeaderOf(const void* bytes)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(bytes)) - sizeof(BlockHeader));
}

// A block's memory with its header: large ones on 2 MB pages, the rest from the heap.
size_t TotalOf(Size byteCount)
{
    return sizeof(BlockHeader) + size_t(byteCount);
}

void* AllocateMemory(Size byteCount, bool clear)
{
    size_t total = TotalOf(byteCount);
    if (total >= toolbox::kLargeBlockSize)
        return toolbox::AllocateLargeBlock(total);
    return clear ? std::calloc(1, total) : std::malloc(total);
}

void FreeMemory(BlockHeader* header)
{
    size_t total = TotalOf(header->size);
    if (total >= toolbox::kLargeBlockSize)
        toolbox::FreeLargeBlock(header, total);
    else
        std::free(header);
}

// A block grown a little at a time (an array gaining a slot or a few) would be copied by most of its growths
// once other blocks lie behind it, which makes growing it quadratic: a growing block takes half as much again
// as it needs, and the growths that fit that room leave it where it is.
// A block that shrinks keeps its memory unless that would leave more than kKeptSlack bytes and half of it unused:
// a region that grows and shrinks back move after move then stays where it is, without a call to the allocator.
constexpr size_t kKeptSlack = 1024;

void* ResizeHeapMemory(BlockHeader* header, size_t oldTotal, size_t newTotal)
{
    const size_t usable = malloc_usable_size(header);
    if (newTotal <= oldTotal) {
        if (usable - newTotal <= kKeptSlack || newTotal >= usable / 2)
            return header;
        return std::realloc(header, newTotal);
    }
    if (newTotal <= usable)
        return header;
    size_t room = std::min(std::max(newTotal, oldTotal + oldTotal / 2), toolbox::kLargeBlockSize - 1);
    if (void* grown = std::realloc(header, room))
        return grown;
    return std::realloc(header, newTotal);
}

void* ResizeMemory(BlockHeader* header, Size newSize)
{
    size_t oldTotal = TotalOf(header->size);
    size_t newTotal = TotalOf(newSize);
    bool wasLarge = oldTotal >= toolbox::kLargeBlockSize;
    bool isLarge = newTotal >= toolbox::kLargeBlockSize;
    if (wasLarge && isLarge)
        return toolbox::ResizeLargeBlock(header, oldTotal, newTotal);
    if (!wasLarge && !isLarge)
        return ResizeHeapMemory(header, oldTotal, newTotal);
    void* moved = AllocateMemory(newSize, false);
    if (!moved)
        return nullptr;
    std::memcpy(moved, header, std::min(oldTotal, newTotal));
    FreeMemory(header);
    return moved;
}

Size PurgeHandles(Size wanted)
{
    MemoryState& state = State();
    Size freed = 0;
    state.handles.ForEach([&](HandleRecord& entry) {
        HandleRecord* record = &entry;
        if (freed >= wanted)
            return;
        bool purgeable = (record->state & kHandlePurgeableMask) && !(record->state & kHandleLockedMask);
        if (!purgeable || !record->master || reinterpret_cast<Handle>(record) == state.protectedHandle)
            return;
        BlockHeader* header = HeaderOf(record->master);
        freed += header->size;
        state.inUse -= header->size;
        FreeMemory(header);
        record->master = nullptr;
    });
    return freed;
}

bool Fits(Size extra)
{
    MemoryState& state = State();
    return state.budget == 0 || state.inUse + extra <= state.budget;
}

// Makes room for extra more bytes under the budget: purges, then asks the grow-zone procedure.
bool Reserve(Size extra)
{
    MemoryState& state = State();
    if (Fits(extra))
        return true;
    PurgeHandles(state.inUse + extra - state.budget);
    for (int call = 0; !Fits(extra) && call < kMaxGrowZoneCalls; ++call) {
        if (!state.growZone || state.inGrowZone)
            return false;
        // The procedure is told the size of the block asked for, as on the Mac; it may throw.
        struct GrowZoneGuard {
            bool& flag;
            explicit GrowZoneGuard(bool& f) : flag(f) { flag = true; }
            ~GrowZoneGuard() { flag = false; }
        } guard(state.inGrowZone);
        long freed = state.growZone(extra);
        if (freed <= 0)
            return Fits(extra);
    }
    return Fits(extra);
}

// Allocates a block of byteCount bytes with its header, counted against the budget.
char* AllocateBlock(Size byteCount, HandleRecord* owner, UInt64 magic, bool clear)
{
    if (byteCount < 0) {
        SetError(memSCErr);
        return nullptr;
    }
    if (!Reserve(byteCount)) {
        SetError(memFullErr);
        return nullptr;
    }
    void* raw = AllocateMemory(byteCount, clear);
    if (!raw) {
        SetError(memFullErr);
        return nullptr;
    }
    BlockHeader* header = static_cast<BlockHeader*>(raw);
    header->owner = owner;
    header->size = byteCount;
    header->magic = magic;
    State().inUse += byteCount;
    SetError(noErr);
    return reinterpret_cast<char*>(header + 1);
}

void FreeBlock(void* bytes)
{
    if (!bytes)
        return;
    BlockHeader* header = HeaderOf(bytes);
    State().inUse -= header->size;
    header->magic = 0;
    FreeMemory(header);
}

// Changes the size of a block in place or by moving it; nullptr when it cannot.
char* ResizeBlock(char* bytes, Size newSize)
{
    BlockHeader* header = HeaderOf(bytes);
    Size oldSize = header->size;
    if (newSize > oldSize && !Reserve(newSize - oldSize))
        return nullptr;
    void* raw = ResizeMemory(header, newSize);
    if (!raw)
        return nullptr;
    header = static_cast<BlockHeader*>(raw);
    header->size = newSize;
    State().inUse += newSize - oldSize;
    return reinterpret_cast<char*>(header + 1);
}

Handle MakeHandle(Size byteCount, bool clear)
{
    MemoryState& state = State();
    std::lock_guard guard(state.lock);
    HandleRecord* record = state.handles.Allocate();
    if (!record) {
        SetError(memFullErr);
        return nullptr;
    }
    record->master = AllocateBlock(byteCount, record, kHandleBlockMagic, clear);
    if (!record->master) {
        state.handles.Release(record);
        return nullptr;
    }
    record->size = byteCount;
    return reinterpret_cast<Handle>(record);
}

Ptr MakePtr(Size byteCount, bool clear)
{
    MemoryState& state = State();
    std::lock_guard guard(state.lock);
    char* bytes = AllocateBlock(byteCount, nullptr, kPtrBlockMagic, clear);
    if (bytes)
        state.pointers.Insert(bytes);
    return bytes;
}

} // namespace

OSErr MemError()
{
    return tMemError;
}

Handle NewHandle(Size byteCount)
{
    return MakeHandle(byteCount, false);
}

Handle NewHandleClear(Size byteCount)
{
    return MakeHandle(byteCount, true);
}

Handle NewHandleSys(Size byteCount)
{
    return MakeHandle(byteCount, false);
}

Handle NewHandleSysClear(Size byteCount)
{
    return MakeHandle(byteCount, true);
}

Handle NewEmptyHandle()
{
    MemoryState& state = State();
    std::lock_guard guard(state.lock);
    HandleRecord* record = state.handles.Allocate();
    SetError(record ? OSErr(noErr) : OSErr(memFullErr));
    return reinterpret_cast<Handle>(record);
}

Handle TempNewHandle(Size byteCount, OSErr* resultCode)
{
    Handle h = NewHandle(byteCount);
    if (resultCode)
        *resultCode = MemError();
    return h;
}

void DisposeHandle(Handle h)
{
    if (!h) {
        SetError(noErr);
        return;
    }
    MemoryState& state = State();
    std::lock_guard guard(state.lock);
    HandleRecord* record = LiveRecord(h);
    if (!record)
        return;
    FreeBlock(record->master);
    state.handles.Release(record);
    if (state.protectedHandle == h)
        state.protectedHandle = nullptr;
    SetError(noErr);
}

Size GetHandleSize(Handle h)
{
    HandleRecord* record = LiveRecord(h);
    if (!record)
        return 0;
    SetError(noErr);
    return record->master ? record->size : 0;
}

void SetHandleSize(Handle h, Size newSize)
{
    MemoryState& state = State();
    std::lock_guard guard(state.lock);
    HandleRecord* record = LiveRecord(h);
    if (!record)
        return;
    if (!record->master) {
        SetError(nilHandleErr);
        return;
    }
    if (newSize < 0) {
        SetError(memSCErr);
        return;
    }
    Handle saved = state.protectedHandle;
    state.protectedHandle = h;
    char* bytes = ResizeBlock(record->master, newSize);
    state.protectedHandle = saved;
    if (!bytes) {
        SetError(memFullErr);
        return;
    }
    record->master = bytes;
    record->size = newSize;
    SetError(noErr);
}

namespace {

void ChangeState(Handle h, UInt8 set, UInt8 clear)
{
    std::lock_guard guard(State().lock);
    HandleRecord* record = LiveRecord(h);
    if (!record)
        return;
    record->state = UInt8((record->state & ~clear) | set);
    SetError(noErr);
}

} // namespace

void HLock(Handle h)
{
    ChangeState(h, kHandleLockedMask, 0);
}

void HLockHi(Handle h)
{
    HLock(h);
}

void HUnlock(Handle h)
{
    ChangeState(h, 0, kHandleLockedMask);
}

void MoveHHi(Handle h)
{
    ChangeState(h, 0, 0);
}

HandleState HGetState(Handle h)
{
    HandleRecord* record = LiveRecord(h);
    if (!record)
        return 0;
    SetError(noErr);
    return HandleState(record->state);
}

void HSetState(Handle h, HandleState flags)
{
    UInt8 mask = kHandleLockedMask | kHandlePurgeableMask | kHandleIsResourceMask;
    ChangeState(h, UInt8(flags) & mask, mask);
}

void HPurge(Handle h)
{
    ChangeState(h, kHandlePurgeableMask, 0);
}

void HNoPurge(Handle h)
{
    ChangeState(h, 0, kHandlePurgeableMask);
}

void HSetRBit(Handle h)
{
    ChangeState(h, kHandleIsResourceMask, 0);
}

void HClrRBit(Handle h)
{
    ChangeState(h, 0, kHandleIsResourceMask);
}

void EmptyHandle(Handle h)
{
    std::lock_guard guard(State().lock);
    HandleRecord* record = LiveRecord(h);
    if (!record)
        return;
    if (record->state & kHandleLockedMask) {
        SetError(memPurErr);
        return;
    }
    FreeBlock(record->master);
    record->master = nullptr;
    record->size = 0;
    SetError(noErr);
}

void ReallocateHandle(Handle h, Size byteCount)
{
    std::lock_guard guard(State().lock);
    HandleRecord* record = LiveRecord(h);
    if (!record)
        return;
    if (record->state & kHandleLockedMask) {
        SetError(memPurErr);
        return;
    }
    FreeBlock(record->master);
    record->master = nullptr;
    record->size = 0;
    char* bytes = AllocateBlock(byteCount, record, kHandleBlockMagic, false);
    if (!bytes)
        return;
    record->master = bytes;
    record->size = byteCount;
    record->state &= UInt8(~kHandlePurgeableMask);
}

Handle RecoverHandle(Ptr p)
{
    if (!p) {
        SetError(nilHandleErr);
        return nullptr;
    }
    MemoryState& state = State();
    std::lock_guard guard(state.lock);
    Handle found = nullptr;
    state.handles.ForEach([&](HandleRecord& record) {
        if (record.master == p)
            found = reinterpret_cast<Handle>(&record);
    });
    if (found)
        SetError(noErr);
    else
        SetError(memAZErr);
    return found;
}

OSErr HandToHand(Handle* theHndl)
{
    if (!theHndl || !*theHndl || !**theHndl)
        return SetError(nilHandleErr);
    Size size = GetHandleSize(*theHndl);
    if (MemError() != noErr)
        return MemError();
    Handle copy = NewHandle(size);
    if (!copy)
        return MemError();
    std::memcpy(*copy, **theHndl, size_t(size));
    *theHndl = copy;
    return SetError(noErr);
}

OSErr HandAndHand(Handle hand1, Handle hand2)
{
    if (!hand1 || !*hand1)
        return SetError(nilHandleErr);
    Size size1 = GetHandleSize(hand1);
    return PtrAndHand(*hand1, hand2, size1);
}

OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, long size)
{
    if (!dstHndl || size < 0)
        return SetError(paramErr);
    Handle h = NewHandle(size);
    if (!h)
        return MemError();
    if (size)
        std::memcpy(*h, srcPtr, size_t(size));
    *dstHndl = h;
    return SetError(noErr);
}

OSErr PtrToXHand(const void* srcPtr, Handle dstHndl, long size)
{
    if (size < 0)
        return SetError(paramErr);
    SetHandleSize(dstHndl, size);
    if (MemError() != noErr)
        return MemError();
    if (size)
        std::memmove(*dstHndl, srcPtr, size_t(size));
    return SetError(noErr);
}

OSErr PtrAndHand(const void* ptr1, Handle hand2, long size)
{
    if (size < 0)
        return SetError(paramErr);
    Size oldSize = GetHandleSize(hand2);
    if (MemError() != noErr)
        return MemError();
    // ptr1 may lie inside hand2, whose bytes may move when it grows.
    std::vector<char> bytes(static_cast<const char*>(ptr1), static_cast<const char*>(ptr1) + size);
    SetHandleSize(hand2, oldSize + size);
    if (MemError() != noErr)
        return MemError();
    if (size)
        std::memcpy(*hand2 + oldSize, bytes.data(), size_t(size));
    return SetError(noErr);
}

long Munger(Handle h, long offset, const void* ptr1, long len1, const void* ptr2, long len2)
{
    Size size = GetHandleSize(h);
    if (MemError() != noErr || offset < 0 || offset > size)
        return -1;
    if (ptr1) {
        if (len1 < 0)
            return -1;
        const char* begin = *h + offset;
        const char* end = *h + size;
        const char* found = std::search(begin, end, static_cast<const char*>(ptr1), static_cast<const char*>(ptr1) + len1);
        if (found == end && len1 > 0)
            return -1;
        offset = long(found - *h);
    } else if (len1 < 0 || offset + len1 > size) {
        len1 = long(size - offset);
    }
    if (!ptr2)
        return offset;
    if (len2 < 0)
        return -1;
    std::vector<char> replacement(static_cast<const char*>(ptr2), static_cast<const char*>(ptr2) + len2);
    Size newSize = size - len1 + len2;
    if (newSize > size) {
        SetHandleSize(h, newSize);
        if (MemError() != noErr)
            return -1;
    }
    std::memmove(*h + offset + len2, *h + offset + len1, size_t(size - offset - len1));
    if (len2)
        std::memcpy(*h + offset, replacement.data(), size_t(len2));
    if (newSize < size)
        SetHandleSize(h, newSize);
    return offset + len2;
}

Ptr NewPtr(Size byteCount)
{
    return MakePtr(byteCount, false);
}

Ptr NewPtrClear(Size byteCount)
{
    return MakePtr(byteCount, true);
}

Ptr NewPtrSys(Size byteCount)
{
    return MakePtr(byteCount, false);
}

Ptr NewPtrSysClear(Size byteCount)
{
    return MakePtr(byteCount, true);
}

namespace {

bool IsLivePtr(Ptr p)
{
    if (!p) {
        SetError(nilHandleErr);
        return false;
    }
    if (!State().pointers.Contains(p)) {
        SetError(memWZErr);
        return false;
    }
    return true;
}

} // namespace

void DisposePtr(Ptr p)
{
    if (!p) {
        SetError(noErr);
        return;
    }
    MemoryState& state = State();
    std::lock_guard guard(state.lock);
    if (!IsLivePtr(p))
        return;
    state.pointers.Erase(p);
    FreeBlock(p);
    SetError(noErr);
}

Size GetPtrSize(Ptr p)
{
    std::lock_guard guard(State().lock);
    if (!IsLivePtr(p))
        return 0;
    SetError(noErr);
    return HeaderOf(p)->size;
}

void SetPtrSize(Ptr p, Size newSize)
{
    std::lock_guard guard(State().lock);
    if (!IsLivePtr(p))
        return;
    if (newSize < 0) {
        SetError(memSCErr);
        return;
    }
    // A pointer block never moves: it can only shrink, or grow into room it already has.
    BlockHeader* header = HeaderOf(p);
    if (newSize > header->size) {
        SetError(memFullErr);
        return;
    }
    State().inUse -= header->size - newSize;
    header->size = newSize;
    SetError(noErr);
}

void BlockMove(const void* srcPtr, void* destPtr, Size byteCount)
{
    if (byteCount > 0)
        std::memmove(destPtr, srcPtr, size_t(byteCount));
}

void BlockMoveData(const void* srcPtr, void* destPtr, Size byteCount)
{
    BlockMove(srcPtr, destPtr, byteCount);
}

void BlockZero(void* destPtr, Size byteCount)
{
    if (byteCount > 0)
        std::memset(destPtr, 0, size_t(byteCount));
}

void MoreMasters() {}

void MaxApplZone() {}

namespace {

// What can still be allocated: the budget's remainder, or a large nominal figure when unlimited.
long Available()
{
    constexpr long kUnlimited = 0x7FFFFFF0L;
    MemoryState& state = State();
    std::lock_guard guard(state.lock);
    if (state.budget == 0)
        return kUnlimited;
    return long(std::max<Size>(0, state.budget - state.inUse));
}

} // namespace

long FreeMem()
{
    return Available();
}

long MaxBlock()
{
    return Available();
}

Size MaxMem(Size* grow)
{
    if (grow)
        *grow = 0;
    return Available();
}

long TempFreeMem()
{
    return Available();
}

Size TempMaxMem(Size* grow)
{
    return MaxMem(grow);
}

Size CompactMem(Size)
{
    return Available();
}

void PurgeMem(Size cbNeeded)
{
    MemoryState& state = State();
    std::lock_guard guard(state.lock);
    Size freed = PurgeHandles(cbNeeded > 0 ? cbNeeded : state.inUse);
    SetError(freed >= cbNeeded ? OSErr(noErr) : OSErr(memFullErr));
}

void PurgeSpace(long* total, long* contig)
{
    long available = Available();
    if (total)
        *total = available;
    if (contig)
        *contig = available;
}

void SetGrowZone(GrowZoneUPP growZone)
{
    std::lock_guard guard(State().lock);
    State().growZone = growZone;
}

GrowZoneUPP NewGrowZoneUPP(GrowZoneProcPtr userRoutine)
{
    return userRoutine;
}

void DisposeGrowZoneUPP(GrowZoneUPP) {}

Handle GZSaveHnd()
{
    return State().protectedHandle;
}

namespace toolbox {

void SetMemoryBudget(Size bytes)
{
    std::lock_guard guard(State().lock);
    State().budget = bytes < 0 ? 0 : bytes;
}

Size MemoryBudget()
{
    return State().budget;
}

Size MemoryInUse()
{
    std::lock_guard guard(State().lock);
    return State().inUse;
}

bool IsValidHandle(Handle h)
{
    return h && State().handles.Contains(RecordOf(h));
}

bool IsPurged(Handle h)
{
    return IsValidHandle(h) && *h == nullptr;
}

} // namespace toolbox
