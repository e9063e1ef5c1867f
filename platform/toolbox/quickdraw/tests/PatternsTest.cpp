/*
 * Builds big-endian pattern resources byte by byte and checks what the pattern calls make of them
 * when they are well formed, cut short, inconsistent or missing. The fixture opens a resource file
 * in a folder named after the running test, and Add puts the bytes there under a type and id for
 * the pattern calls to find. Drawing into a small world then shows which pixels a loaded pattern
 * yields.
 */
#include "DrawingTestSupport.h"

#include "support/TemporaryHome.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qdtest::MakeRect;
using qdtest::World;

namespace {

class Bytes {
public:
    Bytes& U16(int value)
    {
        mBytes.push_back(UInt8(value >> 8));
        mBytes.push_back(UInt8(value));
        return *this;
    }
    Bytes& U32(long value)
    {
        U16(int(value >> 16));
        return U16(int(value & 0xFFFF));
    }
    Bytes& Raw(std::initializer_list<UInt8> bytes)
    {
        mBytes.insert(mBytes.end(), bytes);
        return *this;
    }
    const std::vector<UInt8>& Get() const { return mBytes; }

private:
    std::vector<UInt8> mBytes;
};

// A 'ppat' of 2 x 2 8-bit pixels (red, blue / blue, red) with a two-colour table, big-endian.
std::vector<UInt8> ColorPattern(int depth = 8)
{
    // The offsets written here must match the layout: a 28-byte pattern record, then a 50-byte
    // pixel map at 28, four pixel bytes at 78 and the colour table at 82. The table takes 8 bytes
    // plus two 8-byte entries, so the whole resource is 106 bytes.
    Bytes b;
    b.U16(kPixPatTypeFull)
        .U32(28)
        .U32(78)
        .U32(0)
        .U16(-1)
        .U32(0)
        .Raw({ 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55 });
    b.U32(0).U16(0x8002).U16(0).U16(0).U16(2).U16(2).U16(0).U16(0).U32(0).U32(0x480000).U32(0x480000);
    b.U16(0).U16(depth).U16(1).U16(depth).U32(0).U32(82).U32(0);
    b.Raw({ 0, 1, 1, 0 });
    b.U32(0).U16(0).U16(1).U16(0).U16(0xFFFF).U16(0).U16(0).U16(1).U16(0).U16(0).U16(0xFFFF);
    return b.Get();
}

class PatternResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string folder
            = quorvex_test::TestHome().MakeFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        FSRef folderRef;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &folderRef, nullptr), noErr);
        HFSUniStr255 dataFork;
        FSGetDataForkName(&dataFork);
        const UniChar name[] = { 'p', 'a', 't', 's' };
        FSRef fileRef;
        ASSERT_EQ(FSCreateResourceFile(&folderRef, 4, name, kFSCatInfoNone, nullptr, dataFork.length, dataFork.unicode,
                      &fileRef, nullptr),
            noErr);
        ASSERT_EQ(FSOpenResourceFile(&fileRef, dataFork.length, dataFork.unicode, fsRdWrPerm, &mRefNum), noErr);
    }
    void TearDown() override { CloseResFile(mRefNum); }

    static void Add(ResType type, short id, const std::vector<UInt8>& bytes)
    {
        Handle data = nullptr;
        ASSERT_EQ(PtrToHand(bytes.data(), &data, long(bytes.size())), noErr);
        // The handle belongs to the resource file from here on, so it is not disposed of here.
        AddResource(data, type, id, reinterpret_cast<const UInt8*>("\0"));
    }

    ResFileRefNum mRefNum = -1;
};

TEST_F(PatternResources, ColorPatternsTileInTheirOwnColours)
{
    Add('ppat', 300, ColorPattern());
    World world(32, MakeRect(0, 0, 4, 2));
    PixPatHandle ppat = GetPixPat(300);
    ASSERT_NE(ppat, nullptr);
    EXPECT_EQ((**ppat).pat1Data.pat[1], 0x55);
    Rect r = MakeRect(0, 0, 4, 2);
    FillCRect(&r, ppat);
    const UInt32 red = 0x00FF0000;
    const UInt32 blue = 0x000000FF;
    const UInt32 expected[2][4] = { { red, blue, red, blue }, { blue, red, blue, red } };
    for (int v = 0; v < 2; ++v) {
        for (int h = 0; h < 4; ++h)
            EXPECT_EQ(world.Pixel(h, v), expected[v][h]) << h << "," << v;
    }
    // Erasing with it as the back pattern.
    world.Fill(0);
    BackPixPat(ppat);
    EraseRect(&r);
    // The world was filled with black first, so red can only come from the erase: row 1 holds the
    // indexes 1, 0 and column 1 picks index 0.
    EXPECT_EQ(world.Pixel(1, 1), red);
    Pattern white;
    BackPat(GetQDGlobalsWhite(&white));
    DisposePixPat(ppat);
}

TEST_F(PatternResources, MalformedColorPatternsAreRefused)
{
    std::vector<UInt8> good = ColorPattern();
    // Tries every proper prefix, from no bytes up to one short of the 106, under ids of their own
    // from 400 to 505.
    for (size_t length = 0; length < good.size(); ++length) {
        Add('ppat', short(400 + length), std::vector<UInt8>(good.begin(), good.begin() + long(length)));
        EXPECT_EQ(GetPixPat(short(400 + length)), nullptr) << length;
        EXPECT_EQ(QDError(), paramErr) << length;
    }
    Add('ppat', 301, ColorPattern(3));
    EXPECT_EQ(GetPixPat(301), nullptr);
    std::vector<UInt8> huge = good;
    // Offset 10 in the pixel map is the high byte of the bottom bound, so 2 becomes 0x7F02: 32514
    // rows of 2 bytes, while the resource holds only two rows.
    huge[28 + 10] = 0x7F; // bottom far beyond the pixels
    Add('ppat', 302, huge);
    EXPECT_EQ(GetPixPat(302), nullptr);
    EXPECT_EQ(GetPixPat(303), nullptr);
    EXPECT_EQ(QDError(), resNotFound);

    // An old-style pattern needs only its record.
    std::vector<UInt8> old(good.begin(), good.begin() + 28);
    // The type is a big-endian word whose high byte is already 0, so its low byte alone changes
    // it. The 1-bit pattern ends the 28-byte record, and its first row 0xAA gives the alternating
    // pixels below.
    old[1] = kPixPatTypeOld;
    Add('ppat', 304, old);
    PixPatHandle ppat = GetPixPat(304);
    ASSERT_NE(ppat, nullptr);
    World world(1, MakeRect(0, 0, 4, 1));
    Rect r = MakeRect(0, 0, 4, 1);
    FillCRect(&r, ppat);
    EXPECT_EQ(qdtest::Ascii(world), "#.#.\n");
    DisposePixPat(ppat);
}

TEST_F(PatternResources, PatternListsAndPatterns)
{
    Add('PAT#', 300, Bytes().U16(2).Raw({ 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2 }).Get());
    // The count says five patterns but the data holds one, so index 2 passes a check against the
    // count and only the data's length can rule it out.
    Add('PAT#', 301, Bytes().U16(5).Raw({ 1, 1, 1, 1, 1, 1, 1, 1 }).Get());
    Add('PAT ', 300, Bytes().Raw({ 9, 9, 9, 9, 9, 9, 9, 9 }).Get());
    Add('PAT ', 301, Bytes().Raw({ 9, 9, 9 }).Get());
    Pattern pat = {};
    GetIndPattern(&pat, 300, 2);
    EXPECT_EQ(pat.pat[7], 2);
    GetIndPattern(&pat, 300, 3);
    // Indexes start at 1, so 3 lies past the list's end and pat keeps the value from the call
    // before.
    EXPECT_EQ(pat.pat[7], 2);
    GetIndPattern(&pat, 301, 2);
    EXPECT_EQ(pat.pat[7], 2) << "an index the list claims but does not hold";
    PatHandle handle = GetPattern(300);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ((**handle).pat[4], 9);
    EXPECT_EQ(GetPattern(301), nullptr);
}

} // namespace
