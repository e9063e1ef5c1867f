#pragma once

#include "toolbox/storage/MacMemory.h"

// Locks a handle (moved high first when asked) for as long as it lives, then puts the handle's state back.
class HandleStateLock {
public:
    HandleStateLock(Handle h, bool moveHigh)
        : handle(h)
        , state(HGetState(h))
    {
        if (moveHigh)
            MoveHHi(h);
        HLock(h);
    }
    ~HandleStateLock() { HSetState(handle, state); }
    HandleStateLock(const HandleStateLock&) = delete;
    HandleStateLock& operator=(const HandleStateLock&) = delete;

private:
    Handle handle;
    SInt8 state;
};
