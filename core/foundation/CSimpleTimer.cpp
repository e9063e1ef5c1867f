#include "foundation/CSimpleTimer.h"

#include "toolbox/base/Clock.h"

namespace {

constexpr SInt32 kMilliseconds = 1;

} // namespace

CSimpleTimer::CSimpleTimer(CBureaucrat* supervisor, short units)
    : CBureaucrat(supervisor)
    , start(0)
    , deadline(0)
    , units(units)
{
}

SInt64 CSimpleTimer::InUnits(SInt64 microseconds) const
{
    return units == kMilliseconds ? microseconds / 1000 : microseconds;
}

long CSimpleTimer::StartChrono()
{
    start = toolbox::UpTimeMicroseconds();
    return 0;
}

long CSimpleTimer::StopChrono()
{
    return 0;
}

long long CSimpleTimer::ElapsedTimeLongLong()
{
    return InUnits(SInt64(toolbox::UpTimeMicroseconds() - start));
}

long CSimpleTimer::ElapsedTime()
{
    return SInt32(ElapsedTimeLongLong());
}

double CSimpleTimer::ElapsedTimeDouble()
{
    return double(ElapsedTimeLongLong());
}

long CSimpleTimer::SetTimer(long delay)
{
    return SetTimer((long long)delay);
}

long CSimpleTimer::SetTimer(long long delay)
{
    SInt64 microseconds = units == kMilliseconds ? SInt64(delay) * 1000 : SInt64(delay);
    deadline = toolbox::UpTimeMicroseconds() + UInt64(microseconds);
    return 0;
}

long CSimpleTimer::SetTimer(double delay)
{
    return SetTimer((long long)delay);
}

long long CSimpleTimer::GetTimeRemaining()
{
    return InUnits(SInt64(deadline - toolbox::UpTimeMicroseconds()));
}
