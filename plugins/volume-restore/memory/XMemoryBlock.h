#pragma once

// A block of storage shared by the handles that refer to it. The handle that leaves it last destroys it. A write
// lock through one of several sharers first separates the writer from the others (copy-on-write).

#include "XLockable.h"

#include <cstddef>
#include <vector>

class XMemoryHandle;

class XMemoryBlock : public XLockable {
public:
    XMemoryBlock() = default;
    XMemoryBlock(const XMemoryBlock&) = delete;
    XMemoryBlock& operator=(const XMemoryBlock&) = delete;
    ~XMemoryBlock() override;

    virtual void Reference(XMemoryHandle& handle) const;
    virtual void Unreference(XMemoryHandle& handle) const;
    virtual std::size_t GetSize() const = 0;
    virtual void* GetData() const = 0;

    // Run at the start of every write lock taken through a handle: afterwards the writer's block has no other
    // handle.
    void PrepareForWriteLock(const XMemoryHandle& writer) const;
    void CheckLocked() const;

    std::size_t GetReferenceCount() const { return references.size(); }
    long GetLockCount() const { return locks; }

protected:
    void LockSelf(XLockMode mode) const override;
    void UnlockSelf(XLockMode mode) const override;

    mutable long locks = 0;

private:
    mutable std::vector<XMemoryHandle*> references;
};
