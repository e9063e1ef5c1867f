#include "foundation/AlertFunctions.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

// Every error the program can raise reaches the user as a sentence, and every alert leaves its icon clear.

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = fs::path(quorvex_test::TestDataPath("../../..")).lexically_normal();

std::string ReadText(const fs::path& path)
{
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// The program's sources below a folder, without their tests and fuzz targets.
std::vector<std::string> Sources(const fs::path& folder)
{
    std::vector<std::string> texts;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string path = entry.path().string();
        if (!entry.is_regular_file() || path.find("/tests/") != std::string::npos
            || path.find("/fuzz/") != std::string::npos)
            continue;
        std::string extension = entry.path().extension().string();
        if (extension == ".cpp" || extension == ".h")
            texts.push_back(ReadText(entry.path()));
    }
    return texts;
}

// The codes the core raises: every Failure of a number or of a named constant, and every error constant it
// declares (kErr...). A code named by a variable is found where that variable's constant is declared.
std::map<long, std::string> CoreCodes()
{
    const std::vector<std::string> texts = Sources(kRoot / "core");
    const std::regex constant(R"(\b(k\w+)\s*=\s*(-?\d+)\b)");
    const std::regex raised(R"(\bFailure\(\s*([A-Za-z_]\w*|-?\d+))");
    std::map<std::string, long> values;
    std::map<long, std::string> codes;
    for (const std::string& text : texts) {
        for (std::sregex_iterator m(text.begin(), text.end(), constant), end; m != end; ++m) {
            values.emplace((*m)[1], std::stol((*m)[2]));
            // kErr names an error code (kError... names other things).
            if ((*m)[1].str().rfind("kErr", 0) == 0 && (*m)[1].str().rfind("kError", 0) != 0)
                codes.emplace(std::stol((*m)[2]), (*m)[1]);
        }
    }
    for (const std::string& text : texts) {
        for (std::sregex_iterator m(text.begin(), text.end(), raised), end; m != end; ++m) {
            std::string name = (*m)[1];
            if (std::isdigit(static_cast<unsigned char>(name.back())) && !std::isalpha(name[0]))
                codes.emplace(std::stol(name), name);
            else if (auto found = values.find(name); found != values.end())
                codes.emplace(found->second, name);
        }
    }
    // The silent failure and a cancel by the user are never shown.
    codes.erase(0);
    codes.erase(1);
    codes.erase(-128);
    return codes;
}

// The system's codes that the file, memory and resource calls return, by the names they are declared with.
std::map<long, std::string> SystemCodes()
{
    const std::regex declared(R"(\b(\w+)\s*=\s*(-?\d+),)");
    std::string errors = ReadText(kRoot / "platform/toolbox/base/MacErrors.h");
    std::map<std::string, long> values;
    for (std::sregex_iterator m(errors.begin(), errors.end(), declared), end; m != end; ++m)
        values.emplace((*m)[1], std::stol((*m)[2]));
    std::vector<std::string> texts = Sources(kRoot / "platform/toolbox/storage");
    texts.push_back(ReadText(kRoot / "platform/toolbox/base/PosixError.cpp"));
    const std::regex word(R"(\b[A-Za-z]\w*\b)");
    std::map<long, std::string> codes;
    for (const std::string& text : texts) {
        for (std::sregex_iterator m(text.begin(), text.end(), word), end; m != end; ++m) {
            if (auto found = values.find(m->str()); found != values.end() && found->second != 0)
                codes.emplace(found->second, found->first);
        }
    }
    return codes;
}

class ErrorTexts : public testing::Test {
protected:
    // The framework's resources compiled as the build compiles them: every source of core/resources at once.
    static void SetUpTestSuite()
    {
        const std::string folder = quorvex_test::TestHome().MakeFolder("error-texts");
        const std::string output = folder + "/Framework.rsrc";
        std::string command = std::string(QUORVEX_REZC_PATH) + " -o " + output + " --png-dir "
            + (kRoot / "core/resources/pictures").string();
        for (const auto& entry : fs::directory_iterator(kRoot / "core/resources")) {
            if (entry.path().extension() == ".r")
                command += " " + entry.path().string();
        }
        if (std::system(command.c_str()) != 0)
            return;
        FSRef ref;
        HFSUniStr255 dataFork;
        FSGetDataForkName(&dataFork);
        if (FSPathMakeRef(reinterpret_cast<const UInt8*>(output.c_str()), &ref, nullptr) == noErr)
            FSOpenResourceFile(&ref, dataFork.length, dataFork.unicode, fsRdPerm, &sResources);
    }
    static void TearDownTestSuite() { CloseResFile(sResources); }

    void SetUp() override
    {
        ASSERT_NE(sResources, kResFileNotOpened) << "the framework's resources did not compile";
        UseResFile(sResources);
    }

    static void ExpectTexts(const std::map<long, std::string>& codes)
    {
        for (const auto& [code, name] : codes) {
            Str255 text;
            GetErrorMsgText(short(code), 0, text);
            EXPECT_GT(text[0], 0) << "error " << code << " (" << name << ") has no text";
        }
    }

    static inline ResFileRefNum sResources = kResFileNotOpened;
};

TEST_F(ErrorTexts, EveryCodeTheCoreRaisesHasItsText)
{
    std::map<long, std::string> codes = CoreCodes();
    // The walk finds what it must: the image bounds of every new image, and a code raised through a constant.
    ASSERT_TRUE(codes.count(242));
    ASSERT_TRUE(codes.count(1000));
    ExpectTexts(codes);
}

TEST_F(ErrorTexts, EveryCodeTheFileMemoryAndResourceCallsReturnHasItsText)
{
    std::map<long, std::string> codes = SystemCodes();
    ASSERT_TRUE(codes.count(-43)); // file not found
    ASSERT_TRUE(codes.count(-108)); // out of memory
    ExpectTexts(codes);
}

// The alerts draw their icon in the top left corner; every item of an alert lies right of it or below it, and
// the texts start right of it.
TEST_F(ErrorTexts, AlertItemsKeepClearOfTheIcon)
{
    constexpr short kIconRight = 52, kIconBottom = 42, kTextLeft = kIconRight + 8;
    constexpr UInt8 kStaticText = 8, kEditText = 16, kTypeMask = 0x7F;
    short count = Count1Resources('ALRT');
    ASSERT_GT(count, 0);
    for (short index = 1; index <= count; ++index) {
        Handle alert = Get1IndResource('ALRT', index);
        ASSERT_NE(alert, nullptr);
        short id = 0;
        ResType type = 0;
        Str255 name;
        GetResInfo(alert, &id, &type, name);
        const short itemsID = toolbox::LoadSignedBE16(*alert + 8);
        Handle items = Get1Resource('DITL', itemsID);
        ASSERT_NE(items, nullptr) << "alert " << id;
        const UInt8* bytes = reinterpret_cast<const UInt8*>(*items);
        const long size = GetHandleSize(items);
        const int itemCount = toolbox::LoadSignedBE16(bytes) + 1;
        long offset = 2;
        for (int item = 1; item <= itemCount && offset + 14 <= size; ++item) {
            const short top = toolbox::LoadSignedBE16(bytes + offset + 4);
            const short left = toolbox::LoadSignedBE16(bytes + offset + 6);
            const UInt8 kind = bytes[offset + 12] & kTypeMask;
            const UInt8 length = bytes[offset + 13];
            offset += 14 + length + (length & 1);
            SCOPED_TRACE(testing::Message() << "alert " << id << ", item " << item);
            EXPECT_TRUE(left >= kIconRight || top >= kIconBottom);
            if (kind == kStaticText || kind == kEditText) {
                EXPECT_GE(left, kTextLeft);
            }
        }
    }
}

} // namespace
