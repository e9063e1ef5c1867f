#pragma once

// Date and Time Utilities. The clock counts seconds since 1904-01-01 00:00:00 in local time, as an
// unsigned 32-bit number (it wraps on 2040-02-06 06:28:16); the long forms count in 64 bits. The
// conversions between seconds and dates are plain calendar arithmetic; only reading the clock involves
// the time zone. The texts are the U.S. English forms.

#include "toolbox/base/MacTypes.h"

typedef SInt64 LongDateTime;

struct DateTimeRec {
    short year;
    short month;
    short day;
    short hour;
    short minute;
    short second;
    short dayOfWeek; // 1 = Sunday
};

union LongDateRec {
    struct {
        short era;
        short year;
        short month;
        short day;
        short hour;
        short minute;
        short second;
        short dayOfWeek;
        short dayOfYear;
        short weekOfYear;
        short pm;
        short res1;
        short res2;
        short res3;
    } ld;
    short list[14];
    struct {
        short eraAlt;
        DateTimeRec oldDate;
    } od;
};

typedef SInt8 DateForm;
enum {
    shortDate = 0, // 12/16/26
    longDate = 1, // Wednesday, December 16, 2026
    abbrevDate = 2 // Wed, Dec 16, 2026
};

void GetDateTime(UInt32* secs);
OSErr ReadDateTime(UInt32* time);
void GetTime(DateTimeRec* d);

void SecondsToDate(UInt32 secs, DateTimeRec* d);

// Fields out of range carry over (month 13 is January of the next year, day 0 the last day of the
// month before ...). The day of the week is ignored. Dates outside 1904-2040 wrap.
void DateToSeconds(const DateTimeRec* d, UInt32* secs);

void LongSecondsToDate(const LongDateTime* lSecs, LongDateRec* lDate);
void LongDateToSeconds(const LongDateRec* lDate, LongDateTime* lSecs);

// dateTime is taken as unsigned 32-bit seconds. The international resource handle is not used.
void DateString(long dateTime, DateForm longFlag, Str255 result, Handle intlHandle);

// "3:04 PM", with seconds "3:04:05 PM".
void TimeString(long dateTime, Boolean wantSeconds, Str255 result, Handle intlHandle);
