#pragma once

// The block kind the engine uses: its storage is allocated at the first lock, with the FFT library's alignment
// so that every volume can be transformed by plans made for another address, and kept until the block goes.

#include "XMemoryBlock.h"

class XMallocMemoryBlock : public XMemoryBlock {
public:
    explicit XMallocMemoryBlock(std::size_t size);
    ~XMallocMemoryBlock() override;

    std::size_t GetSize() const override { return size; }
    void* GetData() const override;
    bool HasStorage() const { return itsData != nullptr; }

protected:
    // Throws std::bad_alloc when the storage cannot be had, with the count as before.
    void LockSelf(XLockMode mode) const override;

private:
    mutable void* itsData = nullptr;
    const std::size_t size;
};
