#pragma once

#include "toolbox/base/MacTypes.h"

// Owns one Memory Manager handle: a copy duplicates the block, destruction disposes of it.
class CHandle {
public:
    CHandle();
    // Size 0 makes an empty handle; otherwise a block of size bytes, zero-filled when clear is set. The
    // allocation is not checked: the caller tests the handle.
    CHandle(long size, Boolean clear);
    CHandle(const CHandle& other);
    // Owns a duplicate of h, never h itself.
    explicit CHandle(Handle h);
    CHandle& operator=(const CHandle& other);
    ~CHandle();

    void Dispose();
    long GetSize() const;
    void SetSize(long size);
    void Realloc(long size);
    void Empty();
    void Lock();
    void Unlock();

    Handle GetHandle() const { return itsHandle; }
    operator Handle() const { return itsHandle; }

private:
    static Handle Duplicate(Handle h);

    Handle itsHandle;
};
