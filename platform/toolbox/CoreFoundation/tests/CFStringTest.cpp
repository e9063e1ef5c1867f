#include "CFTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using cf_test::Owned;
using cf_test::Utf8;

CFStringRef Str(const Owned& owned)
{
    return owned.as<CFStringRef>();
}

CFMutableStringRef Mutable(const Owned& owned)
{
    return owned.as<CFMutableStringRef>();
}

TEST(CFString, CreatesFromEachEncodingAndConvertsBack)
{
    struct Case {
        const char* bytes;
        CFStringEncoding encoding;
        const char* utf8;
    } cases[] = {
        { "plain", kCFStringEncodingASCII, "plain" },
        { "caf\x8E \xB5m", kCFStringEncodingMacRoman, "caf\xC3\xA9 \xC2\xB5m" },
        { "caf\xC3\xA9 \xE2\x84\xA2", kCFStringEncodingUTF8, "caf\xC3\xA9 \xE2\x84\xA2" },
        { "\xE9t\xE9", kCFStringEncodingISOLatin1, "\xC3\xA9t\xC3\xA9" },
    };
    for (const Case& c : cases) {
        Owned string(CFStringCreateWithCString(kCFAllocatorDefault, c.bytes, c.encoding));
        ASSERT_NE(string.get(), nullptr) << c.bytes;
        EXPECT_EQ(Utf8(Str(string)), c.utf8);
        char back[64];
        ASSERT_TRUE(CFStringGetCString(Str(string), back, sizeof back, c.encoding));
        EXPECT_STREQ(back, c.bytes);
    }
}

TEST(CFString, RefusesBytesInvalidInTheirEncoding)
{
    EXPECT_EQ(CFStringCreateWithCString(kCFAllocatorDefault, "caf\xC3", kCFStringEncodingUTF8), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(kCFAllocatorDefault, "\xC0\xAF", kCFStringEncodingUTF8), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(kCFAllocatorDefault, "caf\xE9", kCFStringEncodingASCII), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(kCFAllocatorDefault, "x", 0x7777), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(kCFAllocatorDefault, nullptr, kCFStringEncodingUTF8), nullptr);
    const UInt8 odd[] = { 0, 'a', 0 };
    EXPECT_EQ(CFStringCreateWithBytes(kCFAllocatorDefault, odd, 3, kCFStringEncodingUTF16BE, false), nullptr);
}

TEST(CFString, PascalStringsRoundTripUpTo255Characters)
{
    Str255 source;
    source[0] = 255;
    for (int i = 1; i <= 255; ++i)
        source[i] = UInt8(i); // every Mac Roman byte but 0
    Owned string(CFStringCreateWithPascalString(kCFAllocatorDefault, source, kCFStringEncodingMacRoman));
    ASSERT_EQ(CFStringGetLength(Str(string)), 255);
    Str255 back;
    ASSERT_TRUE(CFStringGetPascalString(Str(string), back, sizeof back, kCFStringEncodingMacRoman));
    EXPECT_EQ(memcmp(back, source, 256), 0);

    // One character more than a Pascal string holds.
    Owned longer(CFStringCreateMutableCopy(kCFAllocatorDefault, 0, Str(string)));
    CFStringAppendCString(Mutable(longer), "x", kCFStringEncodingASCII);
    back[0] = 7;
    EXPECT_FALSE(CFStringGetPascalString(Str(longer), back, sizeof back, kCFStringEncodingMacRoman));
    EXPECT_EQ(back[0], 0);

    // A buffer smaller than the text.
    Str31 small;
    EXPECT_FALSE(CFStringGetPascalString(Str(string), small, sizeof small, kCFStringEncodingMacRoman));
}

TEST(CFString, ConversionFailsForCharactersTheEncodingLacks)
{
    const UniChar chinese[] = { 'a', 0x4E2D, 'b' };
    Owned string(CFStringCreateWithCharacters(kCFAllocatorDefault, chinese, 3));
    Str255 pascal;
    EXPECT_FALSE(CFStringGetPascalString(Str(string), pascal, sizeof pascal, kCFStringEncodingMacRoman));
    char c[16] = "unchanged";
    EXPECT_FALSE(CFStringGetCString(Str(string), c, sizeof c, kCFStringEncodingMacRoman));
    EXPECT_STREQ(c, "");
    EXPECT_TRUE(CFStringGetCString(Str(string), c, sizeof c, kCFStringEncodingUTF8));
    EXPECT_STREQ(c,
        "a\xE4\xB8\xAD"
        "b");

    // GetBytes stops at the character, or substitutes the loss byte.
    UInt8 bytes[8];
    CFIndex used = 0;
    EXPECT_EQ(
        CFStringGetBytes(Str(string), CFRangeMake(0, 3), kCFStringEncodingMacRoman, 0, false, bytes, 8, &used), 1);
    EXPECT_EQ(used, 1);
    EXPECT_EQ(
        CFStringGetBytes(Str(string), CFRangeMake(0, 3), kCFStringEncodingMacRoman, '?', false, bytes, 8, &used), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size_t(used)), "a?b");
    // A null buffer measures; a full buffer stops on a whole character.
    EXPECT_EQ(CFStringGetBytes(Str(string), CFRangeMake(0, 3), kCFStringEncodingUTF8, 0, false, nullptr, 0, &used), 3);
    EXPECT_EQ(used, 5);
    EXPECT_EQ(CFStringGetBytes(Str(string), CFRangeMake(0, 3), kCFStringEncodingUTF8, 0, false, bytes, 3, &used), 1);
    EXPECT_EQ(used, 1);
}

TEST(CFString, Utf16AndSurrogatePairs)
{
    const UniChar microscope[] = { 0xD83D, 0xDD2C };
    Owned string(CFStringCreateWithCharacters(kCFAllocatorDefault, microscope, 2));
    EXPECT_EQ(Utf8(Str(string)), "\xF0\x9F\x94\xAC");
    UInt8 be[4];
    CFIndex used = 0;
    CFStringGetBytes(Str(string), CFRangeMake(0, 2), kCFStringEncodingUTF16BE, 0, false, be, 4, &used);
    EXPECT_EQ(used, 4);
    EXPECT_EQ(be[0], 0xD8);
    EXPECT_EQ(be[3], 0x2C);
    // A lone surrogate has no UTF-8 form.
    const UniChar lone[] = { 'x', 0xD800 };
    Owned broken(CFStringCreateWithCharacters(kCFAllocatorDefault, lone, 2));
    char c[8];
    EXPECT_FALSE(CFStringGetCString(Str(broken), c, sizeof c, kCFStringEncodingUTF8));
}

TEST(CFString, MutableEdits)
{
    Owned string(CFStringCreateMutable(kCFAllocatorDefault, 0));
    CFMutableStringRef s = Mutable(string);
    CFStringAppend(s, CFSTR("world"));
    CFStringInsert(s, 0, CFSTR("hello "));
    const UniChar bang[] = { '!' };
    CFStringAppendCharacters(s, bang, 1);
    const unsigned char pascal[] = "\x02 \xA5"; // " •" in Mac Roman
    CFStringAppendPascalString(s, pascal, kCFStringEncodingMacRoman);
    EXPECT_EQ(Utf8(s), "hello world! \xE2\x80\xA2");
    CFStringDelete(s, CFRangeMake(5, 6));
    EXPECT_EQ(Utf8(s), "hello! \xE2\x80\xA2");
    CFStringReplace(s, CFRangeMake(0, 5), CFSTR("bye"));
    EXPECT_EQ(Utf8(s), "bye! \xE2\x80\xA2");
    CFStringAppend(s, s);
    EXPECT_EQ(Utf8(s),
        "bye! \xE2\x80\xA2"
        "bye! \xE2\x80\xA2");
    CFStringReplaceAll(s, CFSTR("done"));
    EXPECT_EQ(Utf8(s), "done");
}

TEST(CFString, BadEditsChangeNothing)
{
    Owned string(CFStringCreateMutableCopy(kCFAllocatorDefault, 0, CFSTR("abc")));
    CFStringDelete(Mutable(string), CFRangeMake(2, 5));
    CFStringInsert(Mutable(string), 4, CFSTR("x"));
    CFStringReplace(Mutable(string), CFRangeMake(-1, 1), CFSTR("x"));
    CFStringAppendCString(Mutable(string), "\xFF", kCFStringEncodingUTF8);
    EXPECT_EQ(Utf8(Str(string)), "abc");
    EXPECT_EQ(CFStringGetCharacterAtIndex(Str(string), 3), 0);

    // Immutable strings, constants among them, refuse every change.
    Owned immutable(CFStringCreateWithCString(kCFAllocatorDefault, "fixed", kCFStringEncodingASCII));
    CFStringAppend(Mutable(immutable), CFSTR("!"));
    CFStringAppend(const_cast<CFMutableStringRef>(CFSTR("constant")), CFSTR("!"));
    EXPECT_EQ(Utf8(Str(immutable)), "fixed");
    EXPECT_EQ(Utf8(CFSTR("constant")), "constant");
}

TEST(CFString, CopiesAreIndependent)
{
    Owned original(CFStringCreateMutableCopy(kCFAllocatorDefault, 0, CFSTR("one")));
    Owned copy(CFStringCreateMutableCopy(kCFAllocatorDefault, 0, Str(original)));
    CFStringAppend(Mutable(copy), CFSTR(" two"));
    EXPECT_EQ(Utf8(Str(original)), "one");
    Owned frozen(CFStringCreateCopy(kCFAllocatorDefault, Str(original)));
    CFStringAppend(Mutable(original), CFSTR("!"));
    EXPECT_EQ(Utf8(Str(frozen)), "one");
    EXPECT_FALSE(toolbox::CFStringIsMutable(Str(frozen)));
}

TEST(CFString, ConstantsAreImmortalAndShared)
{
    CFStringRef a = CFSTR("shared constant");
    EXPECT_EQ(a, CFSTR("shared constant"));
    CFIndex count = CFGetRetainCount(a);
    CFRelease(a);
    CFRelease(a);
    CFRetain(a);
    EXPECT_EQ(CFGetRetainCount(a), count);
    EXPECT_STREQ(CFStringGetCStringPtr(a, kCFStringEncodingMacRoman), "shared constant");
    EXPECT_EQ(CFStringGetTypeID(), CFGetTypeID(a));
}

TEST(CFString, CompareWithOptions)
{
    struct Case {
        const char* a;
        const char* b;
        CFStringCompareFlags options;
        CFComparisonResult expected;
    } cases[] = {
        { "abc", "abc", 0, kCFCompareEqualTo },
        { "abc", "abd", 0, kCFCompareLessThan },
        { "abc", "ab", 0, kCFCompareGreaterThan },
        { "ABC", "abc", 0, kCFCompareLessThan },
        { "ABC", "abc", kCFCompareCaseInsensitive, kCFCompareEqualTo },
        { "\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", kCFCompareCaseInsensitive, kCFCompareEqualTo },
        { "file10", "file9", 0, kCFCompareLessThan },
        { "file10", "file9", kCFCompareNumerically, kCFCompareGreaterThan },
        { "file007", "file7", kCFCompareNumerically, kCFCompareEqualTo },
        { "File10b", "file10A", kCFCompareNumerically | kCFCompareCaseInsensitive, kCFCompareGreaterThan },
    };
    for (const Case& c : cases) {
        Owned a(toolbox::CFStringCreateWithUtf8(c.a));
        Owned b(toolbox::CFStringCreateWithUtf8(c.b));
        EXPECT_EQ(CFStringCompare(Str(a), Str(b), c.options), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(CFStringCompare(Str(b), Str(a), c.options), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(CFString, Find)
{
    CFStringRef text = CFSTR("Image.TIFF.tiff");
    struct Case {
        CFStringRef pattern;
        CFStringCompareFlags options;
        CFIndex location;
    } cases[] = {
        { CFSTR("tiff"), 0, 11 },
        { CFSTR("tiff"), kCFCompareCaseInsensitive, 6 },
        { CFSTR("tiff"), kCFCompareCaseInsensitive | kCFCompareBackwards, 11 },
        { CFSTR("Image"), kCFCompareAnchored, 0 },
        { CFSTR("TIFF"), kCFCompareAnchored, kCFNotFound },
        { CFSTR("tiff"), kCFCompareAnchored | kCFCompareBackwards, 11 },
        { CFSTR("jpeg"), 0, kCFNotFound },
        { CFSTR(""), 0, kCFNotFound },
        { CFSTR("Image.TIFF.tiff and more"), 0, kCFNotFound },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFStringFind(text, c.pattern, c.options).location, c.location) << Utf8(c.pattern);
    EXPECT_TRUE(CFStringHasPrefix(text, CFSTR("Image")));
    EXPECT_TRUE(CFStringHasSuffix(text, CFSTR(".tiff")));
    EXPECT_FALSE(CFStringHasSuffix(text, CFSTR(".TIFF")));
}

TEST(CFString, EqualityAndHashFollowTheText)
{
    Owned a(CFStringCreateWithCString(kCFAllocatorDefault, "caf\x8E", kCFStringEncodingMacRoman));
    Owned b(CFStringCreateWithCString(kCFAllocatorDefault, "caf\xC3\xA9", kCFStringEncodingUTF8));
    EXPECT_TRUE(CFEqual(a.get(), b.get()));
    EXPECT_EQ(CFHash(a.get()), CFHash(b.get()));
    EXPECT_FALSE(CFEqual(a.get(), CFSTR("cafe")));
    Owned description(CFCopyDescription(a.get()));
    EXPECT_EQ(Utf8(Str(description)), "caf\xC3\xA9");
}

TEST(CFString, WrongTypesAnswerNothing)
{
    int value = 3;
    Owned number(CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &value));
    auto notString = static_cast<CFStringRef>(number.get());
    EXPECT_EQ(CFStringGetLength(notString), 0);
    char c[4];
    EXPECT_FALSE(CFStringGetCString(notString, c, sizeof c, kCFStringEncodingUTF8));
    EXPECT_EQ(CFStringCreateCopy(kCFAllocatorDefault, notString), nullptr);
    EXPECT_EQ(CFStringGetLength(nullptr), 0);
}

} // namespace
