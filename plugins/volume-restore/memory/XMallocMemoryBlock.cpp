/*
 * Takes storage at the first lock and returns it at destruction, so later locks find the same
 * address.
 */
#include "XMallocMemoryBlock.h"

#include "XStorageCache.h"

#include "foundation/FailureReporting.h"

#include <new>

XMallocMemoryBlock::XMallocMemoryBlock(std::size_t bytes)
    : size(bytes)
{
}

XMallocMemoryBlock::~XMallocMemoryBlock()
{
    XStorageCache::Give(itsData, size);
}

void XMallocMemoryBlock::LockSelf(XLockMode mode) const
{
    XMemoryBlock::LockSelf(mode);
    if (itsData)
        return;
    itsData = XStorageCache::Take(size);
    if (!itsData) {
        // The base class has already counted this lock, and no Unlock follows a throw.
        --locks;
        throw std::bad_alloc();
    }
}

void* XMallocMemoryBlock::GetData() const
{
    CheckLocked();
    QX_ASSERT(itsData);
    return itsData;
}
