#pragma once

#include "toolbox/base/MacTypes.h"

// A deferred job that the application performs from its event loop: once after the current event (urgent) or
// at every idle pass until it cancels itself (idle).
class CChore {
public:
    CChore() = default;
    virtual ~CChore() = default;
    CChore(const CChore&) = delete;
    CChore& operator=(const CChore&) = delete;

    // maxSleep comes preset to the largest count; a chore that needs the loop back sooner lowers it (ticks).
    virtual void Perform(SInt32* maxSleep);
};
