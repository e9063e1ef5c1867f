#include "foundation/CBetterString.h"

#include "foundation/Failure.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/Files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// glibc's iconv reads Mac Roman independently of us. It differs from the current mapping at 0xC6 and 0xF0 only.
bool IconvAgreesAt(int byte)
{
    return byte != 0xC6 && byte != 0xF0;
}

// The UTF-16 units iconv gives for Mac Roman bytes; false when iconv cannot be run.
bool IconvFromMacRoman(const std::string& bytes, std::u16string* units)
{
    std::string path = quorvex_test::TestHome().MakeFolder("iconv") + "/text";
    std::ofstream(path, std::ios::binary) << bytes;
    FILE* pipe = popen(("iconv -f MACINTOSH -t UTF-16BE '" + path + "' 2>/dev/null").c_str(), "r");
    if (!pipe)
        return false;
    std::string big;
    int c;
    while ((c = fgetc(pipe)) != EOF)
        big.push_back(char(c));
    if (pclose(pipe) != 0 || big.size() != 2 * bytes.size())
        return false;
    units->clear();
    for (size_t i = 0; i < big.size(); i += 2)
        units->push_back(char16_t((UInt8(big[i]) << 8) | UInt8(big[i + 1])));
    return true;
}

std::string EveryNonZeroByte()
{
    std::string text;
    for (int b = 1; b < 256; ++b)
        text.push_back(char(b));
    return text;
}

HFSUniStr255 UniStr(const std::u16string& units)
{
    HFSUniStr255 name {};
    name.length = UInt16(units.size());
    units.copy(reinterpret_cast<char16_t*>(name.unicode), units.size());
    return name;
}

TEST(CBetterStringUnicode, AgreesWithIconvBothWays)
{
    std::string text = EveryNonZeroByte(); // exactly the 255 units of the record
    std::u16string theirs;
    if (!IconvFromMacRoman(text, &theirs))
        GTEST_SKIP() << "iconv with MACINTOSH is not available";

    HFSUniStr255 ours;
    CBetterString(text.c_str()).GetAsUniStr255(ours);
    ASSERT_EQ(ours.length, 255);
    for (int b = 1; b < 256; ++b) {
        if (IconvAgreesAt(b)) {
            EXPECT_EQ(ours.unicode[b - 1], theirs[b - 1]) << "byte " << b;
        }
    }
    EXPECT_EQ(CBetterString(ours).View(), text);

    // iconv's Unicode read back as Mac Roman, where the two mappings agree.
    std::u16string agreed;
    std::string expected;
    for (int b = 1; b < 256; ++b) {
        if (IconvAgreesAt(b)) {
            agreed.push_back(theirs[b - 1]);
            expected.push_back(char(b));
        }
    }
    EXPECT_EQ(CBetterString(UniStr(agreed)).View(), expected);
}

TEST(CBetterStringUnicode, LongTextFailsWithTheConvertersStatus)
{
    HFSUniStr255 out;
    try {
        CBetterString(std::string(256, 'a').c_str()).GetAsUniStr255(out);
        FAIL() << "no failure";
    } catch (const CException& exception) {
        EXPECT_EQ(exception.error, kTECOutputBufferFullStatus);
    }
}

TEST(CBetterStringUnicode, FallsBackForCharactersMacRomanLacks)
{
    EXPECT_EQ(CBetterString(UniStr(u"a\u4E2Db")).View(), "a?b");
    EXPECT_EQ(CBetterString(UniStr(u"")).View(), "");
    EXPECT_EQ(CBetterString(UniStr(u"e\u0301")).View(), "\x8E"); // composed into the Mac Roman letter

    HFSUniStr255 lying {};
    lying.length = 256;
    try {
        CBetterString s(lying);
        FAIL() << "no failure";
    } catch (const CException& exception) {
        EXPECT_EQ(exception.error, paramErr);
    }
}

} // namespace
