#include "foundation/CBetterString.h"

#include "foundation/Failure.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// The error number a call fails with, or 0 when it does not fail.
template <typename Call> long FailureOf(Call call)
{
    try {
        call();
    } catch (const CException& exception) {
        return exception.error;
    }
    return 0;
}

std::string Text(const CBetterString& s)
{
    return std::string(s.View());
}

TEST(CBetterString, BuildsFromPascalCAndOtherStrings)
{
    CBetterString empty;
    EXPECT_EQ(empty.length(), 0);
    EXPECT_STREQ(empty, "");

    CBetterString fromPascal(reinterpret_cast<ConstStr255Param>("\x03"
                                                                "abcdef"));
    EXPECT_EQ(Text(fromPascal), "abc");
    CBetterString copy(fromPascal);
    copy += "x";
    EXPECT_EQ(Text(fromPascal), "abc");
    EXPECT_EQ(Text(copy), "abcx");

    CBetterString s("hello");
    s = s;
    EXPECT_EQ(Text(s), "hello");
    s = static_cast<const char*>(s); // its own text pointer
    EXPECT_EQ(Text(s), "hello");
    s.CatStr(s);
    EXPECT_EQ(Text(s), "hellohello");
    s = 'q';
    EXPECT_EQ(Text(s), "q");
    s += reinterpret_cast<ConstStr255Param>("\x02"
                                            "rs");
    s += "";
    s += 't';
    EXPECT_EQ(Text(s), "qrst");
}

TEST(CBetterString, LengthPrefixedCopyIsCutAt255)
{
    CBetterString longText(std::string(300, 'z').c_str());
    Str255 out;
    EXPECT_EQ(longText.GetPStr(out), 255);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[255], 'z');

    CBetterString shortText("ab");
    EXPECT_EQ(shortText.GetPStr(out), 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3),
        "\x02"
        "ab");
}

TEST(CBetterString, CharacterAccessAtTheEdges)
{
    CBetterString s("abc");
    EXPECT_EQ(s[0], 'a');
    EXPECT_EQ(s[2], 'c');
    EXPECT_EQ(s[3], 0); // the terminating zero
    EXPECT_EQ(s[4], 0);
    EXPECT_EQ(s.SubChar(-1), 0);
}

TEST(CBetterString, IntegersAsText)
{
    EXPECT_EQ(Text(CBetterString(0)), "0");
    EXPECT_EQ(Text(CBetterString(-42L)), "-42");
    EXPECT_EQ(Text(CBetterString(short(-32768))), "-32768");
    CBetterString s("n=");
    s += 12L;
    s += short(-3);
    EXPECT_EQ(Text(s), "n=12-3");
}

TEST(CBetterString, DoublesAsText)
{
    struct Case {
        double value;
        CBetterString::TStringFormat format;
        long digits;
        const char* text;
    } cases[] = {
        { -0.0, CBetterString::kGeneralFormat, 0, "0" },
        { 0.0, CBetterString::kFixedFormat, 3, "0" },
        { NAN, CBetterString::kFixedFormat, 2, "NAN" },
        { -INFINITY, CBetterString::kGeneralFormat, 0, "\xB0" },
        { INFINITY, CBetterString::kFloatFormat, 4, "\xB0" },
        { 1234.5678, CBetterString::kGeneralFormat, 9, "1234.57" },
        { 1.5e-7, CBetterString::kGeneralFormat, 0, "1.5e-07" },
        { 1234.5678, CBetterString::kFixedFormat, 2, "1234.57" },
        { 2.75, CBetterString::kFixedFormat, 0x10000, "3" }, // only the low 16 bits of the digits count
        { -0.125, CBetterString::kFixedFormat, 3, "-0.125" },
        { 1500.0, CBetterString::kFloatFormat, 3, " 1.50e+3" },
        { -2e-7, CBetterString::kFloatFormat, 1, "-2e-7" },
    };
    for (const Case& c : cases) {
        CBetterString s("old");
        EXPECT_EQ(Text(s.SetFromDouble(c.value, c.format, c.digits)), c.text) << c.value << " " << c.format;
    }
    CBetterString appended("x=");
    appended += NAN;
    appended += 2.5f;
    appended += -INFINITY;
    EXPECT_EQ(Text(appended), "x=NAN2.5\xB0");
    appended = 0.1;
    EXPECT_EQ(Text(appended), "0.1");
}

TEST(CBetterString, NumbersFromText)
{
    EXPECT_EQ(long(CBetterString("12.9")), 12);
    EXPECT_EQ(long(CBetterString("-12.9")), -12);
    EXPECT_EQ(short(CBetterString(" 7 apples")), 7);
    EXPECT_EQ(short(CBetterString("99999")), 32767);
    EXPECT_DOUBLE_EQ(double(CBetterString("2.5e3x")), 2500.0);
    EXPECT_FLOAT_EQ(float(CBetterString("0.25")), 0.25f);

    EXPECT_TRUE(std::isnan(double(CBetterString("abc"))));
    EXPECT_TRUE(std::isnan(double(CBetterString(""))));
    EXPECT_EQ(FailureOf([] { (void)long(CBetterString("abc")); }), -50);
    EXPECT_EQ(FailureOf([] { (void)short(CBetterString("")); }), -50);
}

TEST(CBetterString, SearchesAndComparesWithCareForTheEmptyArgument)
{
    struct Case {
        const char* text;
        const char* other;
        long found;
        bool starts;
        bool ends;
    } cases[] = {
        { "hello world", "world", 6, false, true },
        { "hello world", "hello", 0, true, false },
        { "abab", "ab", 0, true, true },
        { "ab", "abc", -1, false, false },
        { "abc", "", -1, false, false },
        { "", "", -1, false, false },
        { "aXa", "a", 0, true, true },
    };
    for (const Case& c : cases) {
        CBetterString text(c.text);
        CBetterString other(c.other);
        EXPECT_EQ(text.FindSubStr(other), c.found) << c.text << " / " << c.other;
        EXPECT_EQ(text.Contains(other), c.found != -1) << c.text << " / " << c.other;
        EXPECT_EQ(text.StartsWith(other), c.starts) << c.text << " / " << c.other;
        EXPECT_EQ(text.EndsWith(other), c.ends) << c.text << " / " << c.other;
    }
}

TEST(CBetterString, ComparesAPartOfTheText)
{
    CBetterString s("xab");
    EXPECT_TRUE(s.CompareSubStr("AB", 1, true));
    EXPECT_FALSE(s.CompareSubStr("AB", 1, false));
    EXPECT_TRUE(s.CompareSubStr("ab", 1, false));
    EXPECT_TRUE(s.CompareSubStr("", 3, false));
    EXPECT_FALSE(s.CompareSubStr("", 4, false));
    EXPECT_FALSE(s.CompareSubStr("abc", 1, false));
    EXPECT_FALSE(CBetterString("\x8A").CompareSubStr("\x80", 0, true)); // Mac Roman letters are not folded
    EXPECT_EQ(FailureOf([&] { s.CompareSubStr(nullptr, 0, false); }), 1037);
}

TEST(CBetterString, TruncatesAndStripsCounts)
{
    struct Case {
        const char* op;
        long a;
        long b;
        const char* result;
    } cases[] = {
        { "Trunc", 3, 2, "cde" },
        { "Trunc", 99, 4, "efg" },
        { "Trunc", -1, 1, "" },
        { "Trunc", 2, 99, "" },
        { "Trunc", 2, -5, "ab" },
        { "StripFirst", 2, 0, "cdefg" },
        { "StripFirst", 99, 0, "" },
        { "StripLast", 3, 0, "abcd" },
        { "StripLast", -2, 0, "abcdefg" },
    };
    for (const Case& c : cases) {
        CBetterString s("abcdefg");
        std::string op = c.op;
        if (op == "Trunc")
            s.Trunc(c.a, c.b);
        else if (op == "StripFirst")
            s.StripFirst(c.a);
        else
            s.StripLast(c.a);
        EXPECT_EQ(Text(s), c.result) << c.op << " " << c.a << " " << c.b;
    }
}

TEST(CBetterString, StripsRepeatedCharactersFromTheEnds)
{
    struct Case {
        long which;
        const char* text;
        const char* result;
    } cases[] = {
        { 3, "xxabxx", "ab" },
        { 2, "xxxx", "x" },
        { 1, "xxxx", "" },
        { 3, "xxxx", "" },
        { 2, "x", "x" },
        { 1, "axx", "axx" },
        { 2, "", "" },
        { 0, "xax", "xax" },
    };
    for (const Case& c : cases) {
        CBetterString s(c.text);
        s.Strip(c.which, 'x');
        EXPECT_EQ(Text(s), c.result) << c.which << " " << c.text;
    }
    CBetterString s("abc");
    EXPECT_EQ(FailureOf([&] { s.Strip(3, 0); }), -50);
}

TEST(CBetterString, RemovesWhiteSpaceOutsideQuotes)
{
    const char* text = "a \"b c\" d\t\xCA"
                       "e";
    CBetterString quoted(text);
    quoted.RemoveWhiteSpace(true);
    EXPECT_EQ(Text(quoted), "a\"b c\"de");
    CBetterString plain(text);
    plain.RemoveWhiteSpace(false);
    EXPECT_EQ(Text(plain), "a\"bc\"de");
}

TEST(CBetterString, ReplacesTheFirstOccurrenceOnly)
{
    CBetterString s("one %1 two %1");
    EXPECT_TRUE(s.Replace("%1", "3"));
    EXPECT_EQ(Text(s), "one 3 two %1");
    EXPECT_FALSE(s.Replace("zz", "y"));
    EXPECT_FALSE(s.Replace("", "y"));
    EXPECT_EQ(Text(s), "one 3 two %1");
    EXPECT_TRUE(s.Replace("one ", ""));
    EXPECT_EQ(Text(s), "3 two %1");
}

TEST(CBetterString, ChangesTheCaseOfAsciiLettersOnly)
{
    CBetterString s("Ab\x8A"
                    "z\x80");
    s.Upper();
    EXPECT_EQ(Text(s),
        "AB\x8A"
        "Z\x80");
    s.Lower();
    EXPECT_EQ(Text(s),
        "ab\x8A"
        "z\x80");
}

TEST(CBetterString, PicksWordsLikeStrtok)
{
    struct Case {
        const char* text;
        long first;
        long count;
        const char* delimiters;
        const char* result;
    } cases[] = {
        { "a  b,c d", 2, 2, " ,", "b,c" },
        { "a b", 3, 1, " ", "" },
        { "a b c ", 2, 5, " ", "b c " },
        { "a b c ", 2, -1, " ", "b c " },
        { "  a b", 1, 1, " ", "a" },
        { "a b c", 1, 0, " ", "" },
        { "a b c", 0, 1, " ", "" },
        { "a b c", 2, 1, "", "" },
        { "a b c", 1, 1, "", "a b c" },
        { ",,,", 1, 1, ",", "" },
        { "a b c", 3, LONG_MAX, " ", "c" },
    };
    for (const Case& c : cases) {
        CBetterString s(c.text);
        EXPECT_EQ(Text(s.SubWord(c.first, c.count, c.delimiters)), c.result)
            << c.text << " " << c.first << " " << c.count;
        EXPECT_EQ(Text(s), c.text);
    }
}

TEST(CBetterString, TakesBytesFromPointersAndHandles)
{
    CBetterString s;
    s.SetFromPtr("abcdef", 3);
    EXPECT_EQ(Text(s), "abc");
    EXPECT_EQ(FailureOf([&] { s.SetFromPtr("abc", -1); }), 1037);
    EXPECT_EQ(Text(s), "abc");

    Handle h = NewHandle(5);
    std::memcpy(*h, "hello", 5);
    EXPECT_EQ(Text(CBetterString(h)), "hello");
    s.SetFromHandle(h, 4);
    EXPECT_EQ(Text(s), "hell");
    EXPECT_EQ(HGetState(h) & kHandleLockedMask, 0);
    EXPECT_EQ(FailureOf([&] { s.SetFromHandle(h, 6); }), -50); // more than the handle holds
    EXPECT_EQ(Text(s), "hell");
    DisposeHandle(h);
}

} // namespace
