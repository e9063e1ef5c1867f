#pragma once

#include "controls/CBetterDigitalDisplay.h"
#include "toolbox/base/DateTimeUtils.h"

// A clock on the text read-out: the time of day with a blinking colon, an am or pm mark and an hourly chime
// (modes 0 and 1), or a time given in microseconds (mode 2 a time of day to the millisecond, 3 and above an
// elapsed time). It changes only when its owner calls UpdateTimeDisplay or SetMicroSecsTime.
class CDigitalClock : public CBetterDigitalDisplay {
public:
    enum : short { kTimeOfDayWithMark = 0, kTimeOfDay = 1, kGivenTimeOfDay = 2, kElapsedTime = 3 };

    CDigitalClock(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);

    virtual void SetMode(short mode);
    virtual short GetMode();
    // Called from the owner's idle time: blinks the colon every 30 ticks and follows the system clock.
    virtual void UpdateTimeDisplay();
    virtual void SetColonFlash(bool flash);
    virtual void Chime();
    virtual void SetMicroSecsTime(const long long& microseconds);

    void Draw(const Rect* area) override;

protected:
    // The text of the time of day now, with blanks in place of the colons while they are hidden.
    void FormatTimeOfDay(UInt32 seconds);

    long long time;
    short mode;
    Boolean colonFlash;
    Boolean colonVisible;
    Boolean amPmMark;
    DateTimeRec lastDateTime;
    UInt32 lastTick;
};
