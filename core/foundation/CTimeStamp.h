#pragma once

#include "foundation/CBetterString.h"
#include "foundation/CCollaborator.h"
#include "foundation/TCL_CClassInfo.h"

// The format flags of time texts; bits not listed are ignored.
enum : UInt32 {
    kTimeLongDate = 0x0001, // absolute: the date in the long form
    kTimeAbbrevDate = 0x0002, // absolute: the date in the abbreviated form
    kTimeShortDate = 0x0004, // absolute: the date in the short form
    kTimeDateFirst = 0x0008, // absolute: date, " at ", time; else time, " on ", date
    kTimeDays = 0x0010, // relative: whole days with unit letters (with kTimeRelative only)
    kTimeHours = 0x0020, // relative: show hours (an absolute time always shows them)
    kTimeMinutes = 0x0040, // relative: show minutes (an absolute time always shows them)
    kTimeSeconds = 0x0080, // show seconds; the fraction bits act only with it
    kTimeHundredths = 0x0100,
    kTimeMilliseconds = 0x0200,
    kTimeMicroseconds = 0x0400,
    kTimeRelative = 0x0800, // the value is a signed duration
    kTimeStandard = 0x2000 // add the standard relative or absolute format
};

// The time of an image: a signed count of microseconds. An absolute stamp counts from 1904-01-01 00:00:00
// local time; a stamp made by arithmetic is a plain duration. Stamps are not streamed: files that store
// them write the value themselves.
class CTimeStamp : public CCollaborator {
public:
    // The current time.
    CTimeStamp();
    explicit CTimeStamp(const SInt64& value);
    CTimeStamp(const CTimeStamp& other);
    ~CTimeStamp() override;

    // Ties the up-time clock to the date-time clock; called once at start-up before any stamp is made.
    static void InitTimeStamps();
    // Sets the stamp to the current time.
    void UpdateTimestamp();

    void GetMicroseconds(SInt64* out) const { *out = microseconds; }
    void SetMicroseconds(const SInt64* value) { microseconds = *value; }
    void SetMicroseconds(const SInt64& value) { microseconds = value; }

    // The stamp on the tick scale (1/60 s) of the running application's up-time clock.
    SInt32 GetAbsTime() const;
    SInt32 GetRelTime() const;
    // The inverse of `GetAbsTime`, for files that give only ticks.
    void SetDatum(SInt32 ticks);
    // Whole seconds since 1904, for the date utilities.
    UInt32 GetTimeDate() const;
    void GetRelativeMicroseconds(SInt64& out, const CTimeStamp& base) const;

    // Plain 64-bit arithmetic on the values: products wrap, quotients truncate toward zero. Dividing by a
    // stamp of value 0 fails with -50 and leaves the stamp as it was.
    CTimeStamp& operator=(const CTimeStamp& other);
    CTimeStamp& operator+=(const CTimeStamp& other);
    CTimeStamp& operator-=(const CTimeStamp& other);
    CTimeStamp& operator*=(const CTimeStamp& other);
    CTimeStamp& operator/=(const CTimeStamp& other);
    CTimeStamp operator+(const CTimeStamp& other) const;
    CTimeStamp operator-(const CTimeStamp& other) const;
    CTimeStamp operator*(const CTimeStamp& other) const;
    CTimeStamp operator/(const CTimeStamp& other) const;

    // Each replaces the contents of out.
    static void FormatAbsTimeString(const SInt64& value, CBetterString& out, UInt32 flags);
    static void FormatRelTimeString(const SInt64& value, CBetterString& out, UInt32 flags);
    // Resolves kTimeStandard, then formats relatively when kTimeRelative is set, else absolutely.
    static void FormatTimeString(const SInt64& value, CBetterString& out, UInt32 flags);

    void GetTimeString(CBetterString& out, UInt32 flags) const;
    void GetTimeString(StringPtr out, UInt32 flags) const;
    // This minus base, always as a relative duration.
    void GetRelTimeString(CBetterString& out, const CTimeStamp& base, UInt32 flags) const;
    void GetRelTimeString(StringPtr out, const CTimeStamp& base, UInt32 flags) const;

    // Up-time microseconds plus this give the absolute time.
    static SInt64 startupMS;
    static UInt32 standardAbsFormat;
    static UInt32 standardRelFormat;

private:
    static SInt64 UpTimeNow();

    SInt64 microseconds;
};

TCL_DECLARE_CLASS_INFO(CTimeStamp)
