// Icons from PNG families, colour icons and pictures drawn on pixels: which PNG a box takes, the alignments, the
// disabled and selected transforms; the CoreGraphics context's top-left origin and clip; off-screen images read
// back; PNG images from resources.

#include "controls/MIcon.h"
#include "controls/MOffscreenCGImage.h"
#include "foundation/CException.h"
#include "foundation/LException.h"
#include "support/CompiledResources.h"
#include "support/QuickDrawTestSupport.h"
#include "support/TemporaryHome.h"
#include "toolbox/quickdraw/Regions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using qdtest::MakeRect;
using qdtest::World;

// The top byte is zero in these colours because At masks it off in the pixels they are compared
// with.
constexpr UInt32 kWhite = 0x00FFFFFF;
constexpr UInt32 kRed = 0x00FF0000;
constexpr UInt32 kGreen = 0x0000FF00;
constexpr UInt32 kBlue = 0x000000FF;

// Whole PNG files: solid 48 red, 16 blue and 32 green squares, and a 2 x 1 image of a black and a white pixel.
#define RED48                                                                                                          \
    "$\"89504E470D0A1A0A0000000D49484452000000300000003008060000005702F987000000404944415478DAEDCF310D000008C0B0F9"    \
    "370D1678497A54409B9ACF1210101010101010101010101010101010101010101010101010101010101010101010B85A7783EF00201B"     \
    "B4DE0000000049454E44AE426082\""
#define BLUE16                                                                                                         \
    "$\"89504E470D0A1A0A0000000D49484452000000100000001008060000001FF3FF61000000184944415478DA636060F8FF9F323C6AC0"    \
    "A801A3060C13030032A6FE100DB58FE10000000049454E44AE426082\""
#define GREEN32                                                                                                        \
    "$\"89504E470D0A1A0A0000000D4948445200000020000000200806000000737A7AF40000002A4944415478DAEDCE310D0000000220FB"    \
    "97D6183E8C02243D13101010101010101010101010101078070657D1F86A804C80BC0000000049454E44AE426082\""
#define BLACK_WHITE                                                                                                    \
    "$\"89504E470D0A1A0A0000000D4948445200000002000000010806000000F4227F8A0000000E4944415478DA63606060F80F02000EFA"    \
    "04FC58D853FD0000000049454E44AE426082\""

// Family 200 has its 48-pixel image under the first type and a 16-pixel one after it; family 201
// has 16, 32 and 48 but nothing under 'PNGi'. The order of the types matters to the choice tested
// below.
enum : short { kWideFirst = 200, kThreeSizes = 201, kBlackWhite = 202, kSmall = 203, kNotPNG = 204, kPicture = 205 };

// The adjacent literals join into one source text for the resource compiler. A family is a set of
// resources of different types that share an ID.
const char* const kResources = "resource 'PNGi' (200) " RED48 ";\n"
                               "resource 'PN16' (200) " BLUE16 ";\n"
                               "resource 'PN16' (201) " BLUE16 ";\n"
                               "resource 'PN32' (201) " GREEN32 ";\n"
                               "resource 'PN48' (201) " RED48 ";\n"
                               "resource 'PNGi' (202) " BLACK_WHITE ";\n"
                               "resource 'PNGi' (203) " BLUE16 ";\n"
                               "resource 'PNGi' (204) $\"0102030405\";\n"
                               "resource 'PICT' (205) $\"0000 0000 0000 0010 0010 1101 FF\";\n";

class MIconTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The resources are compiled and opened once for the whole suite, and the tests share the
        // open file.
        resources = OpenCompiledResources(quorvex_test::TestHome().MakeFolder("micon"), "icons", kResources);
    }
    static void TearDownTestSuite()
    {
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test looks for icons in
        // a file that did not open.
        ASSERT_NE(resources, kResFileNotOpened);
        // This makes the file the current one, which is where the resource lookups start.
        UseResFile(resources);
        Rect all = world.Bounds();
        // The world starts out white, so a pixel that a test did not paint compares equal to
        // kWhite.
        EraseRect(&all);
    }

    // The top byte of a 32-bit pixel carries no colour, so it is dropped before comparing.
    UInt32 At(int h, int v) const { return world.Pixel(h, v) & 0x00FFFFFF; }

    static inline ResFileRefNum resources = kResFileNotOpened;
    // GoogleTest builds a new fixture for each test, so drawings do not carry over from one test
    // to the next.
    World world { 32, MakeRect(0, 0, 80, 80) };
};

TEST_F(MIconTest, APNGIsChosenByTheBoxWidth)
{
    struct Case {
        short family;
        short boxWidth;
        short chosenWidth;
    };
    // In a box of 20, family 201 offers 16, 32 and 48, and 16 is the widest that fits. Family 200
    // starts with 48, and its 16 does not replace that although it would fit, because a later
    // image has to be wider to win.
    const Case cases[] = {
        { kThreeSizes, 20, 16 }, // the widest that fits
        { kThreeSizes, 32, 32 }, // the box's own width at once
        { kThreeSizes, 8, 16 }, // none fits: the first
        { kWideFirst, 20, 48 }, // the first is wider than the box and no later one is wider than it
    };
    for (const Case& c : cases) {
        MIcon icon(c.family, MIcon::kPNGIcon, MIcon::kNaturalSize);
        const MPNGImage* chosen = icon.ChoosePNGImage(CRect(c.boxWidth, c.boxWidth));
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->GetBounds().Width(), c.chosenWidth) << c.family << " in " << c.boxWidth;
    }

    // Drawn, the 48-pixel red square overhangs the 20-pixel box around its centre.
    MIcon wide(kWideFirst, MIcon::kAnyIcon, MIcon::kNaturalSize);
    // The box's centre is at 40 and half the image is 24, so red covers columns and rows 16 to 63.
    // Columns 15 and 64 are the first ones outside.
    wide.Draw(CRect(30, 30, 50, 50), kAlignAbsoluteCenter, kTransformNone);
    EXPECT_EQ(At(16, 40), kRed);
    EXPECT_EQ(At(63, 63), kRed);
    EXPECT_EQ(At(15, 40), kWhite);
    EXPECT_EQ(At(64, 40), kWhite);
}

TEST_F(MIconTest, AlignmentsPlaceTheImageInTheBox)
{
    struct Case {
        short alignment;
        int left, top;
    };
    // The image is 16 pixels in a box of 32 that runs from 10 to 42. Centred it starts at 10 + (32
    // - 16) / 2 = 18, and at the bottom at 42 - 16 = 26.
    const Case cases[] = {
        { kAlignTopLeft, 10, 10 },
        { kAlignAbsoluteCenter, 18, 18 },
        { kAlignTop, 18, 10 },
        { kAlignBottom, 18, 26 },
        { kAlignCenterLeft, 10, 18 },
    };
    MIcon icon(kSmall, MIcon::kPNGIcon, MIcon::kNaturalSize);
    for (const Case& c : cases) {
        Rect all = world.Bounds();
        // Blue left by the case before could make a wrongly placed image pass, or a rightly placed
        // one fail its white neighbours.
        EraseRect(&all);
        icon.Draw(CRect(10, 10, 42, 42), c.alignment, kTransformNone);
        EXPECT_EQ(At(c.left, c.top), kBlue) << c.alignment;
        // Together with the corner above, this pins down both ends of the square: its last pixel
        // is 15 on from its first, and the white checks below look one pixel beyond its edges.
        EXPECT_EQ(At(c.left + 15, c.top + 15), kBlue) << c.alignment;
        EXPECT_EQ(At(c.left - 1, c.top), kWhite) << c.alignment;
        EXPECT_EQ(At(c.left, c.top - 1), kWhite) << c.alignment;
        EXPECT_EQ(At(c.left + 16, c.top + 15), kWhite) << c.alignment;
    }

    // Stretched to fill, the same image covers the whole box.
    icon.SetStretch(MIcon::kStretchToFill);
    // The world is not erased here, but the last case painted columns 10 to 25 and rows 18 to 33,
    // which takes in neither of the corners tested.
    icon.Draw(CRect(10, 10, 42, 42), kAlignNone, kTransformNone);
    EXPECT_EQ(At(10, 10), kBlue);
    EXPECT_EQ(At(41, 41), kBlue);
}

TEST_F(MIconTest, DisabledAndSelectedTransformsMoveTheColours)
{
    struct Case {
        short transform;
        UInt32 black;
        UInt32 white;
    };
    // The numbers are grey levels expected for a black and a white source pixel. Disabled and open
    // have the same effect, and selection leaves black alone while it darkens white to 132.
    const Case cases[] = {
        { kTransformNone, 0, 255 },
        { kTransformDisabled, 127, 254 },
        { kTransformOpen, 127, 254 },
        { kTransformSelected, 0, 132 },
        { kTransformSelectedDisabled, 100, 227 },
    };
    MIcon icon(kBlackWhite, MIcon::kAnyIcon, MIcon::kNaturalSize);
    for (const Case& c : cases) {
        // The box is 2 by 1, the size of the image itself, so no scaling mixes the black pixel at
        // 10 with the white one at 11.
        icon.Draw(CRect(10, 10, 12, 11), kAlignNone, c.transform);
        // Multiplying by 0x010101 copies a grey level into the three channels: 127 is 0x7F and
        // becomes 0x7F7F7F.
        EXPECT_EQ(At(10, 10), c.black * 0x010101) << c.transform;
        EXPECT_EQ(At(11, 10), c.white * 0x010101) << c.transform;
    }
}

TEST_F(MIconTest, LoadingFallsThroughTheSourcesAndReportsWhatIsMissing)
{
    // ID 0 stands for no icon. It gives an empty icon without an exception, unlike an ID whose
    // resources are missing.
    MIcon empty(0, MIcon::kAnyIcon, MIcon::kNaturalSize);
    EXPECT_TRUE(empty.IsEmpty());
    empty.Draw(CRect(0, 0, 80, 80), kAlignNone, kTransformNone);
    EXPECT_EQ(At(40, 40), kWhite) << "an empty icon draws nothing";

    // This ID has just a 'PICT', so kAnyIcon has to pass over the PNG and icon sources to reach
    // it. The icon is then not empty, yet there is no PNG to choose.
    MIcon picture(kPicture, MIcon::kAnyIcon, MIcon::kNaturalSize);
    EXPECT_FALSE(picture.IsEmpty());
    EXPECT_EQ(picture.ChoosePNGImage(CRect(16, 16)), nullptr);

    struct Case {
        const char* name;
        long id;
        MIcon::MIconType type;
        SInt32 error;
    };
    const Case cases[] = {
        { "no PNG family", 999, MIcon::kPNGIcon, resNotFound },
        { "no icon list", 999, MIcon::kIconSuite, resNotFound },
        { "nothing at all", 999, MIcon::kAnyIcon, resNotFound },
        { "no picture", 999, MIcon::kPictureIcon, resNotFound },
    };
    for (const Case& c : cases) {
        MIcon icon;
        try {
            icon.Set(c.id, c.type);
            // This line is reached when Set returns normally, so a lookup that fails silently is
            // reported too.
            ADD_FAILURE() << c.name;
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), c.error) << c.name;
        }
        // The icon outlives the exception and has to be left empty, not half set.
        EXPECT_TRUE(icon.IsEmpty()) << c.name;
    }
    // The ID is a good one but the type matches none of the known sources. The result is an empty
    // icon, and no error is thrown.
    MIcon unknown(kSmall, MIcon::MIconType(9), MIcon::kNaturalSize);
    EXPECT_TRUE(unknown.IsEmpty());
}

TEST_F(MIconTest, PNGImagesComeFromResourcesAndShareTheirImageWhenCopied)
{
    auto copy = std::make_unique<MPNGImage>(kSmall, 'PNGi');
    MPNGImage first(*copy);
    // Despite the names, "first" was copied from "copy". The source is destroyed before the
    // drawing, so the shared image has to stay alive through the remaining object alone.
    copy.reset();
    EXPECT_EQ(first.GetBounds().Width(), 16);
    EXPECT_EQ(first.GetBounds().Height(), 16);
    MCGContext context(world.Get());
    context.DrawImage(first.GetImage(), CGRectMake(0, 0, 16, 16));
    EXPECT_EQ(At(8, 8), kBlue) << "the first stays drawable";

    try {
        MPNGImage missing(999, 'PNGi');
        ADD_FAILURE() << "a missing resource";
    } catch (const CException& e) {
        EXPECT_EQ(e.error, resNotFound);
    }
    try {
        // The resource exists but holds five bytes that are no PNG file, so the failure comes from
        // reading the data and has a different code from that of a missing resource.
        MPNGImage garbage(kNotPNG, 'PNGi');
        ADD_FAILURE() << "data that is no PNG file";
    } catch (const CException& e) {
        EXPECT_EQ(e.error, 1037);
    }
}

TEST_F(MIconTest, TheContextOfAPortHasItsOriginAtTheTopLeftAndClipsToTheClipsBox)
{
    {
        MCGContext context(world.Get());
        // The arguments are red, green, blue and alpha, from 0 to 1.
        context.SetFillColour(0, 1, 0, 1);
        context.FillRect(CRect(0, 0, 10, 10));
    }
    EXPECT_EQ(At(0, 0), kGreen);
    EXPECT_EQ(At(9, 9), kGreen);
    EXPECT_EQ(At(10, 9), kWhite);
    // CoreGraphics normally puts its origin at the bottom left. The square would then have filled
    // rows 70 to 79 of this 80-pixel world, and this pixel would be green.
    EXPECT_EQ(At(0, 79), kWhite) << "not at the bottom left";

    // A clip of two squares: the context keeps to their bounding box, the port's own clip no longer counts.
    RgnHandle clip = NewRgn();
    RgnHandle second = NewRgn();
    SetRectRgn(clip, 20, 20, 30, 30);
    SetRectRgn(second, 40, 40, 50, 50);
    // The destination may be one of the sources. The union is two separate squares whose bounding
    // box runs from 20 to 50 both ways.
    UnionRgn(clip, second, clip);
    SetClip(clip);
    {
        // The context is made after the clip is set, and this is the clip it is expected to
        // follow; the fill covers the whole world so that just the clip limits it.
        MCGContext context(world.Get());
        context.SetFillColour(1, 0, 0, 1);
        context.FillRect(CRect(0, 0, 80, 80));
    }
    EXPECT_EQ(At(25, 25), kRed);
    EXPECT_EQ(At(35, 35), kRed) << "between the squares, inside their box";
    EXPECT_EQ(At(55, 55), kWhite);
    EXPECT_EQ(At(15, 25), kWhite);
    // SetClip copies the region into the port, so both handles can be disposed of while the clip
    // is still in force.
    DisposeRgn(second);
    DisposeRgn(clip);
    Rect all = MakeRect(-32000, -32000, 32000, 32000);
    // The wide rectangle takes the narrow clip off the port again.
    ClipRect(&all);
}

TEST_F(MIconTest, AnOffscreenImageIsReadBackWithItsFirstRowAtTheTop)
{
    MOffscreenCGImage offscreen(CRect(4, 2));
    // The pointer is fetched once, before any drawing, and the checks after FillRect read through
    // it, so the buffer has to show the drawing in place.
    const UInt8* buffer = offscreen.GetBuffer();
    EXPECT_EQ(buffer[0], 0) << "zero-filled";
    offscreen.SetFillColour(1, 0, 0, 1);
    offscreen.FillRect(CRect(0, 0, 2, 1));
    // The bytes of a pixel are alpha, red, green and blue, so opaque red is FF FF 00 00.
    const UInt8 redPixel[] = { 0xFF, 0xFF, 0, 0 };
    EXPECT_EQ(std::memcmp(buffer, redPixel, 4), 0);
    EXPECT_EQ(std::memcmp(buffer + 4, redPixel, 4), 0);
    EXPECT_EQ(buffer[8], 0) << "the third pixel of the first row";
    // At 4 bytes a pixel, a row of 4 pixels takes 16 bytes and the second row starts at 16. A
    // buffer with its bottom row first would have the red there.
    EXPECT_EQ(buffer[16], 0) << "the second row";

    MCGContext context(world.Get());
    // The target has the image's own size, 4 by 2, so each pixel lands on one pixel of the port.
    context.DrawImage(offscreen.GetImage(), CGRectMake(10, 10, 4, 2));
    EXPECT_EQ(At(10, 10), kRed);
    EXPECT_EQ(At(11, 10), kRed);
    EXPECT_EQ(At(12, 10), kWhite) << "transparent pixels leave the port alone";
    EXPECT_EQ(At(10, 11), kWhite);
}

} // namespace
