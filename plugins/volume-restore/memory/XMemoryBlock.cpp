/*
 * Counts a block's locks, lists the handles that share it and splits them before a write.
 * PrepareForWriteLock moves handles by assigning to them, which comes back into Reference and
 * Unreference.
 */
#include "XMemoryBlock.h"

#include "XMemoryHandle.h"

#include "foundation/FailureReporting.h"

#include <algorithm>

XMemoryBlock::~XMemoryBlock()
{
    XCHECK_IN_DESTRUCTOR(locks == 0);
    XCHECK_IN_DESTRUCTOR(references.size() == 0);
}

void XMemoryBlock::Reference(XMemoryHandle& handle) const
{
    references.push_back(&handle);
}

void XMemoryBlock::Unreference(XMemoryHandle& handle) const
{
    auto i = std::find(references.begin(), references.end(), &handle);
    QX_ASSERT(i != references.end());
    references.erase(i);
}

void XMemoryBlock::LockSelf(XLockMode) const
{
    QX_ASSERT(locks >= 0);
    ++locks;
}

void XMemoryBlock::UnlockSelf(XLockMode) const
{
    --locks;
    QX_ASSERT(locks >= 0);
}

void XMemoryBlock::CheckLocked() const
{
    QX_ASSERT(locks > 0);
}

void XMemoryBlock::PrepareForWriteLock(const XMemoryHandle& writer) const
{
    if (references.size() <= 1)
        return;
    // A copy, because each assignment below erases a handle from references.
    const std::vector<XMemoryHandle*> sharers = references;
    XMemoryHandle freshCopy(GetSize());
    writer.CopyDataTo(freshCopy);
    XMemoryHandle& theWriter = const_cast<XMemoryHandle&>(writer);
    if (!writer.IsLocked()) {
        // At least one other sharer remains, so the writer's leaving does not delete this block
        // while its method runs. When freshCopy goes at return, the writer is the new block's only
        // handle.
        theWriter = freshCopy;
        return;
    }
    // The writer's data pointer must stay valid, so the others move. Every one is checked before any moves, so
    // that a refusal leaves all sharers where they were.
    for (auto i = sharers.begin(); i != sharers.end(); ++i)
        if (*i != &writer)
            QX_ASSERT(!(**i).IsLocked());
    for (XMemoryHandle* sharer : sharers)
        if (sharer != &writer)
            *sharer = freshCopy;
}
