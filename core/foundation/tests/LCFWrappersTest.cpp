/*
 * Checks the C++ wrappers around Core Foundation strings, numbers, data, booleans, URLs and
 * bundles, and two lookups of system code that find nothing here. The wrappers retain the
 * reference they are given and release it when they take another or go away, so several tests
 * compare retain counts. They also remember whether their object may be changed. Misuse shows as
 * one of three exceptions: a change to a fixed object, a reference of the wrong type, or an object
 * that could not be made. A refused call must leave the wrapper holding what it held before.
 */
#include "foundation/CBetterString.h"
#include "foundation/Failure.h"
#include "foundation/LCFBoolean.h"
#include "foundation/LCFBundle.h"
#include "foundation/LCFData.h"
#include "foundation/LCFNumber.h"
#include "foundation/LCFString.h"
#include "foundation/LCFURL.h"
#include "foundation/MCallUniversalProc.h"
#include "foundation/USystemFramework.h"
#include "support/TemporaryHome.h"
#include "toolbox/storage/Folders.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Utf8(CFStringRef s)
{
    return toolbox::CFStringGetUtf8(s);
}

// A string made for a test, released at the end of it.
class TestString {
public:
    // A mutable string has to exist before the body can append to it, so it is made in the
    // initialiser; a fixed one is made whole in the body. CFRelease does not accept null, so the
    // text must be valid UTF-8.
    explicit TestString(const char* text, bool makeMutable = false)
        : mRef(makeMutable ? CFStringCreateMutableCopy(nullptr, 0, CFSTR("")) : nullptr)
    {
        if (makeMutable)
            CFStringAppendCString(MutableRef(), text, kCFStringEncodingUTF8);
        else
            mRef = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
    }
    ~TestString() { CFRelease(mRef); }
    TestString(const TestString&) = delete;
    TestString& operator=(const TestString&) = delete;

    CFStringRef Ref() const { return mRef; }
    // The cast is valid only for a string made with makeMutable; a fixed one must not be changed
    // through it.
    CFMutableStringRef MutableRef() const { return const_cast<CFMutableStringRef>(mRef); }

private:
    CFStringRef mRef;
};

TEST(LCFObject, RetainsWhatItIsGivenUntilItGoesAway)
{
    TestString s("held");
    // Counts are compared with this starting value and not with fixed numbers, because only the
    // wrapper's own share matters.
    CFIndex before = CFGetRetainCount(s.Ref());
    {
        LCFString wrapper(s.Ref());
        EXPECT_EQ(CFGetRetainCount(s.Ref()), before + 1);
        wrapper.AdoptTypeRef(s.Ref()); // the same reference again changes nothing
        EXPECT_EQ(CFGetRetainCount(s.Ref()), before + 1);
        EXPECT_EQ(wrapper.GetLimit(), 4);
    }
    EXPECT_EQ(CFGetRetainCount(s.Ref()), before);

    LCFObject object(s.Ref());
    // Adopting null drops the old reference at once: the count is back to its start while the
    // wrapper is still alive.
    object.AdoptTypeRef(nullptr);
    EXPECT_EQ(object.GetTypeRef(), nullptr);
    EXPECT_EQ(CFGetRetainCount(s.Ref()), before);
}

TEST(LCFString, OnlyMutableStringsChange)
{
    TestString fixed("fixed");
    LCFString immutable(fixed.Ref());
    EXPECT_THROW(immutable.Append(CFSTR("x")), cf_bad_change);
    EXPECT_THROW(immutable.Delete(CFRangeMake(0, 1)), cf_bad_change);
    EXPECT_EQ(Utf8(immutable.GetStringRef()), "fixed");

    // The long argument makes an empty mutable string with a maximum length of 100, not a string
    // holding a number.
    LCFString growing(100L);
    EXPECT_EQ(growing.GetLimit(), 100);
    growing.Append(CFSTR("bc"));
    const UniChar d[] = { 'd' };
    growing.Append(d, 1);
    // A Pascal string of two characters; 0x8E is e acute in Mac Roman. The literal is split
    // because "e" is a hex digit and would otherwise be taken into the \x02 escape.
    growing.Append(reinterpret_cast<const unsigned char*>("\x02"
                                                          "e\x8E"),
        kCFStringEncodingMacRoman);
    growing.Append("!", kCFStringEncodingASCII);
    growing.Insert(0, CFSTR("a"));
    growing.Replace(CFRangeMake(1, 1), CFSTR("B"));
    growing.Delete(CFRangeMake(0, 1));
    EXPECT_EQ(Utf8(growing.GetStringRef()), "Bcde\u00E9!");
    growing.ReplaceAll(CFSTR("new"));
    EXPECT_EQ(Utf8(growing.GetStringRef()), "new");
}

TEST(LCFString, CopiesAreIndependent)
{
    LCFString original(16L);
    original.Append(CFSTR("one"));
    LCFString copy(original);
    EXPECT_TRUE(copy.IsMutable());
    EXPECT_EQ(copy.GetLimit(), 16);
    copy.Append(CFSTR("+two"));
    EXPECT_EQ(Utf8(original.GetStringRef()), "one");
    EXPECT_EQ(Utf8(copy.GetStringRef()), "one+two");
    EXPECT_NE(copy.GetStringRef(), original.GetStringRef());

    LCFString fixed("abc", kCFStringEncodingASCII);
    // Assignment takes over the source's mutability as well as its text, so a wrapper that could
    // be changed a moment ago now refuses.
    copy = fixed;
    EXPECT_FALSE(copy.IsMutable());
    EXPECT_EQ(Utf8(copy.GetStringRef()), "abc");
    EXPECT_THROW(copy.Append(CFSTR("x")), cf_bad_change);
}

TEST(LCFString, AdoptsOnlyStrings)
{
    LCFString s(reinterpret_cast<ConstStr255Param>("\x03"
                                                   "abc"),
        kCFStringEncodingMacRoman);
    LCFNumber number(2.5);
    EXPECT_THROW(s.AdoptTypeRef(number.GetTypeRef()), cf_bad_type);
    EXPECT_EQ(Utf8(s.GetStringRef()), "abc");

    TestString changeable("m", true);
    // The type of the reference passed to Adopt decides whether changes are allowed, not the
    // object behind it. The same string is adopted twice: as a mutable reference it grows to "mn",
    // as a plain one Append throws. No copy is made, so the change shows in the original.
    s.Adopt(changeable.MutableRef());
    s.Append(CFSTR("n"));
    EXPECT_EQ(Utf8(changeable.Ref()), "mn");
    s.Adopt(changeable.Ref());
    EXPECT_THROW(s.Append(CFSTR("o")), cf_bad_change);
}

TEST(LCFString, BecomesMacRomanText)
{
    // In Mac Roman e acute is 0x8E and the trade mark sign 0xAA, so two and three bytes of UTF-8
    // become one byte apiece.
    EXPECT_EQ(CBetterString(LCFString("caf\xC3\xA9 \xE2\x84\xA2", kCFStringEncodingUTF8)).View(), "caf\x8E \xAA");
    EXPECT_EQ(CBetterString(LCFString("\xE4\xB8\xAD", kCFStringEncodingUTF8)).View(), ""); // no Mac Roman form
    LCFString none(static_cast<CFStringRef>(nullptr));
    EXPECT_EQ(CBetterString(none).View(), "");
}

TEST(LCFNumber, CopiesAreNewObjectsOfTheSameTypeAndValue)
{
    struct Case {
        LCFNumber number;
        CFNumberType type;
    } cases[] = {
        { LCFNumber(char(-3)), kCFNumberCharType },
        { LCFNumber((signed char)(-4)), kCFNumberSInt8Type },
        { LCFNumber(short(-5)), kCFNumberSInt16Type },
        { LCFNumber(-6L), kCFNumberSInt32Type },
        { LCFNumber(-7LL), kCFNumberSInt64Type },
        { LCFNumber(0.5f), kCFNumberFloat32Type },
        { LCFNumber(-8.25), kCFNumberFloat64Type },
    };
    for (Case& c : cases) {
        LCFNumber copy(c.number);
        EXPECT_NE(copy.GetNumberRef(), c.number.GetNumberRef());
        EXPECT_TRUE(CFEqual(copy.GetNumberRef(), c.number.GetNumberRef())) << c.type;
        // The two start with different values, so a read that failed for both could not pass as
        // equal.
        double original = 0;
        double copied = 1;
        CFNumberGetValue(c.number.GetNumberRef(), kCFNumberFloat64Type, &original);
        CFNumberGetValue(copy.GetNumberRef(), kCFNumberFloat64Type, &copied);
        EXPECT_EQ(copied, original) << c.type;
    }
    LCFNumber a(1.0);
    // The temporary is gone by the next statement, so the value must survive without it.
    a = LCFNumber(2.75);
    double value = 0;
    CFNumberGetValue(a.GetNumberRef(), kCFNumberFloat64Type, &value);
    EXPECT_EQ(value, 2.75);
}

TEST(LCFData, OnlyMutableDataChanges)
{
    const unsigned char bytes[] = { 1, 2, 3 };
    LCFData fixed(bytes, 3);
    EXPECT_THROW(fixed.AppendBytes(bytes, 1), cf_bad_change);
    EXPECT_THROW(fixed.GetMutableBytePtr(), cf_bad_change);
    EXPECT_THROW(fixed.SetLength(0), cf_bad_change);
    EXPECT_EQ(CFDataGetLength(fixed.GetDataRef()), 3);

    // Zero here sets no limit: the data grows to five bytes below.
    LCFData growing(0L);
    growing.AppendBytes(bytes, 3);
    // Bytes 1 2 3 gain two more, the fourth is set to 9, the first is replaced by bytes[2], which
    // is 3, and the fifth is deleted. That leaves 3 2 3 9.
    growing.IncreaseLength(2);
    growing.GetMutableBytePtr()[3] = 9;
    growing.ReplaceBytes(CFRangeMake(0, 1), bytes + 2, 1);
    growing.DeleteBytes(CFRangeMake(4, 1));
    ASSERT_EQ(CFDataGetLength(growing.GetDataRef()), 4);
    const UInt8* p = CFDataGetBytePtr(growing.GetDataRef());
    EXPECT_EQ(std::string(p, p + 4), std::string("\x03\x02\x03\x09", 4));

    // The string is refused before anything is given up, so the data stays held and mutable.
    EXPECT_THROW(growing.AdoptTypeRef(CFSTR("text")), cf_bad_type);
    EXPECT_TRUE(growing.IsMutable());
    growing.Adopt(fixed.GetDataRef());
    EXPECT_FALSE(growing.IsMutable());
    EXPECT_THROW(growing.SetLength(1), cf_bad_change);
}

TEST(LCFBoolean, HoldsTheTwoConstants)
{
    LCFBoolean yes(true);
    LCFBoolean no((unsigned char)0);
    EXPECT_EQ(yes.GetBooleanRef(), kCFBooleanTrue);
    EXPECT_EQ(no.GetBooleanRef(), kCFBooleanFalse);
    LCFBoolean copy(yes);
    EXPECT_EQ(copy.GetBooleanRef(), kCFBooleanTrue);
    copy = no;
    EXPECT_EQ(copy.GetBooleanRef(), kCFBooleanFalse);
    // Nonzero values other than 1 count as true as well.
    copy.SetValue(7);
    EXPECT_EQ(copy.GetBooleanRef(), kCFBooleanTrue);
}

TEST(LCFURL, MakesURLsOfFilesFoldersAndComponents)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("urls");
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &ref, nullptr), noErr);
    LCFURL url(ref);
    // Only the folder exists; child.txt is never created, so a component can name a file still to
    // be written.
    LCFURL child(url.GetURLRef(), CFSTR("child.txt"), false);
    EXPECT_EQ(toolbox::CFURLGetPath(child.GetURLRef()), folder + "/child.txt");

    // This must come before the lookup below, which does not create the folder and relies on its
    // being there.
    LCFURL preferences(kUserDomain, kPreferencesFolderType, kCreateFolder);
    FSRef found;
    ASSERT_EQ(FSFindFolder(kUserDomain, kPreferencesFolderType, kDontCreateFolder, &found), noErr);
    LCFURL expected(found);
    EXPECT_TRUE(CFEqual(preferences.GetURLRef(), expected.GetURLRef()));

    EXPECT_THROW(LCFURL(kUserDomain, FOUR_CHAR_CODE("????"), kDontCreateFolder), cf_bad_create);
    FSRef bogus {};
    // Braces are needed: with parentheses the statement would declare a variable named bogus
    // instead of making a URL from it.
    EXPECT_THROW(LCFURL { bogus }, cf_bad_create);
}

// The framework's own bundle: its folder holds the executable this test program is linked to.
fs::path FrameworkFolder()
{
    Dl_info info {};
    // dladdr names the image that holds the address of Failure. The path is made canonical because
    // the loader may report it through symbolic links, and the comparison below needs one
    // spelling.
    dladdr(reinterpret_cast<void*>(&Failure), &info);
    return fs::canonical(info.dli_fname).parent_path();
}

TEST(LCFBundle, FindsExportedNamesAndStaysLoaded)
{
    LCFURL url(toolbox::CFURLCreateWithPath(FrameworkFolder().string(), true));
    CFRelease(url.GetURLRef()); // the wrapper holds the created URL's only retain
    LCFBundle bundle(url.GetURLRef());
    // An unknown name gives null and no exception, and the executable is loaded by the search all
    // the same.
    EXPECT_EQ(bundle.GetFunctionPointer(CFSTR("no_such_name")), nullptr);
    EXPECT_TRUE(CFBundleIsExecutableLoaded(bundle.GetBundleRef()));
    // The name belongs to a variable, so the lookup works for exported data too. Going back from
    // address to name and folder proves that it came from this bundle.
    void* found = bundle.GetFunctionPointer(CFSTR("gLastError"));
    Dl_info info {};
    ASSERT_NE(dladdr(found, &info), 0);
    EXPECT_STREQ(info.dli_sname, "gLastError");
    EXPECT_EQ(fs::canonical(info.dli_fname).parent_path(), FrameworkFolder());

    std::string missing = quorvex_test::TestHome().MakeFolder("no-bundle") + "/Nothing.plugin";
    LCFURL missingURL(toolbox::CFURLCreateWithPath(missing, true));
    CFRelease(missingURL.GetURLRef());
    EXPECT_THROW(LCFBundle { missingURL.GetURLRef() }, cf_bad_create);
}

TEST(MCallUniversalProc, HasNoDispatcherWithoutCodeFragments)
{
    MCallUniversalProc::Initialise();
    EXPECT_EQ(MCallUniversalProc::sCallUniversalProc_Proc, nullptr);
}

} // namespace

namespace {

TEST(USystemFramework, WithoutASystemFrameworkNothingIsFound)
{
    // The test home's frameworks folder holds no System.framework.
    EXPECT_THROW(USystemFramework::GetBundle(), cf_bad_create);
    EXPECT_EQ(USystemFramework::sSystemBundle, nullptr);
    // Releasing after a failed GetBundle must be harmless, with no bundle held and the loaded flag
    // still false.
    USystemFramework::ReleaseBundle();
    EXPECT_FALSE(USystemFramework::sExecutableIsLoaded);
}

} // namespace
