#pragma once

#include "foundation/CBetterString.h"
#include "foundation/CCollaborator.h"

class CStream;

// One message of the session log: its text, its level and when it arrived. The level's low byte is the text
// style it is drawn in, its high byte its kind (see CSessionLog).
class CTimeStampMsg : public CCollaborator {
public:
    // GetTimeString formats: the bare time, or with hundredths or milliseconds after it.
    enum : short { kTimeHundredths = 0x100, kTimeMilliseconds = 0x200 };

    CTimeStampMsg(const CBetterString& text, short level);
    CTimeStampMsg(const char* text, long length, short level);
    CTimeStampMsg(ConstStr255Param text, short level);

    // "+", the time with milliseconds, three spaces, the text and a carriage return.
    virtual void TextToStream(CStream& stream);
    // The time since launch as "HH:MM:SS" (hours not cut at 24), then ".mmm" with kTimeMilliseconds, or else
    // ".hh" with kTimeHundredths.
    virtual void GetTimeString(CBetterString& out, short format);

    const CBetterString& GetText() const { return itsText; }
    UInt16 GetLevel() const { return level; }
    UInt32 GetElapsed() const { return elapsed; }
    void SetElapsed(UInt32 milliseconds) { elapsed = milliseconds; }
    // The place and height of the message's block in the log window.
    long GetTop() const { return top; }
    long GetHeight() const { return height; }
    void SetPlace(long newTop, long newHeight);

private:
    UInt32 elapsed;
    CBetterString itsText;
    long top;
    long height;
    UInt16 level;
};
