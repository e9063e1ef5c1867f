#pragma once

// No other cooperative thread runs while one is held: a scope in which a thread may not be switched away from.
// They nest.

#include "toolbox/events/Threads.h"

class CCriticalSection {
public:
    CCriticalSection() { ThreadBeginCritical(); }
    ~CCriticalSection() { ThreadEndCritical(); }
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;
};
