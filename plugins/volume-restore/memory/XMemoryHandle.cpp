#include "XMemoryHandle.h"

#include "XLock.h"
#include "XMemoryBlock.h"
#include "XMemoryManager.h"

#include "foundation/FailureReporting.h"

#include <algorithm>
#include <cstring>

XMemoryHandle::XMemoryHandle(std::size_t size)
{
    Refer(XMemoryManager::MakeRegisteredBlock(size));
}

XMemoryHandle::XMemoryHandle(const XMemoryHandle& other)
    : XLockable()
{
    Refer(other.block);
}

XMemoryHandle& XMemoryHandle::operator=(const XMemoryHandle& other)
{
    QX_ASSERT(lockCount == 0);
    if (other.block == block)
        return *this;
    XMemoryBlock* newBlock = other.block;
    Leave();
    Refer(newBlock);
    return *this;
}

XMemoryHandle::~XMemoryHandle()
{
    XCHECK_IN_DESTRUCTOR(lockCount == 0);
    try {
        Leave();
    } catch (...) {
        // Already logged by the assertion that raised it.
    }
}

void XMemoryHandle::Refer(XMemoryBlock* newBlock)
{
    block = newBlock;
    block->Reference(*this);
}

void XMemoryHandle::Leave()
{
    XMemoryBlock* old = block;
    old->Unreference(*this);
    if (old->GetReferenceCount() == 0)
        delete old;
}

void XMemoryHandle::LockSelf(XLockMode mode) const
{
    if (IsWriteMode(mode))
        block->PrepareForWriteLock(*this);
    XLockable::LockFor(*block, mode);
    ++lockCount;
}

void XMemoryHandle::UnlockSelf(XLockMode mode) const
{
    --lockCount;
    XLockable::UnlockFor(*block, mode);
}

std::size_t XMemoryHandle::GetSize() const
{
    return block->GetSize();
}

void* XMemoryHandle::GetData() const
{
    return block->GetData();
}

void XMemoryHandle::CopyDataTo(XMemoryHandle& dest) const
{
    XLock destLock(dest, kWriteLock);
    XLock sourceLock(*this, kReadLock);
    const std::size_t count = std::min(GetSize(), dest.GetSize());
    if (count != 0)
        std::memmove(dest.GetData(), GetData(), count);
}

void XMemoryHandle::Clear(unsigned char value)
{
    XLock lock(*this, kWriteLock);
    std::memset(GetData(), value, GetSize());
}

void XMemoryHandle::Resize(std::size_t newSize)
{
    QX_ASSERT(lockCount == 0);
    XMemoryHandle resized(newSize);
    // Nothing to carry over: the new block stays unallocated until its first lock.
    if (std::min(newSize, GetSize()) != 0)
        CopyDataTo(resized);
    QX_ASSERT(lockCount == 0);
    *this = resized;
}

void XMemoryHandle::Empty()
{
    QX_ASSERT(lockCount == 0);
    XMemoryHandle emptied(GetSize());
    *this = emptied;
}
