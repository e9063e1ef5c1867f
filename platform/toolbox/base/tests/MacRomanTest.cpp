#include "toolbox/base/MacRoman.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(MacRoman, AllBytesRoundTripThroughUnicode)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(char(b));
    std::string back;
    EXPECT_TRUE(toolbox::Utf8ToMacRoman(toolbox::MacRomanToUtf8(all), &back));
    EXPECT_EQ(back, all);
    EXPECT_TRUE(toolbox::Utf16ToMacRoman(toolbox::MacRomanToUtf16(all), &back));
    EXPECT_EQ(back, all);
}

TEST(MacRoman, KnownCharacters)
{
    struct Case {
        UInt8 byte;
        UniChar unicode;
    } cases[] = {{0x41, 0x0041}, {0x80, 0x00C4}, {0xA5, 0x2022}, {0xB5, 0x00B5}, {0xC9, 0x2026},
                 {0xCA, 0x00A0}, {0xDB, 0x20AC}, {0xF0, 0xF8FF}, {0xFF, 0x02C7}};
    for (const Case& c : cases) {
        EXPECT_EQ(toolbox::MacRomanToUnicode(c.byte), c.unicode) << int(c.byte);
        UInt8 byte = 0;
        EXPECT_TRUE(toolbox::UnicodeToMacRoman(c.unicode, &byte));
        EXPECT_EQ(byte, c.byte);
    }
}

TEST(MacRoman, MissingCharactersAndMalformedUtf8)
{
    std::string out;
    EXPECT_FALSE(toolbox::Utf8ToMacRoman("a\xE4\xB8\xAD" "b", &out)); // a CJK character
    EXPECT_EQ(out, "a?b");
    EXPECT_EQ(toolbox::Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");       // overlong
    EXPECT_EQ(toolbox::Utf8ToUtf16("\xE2\x82"), u"\uFFFD");             // truncated
    EXPECT_EQ(toolbox::Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");       // unpaired surrogate
    EXPECT_EQ(toolbox::Utf16ToUtf8(toolbox::Utf8ToUtf16("\xF0\x9F\x94\xAC")), "\xF0\x9F\x94\xAC");
}

} // namespace

namespace {

// glibc's iconv is an outside reader of Mac Roman. It differs from the current mapping in two places only:
// 0xC6 (it has the Greek capital delta, not the increment sign) and 0xF0 (a different private-use character).
TEST(MacRoman, AgreesWithIconv)
{
    FILE* pipe = popen("printf \"$(printf '\\\\%03o' $(seq 0 255))\" | iconv -f MACINTOSH -t UTF-16BE 2>/dev/null", "r");
    ASSERT_NE(pipe, nullptr);
    std::string bytes;
    char buffer[1024];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        bytes.append(buffer, count);
    if (pclose(pipe) != 0 || bytes.size() != 512)
        GTEST_SKIP() << "iconv with MACINTOSH is not available";
    for (int b = 0; b < 256; ++b) {
        UniChar theirs = UniChar((UInt8(bytes[2 * b]) << 8) | UInt8(bytes[2 * b + 1]));
        if (b == 0xC6 || b == 0xF0)
            continue;
        EXPECT_EQ(toolbox::MacRomanToUnicode(UInt8(b)), theirs) << "byte " << b;
    }
}

} // namespace
