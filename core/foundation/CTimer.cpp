#include "foundation/CTimer.h"

#include "toolbox/base/Clock.h"

namespace {

SInt64 NowMilliseconds()
{
    return SInt64(toolbox::UpTimeMicroseconds()) / 1000;
}

} // namespace

CTimer::CTimer(long long delay)
    : start(0)
    , deadline(0)
{
    SetTimer(delay);
}

long long CTimer::StartChrono()
{
    start = NowMilliseconds();
    return start;
}

long long CTimer::GetElapsedTime() const
{
    return NowMilliseconds() - start;
}

void CTimer::SetTimer(long long delay)
{
    deadline = StartChrono() + delay;
}

long long CTimer::GetTimeRemaining() const
{
    return deadline - NowMilliseconds();
}
