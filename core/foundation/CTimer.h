#pragma once

#include "toolbox/base/MacTypes.h"

// A millisecond chronometer and count-down on the microsecond clock. Passive: every query reads the clock.
class CTimer {
public:
    // Starts the chronometer and sets the deadline delay milliseconds ahead.
    explicit CTimer(long long delay);

    // Restarts the chronometer; answers the new start (milliseconds).
    long long StartChrono();
    long long GetElapsedTime() const;
    // Restarts the chronometer too.
    void SetTimer(long long delay);
    // Negative once the deadline has passed.
    long long GetTimeRemaining() const;

private:
    SInt64 start;
    SInt64 deadline;
};
