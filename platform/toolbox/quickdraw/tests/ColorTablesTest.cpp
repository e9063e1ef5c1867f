/*
 * Checks colour tables, inverse tables and the colour calls of QuickDraw against fixed expected
 * values. The tests call the toolbox as a client would and look at the handles, pixels and error
 * codes that come back. A World made in a test receives the drawing and colour calls that follow
 * it, so the order in which worlds are made matters. Tables got from GetCTable are disposed of by
 * the test that asked for them.
 */
#include "toolbox/quickdraw/QuickDraw.h"

#include "support/QuickDrawTestSupport.h"
#include "support/TemporaryHome.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qdtest::MakeRect;
using qdtest::World;

namespace {

struct Entry {
    short id;
    int index;
    UInt16 red, green, blue;
};

// Expected colours by table id and index. The first 215 entries of table 8 step each component
// down from 0xFFFF by 0x3333, blue fastest: index 35 is 0 * 36 + 5 * 6 + 5, full red with no green
// or blue. Ramps of ten follow from 215 (red), 225 (green), 235 (blue) and 245 (grey), and black
// closes the table at 255.
const Entry kKnownEntries[] = {
    { 8, 0, 0xFFFF, 0xFFFF, 0xFFFF },
    { 8, 1, 0xFFFF, 0xFFFF, 0xCCCC },
    { 8, 35, 0xFFFF, 0x0000, 0x0000 },
    { 8, 172, 0x3333, 0x3333, 0x3333 },
    { 8, 214, 0x0000, 0x0000, 0x3333 },
    { 8, 215, 0xEEEE, 0x0000, 0x0000 },
    { 8, 224, 0x1111, 0x0000, 0x0000 },
    { 8, 225, 0x0000, 0xEEEE, 0x0000 },
    { 8, 235, 0x0000, 0x0000, 0xEEEE },
    { 8, 245, 0xEEEE, 0xEEEE, 0xEEEE },
    { 8, 254, 0x1111, 0x1111, 0x1111 },
    { 8, 255, 0x0000, 0x0000, 0x0000 },
    { 4, 0, 0xFFFF, 0xFFFF, 0xFFFF },
    { 4, 3, 0xDD6B, 0x08C2, 0x06A2 },
    { 4, 6, 0x0000, 0x0000, 0xD400 },
    { 4, 15, 0x0000, 0x0000, 0x0000 },
    { 2, 1, 0xAAAA, 0xAAAA, 0xAAAA },
    { 1, 0, 0xFFFF, 0xFFFF, 0xFFFF },
    { 1, 1, 0x0000, 0x0000, 0x0000 },
    { 33, 1, 0x0000, 0x0000, 0x0000 },
    { 34, 2, 0x5555, 0x5555, 0x5555 },
    { 36, 1, 0xEEEE, 0xEEEE, 0xEEEE },
    { 40, 0, 0xFFFF, 0xFFFF, 0xFFFF },
    { 40, 1, 0xFEFE, 0xFEFE, 0xFEFE },
    { 40, 255, 0x0000, 0x0000, 0x0000 },
};

TEST(ColorTables, SystemTablesHoldTheStandardColours)
{
    for (const Entry& e : kKnownEntries) {
        CTabHandle table = GetCTable(e.id);
        ASSERT_NE(table, nullptr) << e.id;
        // A system table carries its own id as its seed, unlike the fresh seeds tested below.
        EXPECT_EQ((**table).ctSeed, e.id);
        const RGBColor& c = (**table).ctTable[e.index].rgb;
        EXPECT_EQ(c.red, e.red) << e.id << "/" << e.index;
        EXPECT_EQ(c.green, e.green) << e.id << "/" << e.index;
        EXPECT_EQ(c.blue, e.blue) << e.id << "/" << e.index;
        DisposeCTable(table);
    }
    // ctSize is the last index, not the number of entries, so the 256 colours of table 8 give 255.
    const std::pair<short, int> sizes[]
        = { { 1, 1 }, { 2, 3 }, { 4, 15 }, { 8, 255 }, { 33, 1 }, { 34, 3 }, { 36, 15 }, { 40, 255 } };
    for (auto [id, size] : sizes) {
        CTabHandle table = GetCTable(id);
        EXPECT_EQ((**table).ctSize, size) << id;
        // Reading the entry at ctSize itself proves that the last index is filled in.
        EXPECT_EQ((**table).ctTable[size].value, size);
        DisposeCTable(table);
    }
}

TEST(ColorTables, SeedsAreFreshAndChangeWithTheColours)
{
    SInt32 a = GetCTSeed();
    SInt32 b = GetCTSeed();
    // Fresh seeds stay above 1023, so they cannot be mistaken for the ids that system tables use
    // as seeds.
    EXPECT_GT(a, 1023);
    EXPECT_NE(a, b);
    CTabHandle table = GetCTable(8);
    CTabChanged(table);
    // The table came with seed 8; a seed later than b shows that CTabChanged drew a new one.
    EXPECT_GT((**table).ctSeed, b);
    DisposeCTable(table);

    EXPECT_EQ(GetCTable(999), nullptr);
    EXPECT_EQ(QDError(), resNotFound);
}

// Byte 0 is the lowest, so a big-endian word is written as byte 1, then byte 0: 0x5678 gives 0x56,
// 0x78.
UInt8 Big(int value, int byte)
{
    return UInt8(value >> (8 * byte));
}

// Builds a resource file with one good and one truncated table, then loads both by id through
// GetCTable. The file has to stay open until both lookups are done, since they search the open
// resource files.
TEST(ColorTables, ReadsClutResourcesFromTheResourceChain)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("clut");
    FSRef folderRef;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &folderRef, nullptr), noErr);
    HFSUniStr255 dataFork;
    // Naming the data fork when creating and opening the file keeps the resources there instead of
    // in a resource fork.
    FSGetDataForkName(&dataFork);
    const UniChar name[] = { 'c', 'l', 'u', 't', 's' };
    FSRef fileRef;
    ASSERT_EQ(FSCreateResourceFile(
                  &folderRef, 5, name, kFSCatInfoNone, nullptr, dataFork.length, dataFork.unicode, &fileRef, nullptr),
        noErr);
    ResFileRefNum refNum = -1;
    ASSERT_EQ(FSOpenResourceFile(&fileRef, dataFork.length, dataFork.unicode, fsRdWrPerm, &refNum), noErr);

    // Two entries, big-endian: red and (0x1234, 0x5678, 0x9ABC).
    std::vector<UInt8> bytes = { 0, 0, 0, 0, 0x80, 0, 0, 1 };
    // Each row is the entry's value followed by red, green and blue, four words or 8 bytes in the
    // stored form.
    const int entries[2][4] = { { 0, 0xFFFF, 0, 0 }, { 1, 0x1234, 0x5678, 0x9ABC } };
    for (const auto& entry : entries) {
        for (int field : entry) {
            bytes.push_back(Big(field, 1));
            bytes.push_back(Big(field, 0));
        }
    }
    Handle data = nullptr;
    // PtrToHand copies the bytes, so changing the vector afterwards leaves resource 200 as it was.
    ASSERT_EQ(PtrToHand(bytes.data(), &data, long(bytes.size())), noErr);
    AddResource(data, FOUR_CHAR_CODE("clut"), 200, reinterpret_cast<const UInt8*>("\0"));
    // A resource that claims more entries than it holds is refused.
    Handle shortData = nullptr;
    // Byte 7 is the low byte of the stored last index: 9 claims ten entries, 80 bytes, where 16
    // follow the header.
    bytes[7] = 9;
    ASSERT_EQ(PtrToHand(bytes.data(), &shortData, long(bytes.size())), noErr);
    AddResource(shortData, FOUR_CHAR_CODE("clut"), 201, reinterpret_cast<const UInt8*>("\0"));

    CTabHandle table = GetCTable(200);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ((**table).ctSize, 1);
    // The flags field is signed, so 0x8000 would compare as a negative number without the cast.
    EXPECT_EQ(UInt16((**table).ctFlags), 0x8000);
    // The stored seed is 0; the loaded table must have been given a fresh one.
    EXPECT_GT((**table).ctSeed, 1023);
    EXPECT_EQ((**table).ctTable[0].rgb.red, 0xFFFF);
    EXPECT_EQ((**table).ctTable[1].rgb.green, 0x5678);
    EXPECT_EQ((**table).ctTable[1].rgb.blue, 0x9ABC);
    DisposeCTable(table);
    EXPECT_EQ(GetCTable(201), nullptr);
    EXPECT_EQ(QDError(), badExtResource); // a bad resource, not a missing one
    // The handles passed to AddResource belong to the file now, so closing it releases them and
    // the test does not.
    CloseResFile(refNum);
}

TEST(InverseTables, FindTheNearestEntryAtEachResolution)
{
    CTabHandle table = GetCTable(8);
    // The handle starts empty because MakeITable sizes it to the resolution asked for.
    ITabHandle inverse = reinterpret_cast<ITabHandle>(NewHandle(0));
    MakeITable(table, inverse, 4);
    ASSERT_EQ(QDError(), noErr);
    EXPECT_EQ((**inverse).iTabRes, 4);
    // The inverse table takes over the seed of its colour table, which ties it to the colours it
    // was built from.
    EXPECT_EQ((**inverse).iTabSeed, 8);
    // One byte for each combination of three 4-bit components: 2^12 is 4096.
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(inverse)), Size(offsetof(ITab, iTTable) + 4096));
    // Position (red >> 12) << 8 | (green >> 12) << 4 | blue >> 12.
    EXPECT_EQ((**inverse).iTTable[0xF00], 35); // red
    EXPECT_EQ((**inverse).iTTable[0xFFF], 0); // white
    EXPECT_EQ((**inverse).iTTable[0x000], 255); // black
    // Full blue with no red or green is 5 * 36 + 5 * 6 + 0 = 210 in table 8.
    EXPECT_EQ((**inverse).iTTable[0x00F], 210); // blue (0, 0, 0xFFFF)

    // The same handle is reused and must grow, as 5 bits a component make 2^15 = 32768 positions.
    MakeITable(table, inverse, 5);
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(inverse)), Size(offsetof(ITab, iTTable) + 32768));
    // Red now sits in bits 10 to 14, so full red is 31 << 10 = 0x7C00.
    EXPECT_EQ((**inverse).iTTable[0x7C00], 35);
    // A resolution of 6 bits is out of range and must be reported as an error.
    MakeITable(table, inverse, 6);
    EXPECT_EQ(QDError(), cRangeErr);
    DisposeHandle(reinterpret_cast<Handle>(inverse));
    DisposeCTable(table);
}

TEST(InverseTables, ColorAndIndexRoundTripOnTheCurrentDevice)
{
    World world(8, MakeRect(0, 0, 1, 1));
    // Every index must come back as itself, which works because no two entries of the table share
    // a colour.
    for (long index = 0; index < 256; ++index) {
        RGBColor color;
        Index2Color(index, &color);
        EXPECT_EQ(Color2Index(&color), index);
    }
    RGBColor nearRed = { 0xFC00, 0x0400, 0x0100 };
    EXPECT_EQ(Color2Index(&nearRed), 35);
    // This world takes over as the current one, so Color2Index now answers a direct pixel value
    // made of each component's high byte.
    World direct(32, MakeRect(0, 0, 1, 1));
    RGBColor c = { 0x1234, 0x5678, 0x9ABC };
    EXPECT_EQ(Color2Index(&c), 0x12569A);
}

// Search procedure that claims every colour for index 1, so its effect stands out from ordinary
// matching.
Boolean AllToIndexOne(RGBColor*, long* position)
{
    *position = 1;
    return true;
}

// Search procedure that declines every colour, which must pass the question on to the next
// procedure or to ordinary matching.
Boolean NeverHandles(RGBColor*, long*)
{
    return false;
}

// White is entry 0 by ordinary matching, so an answer of 1 can come only from AllToIndexOne.
// Single lookups, CopyBits and SetCPixel are each tried, as all three have to consult the
// procedures.
TEST(InverseTables, SearchProceduresGetTheFirstSay)
{
    World src(32, MakeRect(0, 0, 2, 1));
    World dst(8, MakeRect(0, 0, 2, 1));
    src.Fill(0xFFFFFF);
    AddSearch(NewColorSearchUPP(NeverHandles));
    AddSearch(NewColorSearchUPP(AllToIndexOne));
    RGBColor white = { 0xFFFF, 0xFFFF, 0xFFFF };
    EXPECT_EQ(Color2Index(&white), 1);
    Rect r = MakeRect(0, 0, 2, 1);
    CopyBits(src.Bits(), dst.Bits(), &r, &r, srcCopy, nullptr);
    EXPECT_EQ(dst.Pixel(1, 0), 1u);
    SetCPixel(0, 0, &white);
    EXPECT_EQ(dst.Pixel(0, 0), 1u);

    DelSearch(AllToIndexOne);
    EXPECT_EQ(Color2Index(&white), 0);
    // Repeating the same copy shows that no answer from the removed procedure is still in use.
    CopyBits(src.Bits(), dst.Bits(), &r, &r, srcCopy, nullptr);
    EXPECT_EQ(dst.Pixel(1, 0), 0u);
    DelSearch(NeverHandles);
}

TEST(ColorQuickDraw, OldColoursAndPortColours)
{
    World world(32, MakeRect(0, 0, 1, 1));
    const std::pair<long, RGBColor> colours[] = {
        { blackColor, { 0, 0, 0 } },
        { whiteColor, { 0xFFFF, 0xFFFF, 0xFFFF } },
        { redColor, { 0xFFFF, 0, 0 } },
        { greenColor, { 0, 0xFFFF, 0 } },
        { blueColor, { 0, 0, 0xFFFF } },
        { cyanColor, { 0, 0xFFFF, 0xFFFF } },
        { magentaColor, { 0xFFFF, 0, 0xFFFF } },
        { yellowColor, { 0xFFFF, 0xFFFF, 0 } },
    };
    // Both colours are set from the same constant, and the checks share the components out: red
    // and green through the foreground, blue through the background.
    for (auto [constant, expected] : colours) {
        ForeColor(constant);
        BackColor(constant);
        RGBColor fore, back;
        GetForeColor(&fore);
        GetBackColor(&back);
        EXPECT_EQ(fore.red, expected.red) << constant;
        EXPECT_EQ(fore.green, expected.green) << constant;
        EXPECT_EQ(back.blue, expected.blue) << constant;
    }
    ForeColor(redColor);
    // On a 32-bit port the foreground field holds the pixel value, not the old colour constant.
    EXPECT_EQ(UInt32(world.Get()->fgColor), 0xFF0000u);
    RGBColor op = { 1, 2, 3 };
    OpColor(&op);
    RGBColor got;
    GetPortOpColor(world.Get(), &got);
    EXPECT_EQ(got.blue, 3);
}

TEST(ColorQuickDraw, SingleRgbPixelsKeepToBoundsAndClip)
{
    // The bounds start at (10, 10), so coordinates are the world's own: two pixels, (10, 10) and
    // (11, 10), exist.
    World world(32, MakeRect(10, 10, 12, 11));
    RGBColor c = { 0x1200, 0x3400, 0x5600 };
    SetCPixel(10, 10, &c);
    SetCPixel(9, 10, &c); // outside: ignored
    // Right and bottom edges are exclusive, so this clip leaves the pixel at (10, 10) alone.
    Rect clip = MakeRect(10, 10, 11, 11);
    ClipRect(&clip);
    SetCPixel(11, 10, &c); // clipped away
    EXPECT_EQ(world.Pixel(10, 10), 0x123456u);
    // Still the white it began with, as the clipped write did not reach it.
    EXPECT_EQ(world.Pixel(11, 10), 0xFFFFFFu);
    RGBColor read;
    GetCPixel(10, 10, &read);
    // A pixel keeps 8 bits a component, and reading widens them by repeating the byte: 0x1200 is
    // stored as 0x12 and returns as 0x1212.
    EXPECT_EQ(read.red, 0x1212);
    EXPECT_EQ(read.blue, 0x5656);
}

TEST(ColorQuickDraw, HslConversionsMatchKnownColours)
{
    struct Case {
        RGBColor rgb;
        HSLColor hsl;
    };
    // Hue runs round a circle of 65536 steps, so green lies a third of the way at 21845 and blue
    // at 43690. Lightness is the mean of the largest and smallest component, about 32768 for a
    // pure colour, and greys have zero hue and saturation.
    const Case cases[] = {
        { { 0xFFFF, 0, 0 }, { 0, 65535, 32768 } },
        { { 0, 0xFFFF, 0 }, { 21845, 65535, 32768 } },
        { { 0, 0, 0xFFFF }, { 43690, 65535, 32768 } },
        { { 0x8000, 0x8000, 0x8000 }, { 0, 0, 0x8000 } },
        { { 0xFFFF, 0xFFFF, 0xFFFF }, { 0, 0, 65535 } },
    };
    for (const Case& c : cases) {
        HSLColor hsl;
        RGB2HSL(&c.rgb, &hsl);
        EXPECT_NEAR(hsl.hue, c.hsl.hue, 1);
        EXPECT_NEAR(hsl.saturation, c.hsl.saturation, 1);
        EXPECT_NEAR(hsl.lightness, c.hsl.lightness, 1);
        RGBColor back;
        HSL2RGB(&hsl, &back);
        // The way back allows one step more, since it starts from values already rounded.
        EXPECT_NEAR(back.red, c.rgb.red, 2);
        EXPECT_NEAR(back.green, c.rgb.green, 2);
        EXPECT_NEAR(back.blue, c.rgb.blue, 2);
    }
}

TEST(ColorQuickDraw, GetGrayNeedsADistinctMiddleColour)
{
    RGBColor white = { 0xFFFF, 0xFFFF, 0xFFFF };
    RGBColor black = { 0, 0, 0 };
    RGBColor fore = black;
    EXPECT_TRUE(GetGray(GetMainDevice(), &white, &fore));
    // The middle of 0 and 0xFFFF, truncated: 65535 / 2 = 32767.
    EXPECT_EQ(fore.red, 0x7FFF);
    World oneBit(1, MakeRect(0, 0, 1, 1));
    // A successful call overwrites fore with the grey, so it is set back to black before each
    // further call.
    fore = black;
    // One bit offers nothing between black and white, so no distinct middle exists.
    EXPECT_FALSE(GetGray(GetGWorldDevice(oneBit.Get()), &white, &fore));
    World eightBit(8, MakeRect(0, 0, 1, 1));
    fore = black;
    EXPECT_TRUE(GetGray(GetGWorldDevice(eightBit.Get()), &white, &fore));
    // The exact grey depends on the device's table; what matters is that it differs from both
    // ends.
    EXPECT_NE(fore.red, 0);
    EXPECT_NE(fore.red, 0xFFFF);
}

} // namespace
