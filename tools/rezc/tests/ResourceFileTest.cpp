#include "AsciiPng.h"
#include "ResourceCompiler.h"
#include "ResourceFileWriter.h"
#include "TemplateTable.h"

#include "support/TemporaryHome.h"

#include "toolbox/events/ColorCursors.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string HandleBytes(Handle h)
{
    return h ? std::string(*h, GetHandleSize(h)) : std::string();
}

// The resource file compiled from the fixture, opened read-only with the Resource Manager.
class ResourceFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFolder = quorvex_test::TestHome().MakeFolder("resource-file");
        rezc_test::WriteAsciiPng(mFolder + "/sample.png", { "..##..", ".#rr#.", "#rggr#", ".#bb#." });
        mCompiler = std::make_unique<rezc::ResourceCompiler>(mFolder);
        mCompiler->CompileFile(quorvex_test::TestDataPath("fixtures/Sample.r"));
        mPath = mFolder + "/Sample.rsrc";
        rezc::ResourceFileWriter::Write(mPath, mCompiler->Resources());
        mRefNum = Open(mPath);
    }

    void TearDown() override
    {
        if (mRefNum > 0)
            CloseResFile(mRefNum);
    }

    static ResFileRefNum Open(const std::string& path)
    {
        FSRef ref;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
        HFSUniStr255 dataFork;
        FSGetDataForkName(&dataFork);
        ResFileRefNum refNum = kResFileNotOpened;
        EXPECT_EQ(FSOpenResourceFile(&ref, dataFork.length, dataFork.unicode, fsRdPerm, &refNum), noErr);
        return refNum;
    }

    std::string mFolder;
    std::string mPath;
    std::unique_ptr<rezc::ResourceCompiler> mCompiler;
    ResFileRefNum mRefNum = kResFileNotOpened;
};

TEST_F(ResourceFile, EveryResourceReadsBackWithItsNameAttributesAndBytes)
{
    ASSERT_GT(mRefNum, 0);
    EXPECT_FALSE(fs::exists(mFolder + "/._Sample.rsrc")) << "the resources belong in the data fork";
    EXPECT_EQ(Count1Types(), 17);
    for (const rezc::CompiledResource& resource : mCompiler->Resources()) {
        SCOPED_TRACE(rezc::TemplateTable::TypeName(resource.type) + " " + std::to_string(resource.id));
        Handle h = Get1Resource(resource.type, resource.id);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(HandleBytes(h), resource.data);
        ResID id = 0;
        ResType type = 0;
        Str255 name;
        GetResInfo(h, &id, &type, name);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), resource.name);
        EXPECT_EQ(GetResAttrs(h) & ~resChanged, resource.attributes);
    }
}

// What the program's own calls read from the compiled file.
TEST_F(ResourceFile, TheProgramReadsTheFields)
{
    ASSERT_GT(mRefNum, 0);
    Str255 text;
    GetIndString(text, 131, 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Second");
    GetIndString(text, 131, 3);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(HandleBytes(Get1Resource('STR#', 131)).substr(0, 2), std::string("\0\4", 2));

    StringHandle greeting = GetString(301);
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(*greeting + 1), (*greeting)[0]), "Hello, Mac Roman \xD1 \x8Et\x8E");

    std::string vers = HandleBytes(Get1Resource('vers', 1));
    EXPECT_EQ(vers.substr(0, 6), std::string("\x01\x23\x60\x04\0\0", 6));
    EXPECT_EQ(vers.substr(6, 8),
        "\x07"
        "1.2.3b4");

    std::string mdir = HandleBytes(Get1Resource('MDIR', 128));
    ASSERT_EQ(mdir.size(), 36u);
    EXPECT_EQ(mdir.substr(0, 8), "PLG+Smpl");
    EXPECT_EQ(mdir.substr(30, 6), std::string("\0\x80\0\x80\x03\xE8", 6));

    std::string menu = HandleBytes(Get1Resource('MENU', 128));
    EXPECT_EQ(menu.substr(10, 9),
        std::string("\xFF\xFF\xFF\xFF\x04"
                    "File",
            9));
    EXPECT_EQ(Get1NamedResource('MDIR',
                  reinterpret_cast<ConstStr255Param>("\x0D"
                                                     "Sample module")),
        Get1Resource('MDIR', 128));
}

// Colour cursors and pixel patterns as the program's QuickDraw reads and draws them.
TEST_F(ResourceFile, ColourCursorsAndPixelPatternsReadBackThroughQuickDraw)
{
    std::vector<std::string> cursorArt(16, "................");
    cursorArt[0] = "rr##............";
    cursorArt[15] = "...............b";
    rezc_test::WriteAsciiPng(mFolder + "/cursor.png", cursorArt);
    const std::vector<std::string> patternArt = { "rg#w", "bywr" };
    rezc_test::WriteAsciiPng(mFolder + "/pattern.png", patternArt);
    rezc::ResourceCompiler compiler(mFolder);
    compiler.CompileText("resource 'crsr' (200) { png \"cursor.png\", {3, 2} };\n"
                         "resource 'ppat' (200) png \"pattern.png\";\n",
        "colour.r");
    std::string path = mFolder + "/Colour.rsrc";
    rezc::ResourceFileWriter::Write(path, compiler.Resources());
    ResFileRefNum refNum = Open(path);
    ASSERT_GT(refNum, 0);

    CCrsrHandle cursor = GetCCursor(200);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ((**cursor).crsrHotSpot.v, 3);
    EXPECT_EQ((**cursor).crsrHotSpot.h, 2);
    EXPECT_EQ((**cursor).crsrMask[0], 0xF000) << "the opaque pixels";
    EXPECT_EQ((**cursor).crsr1Data[0], 0xF000) << "the dark opaque pixels: red and black";
    EXPECT_EQ((**cursor).crsrMask[15], 0x0001);
    const PixMap& map = **(**cursor).crsrMap;
    EXPECT_EQ(map.bounds.right, 16);
    EXPECT_EQ(map.bounds.bottom, 16);
    ASSERT_NE(map.pmTable, nullptr);
    auto index = [&](int x, int y) {
        const auto* row = reinterpret_cast<const UInt8*>(*(**cursor).crsrData) + y * (map.rowBytes & 0x3FFF);
        int perByte = 8 / map.pixelSize;
        return (row[x / perByte] >> ((perByte - 1 - x % perByte) * map.pixelSize)) & ((1 << map.pixelSize) - 1);
    };
    const RGBColor red = (**map.pmTable).ctTable[index(0, 0)].rgb;
    const RGBColor blue = (**map.pmTable).ctTable[index(15, 15)].rgb;
    EXPECT_EQ(red.red, 0xFFFF);
    EXPECT_EQ(red.blue, 0);
    EXPECT_EQ(blue.blue, 0xFFFF);
    EXPECT_EQ(blue.red, 0);
    DisposeCCursor(cursor);

    PixPatHandle pattern = GetPixPat(200);
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ((**pattern).pat1Data.pat[0], 0xAA) << "the dark pixels: red and black";
    EXPECT_EQ((**pattern).pat1Data.pat[1], 0x99) << "blue and red";
    GWorldPtr world = nullptr;
    const Rect area { 0, 0, 4, 8 };
    ASSERT_EQ(NewGWorld(&world, 32, &area, nullptr, nullptr, 0), noErr);
    CGrafPtr savedPort;
    GDHandle savedDevice;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    FillCRect(&area, pattern);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            RGBColor shown;
            GetCPixel(short(x), short(y), &shown);
            std::vector<unsigned char> expected = rezc_test::AsciiColor(patternArt[y % 2][x % 4]);
            EXPECT_EQ(shown.red >> 8, expected[0]) << x << "," << y;
            EXPECT_EQ(shown.green >> 8, expected[1]) << x << "," << y;
            EXPECT_EQ(shown.blue >> 8, expected[2]) << x << "," << y;
        }
    }
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
    DisposePixPat(pattern);
    CloseResFile(refNum);
}

// The command: a fault names file and line, and leaves the earlier output as it was; no temporary file stays.
TEST_F(ResourceFile, TheCommandWritesAllOrNothing)
{
    std::string good = mFolder + "/good.r";
    std::string bad = mFolder + "/bad.r";
    std::string output = mFolder + "/Out.rsrc";
    std::string errors = mFolder + "/errors.txt";
    std::ofstream(good) << "resource 'STR ' (1) \"one\";\n";
    std::ofstream(bad) << "resource 'STR ' (2) \"two\";\n\nresource 'STR ' (3) { 4 };\n";
    std::string command = std::string(QUORVEX_REZC_PATH) + " -o " + output + " --depfile " + mFolder + "/Out.d " + good;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::string before = ReadFile(output);
    EXPECT_NE(before.find("\x03one"), std::string::npos);
    EXPECT_EQ(ReadFile(mFolder + "/Out.d"), output + ": \\\n  " + good + "\n");

    command = std::string(QUORVEX_REZC_PATH) + " -o " + output + " " + good + " " + bad + " 2> " + errors;
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(ReadFile(errors), bad + ":3: 'STR ' 3: text must be a string\n");
    EXPECT_EQ(ReadFile(output), before);
    for (const auto& entry : fs::directory_iterator(mFolder))
        EXPECT_EQ(entry.path().string().find(".rezc-"), std::string::npos) << entry.path();

    command = std::string(QUORVEX_REZC_PATH) + " -o " + output + " --no-such-option " + good + " 2> " + errors;
    status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
}

} // namespace
