#include "toolbox/storage/HandleRecordPool.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace toolbox {

HandleRecordPool::~HandleRecordPool()
{
    for (HandleRecord* slab : slabs)
        std::free(slab);
}

bool HandleRecordPool::AddSlab()
{
    void* memory = std::aligned_alloc(kSlabBytes, kSlabBytes);
    if (!memory)
        return false;
    try {
        slabs.reserve(slabs.size() + 1);
        slabBases.Insert(memory);
    } catch (const std::bad_alloc&) {
        std::free(memory);
        return false;
    }
    auto* slab = new (memory) HandleRecord[kRecordsPerSlab];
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
    *record = HandleRecord {};
    record->live = true;
    ++liveCount;
    return record;
}

void HandleRecordPool::Release(HandleRecord* record)
{
    *record = HandleRecord {};
    record->master = reinterpret_cast<Ptr>(freeList);
    freeList = record;
    --liveCount;
}

bool HandleRecordPool::Contains(const void* p) const
{
    auto address = reinterpret_cast<std::uintptr_t>(p);
    std::uintptr_t base = address & ~std::uintptr_t(kSlabBytes - 1);
    if (!slabBases.Contains(reinterpret_cast<const void*>(base)))
        return false;
    std::uintptr_t offset = address - base;
    if (offset % sizeof(HandleRecord) != 0 || offset / sizeof(HandleRecord) >= kRecordsPerSlab)
        return false;
    return reinterpret_cast<const HandleRecord*>(p)->live;
}

} // namespace toolbox
