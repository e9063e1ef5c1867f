#pragma once

#include "foundation/CBureaucrat.h"
#include "foundation/TCL_CClassInfo.h"
#include "toolbox/events/Timer.h"

// A chronometer and count-down made from one Time Manager task, counting in milliseconds (units non-zero) or
// microseconds (units 0). The task has no routine: nothing runs when it falls due.
class CTMTimer : public CBureaucrat {
public:
    CTMTimer(CBureaucrat* supervisor, short units);
    ~CTMTimer() override;

    // Each answers 0, or the Memory Manager's error when the task record cannot be had.
    OSErr StartChrono();
    OSErr SetTimer(long delay);
    // -1 when no task runs; else computes the elapsed time and answers 0.
    long StopChrono();
    void Idle();
    SInt32 GetElapsed() const { return elapsed; }

private:
    // Replaces the running task by a new one primed for count.
    OSErr Prime(SInt32 count);
    void RemoveTask();
    // Elapsed microseconds from the remaining count of a task primed for the longest microsecond count.
    static SInt32 ElapsedMicroseconds(SInt32 remaining);

    SInt32 elapsed;
    TMTask* task;
    SInt16 units;
};

TCL_DECLARE_CLASS_INFO(CTMTimer)
