#include "XMallocMemoryBlock.h"

#include "foundation/FailureReporting.h"

#include <fftw3.h>

#include <new>

XMallocMemoryBlock::XMallocMemoryBlock(std::size_t bytes)
    : size(bytes)
{
}

XMallocMemoryBlock::~XMallocMemoryBlock()
{
    if (itsData)
        fftwf_free(itsData);
}

void XMallocMemoryBlock::LockSelf(XLockMode mode) const
{
    XMemoryBlock::LockSelf(mode);
    if (itsData)
        return;
    // A block of size 0 still gets a valid address.
    itsData = fftwf_malloc(size == 0 ? 1 : size);
    if (!itsData) {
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
