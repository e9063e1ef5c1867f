/*
 * Shows either the system clock or a time handed in, as text on the read-out it extends. In the
 * first two modes UpdateTimeDisplay polls the clock, and sets and redraws the text only when the
 * second or the colon has changed; SetMicroSecsTime formats and redraws on each call. lastDateTime
 * holds the time last shown and drives the second check, the chime and the am or pm mark.
 */
#include "controls/CDigitalClock.h"

#include "foundation/CTimeStamp.h"
#include "foundation/QXSound.h"
#include "toolbox/base/Clock.h"
#include "views/CDrawingEnvironment.h"
#include "views/RedrawPane.h"

namespace {

constexpr UInt32 kBlinkTicks = 30;
constexpr short kChimeSound = 132;
constexpr UInt32 kTimeOfDayFlags = kTimeHours | kTimeMinutes | kTimeSeconds;
constexpr UInt32 kMillisecondFlags = kTimeOfDayFlags | kTimeMilliseconds;
constexpr UInt32 kElapsedFlags = kMillisecondFlags | kTimeRelative;
constexpr short kMarkFont = 1; // the application font
constexpr short kMarkSize = 9;

} // namespace

CDigitalClock::CDigitalClock(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, SizingOption aHSizing, SizingOption aVSizing)
    : CBetterDigitalDisplay(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing)
    , time(0)
    , mode(kTimeOfDayWithMark)
    , colonFlash(true)
    , colonVisible(true)
    , amPmMark(true)
    , lastDateTime {}
    , lastTick(0)
{
    // Starting from the present time lets the first update compare with the real hour; from a
    // zeroed record it would chime at any hour but midnight.
    GetTime(&lastDateTime);
}

void CDigitalClock::SetMode(short newMode)
{
    if (newMode == mode)
        return;
    mode = newMode;
    Refresh();
}

short CDigitalClock::GetMode()
{
    return mode;
}

void CDigitalClock::SetColonFlash(bool flash)
{
    colonFlash = flash;
    if (!flash)
        colonVisible = true;
    Refresh();
}

void CDigitalClock::Chime()
{
    PlaySoundRes(kChimeSound);
}

void CDigitalClock::FormatTimeOfDay(UInt32 seconds)
{
    CBetterString text;
    CTimeStamp::FormatTimeString(SInt64(seconds) * 1000000, text, kTimeOfDayFlags);
    if (!colonVisible) {
        text.Replace(CBetterString(":"), CBetterString("|"));
        text.Replace(CBetterString(":"), CBetterString("|"));
    }
    SetValue(text);
}

void CDigitalClock::UpdateTimeDisplay()
{
    bool blinked = false;
    UInt32 now = TickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ticks, so the colon still blinks.
    if (colonFlash && now - lastTick >= kBlinkTicks) {
        colonVisible = !colonVisible;
        lastTick = now;
        blinked = true;
    }
    if (mode <= kTimeOfDay) {
        UInt32 seconds;
        GetDateTime(&seconds);
        DateTimeRec date;
        SecondsToDate(seconds, &date);
        if (!blinked && date.second == lastDateTime.second)
            return;
        FormatTimeOfDay(seconds);
        // Compared before lastDateTime is overwritten below, or no change of hour would ever be
        // seen.
        if (date.hour != lastDateTime.hour)
            Chime();
        lastDateTime = date;
        lastTick = now;
        RedrawPane(this);
    } else if (blinked) {
        RedrawPane(this);
    }
}

void CDigitalClock::SetMicroSecsTime(const long long& microseconds)
{
    time = microseconds;
    CBetterString text;
    // Modes 0 and 1 also take the elapsed format here.
    CTimeStamp::FormatTimeString(time, text, mode == kGivenTimeOfDay ? kMillisecondFlags : kElapsedFlags);
    SetValue(text);
    RedrawPane(this);
}

void CDigitalClock::Draw(const Rect* area)
{
    CBetterDigitalDisplay::Draw(area);
    if (mode != kTimeOfDayWithMark || !amPmMark)
        return;
    CDrawingEnvironment saved;
    TextFont(kMarkFont);
    TextSize(kMarkSize);
    TextFace(normal);
    TextMode(srcOr);
    Rect box;
    FrameToQDR(&frame, &box);
    // Hour 0 counts as am and hour 12 as pm.
    bool morning = lastDateTime.hour < 12;
    MoveTo(short(box.left + 4), short(box.top + (morning ? 10 : 19)));
    DrawString(morning ? reinterpret_cast<ConstStr255Param>("\002am") : reinterpret_cast<ConstStr255Param>("\002pm"));
    ForeColor(blackColor);
}
