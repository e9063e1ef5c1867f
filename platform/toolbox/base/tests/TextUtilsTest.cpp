/*
 * Checks number conversion, comparison, case mapping and copying for Pascal strings, which keep
 * their length in byte 0 and their text from byte 1. The text is Mac Roman, so accented letters
 * are single bytes above 0x7F, written as escapes. P builds such a string from a C++ one for use
 * as an argument, and PascalText turns a result back for comparison. Three comparison calls are
 * covered: equality, an order with switches for case and accents, and a dictionary-like order.
 */
#include "toolbox/base/TextUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// A Pascal string from Mac Roman text.
struct P {
    Str255 bytes;
    // The length must fit in one byte, so text may have at most 255 bytes.
    P(const std::string& text)
    {
        std::memcpy(bytes + 1, text.data(), text.size());
        bytes[0] = UInt8(text.size());
    }
    // Lets a temporary P be passed straight to a call that wants a Pascal string; it lives until
    // the full expression ends, which covers the call.
    operator const unsigned char*() const { return bytes; }
    std::string Text() const { return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]); }
};

std::string PascalText(ConstStr255Param text)
{
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

TEST(TextUtils, NumToStringWritesSignAndDigits)
{
    struct Case {
        long value;
        const char* text;
    } cases[] = { { 0, "0" }, { 7, "7" }, { -1, "-1" }, { 2147483647, "2147483647" },
        { -2147483647 - 1, "-2147483648" }, { LONG_MIN, "-9223372036854775808" } };
    for (const Case& c : cases) {
        Str255 text;
        NumToString(c.value, text);
        EXPECT_EQ(PascalText(text), c.text);
    }
}

TEST(TextUtils, StringToNumReadsLikeTheMac)
{
    // Digits build up as value * 10 + low four bits: "12a" gives 12, then 12 * 10 + 1 = 121.
    // Values are kept to 32 bits even though long is wider, so 4294967296, which is 2^32, comes
    // out as 0.
    struct Case {
        const char* text;
        long value;
    } cases[] = {
        { "123", 123 },
        { "-45", -45 },
        { "+7", 7 },
        { "", 0 },
        { "-", 0 },
        { "2147483647", 2147483647 },
        { "2147483648", -2147483647 - 1 }, // wraps at 32 bits
        { "4294967296", 0 },
        { "12a", 121 }, // 'a' counts as its low four bits, 1
        { "007", 7 },
    };
    for (const Case& c : cases) {
        // Starts at 99 so that the empty string and the lone sign must really store a 0.
        long value = 99;
        StringToNum(P(c.text), &value);
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(TextUtils, EqualStringSensitivities)
{
    // "\x80pfel" is "Äpfel", "\x8Apfel" is "äpfel" in Mac Roman.
    struct Case {
        // The two switches act separately: Ä equals ä with case ignored, equals A with accents
        // ignored, and equals a only with both ignored.
        const char* a;
        const char* b;
        bool caseSensitive;
        bool diacSensitive;
        bool equal;
    } cases[] = {
        { "Apfel", "Apfel", true, true, true },
        { "Apfel", "apfel", true, true, false },
        { "Apfel", "apfel", false, true, true },
        { "\x80pfel", "\x8Apfel", false, true, true },
        { "\x80pfel", "Apfel", false, true, false },
        { "\x80pfel", "apfel", false, false, true },
        { "\x80pfel", "Apfel", true, false, true },
        { "Apfel", "Apfels", false, false, false },
        { "", "", true, true, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(bool(EqualString(P(c.a), P(c.b), c.caseSensitive, c.diacSensitive)), c.equal) << c.a << " " << c.b;
}

TEST(TextUtils, RelStringOrder)
{
    // Ignoring a difference makes the strings tie at 0, and a string that is the start of another
    // sorts before it.
    struct Case {
        const char* a;
        const char* b;
        bool caseSensitive;
        bool diacSensitive;
        int order;
    } cases[] = {
        { "a", "b", true, true, -1 },
        { "b", "a", true, true, 1 },
        { "A", "a", true, true, -1 },
        { "A", "a", false, true, 0 },
        { "\x80", "B", true, true, -1 }, // Ä sorts right after A, before B
        { "\x80", "A", true, true, 1 },
        { "\x80", "A", true, false, 0 },
        { "ab", "abc", true, true, -1 },
        { "abc", "abc", true, true, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RelString(P(c.a), P(c.b), c.caseSensitive, c.diacSensitive), c.order) << c.a << " " << c.b;
}

TEST(TextUtils, CompareStringLettersFirstThenAccentsThenCase)
{
    // A later level counts only when the earlier ones tie. "résumé" and "resume" have the same
    // letters, so the accents decide; against "resumes" the missing s decides first.
    struct Case {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        { "apple", "Banana", -1 },
        { "Apple", "apple", -1 }, // capitals first when only case differs
        { "apple", "apple", 0 },
        { "r\x8Esum\x8E", "resume", 1 }, // résumé after resume
        { "r\x8Esum\x8E", "resumes", -1 }, // the letters decide before the accents
        { "Zebra", "apple", 1 },
        { "", "a", -1 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareString(P(c.a), P(c.b), nil), c.order) << c.a << " " << c.b;
        // Swapping the arguments must flip the sign, or a sort built on this order would be
        // inconsistent.
        EXPECT_EQ(CompareString(P(c.b), P(c.a), nil), -c.order) << c.b << " " << c.a;
    }
}

TEST(TextUtils, UpperCaseMapsAccentedLetters)
{
    // àéîõü æ œ ÿ ß µ
    P text("\x88\x8E\x94\x9B\x9F \xBE \xCF \xD8 \xA7 \xB5");
    Str255 upper;
    // UpperString works in place, so each call gets a fresh copy; 256 bytes cover the length and
    // the longest text.
    std::memcpy(upper, text.bytes, 256);
    UpperString(upper, true);
    EXPECT_EQ(PascalText(upper), "\xCB\x83\xEB\xCD\x86 \xAE \xCE \xD9 \xA7 \xB5"); // ÀÉÎÕÜ Æ Œ Ÿ ß µ
    std::memcpy(upper, text.bytes, 256);
    // With false the accents are stripped as well: ÿ becomes Y, not Ÿ, while Æ and Œ stay letters
    // of their own.
    UpperString(upper, false);
    EXPECT_EQ(PascalText(upper), "AEIOU \xAE \xCE Y \xA7 \xB5");

    char raw[] = "abc\x9A";
    // Takes plain bytes and a count, with no length byte. The count of 4 leaves out the terminator
    // that EXPECT_STREQ needs.
    UppercaseText(raw, 4, 0);
    EXPECT_STREQ(raw, "ABC\x85");
}

TEST(TextUtils, PascalAndCStringCopiesStopAt255)
{
    std::string longText(300, 'x');
    Str255 pascal;
    CopyCStringToPascal(longText.c_str(), pascal);
    // A length byte cannot say 300, so the copy is cut at 255.
    EXPECT_EQ(pascal[0], 255);

    char c[256];
    CopyPascalStringToC(P("hello"), c);
    EXPECT_STREQ(c, "hello");

    char buffer[300];
    std::strcpy(buffer, "abc");
    // Both forms of "abc" need four bytes, a length in front or a terminator behind, and the two
    // calls must undo each other.
    StringPtr p = c2pstr(buffer);
    EXPECT_EQ(PascalText(p), "abc");
    EXPECT_STREQ(p2cstr(p), "abc");
}

} // namespace
