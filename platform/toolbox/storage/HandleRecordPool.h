#pragma once

// The records behind handles, kept in large aligned slabs rather than one heap block each. A handle is the
// address of its record, so the records of the handles made together (an image's port, pixel map, colour
// table and regions) lie side by side and are disposed of together from the same few cache lines; telling a
// live handle from a stray pointer costs a look at the slab table, which stays small and warm, instead of a
// probe into a table of every handle. Records are reused, never given back: the slabs live as long as the
// program, as master-pointer blocks did.

#include "toolbox/base/FlatPointerMap.h"
#include "toolbox/base/MacTypes.h"

#include <cstddef>
#include <vector>

namespace toolbox {

// The master pointer comes first: a Handle is the address of this record.
struct HandleRecord {
    Ptr master = nullptr;
    Size size = 0;
    UInt8 state = 0;
    bool live = false;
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
    bool Contains(const void* p) const;
    size_t LiveCount() const { return liveCount; }

    // Calls visit (record) for every live record, slab by slab in address order within each slab; visit may
    // change the record's fields but not release it.
    template <class Visit> void ForEach(Visit visit)
    {
        for (HandleRecord* slab : slabs) {
            for (size_t index = 0; index < kRecordsPerSlab; ++index) {
                if (slab[index].live)
                    visit(slab[index]);
            }
        }
    }

private:
    static constexpr size_t kSlabBytes = size_t(64) << 10;
    static constexpr size_t kRecordsPerSlab = kSlabBytes / sizeof(HandleRecord);

    bool AddSlab();

    std::vector<HandleRecord*> slabs;
    FlatPointerMap<NoValue> slabBases;
    HandleRecord* freeList = nullptr; // linked through the master pointers of released records
    size_t liveCount = 0;
};

} // namespace toolbox
