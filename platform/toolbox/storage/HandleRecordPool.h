#pragma once

// The records behind handles, kept in large aligned slabs rather than one heap block each. A handle is the
// address of its record, so the records of the handles made together (an image's port, pixel map, colour
// table and regions) lie side by side and are disposed of together from the same few cache lines; telling a
// live handle from a stray pointer costs a look at the slab table, which stays small and warm, instead of a
// probe into a table of every handle. Records are reused, never given back: the slabs live as long as the
// program, as master-pointer blocks did.
//
// Allocate and Release must be called under one lock (the Memory Manager's); Contains may be called from any
// thread at any time without it: the slabs are found through a table that is only ever added to, each entry
// published after its slab's records are made.

#include "toolbox/base/MacTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace toolbox {

// The master pointer comes first: a Handle is the address of this record.
struct HandleRecord {
    Ptr master = nullptr;
    Size size = 0;
    UInt8 state = 0;
    std::atomic<bool> live = false; // read without the lock by Contains

    // Clears the fields of a record taken or given back.
    void Reset(bool isLive);
};

class HandleRecordPool {
public:
    HandleRecordPool() = default;
    ~HandleRecordPool();
    HandleRecordPool(const HandleRecordPool&) = delete;
    HandleRecordPool& operator=(const HandleRecordPool&) = delete;

    // A cleared live record, or nullptr when there is no memory for another slab.
    HandleRecord* Allocate();
    // Takes back a record of Allocate; it is no longer live.
    void Release(HandleRecord* record);
    // True when p is the address of a live record of this pool; p is never read unless it lies in a slab.
    // Needs no lock; inline, as every handle operation asks it.
    bool Contains(const void* p) const { return HasSlab(SlabOf(p)) && IsLiveRecordIn(p, SlabOf(p)); }
    // The start of the slab p would lie in.
    static std::uintptr_t SlabOf(const void* p)
    {
        return reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(kSlabBytes - 1);
    }
    // Whether base is a slab of this pool; needs no lock.
    bool HasSlab(std::uintptr_t base) const
    {
        const std::uintptr_t slab = base >> kSlabShift;
        if (!leaves || slab >> kLeafShift >= kLeaves)
            return false;
        const Leaf* leaf = leaves[slab >> kLeafShift].load(std::memory_order_acquire);
        if (!leaf)
            return false;
        const std::uintptr_t bit = slab & (kLeafSlabs - 1);
        return (leaf->words[bit / 64].load(std::memory_order_acquire) >> (bit % 64)) & 1;
    }
    // Whether p, in the slab at base that HasSlab has found, is the address of a live record.
    static bool IsLiveRecordIn(const void* p, std::uintptr_t base)
    {
        std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(p) - base;
        if (offset % sizeof(HandleRecord) != 0 || offset / sizeof(HandleRecord) >= kRecordsPerSlab)
            return false;
        return static_cast<const HandleRecord*>(p)->live.load(std::memory_order_relaxed);
    }
    size_t LiveCount() const { return liveCount; }

    // Calls visit (record) for every live record, slab by slab in address order within each slab; visit may
    // change the record's fields but not release it.
    template <class Visit> void ForEach(Visit visit)
    {
        for (HandleRecord* slab : slabs) {
            for (size_t index = 0; index < kRecordsPerSlab; ++index) {
                if (slab[index].live.load(std::memory_order_relaxed))
                    visit(slab[index]);
            }
        }
    }

private:
    static constexpr int kSlabShift = 16;
    static constexpr size_t kSlabBytes = size_t(1) << kSlabShift;
    static constexpr size_t kRecordsPerSlab = kSlabBytes / sizeof(HandleRecord);
    // The slab table: a bit for every slab-sized piece of the address space below 2^kAddressBits, in leaves of
    // kLeafSlabs bits made as the slabs come.
    static constexpr int kAddressBits = 48;
    static constexpr int kLeafShift = 16;
    static constexpr size_t kLeafSlabs = size_t(1) << kLeafShift;
    static constexpr size_t kLeaves = size_t(1) << (kAddressBits - kSlabShift - kLeafShift);
    struct Leaf {
        std::atomic<std::uint64_t> words[kLeafSlabs / 64];
    };

    bool AddSlab();
    // Marks the slab at base in the table; false when there is no memory for its leaf or base lies beyond it.
    bool MarkSlab(std::uintptr_t base);

    std::vector<HandleRecord*> slabs;
    std::atomic<Leaf*>* leaves = nullptr; // kLeaves of them, made with the first slab
    HandleRecord* freeList = nullptr; // linked through the master pointers of released records
    size_t liveCount = 0;
};

} // namespace toolbox
