#include "foundation/CTimeStamp.h"

#include "foundation/Failure.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/DateTimeUtils.h"
#include "toolbox/base/MacErrors.h"

#include <cstdio>
#include <cstdlib>

TCL_DEFINE_CLASS_INFO(CTimeStamp)

SInt64 CTimeStamp::startupMS = 0;
UInt32 CTimeStamp::standardAbsFormat = 0x0280;
UInt32 CTimeStamp::standardRelFormat = 0x0CC0;

namespace {

constexpr SInt64 kMicrosPerSecond = 1000000;
constexpr SInt64 kMicrosPerMinute = 60 * kMicrosPerSecond;
constexpr SInt64 kMicrosPerHour = 60 * kMicrosPerMinute;
constexpr SInt64 kMicrosPerDay = 24 * kMicrosPerHour;
constexpr SInt64 kTicksPerSecond = 60;

// Signed 64-bit products that wrap instead of overflowing.
SInt64 WrappingProduct(SInt64 a, SInt64 b)
{
    return SInt64(UInt64(a) * UInt64(b));
}

SInt64 WrappingSum(SInt64 a, SInt64 b)
{
    return SInt64(UInt64(a) + UInt64(b));
}

SInt64 WrappingDifference(SInt64 a, SInt64 b)
{
    return SInt64(UInt64(a) - UInt64(b));
}

SInt64 FloorDivide(SInt64 a, SInt64 b)
{
    SInt64 quotient = a / b;
    return quotient - ((a % b != 0) && ((a < 0) != (b < 0)));
}

void AppendNumber(CBetterString& out, const char* format, unsigned long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    out += text;
}

// The fraction of a second (r microseconds) that the lowest fraction bit asks for, after a ".".
void AppendFraction(CBetterString& out, UInt64 r, UInt32 flags)
{
    if (flags & kTimeHundredths)
        AppendNumber(out, ".%02llu", r / 10000);
    else if (flags & kTimeMilliseconds)
        AppendNumber(out, ".%03llu", r / 1000);
    else if (flags & kTimeMicroseconds)
        AppendNumber(out, ".%06llu", r);
}

// The date in the form the lowest date bit selects; empty without one.
CBetterString DateText(SInt64 seconds, UInt32 flags)
{
    DateForm form;
    if (flags & kTimeLongDate)
        form = longDate;
    else if (flags & kTimeAbbrevDate)
        form = abbrevDate;
    else if (flags & kTimeShortDate)
        form = shortDate;
    else
        return CBetterString();
    Str255 text;
    DateString(long(UInt32(seconds)), form, text, nullptr);
    return CBetterString(text);
}

// Local midnight of the day that holds seconds. The long date calls keep this exact before 1904 and after 2040.
SInt64 MidnightOf(SInt64 seconds)
{
    LongDateTime longSeconds = seconds;
    LongDateRec date;
    LongSecondsToDate(&longSeconds, &date);
    date.ld.hour = 0;
    date.ld.minute = 0;
    date.ld.second = 0;
    LongDateTime midnight;
    LongDateToSeconds(&date, &midnight);
    return midnight;
}

void AppendDaysForm(CBetterString& out, UInt64 t, UInt32 flags)
{
    AppendNumber(out, "%llud ", t / kMicrosPerDay);
    t %= kMicrosPerDay;
    if (flags & kTimeHours)
        AppendNumber(out, "%lluh ", t / kMicrosPerHour);
    t %= kMicrosPerHour;
    if (flags & kTimeMinutes)
        AppendNumber(out, "%llum ", t / kMicrosPerMinute);
    t %= kMicrosPerMinute;
    if (!(flags & kTimeSeconds))
        return;
    AppendNumber(out, "%llu", t / kMicrosPerSecond);
    AppendFraction(out, t % kMicrosPerSecond, flags);
    out += "s";
}

void AppendClockForm(CBetterString& out, UInt64 t, UInt32 flags)
{
    if (flags & kTimeHours)
        AppendNumber(out, "%03llu", t / kMicrosPerHour);
    t %= kMicrosPerHour;
    if (flags & kTimeMinutes)
        AppendNumber(out, ":%02llu", t / kMicrosPerMinute);
    t %= kMicrosPerMinute;
    if (!(flags & kTimeSeconds))
        return;
    AppendNumber(out, ":%02llu", t / kMicrosPerSecond);
    AppendFraction(out, t % kMicrosPerSecond, flags);
}

} // namespace

CTimeStamp::CTimeStamp()
    : microseconds(0)
{
    UpdateTimestamp();
}

CTimeStamp::CTimeStamp(const SInt64& value)
    : microseconds(value)
{
}

CTimeStamp::CTimeStamp(const CTimeStamp& other)
    : CCollaborator(other)
    , microseconds(other.microseconds)
{
}

CTimeStamp::~CTimeStamp() = default;

SInt64 CTimeStamp::UpTimeNow()
{
    UnsignedWide now;
    Microseconds(&now);
    return SInt64((UInt64(now.hi) << 32) | now.lo);
}

void CTimeStamp::InitTimeStamps()
{
    UInt32 seconds = 0;
    ReadDateTime(&seconds);
    startupMS = SInt64(seconds) * kMicrosPerSecond - UpTimeNow();
}

void CTimeStamp::UpdateTimestamp()
{
    microseconds = WrappingSum(UpTimeNow(), startupMS);
}

SInt32 CTimeStamp::GetAbsTime() const
{
    return SInt32(WrappingProduct(WrappingDifference(microseconds, startupMS), kTicksPerSecond) / kMicrosPerSecond);
}

SInt32 CTimeStamp::GetRelTime() const
{
    return GetAbsTime();
}

// The up-time of the tick's start, so that GetAbsTime, which takes whole ticks toward zero, gives the tick back.
void CTimeStamp::SetDatum(SInt32 ticks)
{
    SInt64 magnitude = SInt64(toolbox::StartOfTick(UInt64(std::abs(SInt64(ticks)))));
    microseconds = WrappingSum(ticks < 0 ? -magnitude : magnitude, startupMS);
}

UInt32 CTimeStamp::GetTimeDate() const
{
    return UInt32(microseconds / kMicrosPerSecond);
}

void CTimeStamp::GetRelativeMicroseconds(SInt64& out, const CTimeStamp& base) const
{
    out = WrappingDifference(microseconds, base.microseconds);
}

CTimeStamp& CTimeStamp::operator=(const CTimeStamp& other)
{
    microseconds = other.microseconds;
    return *this;
}

CTimeStamp& CTimeStamp::operator+=(const CTimeStamp& other)
{
    microseconds = WrappingSum(microseconds, other.microseconds);
    return *this;
}

CTimeStamp& CTimeStamp::operator-=(const CTimeStamp& other)
{
    microseconds = WrappingDifference(microseconds, other.microseconds);
    return *this;
}

CTimeStamp& CTimeStamp::operator*=(const CTimeStamp& other)
{
    microseconds = WrappingProduct(microseconds, other.microseconds);
    return *this;
}

CTimeStamp& CTimeStamp::operator/=(const CTimeStamp& other)
{
    if (other.microseconds == 0)
        Failure(paramErr, 0);
    // The one quotient that does not fit wraps like a product.
    if (other.microseconds == -1)
        microseconds = WrappingDifference(0, microseconds);
    else
        microseconds /= other.microseconds;
    return *this;
}

CTimeStamp CTimeStamp::operator+(const CTimeStamp& other) const
{
    CTimeStamp result(*this);
    return result += other;
}

CTimeStamp CTimeStamp::operator-(const CTimeStamp& other) const
{
    CTimeStamp result(*this);
    return result -= other;
}

CTimeStamp CTimeStamp::operator*(const CTimeStamp& other) const
{
    CTimeStamp result(*this);
    return result *= other;
}

CTimeStamp CTimeStamp::operator/(const CTimeStamp& other) const
{
    CTimeStamp result(*this);
    return result /= other;
}

void CTimeStamp::FormatAbsTimeString(const SInt64& value, CBetterString& out, UInt32 flags)
{
    SInt64 seconds = FloorDivide(value, kMicrosPerSecond);
    CBetterString date = DateText(seconds, flags);
    out = "";
    if (flags & kTimeDateFirst) {
        out += date;
        out += " at ";
    }
    UInt64 r = UInt64(WrappingDifference(value, WrappingProduct(MidnightOf(seconds), kMicrosPerSecond)));
    AppendNumber(out, "%02llu", r / kMicrosPerHour);
    r %= kMicrosPerHour;
    AppendNumber(out, ":%02llu", r / kMicrosPerMinute);
    r %= kMicrosPerMinute;
    if (flags & kTimeSeconds) {
        AppendNumber(out, ":%02llu", r / kMicrosPerSecond);
        AppendFraction(out, r % kMicrosPerSecond, flags);
    }
    if (!(flags & kTimeDateFirst) && date.length() > 0) {
        out += " on ";
        out += date;
    }
}

void CTimeStamp::FormatRelTimeString(const SInt64& value, CBetterString& out, UInt32 flags)
{
    out = "";
    if (value < 0)
        out += "-";
    else if (value != 0)
        out += "+";
    // The magnitude, also of the most negative value.
    UInt64 t = value < 0 ? 0 - UInt64(value) : UInt64(value);
    if ((flags & kTimeDays) && (flags & kTimeRelative))
        AppendDaysForm(out, t, flags);
    else
        AppendClockForm(out, t, flags);
}

void CTimeStamp::FormatTimeString(const SInt64& value, CBetterString& out, UInt32 flags)
{
    if (flags & kTimeStandard)
        flags |= (flags & kTimeRelative) ? standardRelFormat : standardAbsFormat;
    if (flags & kTimeRelative)
        FormatRelTimeString(value, out, flags);
    else
        FormatAbsTimeString(value, out, flags);
}

void CTimeStamp::GetTimeString(CBetterString& out, UInt32 flags) const
{
    FormatTimeString(microseconds, out, flags);
}

void CTimeStamp::GetTimeString(StringPtr out, UInt32 flags) const
{
    CBetterString text;
    GetTimeString(text, flags);
    text.GetPStr(out);
}

void CTimeStamp::GetRelTimeString(CBetterString& out, const CTimeStamp& base, UInt32 flags) const
{
    flags |= kTimeRelative;
    if (flags & kTimeStandard)
        flags |= standardRelFormat;
    SInt64 difference;
    GetRelativeMicroseconds(difference, base);
    FormatRelTimeString(difference, out, flags);
}

void CTimeStamp::GetRelTimeString(StringPtr out, const CTimeStamp& base, UInt32 flags) const
{
    CBetterString text;
    GetRelTimeString(text, base, flags);
    text.GetPStr(out);
}
