/*
 * Checks icon plotting, icon suites and colour cursors against resources that the fixture compiles
 * with the build's own resource compiler. The suite's setup writes a source file, compiles it and
 * opens the result once; each test then makes that file current, loads what it needs by ID and
 * compares drawn pixels or record fields with values worked out by hand. Damaged input is covered
 * too, by patched bytes handed to the icon reader and by cursor resources cut short on purpose.
 */
#include "toolbox/quickdraw/Icons.h"

#include "support/QuickDrawTestSupport.h"
#include "support/TemporaryHome.h"
#include "toolbox/events/ColorCursors.h"
#include "toolbox/quickdraw/ColorIconReader.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using qdtest::MakeRect;
using qdtest::World;

// Colours as 0xRRGGBB, the form At returns. Grey is the usual background because the test icons do
// not contain it: a grey pixel is one the drawing left alone.
constexpr UInt32 kGrey = 0x808080;
constexpr UInt32 kRed = 0xFF0000;
constexpr UInt32 kGreen = 0x00FF00;
constexpr UInt32 kBlue = 0x0000FF;
constexpr UInt32 kBlack = 0x000000;
constexpr UInt32 kWhite = 0xFFFFFF;

// The resource compiler of this build.
std::string ResourceCompilerPath()
{
    // The path is a macro that the build has to define.
    return QUORVEX_REZC_PATH;
}

// Hex of a one-bit square image, side pixels, set where bit(x, y).
std::string BitsHex(int side, const std::function<bool(int, int)>& bit)
{
    // The leftmost pixel becomes the highest bit of its byte, so a row starting with set, clear,
    // set, clear gives AA. The side must be a multiple of 8, since side / 8 would drop the
    // remaining columns.
    std::string hex;
    char digits[3];
    for (int y = 0; y < side; ++y) {
        for (int byte = 0; byte < side / 8; ++byte) {
            int value = 0;
            for (int x = 0; x < 8; ++x)
                value = (value << 1) | (bit(byte * 8 + x, y) ? 1 : 0);
            std::snprintf(digits, sizeof digits, "%02X", value);
            hex += digits;
        }
    }
    return hex;
}

// A 'crsr' of 16 x 16 2-bit pixels: the record, its pixel map at 96, pixels at 146, colour table at 210.
std::string ColorCursorHex(UInt32 mapOffset = 96)
{
    std::string hex;
    char digits[9];
    // Keeps the low 16 bits, which lets longWord below pass its value unmasked for the second
    // half.
    auto word = [&](unsigned value) {
        std::snprintf(digits, sizeof digits, "%04X", value & 0xFFFF);
        hex += digits;
    };
    // High half first, as resources are big-endian.
    auto longWord = [&](UInt32 value) {
        word(value >> 16);
        word(value);
    };
    word(0x8001);
    // Callers can pass an offset that does not match the layout, to build a cursor whose pixel map
    // lies outside its data.
    longWord(mapOffset);
    longWord(146);
    longWord(0);
    word(0);
    longWord(0);
    // The one-bit image is a diagonal: row 0 is 0x8000, row 1 is 0x4000, down to 0x0001. The mask
    // after it is solid.
    for (int row = 0; row < 16; ++row)
        word(0x8000u >> row);
    for (int row = 0; row < 16; ++row)
        word(0xFFFF);
    word(3); // hot spot v, h
    word(5);
    longWord(0);
    longWord(0);
    // Pixel map: row bytes, bounds, version, pack type and size, resolution, format, table offset.
    longWord(0);
    // The pixel map flag plus a row length of 4: 16 pixels of 2 bits are 4 bytes, and 16 such rows
    // make the 64 bytes of pixels between offsets 146 and 210.
    word(0x8004);
    for (unsigned value : { 0, 0, 16, 16, 0, 0 })
        word(value);
    longWord(0);
    longWord(0x00480000);
    longWord(0x00480000);
    // Indexed pixels of 2 bits, with one component of 2 bits.
    for (unsigned value : { 0, 2, 1, 2 })
        word(value);
    longWord(0);
    longWord(210);
    longWord(0);
    // 0x1B is 00 01 10 11 in binary, so each byte holds the pixels 0, 1, 2, 3: white, red, green,
    // black in the table below.
    for (int i = 0; i < 64; ++i)
        hex += "1B";
    // Colour table: white, red, green, black.
    longWord(0);
    word(0);
    // The size field holds the number of entries less one, so 3 announces four. With 8 bytes of
    // header and 4 * 8 of entries the table ends at byte 250.
    word(3);
    for (std::vector<unsigned> entry : std::vector<std::vector<unsigned>> {
             { 0, 0xFFFF, 0xFFFF, 0xFFFF }, { 1, 0xFFFF, 0, 0 }, { 2, 0, 0xFFFF, 0 }, { 3, 0, 0, 0 } }) {
        for (unsigned value : entry)
            word(value);
    }
    return hex;
}

// Resource IDs of the icon families: 130 has one-bit icons in both sizes, 131 adds an 8-bit image
// to a one-bit icon, and 132 has the 8-bit image but no icon to supply a mask.
constexpr short kFamily = 130;
constexpr short kDeepFamily = 131;
constexpr short kMasklessFamily = 132;
// Has to agree with the "23" written in hex for the deep icons, as 0x23 is 35.
constexpr UInt8 kDeepIndex = 35;

// Compiles the icons once and keeps their file open for the whole suite.
class IconsAndCursors : public testing::Test {
protected:
    // A failed assertion here returns early and leaves sFile at kResFileNotOpened, which SetUp
    // then reports for each test.
    static void SetUpTestSuite()
    {
        std::string folder = quorvex_test::TestHome().MakeFolder("icons");
        auto all = [](int, int) { return true; };
        std::string deep;
        for (int i = 0; i < 32 * 32; ++i)
            deep += "23"; // kDeepIndex
        // The unnamed stream closes at the end of this statement, so the source is complete on
        // disk before the compiler runs. In family 130 the large icon is black in its top half
        // with a mask over its left half, while the small one is all black with a mask over its
        // top half; the differing masks show which size was drawn. Cursor lengths are doubled
        // because each byte takes two hex digits.
        std::ofstream(folder + "/Icons.r")
            << "resource 'cicn' (128) png \"quadrants.png\";\n"
            << "resource 'ICON' (128) png \"diagonal.png\";\n"
            << "resource 'ICN#' (130) $\"" << BitsHex(32, [](int, int y) { return y < 16; })
            << BitsHex(32, [](int x, int) { return x < 16; }) << "\";\n"
            << "resource 'ics#' (130) $\"" << BitsHex(16, all) << BitsHex(16, [](int, int y) { return y < 8; })
            << "\";\n"
            << "resource 'ICN#' (131) $\"" << BitsHex(32, all) << BitsHex(32, all) << "\";\n"
            << "resource 'icl8' (131) $\"" << deep << "\";\n"
            << "resource 'icl8' (132) $\"" << deep << "\";\n"
            << "resource 'SICN' (140) $\"" << BitsHex(16, [](int x, int y) { return (x + y) % 2 == 0; }) << "\";\n"
            << "resource 'crsr' (128) $\"" << ColorCursorHex() << "\";\n"
            << "resource 'crsr' (129) $\"" << ColorCursorHex().substr(0, 2 * 240) << "\";\n"
            << "resource 'crsr' (130) $\"" << ColorCursorHex(0xFFFFFFF0) << "\";\n"
            << "resource 'crsr' (131) $\"" << ColorCursorHex().substr(0, 2 * 90) << "\";\n";

        std::string command = ResourceCompilerPath() + " -o " + folder + "/Icons.rsrc --png-dir "
            + quorvex_test::TestDataPath("fixtures/icons") + " " + folder + "/Icons.r";
        // The compiler must exit with 0; the command line is printed on failure so it can be run
        // by hand.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;

        FSRef file;
        ASSERT_EQ(
            FSPathMakeRef(reinterpret_cast<const UInt8*>((folder + "/Icons.rsrc").c_str()), &file, nullptr), noErr);
        HFSUniStr255 dataFork;
        // The compiled resources are in the file's data fork, so the fork is named when the file
        // is opened.
        FSGetDataForkName(&dataFork);
        ASSERT_EQ(FSOpenResourceFile(&file, dataFork.length, dataFork.unicode, fsRdPerm, &sFile), noErr);
    }

    static void TearDownTestSuite()
    {
        // Setup may have stopped before the file was open.
        if (sFile != kResFileNotOpened)
            CloseResFile(sFile);
    }

    void SetUp() override
    {
        ASSERT_NE(sFile, kResFileNotOpened);
        // Resource lookups start at the current file, so each test selects it again whatever ran
        // before.
        UseResFile(sFile);
    }

    // Drops the top byte of a 32-bit pixel, which carries no colour.
    static UInt32 At(const World& world, int h, int v) { return world.Pixel(h, v) & 0xFFFFFF; }

    // The colour of the quadrants icon at (x, y); grey where its mask is clear.
    static UInt32 Quadrant(int x, int y)
    {
        // One masked-out corner inside the red quadrant, so that a plot ignoring the mask fails at
        // its first pixel.
        if (x == 0 && y == 0)
            return kGrey;
        if (y < 4)
            return x < 4 ? kRed : kGreen;
        return x < 4 ? kBlue : kGrey;
    }

    static ResFileRefNum sFile;
};

// Holds the not-opened marker until setup succeeds; SetUp and the teardown both test for it.
ResFileRefNum IconsAndCursors::sFile = kResFileNotOpened;

TEST_F(IconsAndCursors, ColourIconPlotsThroughItsMask)
{
    CIconHandle icon = GetCIcon(128);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ((**icon).iconPMap.bounds.right, 8);
    EXPECT_EQ((**icon).iconPMap.bounds.bottom, 8);

    World world(32, MakeRect(0, 0, 20, 20));
    world.Fill(kGrey);
    // As large as the icon, so pixels map one to one and (h - 4, v - 4) is the icon's own
    // coordinate.
    Rect at = MakeRect(4, 4, 12, 12);
    EXPECT_EQ(PlotCIconHandle(&at, kAlignNone, kTransformNone, icon), noErr);
    for (int v = 0; v < 20; ++v) {
        for (int h = 0; h < 20; ++h) {
            bool inside = h >= 4 && h < 12 && v >= 4 && v < 12;
            // ASSERT stops at the first wrong pixel instead of reporting up to 400 of them.
            ASSERT_EQ(At(world, h, v), inside ? Quadrant(h - 4, v - 4) : kGrey) << h << ", " << v;
        }
    }

    world.Fill(kGrey);
    // At twice the size each icon pixel covers a 2 x 2 block; the loop samples the upper right
    // pixel of each block.
    Rect doubled = MakeRect(0, 0, 16, 16);
    PlotCIcon(&doubled, icon);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(At(world, 2 * x + 1, 2 * y), Quadrant(x, y)) << x << ", " << y;
    }
    DisposeCIcon(icon);
}

TEST_F(IconsAndCursors, AlignmentPlacesTheIconAtItsOwnSize)
{
    CIconHandle icon = GetCIcon(128);
    ASSERT_NE(icon, nullptr);
    // Expected top left corner of the 8 x 8 icon in a 20 x 20 box: centred is (20 - 8) / 2 = 6,
    // and against the right or bottom edge is 20 - 8 = 12.
    struct Case {
        IconAlignmentType align;
        int left;
        int top;
    } cases[] = { { kAlignAbsoluteCenter, 6, 6 }, { kAlignTopLeft, 0, 0 }, { kAlignBottomRight, 12, 12 },
        { kAlignCenterTop, 6, 0 }, { kAlignBottomLeft, 0, 12 } };
    World world(32, MakeRect(0, 0, 20, 20));
    Rect box = MakeRect(0, 0, 20, 20);
    for (const Case& c : cases) {
        world.Fill(kGrey);
        EXPECT_EQ(PlotCIconHandle(&box, c.align, kTransformNone, icon), noErr);
        EXPECT_EQ(At(world, c.left + 1, c.top + 1), kRed) << c.align;
        EXPECT_EQ(At(world, c.left + 4, c.top + 3), kGreen) << c.align;
        EXPECT_EQ(At(world, c.left + 3, c.top + 7), kBlue) << c.align;
        // The pixels just left of and just below the icon must be untouched, checked where the
        // world has room for them.
        if (c.left > 0) {
            EXPECT_EQ(At(world, c.left - 1, c.top + 1), kGrey) << c.align;
        }
        if (c.top + 8 < 20) {
            EXPECT_EQ(At(world, c.left + 1, c.top + 8), kGrey) << c.align;
        }
    }
    // A box smaller than the icon shrinks it in proportion.
    world.Fill(kGrey);
    // The width is the tighter limit: 4 / 8 halves the icon to 4 x 4 and leaves rows 4 to 9 of the
    // box empty. Filling the box instead would put blue or red at (1, 4).
    Rect small = MakeRect(0, 0, 4, 10);
    EXPECT_EQ(PlotCIconHandle(&small, kAlignTopLeft, kTransformNone, icon), noErr);
    EXPECT_EQ(At(world, 1, 1), kRed);
    EXPECT_EQ(At(world, 1, 3), kBlue);
    EXPECT_EQ(At(world, 3, 3), kGrey);
    EXPECT_EQ(At(world, 1, 4), kGrey);
    DisposeCIcon(icon);
}

TEST_F(IconsAndCursors, TransformsDarkenOrLightenOnlyTheIcon)
{
    CIconHandle icon = GetCIcon(128);
    ASSERT_NE(icon, nullptr);
    World world(32, MakeRect(0, 0, 8, 8));
    Rect at = MakeRect(0, 0, 8, 8);
    // Results for pure red. Selecting halves each component, FF to 7F; disabling goes halfway to
    // white, 00 to 7F. Both together darken first: FF becomes 7F and then BF, while 00 becomes 7F.
    // The other order would give 7F3F3F.
    struct Case {
        IconTransformType transform;
        UInt32 red;
    } cases[] = { { kTransformSelected, 0x7F0000 }, { kTransformDisabled, 0xFF7F7F },
        { kTransformSelectedDisabled, 0xBF7F7F } };
    for (const Case& c : cases) {
        world.Fill(kGrey);
        EXPECT_EQ(PlotCIconHandle(&at, kAlignNone, c.transform, icon), noErr);
        UInt32 red = At(world, 1, 1);
        for (int shift : { 16, 8, 0 }) {
            int got = int((red >> shift) & 0xFF);
            int want = int((c.red >> shift) & 0xFF);
            // Off by one is accepted, as halving 255 may round either way.
            EXPECT_NEAR(got, want, 1) << c.transform << " component " << shift;
        }
        EXPECT_EQ(At(world, 0, 0), kGrey) << "outside the mask";
        EXPECT_EQ(At(world, 6, 6), kGrey) << "outside the mask";
    }
    DisposeCIcon(icon);
}

TEST_F(IconsAndCursors, DrawnInTheirOwnColoursWithinTheClip)
{
    CIconHandle icon = GetCIcon(128);
    ASSERT_NE(icon, nullptr);
    World world(32, MakeRect(0, 0, 8, 8));
    world.Fill(kGrey);
    // Colours other than black and white, because a copy tinted by the port's colours would change
    // the icon's blue.
    RGBColor yellow = { 0xFFFF, 0xFFFF, 0 };
    RGBColor cyan = { 0, 0xFFFF, 0xFFFF };
    RGBForeColor(&yellow);
    RGBBackColor(&cyan);
    Rect clip = MakeRect(0, 0, 4, 8);
    ClipRect(&clip);
    Rect at = MakeRect(0, 0, 8, 8);
    EXPECT_EQ(PlotCIconHandle(&at, kAlignNone, kTransformSelected, icon), noErr);
    // Blue FF halved by the selected transform, with no trace of yellow or cyan.
    EXPECT_EQ(At(world, 1, 6), 0x00007F);
    EXPECT_EQ(At(world, 5, 1), kGrey) << "clipped";
    // Plotting must leave the port's own colours as the caller set them.
    RGBColor fore;
    RGBColor back;
    GetForeColor(&fore);
    GetBackColor(&back);
    EXPECT_EQ(fore.red, 0xFFFF);
    EXPECT_EQ(fore.blue, 0);
    EXPECT_EQ(back.red, 0);
    EXPECT_EQ(back.blue, 0xFFFF);
    DisposeCIcon(icon);
}

TEST_F(IconsAndCursors, MalformedColourIconsAreRefused)
{
    Handle resource = GetResource(FOUR_CHAR_CODE("cicn"), 128);
    ASSERT_NE(resource, nullptr);
    // A copy of the bytes, so the patches below never touch the loaded resource.
    std::vector<UInt8> good(
        reinterpret_cast<UInt8*>(*resource), reinterpret_cast<UInt8*>(*resource) + GetHandleSize(resource));
    CIconHandle icon = toolbox::ColorIconReader::Read(good.data(), good.size());
    ASSERT_NE(icon, nullptr);
    DisposeCIcon(icon);
    // Each proper prefix must fail, down to one byte missing, so no part of the data may be read
    // before its length is checked.
    for (size_t length = 0; length < good.size(); ++length)
        ASSERT_EQ(toolbox::ColorIconReader::Read(good.data(), length), nullptr) << length;

    // One patch to an otherwise good icon. The offsets count from the start of the record: the
    // pixel map takes bytes 0 to 49 and the mask's bitmap follows at 50, which puts the mask's row
    // bytes at 54 and its bottom edge at 60.
    struct Change {
        const char* what;
        size_t offset;
        std::vector<UInt8> bytes;
    } changes[] = {
        { "pixel size 3", 32, { 0, 3 } },
        { "pixel size 16", 32, { 0, 16 } },
        { "pixel rows too short", 4, { 0x80, 0 } },
        { "empty bounds", 10, { 0, 0 } },
        { "huge bounds", 12, { 0x7F, 0xFF } },
        { "negative bounds", 6, { 0x80, 0x00 } },
        { "mask rows too short", 54, { 0, 0 } },
        { "mask bounds beyond the data", 60, { 0x40, 0 } },
    };
    for (const Change& change : changes) {
        std::vector<UInt8> bad = good;
        std::copy(change.bytes.begin(), change.bytes.end(), bad.begin() + long(change.offset));
        EXPECT_EQ(toolbox::ColorIconReader::Read(bad.data(), bad.size()), nullptr) << change.what;
    }
    // Flags in the stored row bytes are not part of the row length.
    std::vector<UInt8> flagged = good;
    // Byte 4 is the high half of the row bytes, so this sets 0x4000 there; the length itself is in
    // byte 5.
    flagged[4] |= 0x40;
    icon = toolbox::ColorIconReader::Read(flagged.data(), flagged.size());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ((**icon).iconPMap.rowBytes & 0x7FFF, good[5]);
    World world(32, MakeRect(0, 0, 8, 8));
    Rect whole = MakeRect(0, 0, 8, 8);
    EXPECT_EQ(PlotCIconHandle(&whole, kAlignNone, kTransformNone, icon), noErr);
    (**icon).iconPMap.rowBytes = SInt16(0x8000 | 0x4000 | good[5]);
    // In a loaded icon 0x4000 does count as length: rows of at least 16384 bytes reach past the
    // icon's pixels, and plotting refuses them.
    EXPECT_EQ(PlotCIconHandle(&whole, kAlignNone, kTransformNone, icon), paramErr) << "rows beyond the pixels";
    DisposeCIcon(icon);

    // A colour table claiming more entries than the data holds.
    size_t tableAt = 82 + 2 * 8 + 2 * 8;
    std::vector<UInt8> bad = good;
    // The table starts at 82 + 16 + 16 = 114, after the record and the two one-bit images, with
    // its size field 6 bytes in. 0x012C is 300, which announces 301 entries of 8 bytes, or 2408
    // bytes.
    bad[tableAt + 6] = 0x01;
    bad[tableAt + 7] = 0x2C;
    EXPECT_EQ(toolbox::ColorIconReader::Read(bad.data(), bad.size()), nullptr);

    Rect at = MakeRect(0, 0, 8, 8);
    EXPECT_EQ(PlotCIconHandle(&at, kAlignNone, kTransformNone, nullptr), paramErr);
    EXPECT_EQ(PlotCIconHandle(nullptr, kAlignNone, kTransformNone, nullptr), paramErr);
    EXPECT_EQ(GetCIcon(999), nullptr);
    // Disposing of null must simply return.
    DisposeCIcon(nullptr);
}

TEST_F(IconsAndCursors, BlackAndWhiteIcons)
{
    Handle icon = GetIcon(128);
    ASSERT_NE(icon, nullptr);
    World world(1, MakeRect(0, 0, 40, 40));
    Rect at = MakeRect(4, 4, 36, 36);
    PlotIcon(&at, icon);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The icon is a diagonal with a full left column and a full bottom row.
            bool black = x == y || x == 0 || y == 31;
            ASSERT_EQ(world.Pixel(4 + x, 4 + y), black ? 1u : 0u) << x << ", " << y;
        }
    }
    world.Fill(0);
    // Half size: (5, 5) comes from the diagonal around 10 and 11, (0, 9) from the left column, and
    // (16, 9) is the first column outside.
    Rect half = MakeRect(0, 0, 16, 16);
    PlotIcon(&half, icon);
    EXPECT_EQ(world.Pixel(5, 5), 1u);
    EXPECT_EQ(world.Pixel(6, 5), 0u);
    EXPECT_EQ(world.Pixel(0, 9), 1u);
    EXPECT_EQ(world.Pixel(16, 9), 0u);

    World grey(32, MakeRect(0, 0, 16, 16));
    grey.Fill(kGrey);
    Handle sicn = GetResource(FOUR_CHAR_CODE("SICN"), 140);
    ASSERT_NE(sicn, nullptr);
    Rect small = MakeRect(0, 0, 16, 16);
    EXPECT_EQ(PlotSICNHandle(&small, kAlignNone, kTransformNone, sicn), noErr);
    EXPECT_EQ(At(grey, 0, 0), kBlack);
    EXPECT_EQ(At(grey, 1, 0), kGrey) << "a small icon masks itself";
    // The small icon has 16 * 16 / 8 = 32 bytes where an 'ICON' needs 32 * 32 / 8 = 128.
    EXPECT_EQ(PlotIconHandle(&small, kAlignNone, kTransformNone, sicn), paramErr) << "too short for an 'ICON'";
}

TEST_F(IconsAndCursors, FamiliesPickTheirSizeAndDepth)
{
    World world(32, MakeRect(0, 0, 32, 32));
    world.Fill(kGrey);
    Rect large = MakeRect(0, 0, 32, 32);
    EXPECT_EQ(PlotIconID(&large, kAlignNone, kTransformNone, kFamily), noErr);
    EXPECT_EQ(At(world, 3, 3), kBlack);
    // Inside the mask but clear in the image, so it is painted white rather than left alone.
    EXPECT_EQ(At(world, 3, 20), kWhite);
    EXPECT_EQ(At(world, 20, 3), kGrey) << "outside the mask";

    world.Fill(kGrey);
    Rect small = MakeRect(0, 0, 16, 16);
    EXPECT_EQ(PlotIconID(&small, kAlignNone, kTransformNone, kFamily), noErr);
    // The large icon shrunk to 16 x 16 would have its mask end at column 8 and leave this pixel
    // grey.
    EXPECT_EQ(At(world, 12, 3), kBlack) << "the small icon's mask";
    EXPECT_EQ(At(world, 3, 12), kGrey);

    // The deepest image of the family, through the mask of its size.
    world.Fill(kGrey);
    EXPECT_EQ(PlotIconID(&large, kAlignNone, kTransformNone, kDeepFamily), noErr);
    CTabHandle table = GetCTable(8);
    // A reference into the table, so the expected colour has to be computed before the table is
    // disposed of.
    const RGBColor& deep = (**table).ctTable[kDeepIndex].rgb;
    // Packs the high byte of each 16-bit component as 0xRRGGBB.
    UInt32 expected = (UInt32(deep.red >> 8) << 16) | (UInt32(deep.green >> 8) << 8) | (deep.blue >> 8);
    DisposeCTable(table);
    // The one-bit icon of this family is black all over, so black here would mean the 8-bit image
    // was passed over.
    EXPECT_EQ(At(world, 30, 30), expected);

    // Selected through PlotIconID as well.
    world.Fill(kGrey);
    EXPECT_EQ(PlotIconID(&large, kAlignNone, kTransformSelected, kFamily), noErr);
    EXPECT_EQ(At(world, 3, 20), 0x7F7F7F);

    EXPECT_EQ(PlotIconID(&large, kAlignNone, kTransformNone, 999), resNotFound);
    // The 8-bit image exists, but without an 'ICN#' it has no mask, which is a different error
    // from finding no icon at all.
    EXPECT_EQ(PlotIconID(&large, kAlignNone, kTransformNone, kMasklessFamily), noMaskFoundErr);
}

TEST_F(IconsAndCursors, SuitesHoldWhatTheSelectorAsks)
{
    IconSuiteRef suite = nullptr;
    ASSERT_EQ(GetIconSuite(&suite, kFamily, kSelectorAllSmallData), noErr);
    Handle member = nullptr;
    EXPECT_EQ(GetIconFromSuite(&member, suite, FOUR_CHAR_CODE("ics#")), noErr);
    EXPECT_NE(member, nullptr);
    // The family does have an 'ICN#', but the selector asked for small icons, so it is not in the
    // suite. 'TEXT' below is no icon type and gives paramErr instead.
    EXPECT_EQ(GetIconFromSuite(&member, suite, FOUR_CHAR_CODE("ICN#")), resNotFound);
    EXPECT_EQ(GetIconFromSuite(&member, suite, FOUR_CHAR_CODE("TEXT")), paramErr);
    EXPECT_EQ(DisposeIconSuite(suite, false), noErr);
    // Family 130 has no 8-bit icon, so nothing matches; the stale reference from the suite just
    // disposed of must be replaced by null.
    EXPECT_EQ(GetIconSuite(&suite, kFamily, kSelectorLarge8Bit), resNotFound);
    EXPECT_EQ(suite, nullptr);

    // A suite made by hand.
    ASSERT_EQ(NewIconSuite(&suite), noErr);
    // 128 bytes of image followed by 128 of mask, all set: a solid black 32 x 32 icon.
    Handle mask = NewHandle(256);
    std::fill(*mask, *mask + 256, char(0xFF));
    EXPECT_EQ(AddIconToSuite(mask, suite, FOUR_CHAR_CODE("ICN#")), noErr);
    World world(32, MakeRect(0, 0, 32, 32));
    world.Fill(kGrey);
    Rect large = MakeRect(0, 0, 32, 32);
    EXPECT_EQ(PlotIconSuite(&large, kAlignNone, kTransformNone, suite), noErr);
    EXPECT_EQ(At(world, 31, 31), kBlack);
    // Passing true gives up the icon data along with the suite, so the test does not dispose of
    // the mask handle itself.
    EXPECT_EQ(DisposeIconSuite(suite, true), noErr);

    // A zeroed block must be recognised as no suite. Both calls refuse it without freeing it, so
    // the test still owns the handle.
    Handle notASuite = NewHandleClear(64);
    EXPECT_EQ(PlotIconSuite(&large, kAlignNone, kTransformNone, notASuite), paramErr);
    EXPECT_EQ(DisposeIconSuite(notASuite, true), paramErr);
    DisposeHandle(notASuite);
}

TEST_F(IconsAndCursors, ColourCursorsAreReadAndRemembered)
{
    CCrsrHandle cursor = GetCCursor(128);
    ASSERT_NE(cursor, nullptr);
    // Refers into the cursor's own memory, so it may be used only until DisposeCCursor below.
    const CCrsr& record = **cursor;
    EXPECT_EQ(record.crsrType, SInt16(0x8001));
    EXPECT_EQ(record.crsrHotSpot.v, 3);
    EXPECT_EQ(record.crsrHotSpot.h, 5);
    // Row 1 of the diagonal, 0x8000 shifted right once.
    EXPECT_EQ(record.crsr1Data[1], 0x4000);
    ASSERT_NE(record.crsrMap, nullptr);
    EXPECT_EQ((**record.crsrMap).pixelSize, 2);
    EXPECT_EQ((**record.crsrMap).bounds.right, 16);
    CTabHandle table = (**record.crsrMap).pmTable;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ((**table).ctSize, 3);
    EXPECT_EQ((**table).ctTable[1].rgb.red, 0xFFFF);
    EXPECT_EQ((**table).ctTable[1].rgb.green, 0);
    EXPECT_EQ(GetHandleSize(record.crsrData), 64);
    EXPECT_EQ(UInt8(**record.crsrData), 0x1B);

    // Setting a colour cursor also installs its one-bit image and hot spot as the current custom
    // cursor.
    SetCCursor(cursor);
    const toolbox::CursorState& state = toolbox::CurrentCursor();
    EXPECT_EQ(state.kind, toolbox::CursorState::Custom);
    EXPECT_EQ(state.custom.hotSpot.h, 5);
    EXPECT_EQ(state.custom.data[0], 0x8000);
    EXPECT_EQ(toolbox::CurrentColorCursor(), cursor);
    InitCursor();
    EXPECT_EQ(toolbox::CurrentColorCursor(), nullptr);
    // Made current again so that it is disposed of while in use; the toolbox must then forget it
    // rather than keep a dead handle.
    SetCCursor(cursor);
    DisposeCCursor(cursor);
    EXPECT_EQ(toolbox::CurrentColorCursor(), nullptr);

    // Cut at 240 of 250 bytes: the table at 210 announces four entries, but the last ones no
    // longer fit. Cursor 131 ends at byte 90, inside the 96-byte record.
    EXPECT_EQ(GetCCursor(129), nullptr) << "colour table cut short";
    EXPECT_EQ(GetCCursor(130), nullptr) << "pixel map beyond the data";
    EXPECT_EQ(GetCCursor(131), nullptr) << "record cut short";
    EXPECT_EQ(GetCCursor(999), nullptr);
    SetCCursor(nullptr);
    DisposeCCursor(nullptr);
}

} // namespace
