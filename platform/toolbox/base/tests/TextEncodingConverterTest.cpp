/*
 * Drives the conversion calls between Mac Roman and UTF-16 through their whole life: create a
 * converter, convert, dispose of it. Lengths are in bytes on both sides, so one UTF-16 unit counts
 * as two. The statuses tell a clean conversion from one that used fallbacks, ran out of room or
 * met bad input, and the counts must say how far it got even when it stopped early.
 */
#include "toolbox/base/TextEncodingConverter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What one conversion reported: read counts the source bytes consumed, and text is cut to the
// bytes actually written.
struct Result {
    OSStatus status;
    ByteCount read;
    std::string text;
};

// Unicode to Mac Roman through the converter, with an output buffer of capacity bytes.
Result ToMacRoman(const std::u16string& unicode, OptionBits flags, ByteCount capacity = 255)
{
    UnicodeToTextInfo info = nullptr;
    EXPECT_EQ(CreateUnicodeToTextInfoByEncoding(kTextEncodingMacRoman, &info), noErr);
    std::string out(capacity, '\0');
    ByteCount read = 0;
    ByteCount written = 0;
    // Starts at a value the call should never leave, so the check for 0 below proves that the
    // count was stored.
    ItemCount offsets = 99;
    OSStatus status
        = ConvertFromUnicodeToText(info, unicode.size() * 2, reinterpret_cast<const UniChar*>(unicode.data()), flags, 0,
            nullptr, &offsets, nullptr, capacity, &read, &written, out.data());
    EXPECT_EQ(offsets, 0u);
    // Disposal takes the address of the handle because it also sets it to null.
    DisposeUnicodeToTextInfo(&info);
    EXPECT_EQ(info, nullptr);
    out.resize(written);
    return { status, read, out };
}

TEST(TextEncodingConverter, EveryMacRomanByteRoundTrips)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(char(b));
    TextToUnicodeInfo info = nullptr;
    ASSERT_EQ(CreateTextToUnicodeInfoByEncoding(kTextEncodingMacRoman, &info), noErr);
    // 256 units take the 512 bytes passed below as the output's capacity; the buffer fits exactly.
    std::u16string unicode(256, u'\0');
    ByteCount read = 0;
    ByteCount length = 0;
    EXPECT_EQ(ConvertFromTextToUnicode(info, all.size(), all.data(), kUnicodeUseFallbacksMask, 0, nullptr, nullptr,
                  nullptr, 512, &read, &length, reinterpret_cast<UniChar*>(unicode.data())),
        noErr);
    EXPECT_EQ(read, 256u);
    EXPECT_EQ(length, 512u);
    EXPECT_EQ(unicode[0x8E], u'\u00E9');
    DisposeTextToUnicodeInfo(&info);

    // The capacity is given because the default of 255 would be one byte short for this text.
    Result back = ToMacRoman(unicode, 0, 256);
    EXPECT_EQ(back.status, noErr);
    EXPECT_EQ(back.text, all);
}

TEST(TextEncodingConverter, FallbacksAndComposition)
{
    // The read counts show what was consumed: e, its mark, t and é are four units, thus 8 bytes,
    // for three bytes of output. Without the fallback flag an unmappable character stops the
    // conversion before it, so only the 2 bytes of 'a' are read. A lone surrogate stops it even
    // with the flag. That string is split in two because the following b would otherwise be taken
    // as another hex digit.
    struct Case {
        std::u16string unicode;
        OptionBits flags;
        OSStatus status;
        std::string text;
        ByteCount read;
    } cases[] = {
        { u"e\u0301t\u00E9", 0, noErr, "\x8Et\x8E", 8 }, // decomposed é composes
        { u"A\u030A", 0, noErr, "\x81", 4 }, // Å
        { u"x\u0301y", kUnicodeUseFallbacksMask, kTECUsedFallbacksStatus, "xy", 6 }, // the lone mark is dropped
        { u"a\u4E2Db", kUnicodeUseFallbacksMask, kTECUsedFallbacksStatus, "a?b", 6 },
        { u"a\U0001F52Cb", kUnicodeUseFallbacksMask, kTECUsedFallbacksStatus, "a?b", 8 }, // a surrogate pair is one
        { u"a\u4E2Db", 0, kTECUnmappableElementErr, "a", 2 },
        { u"a\xD800"
          u"b",
            kUnicodeUseFallbacksMask, kTextMalformedInputErr, "a", 2 },
        { u"", 0, noErr, "", 0 },
    };
    for (const Case& c : cases) {
        Result r = ToMacRoman(c.unicode, c.flags);
        EXPECT_EQ(r.status, c.status) << int(c.unicode.size());
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.read, c.read);
    }
}

TEST(TextEncodingConverter, FullOutputBufferStopsWithWhatFits)
{
    Result r = ToMacRoman(u"abcdef", 0, 4);
    EXPECT_EQ(r.status, kTECOutputBufferFullStatus);
    EXPECT_EQ(r.text, "abcd");
    // Four letters fit, and only their 8 source bytes count as read, so a caller can resume from
    // there.
    EXPECT_EQ(r.read, 8u);

    TextToUnicodeInfo info = nullptr;
    ASSERT_EQ(CreateTextToUnicodeInfoByEncoding(kTextEncodingMacRoman, &info), noErr);
    std::string text(300, 'x');
    UniChar out[255];
    ByteCount read = 0;
    ByteCount length = 0;
    EXPECT_EQ(ConvertFromTextToUnicode(info, text.size(), text.data(), kUnicodeUseFallbacksMask, 0, nullptr, nullptr,
                  nullptr, sizeof out, &read, &length, out),
        kTECOutputBufferFullStatus);
    // The 510-byte buffer holds 255 units, and each Mac Roman byte here becomes one unit.
    EXPECT_EQ(read, 255u);
    EXPECT_EQ(length, 510u);
    DisposeTextToUnicodeInfo(&info);
}

TEST(TextEncodingConverter, RefusesOtherEncodingsAndBadArguments)
{
    TextToUnicodeInfo info = nullptr;
    EXPECT_EQ(CreateTextToUnicodeInfoByEncoding(0x0201, &info), kTextUnsupportedEncodingErr);
    EXPECT_EQ(info, nullptr);
    UnicodeMapping utf8 = { CreateTextEncoding(kTextEncodingUnicodeDefault, 0, kUnicodeUTF8Format),
        kTextEncodingMacRoman, kUnicodeUseLatestMapping };
    EXPECT_EQ(CreateTextToUnicodeInfo(&utf8, &info), kTextUnsupportedEncodingErr);
    EXPECT_EQ(CreateTextToUnicodeInfoByEncoding(kTextEncodingMacRoman, nullptr), paramErr);
    // The refused creations left info null, and disposing of a null converter is an error.
    EXPECT_EQ(DisposeTextToUnicodeInfo(&info), paramErr);

    UnicodeToTextInfo back = nullptr;
    ASSERT_EQ(CreateUnicodeToTextInfoByEncoding(kTextEncodingMacRoman, &back), noErr);
    UniChar text[2] = { 'a', 'b' };
    char out[4];
    ByteCount read = 0;
    ByteCount written = 0;
    // Three bytes end in the middle of a UTF-16 unit, which counts as malformed input.
    EXPECT_EQ(ConvertFromUnicodeToText(back, 3, text, 0, 0, nullptr, nullptr, nullptr, 4, &read, &written, out),
        kTextMalformedInputErr);
    EXPECT_EQ(
        ConvertFromUnicodeToText(back, 4, text, 0, 0, nullptr, nullptr, nullptr, 4, nullptr, &written, out), paramErr);
    DisposeUnicodeToTextInfo(&back);
}

TEST(TextEncodingConverter, EncodingFields)
{
    // The base fills the low 16 bits, the variant starts at bit 16 and the format at bit 26:
    // 0x0100 + (2 << 16) + (2 << 26) is 0x08020100.
    TextEncoding encoding = CreateTextEncoding(kTextEncodingUnicodeDefault, 2, kUnicodeUTF8Format);
    EXPECT_EQ(encoding, 0x08020100u);
    EXPECT_EQ(GetTextEncodingBase(encoding), 0x0100u);
    EXPECT_EQ(GetTextEncodingVariant(encoding), 2u);
    EXPECT_EQ(GetTextEncodingFormat(encoding), 2u);
}

} // namespace
