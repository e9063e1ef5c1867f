#pragma once

// The value-like handle through which volumes and matrix rows hold their storage. Copies share one block until
// one of them is write-locked; data is reachable only while the handle is locked.

#include "XLockable.h"

#include <cstddef>

class XMemoryBlock;

class XMemoryHandle : public XLockable {
public:
    explicit XMemoryHandle(std::size_t size);
    XMemoryHandle(const XMemoryHandle& other);
    XMemoryHandle& operator=(const XMemoryHandle& other);
    ~XMemoryHandle() override;

    // Copies the first min(both sizes) bytes into dest, under a write lock on dest and a read lock on this.
    virtual void CopyDataTo(XMemoryHandle& dest) const;
    virtual void Clear(unsigned char value);
    // Refers to a new block of the new size holding the first min(old, new) bytes; other sharers keep the old.
    virtual void Resize(std::size_t newSize);
    // Refers to a new, unallocated block of the same size, whose contents are not cleared.
    virtual void Empty();

    bool IsLocked() const { return lockCount != 0; }
    long GetLockCount() const { return lockCount; }
    std::size_t GetSize() const;
    // Only while locked.
    void* GetData() const;
    const XMemoryBlock* GetBlock() const { return block; }

protected:
    void LockSelf(XLockMode mode) const override;
    void UnlockSelf(XLockMode mode) const override;

private:
    void Refer(XMemoryBlock* newBlock);
    void Leave() noexcept(false);

    mutable XMemoryBlock* block = nullptr;
    mutable long lockCount = 0;
};
