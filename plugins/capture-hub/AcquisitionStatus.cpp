/*
 * Words the status line from the frame count and the time left, in coarser units the longer the
 * wait, and sets the titles of dialog buttons.
 */
#include "AcquisitionStatus.h"

#include "CCaptureHub.h"
#include "foundation/FailureReporting.h"

#include <cmath>

namespace {

enum : short { kStatusTexts = 7 };
enum : short {
    kStatusIdle = 5,
    kStatusWaiting = 6,
    kStatusSeconds = 7,
    kStatusAboutAMinute = 8,
    kStatusMinutes = 9,
    kStatusAboutAnHour = 10,
    kStatusHours = 11,
    kStatusCapturing = 12
};

CBetterString Text(short index, std::initializer_list<CBetterString> values = {})
{
    return gCaptureHub->ModuleText(kStatusTexts, index, values);
}

} // namespace

CBetterString AcquisitionStatusText(bool running, long frames, long long millisecondsToNext)
{
    CBetterString count(frames);
    if (!running)
        return Text(kStatusIdle, { count });
    if (millisecondsToNext <= 0)
        return Text(kStatusCapturing, { count });
    // The added second keeps the count above zero: 1 ms shows as 1 second, and 30000 ms becomes
    // 31, which already reads as about a minute.
    long long s = millisecondsToNext / 1000 + 1;
    CBetterString time;
    // Tested from the longest wait down. The bounds are exclusive: 90 is still about a minute, 91
    // rounds to 2 minutes and 5401 to 2 hours, so neither count ever shows 1.
    if (s > 5400)
        time = Text(kStatusHours, { CBetterString(long(std::lround(double(s) / 3600))) });
    else if (s > 1800)
        time = Text(kStatusAboutAnHour);
    else if (s > 90)
        time = Text(kStatusMinutes, { CBetterString(long(std::lround(double(s) / 60))) });
    else if (s > 30)
        time = Text(kStatusAboutAMinute);
    else
        time = Text(kStatusSeconds, { CBetterString(long(s)) });
    return Text(kStatusWaiting, { count, time });
}

void SetButtonTitle(DialogRef dialog, short item, const CBetterString& title)
{
    ControlRef button = nullptr;
    GetDialogItemAsControl(dialog, item, &button);
    QX_ASSERT(button);
    Str255 text;
    title.GetPStr(text);
    SetControlTitle(button, text);
}
