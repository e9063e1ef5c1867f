/*
 * Converts numbers and strings between their Pascal, C and binary forms, and maps and compares Mac
 * Roman text. Case and accent handling rests on two 256-byte tables, built on first use by sending
 * every byte through Unicode and back. Fold applies them to one character for EqualString,
 * RelString and UpperString; the ordering calls turn each character into a numeric key and leave
 * the walk over both texts to CompareBy. Pascal strings hold their length in byte 0 and their text
 * from index 1.
 */
#include "toolbox/base/TextUtils.h"

#include "toolbox/base/LatinLetters.h"
#include "toolbox/base/MacRoman.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace toolbox {

namespace {

UniChar UnicodeUpper(UniChar c)
{
    // Capitals lie 0x20 below their small letters in both ranges; 0xF7 is the division sign, not a
    // letter. The capitals of 0xFF and 0x0153 lie outside Latin-1 and get cases of their own.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return UniChar(c - 0x20);
    if (c == 0xFF)
        return 0x0178;
    if (c == 0x0153)
        return 0x0152;
    return c;
}

using ByteTable = std::array<UInt8, 256>;

// Builds a byte-to-byte table from a mapping of Unicode characters, keeping bytes whose image is not
// in Mac Roman.
template <typename Mapping> ByteTable MakeTable(Mapping mapping)
{
    ByteTable table {};
    for (int b = 0; b < 256; ++b) {
        UInt8 mapped = UInt8(b);
        if (!UnicodeToMacRoman(mapping(MacRomanToUnicode(UInt8(b))), &mapped))
            mapped = UInt8(b);
        table[b] = mapped;
    }
    return table;
}

const ByteTable& UpperTable()
{
    // Built by the first call; the language makes other threads wait until the table is complete.
    static const ByteTable table = MakeTable(UnicodeUpper);
    return table;
}

const ByteTable& StripTable()
{
    static const ByteTable table = MakeTable(LatinBaseLetter);
    return table;
}

UInt8 Fold(UInt8 c, bool caseSensitive, bool diacSensitive)
{
    if (!diacSensitive)
        c = MacRomanStripDiacritic(c);
    if (!caseSensitive)
        c = MacRomanUpper(c);
    return c;
}

// Accented letters sort right after their base letter; everything else in byte order.
UInt32 RelKey(UInt8 c)
{
    // The base letter fills the high byte and the accented byte the low one: A gives 0x4100, Ä
    // (0x80) gives 0x4180 and B gives 0x4200, so Ä falls between A and B.
    UInt8 base = MacRomanStripDiacritic(c);
    return (UInt32(base) << 8) | (base == c ? 0 : c);
}

SInt16 Sign(long value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Compares two texts by a key per character, the shorter text first when one is a prefix of the other.
template <typename Key> SInt16 CompareBy(const UInt8* a, long aLen, const UInt8* b, long bLen, Key key)
{
    long common = std::min(aLen, bLen);
    for (long i = 0; i < common; ++i) {
        long ka = long(key(a[i]));
        long kb = long(key(b[i]));
        if (ka != kb)
            return Sign(ka - kb);
    }
    return Sign(aLen - bLen);
}

} // namespace

UInt8 MacRomanUpper(UInt8 character)
{
    return UpperTable()[character];
}

UInt8 MacRomanStripDiacritic(UInt8 character)
{
    return StripTable()[character];
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace toolbox

using toolbox::MacRomanStripDiacritic;
using toolbox::MacRomanUpper;

void NumToString(long theNum, Str255 theString)
{
    char digits[32];
    // Negating in unsigned arithmetic also works for the most negative long, whose magnitude a
    // long cannot hold.
    unsigned long magnitude = theNum < 0 ? 0UL - (unsigned long)theNum : (unsigned long)theNum;
    int count = 0;
    do {
        // Digits come out lowest first and are copied back in reverse; the do loop gives 0 its
        // single digit.
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    int length = 0;
    if (theNum < 0)
        theString[++length] = '-';
    while (count > 0)
        theString[++length] = UInt8(digits[--count]);
    theString[0] = UInt8(length);
}

void StringToNum(ConstStr255Param theString, long* theNum)
{
    int length = theString[0];
    int i = 1;
    bool negative = false;
    if (length > 0 && (theString[1] == '-' || theString[1] == '+')) {
        negative = theString[1] == '-';
        ++i;
    }
    UInt32 value = 0;
    // For "-12" value goes 1, 12 and is then negated to -12. An empty string, or a sign alone,
    // gives 0.
    for (; i <= length; ++i)
        value = value * 10 + (theString[i] & 0x0F);
    if (negative)
        value = 0U - value;
    *theNum = SInt32(value);
}

Boolean EqualString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSensitive, Boolean diacSensitive)
{
    // Folding maps one byte to one byte, so texts of different length cannot become equal.
    if (str1[0] != str2[0])
        return false;
    for (int i = 1; i <= str1[0]; ++i) {
        if (toolbox::Fold(str1[i], caseSensitive, diacSensitive)
            != toolbox::Fold(str2[i], caseSensitive, diacSensitive))
            return false;
    }
    return true;
}

SInt16 RelString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSensitive, Boolean diacSensitive)
{
    return toolbox::CompareBy(str1 + 1, str1[0], str2 + 1, str2[0],
        [&](UInt8 c) { return toolbox::RelKey(toolbox::Fold(c, caseSensitive, diacSensitive)); });
}

// Each pass covers the whole text before the next one counts: "Äb" comes before "Ac" because B
// against C decides in the first pass, before the accent is looked at. Negative lengths count as
// empty.
SInt16 CompareText(const void* aPtr, const void* bPtr, SInt16 aLen, SInt16 bLen, Handle /*itl2Handle*/)
{
    auto a = static_cast<const UInt8*>(aPtr);
    auto b = static_cast<const UInt8*>(bPtr);
    long aCount = std::max<SInt16>(aLen, 0);
    long bCount = std::max<SInt16>(bLen, 0);
    // Primary: letters without accents or case. Secondary: accents. Last: case, capitals first.
    if (SInt16 order
        = toolbox::CompareBy(a, aCount, b, bCount, [](UInt8 c) { return MacRomanUpper(MacRomanStripDiacritic(c)); }))
        return order;
    if (SInt16 order
        = toolbox::CompareBy(a, aCount, b, bCount, [](UInt8 c) { return toolbox::RelKey(MacRomanUpper(c)); }))
        return order;
    // Reached only when the texts differ in case at most; the first such difference decides, so
    // "Ab" comes before "aB".
    return toolbox::CompareBy(a, aCount, b, bCount, [](UInt8 c) { return MacRomanUpper(c) == c ? 0 : 1; });
}

SInt16 CompareString(ConstStr255Param aStr, ConstStr255Param bStr, Handle itl2Handle)
{
    return CompareText(aStr + 1, bStr + 1, aStr[0], bStr[0], itl2Handle);
}

SInt16 CharacterByteType(Ptr /*textBuf*/, SInt16 /*textOffset*/, ScriptCode /*script*/)
{
    return smSingleByte;
}

void UpperString(Str255 theString, Boolean diacSensitive)
{
    // Without diacSensitive the accents are removed as well: ä becomes A, otherwise Ä.
    for (int i = 1; i <= theString[0]; ++i)
        theString[i] = toolbox::Fold(theString[i], false, diacSensitive);
}

void UppercaseText(Ptr textPtr, SInt16 len, ScriptCode /*script*/)
{
    for (SInt16 i = 0; i < len; ++i)
        textPtr[i] = char(MacRomanUpper(UInt8(textPtr[i])));
}

StringPtr c2pstr(char* aStr)
{
    // The text is cut at 255 characters, the most a length byte can tell. It moves up by one
    // within the same buffer, over the place of the terminating zero, so the buffer need not grow.
    size_t length = std::min<size_t>(std::strlen(aStr), 255);
    std::memmove(aStr + 1, aStr, length);
    aStr[0] = char(length);
    return reinterpret_cast<StringPtr>(aStr);
}

char* p2cstr(StringPtr aStr)
{
    // Read first, because the move overwrites the length byte. The zero then lands in the place
    // the last character left.
    size_t length = aStr[0];
    std::memmove(aStr, aStr + 1, length);
    aStr[length] = 0;
    return reinterpret_cast<char*>(aStr);
}

void CopyPascalStringToC(ConstStr255Param src, char* dst)
{
    // dst needs room for the length plus one byte, 256 at most.
    size_t length = src[0];
    std::memmove(dst, src + 1, length);
    dst[length] = 0;
}

void CopyCStringToPascal(const char* src, Str255 dst)
{
    // Looks at no more than 255 bytes of src, so a longer string is cut there.
    size_t length = strnlen(src, 255);
    std::memmove(dst + 1, src, length);
    dst[0] = UInt8(length);
}
