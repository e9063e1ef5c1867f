#pragma once

// A number beside its upper-case hexadecimal text, as the stand protocols carry it in their command and reply
// fields, with a minimum digit count for fixed-width fields. The conversions read any character that is not a
// hexadecimal digit as 0: callers that take text from a device check it with IsHexText first.

#include "foundation/CBetterString.h"

class CHexidecimal {
public:
    CHexidecimal();
    explicit CHexidecimal(long value);
    explicit CHexidecimal(const CBetterString& text);

    CHexidecimal& operator=(long value);
    CHexidecimal& operator=(const CBetterString& text);

    // The text, filled on the left with '0' up to the width; a longer text comes back whole.
    CBetterString GetAsString() const;

    // 0-15 for '0'-'9', 'A'-'F' and 'a'-'f'; 0 for any other character.
    static int GetHexCharValue(char c);
    // '0'-'9', 'A'-'F' for 0-15; '0' for any other value.
    static char GetIntHexChar(int value);
    // The digits of a value, at least two of them; "00" for a negative value.
    static CBetterString GetIntToHexChar(long value);
    // The value of the digits, most significant first, in unsigned 32-bit arithmetic that wraps; no sign, prefix
    // or blank is recognised.
    static long GetHexCharToInt(const CBetterString& text);
    // Whether every character of the text is a hexadecimal digit (an empty text is).
    static bool IsHexText(const CBetterString& text);

    CBetterString text;
    SInt32 value = 0;
    SInt16 width = 0;
};
