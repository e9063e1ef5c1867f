/*
 * Checks the XML property list writer and reader against each other, against fixed text and
 * against Python. Small helpers build a sample tree of objects, and Parse and Text carry documents
 * between std::string and CFData. Helpers that create or parse objects return a reference the
 * caller must release, so the tests wrap the result in an Owned at once. The round trip shows that
 * writer and reader agree, the hand-written and malformed documents pin down the reader alone, and
 * the Python test catches mistakes that writer and reader might share.
 */
#include "CFTestSupport.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>

namespace {

using cf_test::Owned;
using cf_test::Utf8;

// Returns a new reference that the caller has to release. The value is passed by address, which is
// fine for a parameter because the number is created before the function returns.
CFTypeRef Number(SInt64 value)
{
    return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &value);
}

CFTypeRef Real(double value)
{
    return CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &value);
}

// Stores a value under a UTF-8 key. The dictionary retains both key and value, so the temporary
// name can be released on return and the caller keeps its own reference to the value.
void Set(CFMutableDictionaryRef dictionary, const char* key, const Owned& value)
{
    Owned name(toolbox::CFStringCreateWithUtf8(key));
    CFDictionarySetValue(dictionary, name.get(), value.get());
}

// A property list with one of every kind of value, including text that needs escaping.
CFDictionaryRef SampleList()
{
    // The root stays a raw reference because it is handed to the caller; the other objects sit in
    // Owned and live on through the containers that retained them.
    CFMutableDictionaryRef root = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    // All 256 byte values are covered. As 256 is 85 times 3 plus 1, the base64 form also ends in
    // two padding characters.
    std::vector<UInt8> bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(UInt8(i));
    Owned data(CFDataCreate(kCFAllocatorDefault, bytes.data(), CFIndex(bytes.size())));
    Owned empty(CFDataCreate(kCFAllocatorDefault, nullptr, 0));
    Owned array(CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks));
    Owned nested(CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    Owned emptyArray(CFArrayCreate(kCFAllocatorDefault, nullptr, 0, &kCFTypeArrayCallBacks));
    // The two ends of the 64-bit range catch a reader or writer that negates the minimum or goes
    // through a double.
    Owned min(Number(INT64_MIN)), max(Number(INT64_MAX)), small(Number(-42));
    // 0.1 has no exact binary form, so the writer must print enough digits for the reader to get
    // the same double back. HUGE_VAL is positive infinity, which needs a spelling of its own.
    Owned tenth(Real(0.1)), huge(Real(-1.5e300)), infinite(Real(HUGE_VAL));
    // Dates are seconds from the start of 2001: 757382400 is 8766 days, or 24 years, and earlier
    // dates are negative.
    Owned date(CFDateCreate(kCFAllocatorDefault, 757382400)); // 2025-01-01
    Owned early(CFDateCreate(kCFAllocatorDefault, -978307200)); // 1970-01-01
    // An XML reader turns a raw CR LF into a single LF, so the carriage return survives only if
    // the writer escapes it.
    Owned markup(toolbox::CFStringCreateWithUtf8("a < b && c > d \"quoted\" 'single'\r\nline\ttab"));
    // The characters after "caf" take 2, 3 and 4 bytes in UTF-8, and the last one needs a
    // surrogate pair in UTF-16.
    Owned unicode(toolbox::CFStringCreateWithUtf8("caf\xC3\xA9 \xE2\x84\xA2 \xF0\x9F\x94\xAC"));
    CFArrayAppendValue(array.as<CFMutableArrayRef>(), kCFBooleanTrue);
    CFArrayAppendValue(array.as<CFMutableArrayRef>(), kCFBooleanFalse);
    CFArrayAppendValue(array.as<CFMutableArrayRef>(), emptyArray.get());
    // The nested dictionary is added while still empty. The array holds the same object and not a
    // copy, so the entries set below show up inside it.
    CFArrayAppendValue(array.as<CFMutableArrayRef>(), nested.get());
    CFArrayAppendValue(array.as<CFMutableArrayRef>(), CFSTR(""));
    Set(nested.as<CFMutableDictionaryRef>(), "min", min);
    Set(nested.as<CFMutableDictionaryRef>(), "max", max);
    Set(root, "data", data);
    Set(root, "empty data", empty);
    Set(root, "array", array);
    Set(root, "small", small);
    Set(root, "tenth", tenth);
    Set(root, "huge", huge);
    Set(root, "infinite", infinite);
    Set(root, "date", date);
    Set(root, "early", early);
    // The key itself contains markup, so escaping has to cover keys as well as strings.
    Set(root, "markup & <key>", markup);
    Set(root, "unicode", unicode);
    return root;
}

// Copies by length and not up to a terminator, so zero bytes in the data are kept. The data must
// not be null.
std::string Text(CFDataRef data)
{
    return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), size_t(CFDataGetLength(data)));
}

// Runs the reader on a string and returns its list, which the caller must release, or null on
// failure. If error is given it receives the reader's reason, or an empty string when there was
// none.
CFPropertyListRef Parse(const std::string& text, CFOptionFlags options, std::string* error = nullptr)
{
    Owned data(CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size())));
    // Starts as null so that a reader that reports nothing is told apart from one that does.
    CFStringRef problem = nullptr;
    CFPropertyListRef list
        = CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data.as<CFDataRef>(), options, &problem);
    if (error)
        *error = problem ? Utf8(problem) : "";
    // The reason string belongs to this function, so it is released once its text has been copied.
    if (problem)
        CFRelease(problem);
    return list;
}

TEST(CFPropertyList, WhatWeWriteReadsBackIdentically)
{
    Owned list(SampleList());
    Owned xml(CFPropertyListCreateXMLData(kCFAllocatorDefault, list.get()));
    // Stops here on failure, because Text would read through the null reference.
    ASSERT_NE(xml.get(), nullptr);
    std::string error;
    Owned back(Parse(Text(xml.as<CFDataRef>()), kCFPropertyListImmutable, &error));
    ASSERT_NE(back.get(), nullptr) << error;
    EXPECT_TRUE(CFEqual(back.get(), list.get()));
    Owned again(CFPropertyListCreateXMLData(kCFAllocatorDefault, back.get()));
    // Writing the list that was read must give the same bytes, so the output may depend only on
    // the content and not on how a dictionary was filled.
    EXPECT_EQ(Text(again.as<CFDataRef>()), Text(xml.as<CFDataRef>()));
}

TEST(CFPropertyList, WrittenLayout)
{
    Owned array(CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks));
    Owned one(Number(1));
    Owned dict(CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    // "b" is added before "a", yet the expected text lists "a" first: the writer sorts keys. Each
    // nesting level adds one tab, while the outermost array stays at the margin.
    CFDictionarySetValue(dict.as<CFMutableDictionaryRef>(), CFSTR("b"), one.get());
    CFDictionarySetValue(dict.as<CFMutableDictionaryRef>(), CFSTR("a"), CFSTR("x&y"));
    CFArrayAppendValue(array.as<CFMutableArrayRef>(), dict.get());
    CFArrayAppendValue(array.as<CFMutableArrayRef>(), kCFBooleanTrue);
    Owned xml(CFPropertyListCreateXMLData(kCFAllocatorDefault, array.get()));
    std::string text = Text(xml.as<CFDataRef>());
    // The start and the body are checked separately, which leaves the rest of the DOCTYPE line
    // open.
    EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist"));
    EXPECT_NE(text.find("<plist version=\"1.0\">\n<array>\n\t<dict>\n\t\t<key>a</key>\n\t\t<string>x&amp;y</string>\n"
                        "\t\t<key>b</key>\n\t\t<integer>1</integer>\n\t</dict>\n\t<true/>\n</array>\n</plist>\n"),
        std::string::npos)
        << text;
}

TEST(CFPropertyList, ReadsHandWrittenXML)
{
    // Packs in forms that our writer need not produce: a byte order mark, single quotes, comments,
    // an internal DTD subset, character references, CDATA, spaces around an integer, and base64
    // split over lines. The two base64 groups decode to "Hel" and "lo".
    const char* text
        = "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?>\n"
          "<!-- a comment -->\n"
          "<!DOCTYPE plist [ <!ELEMENT plist ANY> ]>\n"
          "<plist version=\"1.0\">\n"
          "<dict>\n"
          "  <!-- between entries -->\n"
          "  <key>Name</key> <string>A &amp; B &lt;&gt;&quot;&apos; &#233;&#x2122;<![CDATA[<raw>&]]></string>\n"
          "  <key>Count</key><integer> -17 </integer>\n"
          "  <key>Hex</key><integer>0x1F</integer>\n"
          "  <key>Scale</key><real>2.5e-3</real>\n"
          "  <key>Flag</key><true></true>\n"
          "  <key>Empty</key><string/>\n"
          "  <key>Bytes</key><data>\n   SGVs\n   bG8=\n  </data>\n"
          "  <key>When</key><date>2001-01-02T00:00:01Z</date>\n"
          "</dict>\n"
          "</plist>\n";
    std::string error;
    Owned list(Parse(text, kCFPropertyListImmutable, &error));
    ASSERT_NE(list.get(), nullptr) << error;
    auto dict = list.as<CFDictionaryRef>();
    // References and CDATA join the surrounding text in one string: 233 becomes C3 A9, hex 2122
    // becomes E2 84 A2, and the markup inside CDATA stays as it is.
    EXPECT_EQ(Utf8(CFDictionaryGetValue(dict, CFSTR("Name"))), "A & B <>\"' \xC3\xA9\xE2\x84\xA2<raw>&");
    SInt32 count = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(dict, CFSTR("Count"))), kCFNumberSInt32Type, &count);
    EXPECT_EQ(count, -17);
    // The same variable is reused, so a failed read would leave -17 and not 31.
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(dict, CFSTR("Hex"))), kCFNumberSInt32Type, &count);
    EXPECT_EQ(count, 31);
    double scale = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(dict, CFSTR("Scale"))), kCFNumberDoubleType, &scale);
    // Exact equality demands that the reader rounds the text to the same double as the compiler
    // does for the literal.
    EXPECT_EQ(scale, 2.5e-3);
    // Compares addresses: a parsed boolean is the shared constant, not a new object.
    EXPECT_EQ(CFDictionaryGetValue(dict, CFSTR("Flag")), kCFBooleanTrue);
    EXPECT_EQ(Utf8(CFDictionaryGetValue(dict, CFSTR("Empty"))), "");
    auto bytes = static_cast<CFDataRef>(CFDictionaryGetValue(dict, CFSTR("Bytes")));
    EXPECT_EQ(Text(bytes), "Hello");
    // One day and one second after the start of 2001 is 86400 + 1.
    EXPECT_EQ(CFDateGetAbsoluteTime(static_cast<CFDateRef>(CFDictionaryGetValue(dict, CFSTR("When")))), 86401.0);

    // A bare value without the <plist> element is accepted too.
    Owned bare(Parse("<array><string>x</string></array>", kCFPropertyListImmutable));
    EXPECT_EQ(CFArrayGetCount(bare.as<CFArrayRef>()), 1);
}

TEST(CFPropertyList, MutabilityOptions)
{
    const char* text = "<plist><dict><key>list</key><array><string>s</string></array></dict></plist>";
    Owned fixed(Parse(text, kCFPropertyListImmutable));
    // The immutable dictionary ignores the new entry, so its count stays 1.
    CFDictionarySetValue(fixed.as<CFMutableDictionaryRef>(), CFSTR("new"), CFSTR("x"));
    EXPECT_EQ(CFDictionaryGetCount(fixed.as<CFDictionaryRef>()), 1);

    Owned containers(Parse(text, kCFPropertyListMutableContainers));
    // The getter returns a const pointer, hence the const_cast. The array belongs to the
    // dictionary and must not be released here.
    auto list = static_cast<CFMutableArrayRef>(
        const_cast<void*>(CFDictionaryGetValue(containers.as<CFDictionaryRef>(), CFSTR("list"))));
    CFArrayAppendValue(list, CFSTR("added"));
    EXPECT_EQ(CFArrayGetCount(list), 2);
    // Index 0 is the string that came from the text; index 1 is the constant appended above.
    EXPECT_FALSE(toolbox::CFStringIsMutable(static_cast<CFStringRef>(CFArrayGetValueAtIndex(list, 0))));

    // With this option the strings become mutable along with the containers.
    Owned leaves(Parse(text, kCFPropertyListMutableContainersAndLeaves));
    auto leafList = static_cast<CFArrayRef>(CFDictionaryGetValue(leaves.as<CFDictionaryRef>(), CFSTR("list")));
    EXPECT_TRUE(toolbox::CFStringIsMutable(static_cast<CFStringRef>(CFArrayGetValueAtIndex(leafList, 0))));
}

TEST(CFPropertyList, MalformedInputGivesNullAndAReason)
{
    // The tags are balanced, so depth is the sole reason to refuse this text. Together with the
    // 200 levels accepted below, it places the limit between the two.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<array>";
    for (int i = 0; i < 300; ++i)
        deep += "</array>";
    // Several cases sit just past a boundary: 9223372036854775808 is one more than the 64-bit
    // maximum, 2023 is no leap year, "SGVsb" has five base64 characters where groups of four are
    // needed, and hex 110000 follows the last Unicode code point. The name labels a failed check.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        { "empty", "" },
        { "only a declaration", "<?xml version=\"1.0\"?>" },
        { "unclosed dict", "<plist><dict><key>a</key><string>b</string>" },
        { "unclosed string", "<plist><string>abc" },
        { "unclosed tag", "<plist><string" },
        { "mismatched end", "<plist><array></dict></plist>" },
        { "missing plist end", "<plist><true/>" },
        { "key without value", "<plist><dict><key>a</key></dict></plist>" },
        { "value without key", "<plist><dict><string>a</string></dict></plist>" },
        { "key outside dict", "<plist><key>a</key></plist>" },
        { "element in text", "<plist><string>a<b/>c</string></plist>" },
        { "unknown element", "<plist><float>1</float></plist>" },
        { "text in array", "<plist><array>junk</array></plist>" },
        { "empty plist", "<plist/>" },
        { "two values", "<plist><true/><false/></plist>" },
        { "text after", "<plist><true/></plist>junk" },
        { "content in true", "<plist><true>yes</true></plist>" },
        { "bad base64 character", "<plist><data>SGV$bG8=</data></plist>" },
        { "bad base64 padding", "<plist><data>SG=s</data></plist>" },
        { "bad base64 length", "<plist><data>SGVsb</data></plist>" },
        { "data after padding", "<plist><data>SGU=SGVs</data></plist>" },
        { "bad integer", "<plist><integer>12x</integer></plist>" },
        { "empty integer", "<plist><integer></integer></plist>" },
        { "integer overflow", "<plist><integer>9223372036854775808</integer></plist>" },
        { "bad real", "<plist><real>1.2.3</real></plist>" },
        { "bad month", "<plist><date>2024-13-01T00:00:00Z</date></plist>" },
        { "bad day", "<plist><date>2023-02-29T00:00:00Z</date></plist>" },
        { "date without zone", "<plist><date>2024-01-01T00:00:00</date></plist>" },
        { "unknown entity", "<plist><string>&nbsp;</string></plist>" },
        { "unterminated entity", "<plist><string>a &amp b</string></plist>" },
        { "empty reference", "<plist><string>&#;</string></plist>" },
        { "empty hex reference", "<plist><string>&#x;</string></plist>" },
        { "reference to surrogate", "<plist><string>&#xD800;</string></plist>" },
        { "reference too large", "<plist><string>&#x110000;</string></plist>" },
        { "unclosed comment", "<plist><!-- forever </plist>" },
        { "unclosed CDATA", "<plist><string><![CDATA[abc</string></plist>" },
        { "unquoted attribute", "<plist version=1.0><true/></plist>" },
        { "invalid UTF-8", "<plist><string>caf\xC3</string></plist>" },
        { "nested too deeply", deep },
    };
    for (const Case& c : cases) {
        std::string error;
        Owned list(Parse(c.text, kCFPropertyListImmutable, &error));
        // Both halves matter: no partial list may come back, and the caller must learn why. The
        // Owned frees the list if a case is wrongly accepted.
        EXPECT_EQ(list.get(), nullptr) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // Just inside the nesting limit is fine.
    std::string allowed;
    for (int i = 0; i < 200; ++i)
        allowed += "<array>";
    for (int i = 0; i < 200; ++i)
        allowed += "</array>";
    Owned list(Parse(allowed, kCFPropertyListImmutable));
    EXPECT_NE(list.get(), nullptr);
    // Null data must give null even when the caller passes no place for the reason.
    EXPECT_EQ(CFPropertyListCreateFromXMLData(kCFAllocatorDefault, nullptr, 0, nullptr), nullptr);
}

TEST(CFPropertyList, RefusesToWriteWhatIsNoPropertyList)
{
    // A URL is a CoreFoundation object but has no element in the XML format.
    Owned url(toolbox::CFURLCreateWithPath("/tmp", true));
    Owned numberKeyed(CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    Owned one(Number(1));
    // The callbacks accept a number as key, but a key element can hold only text.
    CFDictionarySetValue(numberKeyed.as<CFMutableDictionaryRef>(), one.get(), CFSTR("x"));
    Owned cycle(CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks));
    // The array contains itself, so a writer that simply recursed would never finish. It also
    // retains itself, so releasing the Owned alone would never free it.
    CFArrayAppendValue(cycle.as<CFMutableArrayRef>(), cycle.get());
    // 1e12 seconds is more than 31000 years, which goes beyond a four-digit year.
    Owned farFuture(CFDateCreate(kCFAllocatorDefault, 1e12));
    // A low surrogate without a high one before it has no valid UTF-8 form.
    const UniChar lone[] = { 0xDC00 };
    Owned broken(CFStringCreateWithCharacters(kCFAllocatorDefault, lone, 1));
    // The values are borrowed from the Owned objects above. The writer and the validity check must
    // agree on each one.
    for (CFTypeRef value : { url.get(), numberKeyed.get(), cycle.get(), farFuture.get(), broken.get() }) {
        EXPECT_EQ(CFPropertyListCreateXMLData(kCFAllocatorDefault, value), nullptr);
        EXPECT_FALSE(CFPropertyListIsValid(value, kCFPropertyListXMLFormat_v1_0));
    }
    // Break the cycle so the array can be freed.
    CFArrayRemoveAllValues(cycle.as<CFMutableArrayRef>());
}

// Python's plistlib is an independent reader of XML property lists.
TEST(CFPropertyList, PythonReadsWhatWeWrite)
{
    Owned list(SampleList());
    Owned xml(CFPropertyListCreateXMLData(kCFAllocatorDefault, list.get()));
    std::string folder = quorvex_test::TestHome().MakeFolder("cfplist-python");
    std::string path = folder + "/sample.plist";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // Python opens it. Binary mode keeps line endings as written.
    std::ofstream(path, std::ios::binary) << Text(xml.as<CFDataRef>());
    // The script stands in single quotes for the shell and so uses only double quotes itself. JSON
    // has no bytes or dates, so conv turns them into tagged text, and sorted keys make the output
    // predictable. Error output is merged in, so a Python traceback shows up in the failure
    // message.
    std::string command
        = "python3 -c '"
          "import plistlib, sys, json, datetime\n"
          "def conv(o):\n"
          "    if isinstance(o, bytes): return \"bytes:\" + o.hex()\n"
          "    if isinstance(o, datetime.datetime): return \"date:\" + o.strftime(\"%Y-%m-%dT%H:%M:%S\")\n"
          "print(json.dumps(plistlib.load(open(sys.argv[1], \"rb\")), default=conv, sort_keys=True))' "
        + path + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    // The loop ends when fread returns 0. Reading to the end before pclose keeps the child from
    // blocking on a full pipe.
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    // A shell exits with 127 when it can't find the command, which means a missing interpreter and
    // not a bad property list.
    int status = WEXITSTATUS(pclose(pipe));
    if (status == 127)
        GTEST_SKIP() << "python3 is not available";
    ASSERT_EQ(status, 0) << output;
    std::string allBytes;
    for (int i = 0; i < 256; ++i) {
        // Room for two hex digits and the terminator.
        char hex[3];
        snprintf(hex, sizeof hex, "%02x", i);
        allBytes += hex;
    }
    std::string expected
        = "{\"array\": [true, false, [], {\"max\": 9223372036854775807, \"min\": -9223372036854775808}, \"\"], "
          "\"data\": \"bytes:"
        + allBytes
        + "\", \"date\": \"date:2025-01-01T00:00:00\", "
          "\"early\": \"date:1970-01-01T00:00:00\", \"empty data\": \"bytes:\", \"huge\": -1.5e+300, "
          "\"infinite\": Infinity, \"markup & <key>\": \"a < b && c > d \\\"quoted\\\" 'single'\\r\\nline\\ttab\", "
          "\"small\": -42, \"tenth\": 0.1, \"unicode\": \"caf\\u00e9 \\u2122 \\ud83d\\udd2c\"}\n";
    EXPECT_EQ(output, expected);
}

} // namespace
