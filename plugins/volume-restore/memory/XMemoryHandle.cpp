/*
 * Implements shared storage with copy-on-write: a handle registers with its block, and the last to
 * leave deletes it. Locking a handle locks its block too, and a write lock first separates
 * sharers. Changing blocks requires an unlocked handle, since pointers obtained under a lock
 * belong to the old block.
 */
#include "XMemoryHandle.h"

#include "XLock.h"
#include "XMemoryBlock.h"
#include "XMemoryManager.h"

#include "foundation/FailureReporting.h"
#include "toolbox/base/ParallelFor.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies and clears of large blocks run on every processor, a megabyte a piece.
constexpr long kPieceBytes = 1L << 20;

template <typename Work> void ForEachPiece(std::size_t bytes, const Work& work)
{
    // Rounds up, so 2.5 MB makes three pieces, the last of 524288 bytes, and 0 bytes makes none.
    const long pieces = long((bytes + kPieceBytes - 1) / kPieceBytes);
    toolbox::ParallelFor(pieces, 1, [&](long first, long last) {
        const std::size_t begin = std::size_t(first) * kPieceBytes;
        work(begin, std::min(bytes, std::size_t(last) * kPieceBytes) - begin);
    });
}

} // namespace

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
    // Separation comes before both counts: it may assign a new block to this handle, which
    // operator= refuses while lockCount is not 0, and the lock must then fall on that new block.
    if (IsWriteMode(mode))
        block->PrepareForWriteLock(*this);
    XLockable::LockFor(*block, mode);
    // Raised last, so a block lock that throws leaves the handle unlocked.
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
    // Locking dest may move either handle to another block, so the write lock comes before the
    // read lock and the pointers are fetched after both.
    XLock destLock(dest, kWriteLock);
    XLock sourceLock(*this, kReadLock);
    const std::size_t count = std::min(GetSize(), dest.GetSize());
    if (count == 0)
        return;
    auto* to = static_cast<unsigned char*>(dest.GetData());
    const auto* from = static_cast<const unsigned char*>(GetData());
    if (to == from)
        return;
    // Two handles of one block share its bytes; distinct blocks never overlap, so pieces may go in any order.
    ForEachPiece(count, [&](std::size_t at, std::size_t length) { std::memcpy(to + at, from + at, length); });
}

void XMemoryHandle::Clear(unsigned char value)
{
    XLock lock(*this, kWriteLock);
    // Fetched after the write lock, so sharers keep their old bytes.
    auto* bytes = static_cast<unsigned char*>(GetData());
    ForEachPiece(GetSize(), [&](std::size_t at, std::size_t length) { std::memset(bytes + at, value, length); });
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
