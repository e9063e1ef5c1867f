#pragma once

// Keeps a memory handle locked for the length of a block, unless it was locked already.

#include "toolbox/base/MacTypes.h"

// Whether memory blocks never move or get purged behind the program's back, so that handles need no locking.
Boolean MemoryBlocksNeverMove();

class CHandleLocker {
public:
    explicit CHandleLocker(Handle h);
    virtual ~CHandleLocker() noexcept(false);
    CHandleLocker(const CHandleLocker&) = delete;
    CHandleLocker& operator=(const CHandleLocker&) = delete;

private:
    Handle fHandle;
    unsigned char fWasLocked;
};
