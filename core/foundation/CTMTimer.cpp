/*
 * Times an interval or a delay with a Time Manager task allocated afresh for each run. StartChrono
 * and SetTimer both go through Prime, which first drops any earlier task, so task is non-null only
 * while one is installed. StopChrono needs that task and turns its remaining count into the value
 * GetElapsed answers.
 */
#include "foundation/CTMTimer.h"

#include "toolbox/storage/MacMemory.h"

namespace {

constexpr SInt32 kDayInMilliseconds = 86400000;
constexpr SInt32 kLongestMicroseconds = SInt32(-2147483647 - 1);

QElemPtr Element(TMTask* task)
{
    return reinterpret_cast<QElemPtr>(task);
}

} // namespace

TCL_DEFINE_CLASS_INFO_AS(CTMTimer, CTMTimer(nullptr, 0))

CTMTimer::CTMTimer(CBureaucrat* supervisor, short units)
    : CBureaucrat(supervisor)
    , elapsed(0)
    , task(nullptr)
    , units(units)
{
}

CTMTimer::~CTMTimer()
{
    RemoveTask();
}

OSErr CTMTimer::StartChrono()
{
    elapsed = 0;
    return Prime(units ? kDayInMilliseconds : kLongestMicroseconds);
}

OSErr CTMTimer::SetTimer(long delay)
{
    // The Time Manager takes positive counts as milliseconds and negative ones as microseconds, so
    // a delay of 500 with units 0 is primed as -500.
    return Prime(units ? SInt32(delay) : SInt32(-delay));
}

long CTMTimer::StopChrono()
{
    if (!task)
        return -1;
    // RmvTime stores the unused time in tmCount, so the count is read after it and before the
    // record is freed.
    RmvTime(Element(task));
    SInt32 remaining = task->tmCount;
    elapsed = units ? kDayInMilliseconds - remaining : ElapsedMicroseconds(remaining);
    DisposePtr(reinterpret_cast<Ptr>(task));
    task = nullptr;
    return 0;
}

void CTMTimer::Idle()
{
}

OSErr CTMTimer::Prime(SInt32 count)
{
    RemoveTask();
    task = reinterpret_cast<TMTask*>(NewPtrClear(sizeof(TMTask)));
    if (!task)
        return MemError();
    InsXTime(Element(task));
    PrimeTime(Element(task), count);
    return noErr;
}

void CTMTimer::RemoveTask()
{
    if (!task)
        return;
    // The task must leave the Time Manager's queue before its memory goes.
    RmvTime(Element(task));
    DisposePtr(reinterpret_cast<Ptr>(task));
    task = nullptr;
}

SInt32 CTMTimer::ElapsedMicroseconds(SInt32 remaining)
{
    // What one prime-and-remove pair costs, measured the same way.
    TMTask calibration {};
    InsXTime(Element(&calibration));
    PrimeTime(Element(&calibration), kLongestMicroseconds);
    RmvTime(Element(&calibration));
    SInt32 cost = calibration.tmCount;
    // With cost -2147483640 (8 microseconds used) and remaining -2147482640, the result is 1000.
    if (remaining < 0)
        return SInt32(UInt32(remaining) - UInt32(cost));
    // Reported in milliseconds; 32-bit wrap-around arithmetic throughout.
    return SInt32((UInt32(remaining) - 2147483647u) * 1000u - (UInt32(cost) + 2147483648u));
}
