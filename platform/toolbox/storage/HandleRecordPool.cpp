#include "toolbox/storage/HandleRecordPool.h"

#include <cstdlib>
#include <new>

namespace toolbox {

void HandleRecord::Reset(bool isLive)
{
    master = nullptr;
    size = 0;
    state = 0;
    live.store(isLive, std::memory_order_relaxed);
}

HandleRecordPool::~HandleRecordPool()
{
    for (HandleRecord* slab : slabs)
        std::free(slab);
    if (leaves) {
        for (size_t index = 0; index < kLeaves; ++index)
            std::free(leaves[index].load(std::memory_order_relaxed));
        std::free(leaves);
    }
}

bool HandleRecordPool::MarkSlab(std::uintptr_t base)
{
    const std::uintptr_t slab = base >> kSlabShift;
    if (slab >> kLeafShift >= kLeaves)
        return false;
    // calloc: the zeros are null pointers and clear bits, and the pages stay untouched until a slab lands there.
    if (!leaves && !(leaves = static_cast<std::atomic<Leaf*>*>(std::calloc(kLeaves, sizeof(std::atomic<Leaf*>)))))
        return false;
    std::atomic<Leaf*>& entry = leaves[slab >> kLeafShift];
    Leaf* leaf = entry.load(std::memory_order_relaxed);
    if (!leaf) {
        leaf = static_cast<Leaf*>(std::calloc(1, sizeof(Leaf)));
        if (!leaf)
            return false;
        entry.store(leaf, std::memory_order_release);
    }
    const std::uintptr_t bit = slab & (kLeafSlabs - 1);
    leaf->words[bit / 64].fetch_or(std::uint64_t(1) << (bit % 64), std::memory_order_release);
    return true;
}

bool HandleRecordPool::AddSlab()
{
    void* memory = std::aligned_alloc(kSlabBytes, kSlabBytes);
    if (!memory)
        return false;
    try {
        slabs.reserve(slabs.size() + 1);
    } catch (const std::bad_alloc&) {
        std::free(memory);
        return false;
    }
    auto* slab = new (memory) HandleRecord[kRecordsPerSlab];
    // The records are made before the slab is marked: Contains may look at them from then on.
    if (!MarkSlab(reinterpret_cast<std::uintptr_t>(memory))) {
        std::free(memory);
        return false;
    }
    slabs.push_back(slab);
    // Linked from the back, so that the slab is handed out in address order.
    for (size_t index = kRecordsPerSlab; index-- > 0;) {
        slab[index].master = reinterpret_cast<Ptr>(freeList);
        freeList = &slab[index];
    }
    return true;
}

HandleRecord* HandleRecordPool::Allocate()
{
    if (!freeList && !AddSlab())
        return nullptr;
    HandleRecord* record = freeList;
    freeList = reinterpret_cast<HandleRecord*>(record->master);
    record->Reset(true);
    ++liveCount;
    return record;
}

void HandleRecordPool::Release(HandleRecord* record)
{
    record->Reset(false);
    record->master = reinterpret_cast<Ptr>(freeList);
    freeList = record;
    --liveCount;
}

} // namespace toolbox
