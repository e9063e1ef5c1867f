/*
 * Holds one log message and renders it as text: TextToStream gets the time from GetTimeString,
 * builds the whole line around it and writes it in one call. The constructors leave the time at
 * zero, so SetElapsed must come first for a real one.
 */
#include "app/CTimeStampMsg.h"

#include "foundation/CStream.h"

#include <cstdio>

CTimeStampMsg::CTimeStampMsg(const CBetterString& text, short level)
    : elapsed(0)
    , itsText(text)
    , top(0)
    , height(0)
    , level(UInt16(level))
{
}

CTimeStampMsg::CTimeStampMsg(const char* text, long length, short level)
    : elapsed(0)
    , top(0)
    , height(0)
    , level(UInt16(level))
{
    itsText.SetFromPtr(text, length);
}

CTimeStampMsg::CTimeStampMsg(ConstStr255Param text, short level)
    : elapsed(0)
    , itsText(text)
    , top(0)
    , height(0)
    , level(UInt16(level))
{
}

void CTimeStampMsg::GetTimeString(CBetterString& out, short format)
{
    // 3725678 ms splits into 3725 s and 678 ms, shown as 01:02:05 and .678.
    unsigned long seconds = elapsed / 1000;
    unsigned long milliseconds = elapsed % 1000;
    char text[64];
    // Even the largest elapsed gives 1193 hours, so length stays well inside the buffer and marks
    // where the fraction goes.
    int length = std::snprintf(text, sizeof text, "%02lu:%02lu:%02lu", seconds / 3600, seconds / 60 % 60, seconds % 60);
    // Milliseconds win when both bits are set; hundredths are cut, not rounded: 678 gives .67.
    if (format & kTimeMilliseconds)
        std::snprintf(text + length, sizeof text - size_t(length), ".%03lu", milliseconds);
    else if (format & kTimeHundredths)
        std::snprintf(text + length, sizeof text - size_t(length), ".%02lu", milliseconds / 10);
    out = text;
}

void CTimeStampMsg::TextToStream(CStream& stream)
{
    CBetterString time;
    GetTimeString(time, kTimeMilliseconds);
    CBetterString line("+");
    line += time;
    line += "   ";
    line += itsText;
    line += '\r';
    stream.PutRaw(line.View().data(), long(line.length()));
}

void CTimeStampMsg::SetPlace(long newTop, long newHeight)
{
    top = newTop;
    height = newHeight;
}
