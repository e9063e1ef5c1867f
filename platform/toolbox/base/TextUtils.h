#pragma once

// Text Utilities and the Script Manager calls for the Roman script: numbers as text, Pascal and C
// strings, case mapping and comparison of Mac Roman text.

#include "toolbox/base/MacTypes.h"

enum { smSingleByte = 0, smFirstByte = -1, smLastByte = 1, smMiddleByte = 2 };

void NumToString(long theNum, Str255 theString);

// Reads an optional sign and digits; like the Mac, it takes the low four bits of every character as
// its digit without checking it, and wraps at 32 bits.
void StringToNum(ConstStr255Param theString, long* theNum);

Boolean EqualString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSensitive, Boolean diacSensitive);

// -1, 0 or 1: str1 before, equal to or after str2. Accented letters sort right after their base letter.
SInt16 RelString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSensitive, Boolean diacSensitive);

// The script's sort order: letters compared without case and accents first, then accents, then case
// (capitals first). -1, 0 or 1. The sorting table argument is not used: there is only the Roman order.
SInt16 CompareString(ConstStr255Param aStr, ConstStr255Param bStr, Handle itl2Handle);
SInt16 CompareText(const void* aPtr, const void* bPtr, SInt16 aLen, SInt16 bLen, Handle itl2Handle);

// Mac Roman is a single-byte script: every byte is a character of its own.
SInt16 CharacterByteType(Ptr textBuf, SInt16 textOffset, ScriptCode script);

void UpperString(Str255 theString, Boolean diacSensitive);
void UppercaseText(Ptr textPtr, SInt16 len, ScriptCode script);

StringPtr c2pstr(char* aStr);
char* p2cstr(StringPtr aStr);
void CopyPascalStringToC(ConstStr255Param src, char* dst);
void CopyCStringToPascal(const char* src, Str255 dst);

namespace toolbox {

// The Mac Roman capital of a character (accented letters included); other characters unchanged.
UInt8 MacRomanUpper(UInt8 character);

// The Mac Roman character without its accent (Ä becomes A); other characters unchanged.
UInt8 MacRomanStripDiacritic(UInt8 character);
// The value of a hexadecimal digit (either case), or -1 for any other character.
int HexDigitValue(char c);

} // namespace toolbox
