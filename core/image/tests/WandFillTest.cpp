#include "ImageTestSupport.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CWandFill.h"
#include "image/MagicWand.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The test the toolbox's seed fill asks of each colour, standing for the wand's: the wand's own colour test.
struct WandTest {
    RGBColor reference;
    unsigned short tolerance;
    short layerType;
};
WandTest gTest;

Boolean MatchesWandTest(RGBColor* colour, long* position)
{
    *position = WandColourMatches(*colour, gTest.reference, gTest.tolerance, gTest.layerType) ? 0 : 1;
    return true;
}

// The region the toolbox's seed fill finds in area (map coordinates) with the wand's colour test.
toolbox::OwnedRegion SeedFillRegion(const BitMap* bits, const Rect& area, Point seed, const WandTest& test)
{
    BitMap mask = {};
    mask.rowBytes = short(((area.right - area.left + 15) / 16) * 2);
    mask.bounds = area;
    std::vector<char> maskBits(size_t(mask.rowBytes) * size_t(area.bottom - area.top) + 2);
    mask.baseAddr = maskBits.data();
    gTest = test;
    SeedCFill(bits, &mask, &area, &area, seed.h, seed.v, MatchesWandTest, 0);
    toolbox::OwnedRegion region;
    EXPECT_EQ(BitMapToRegion(region.get(), &mask), noErr);
    return region;
}

// Images of a few values at every depth, so that the fills meet many edges, with the reference taken from
// the seed.
TEST(WandFillTest, FindsWhatTheSeedFillFindsWithTheWandsColourTest)
{
    std::mt19937 random(3);
    const short layerTypes[] = { kImageLayer, 4, 5, 6, 7, 8, 9 };
    const unsigned short tolerances[] = { 0, 257, 0x2020, 0x8080 };
    for (short depth : { 1, 2, 4, 8, 16, 32 }) {
        Rect bounds = { 0, 0, 23, 37 };
        CGWorld image(&bounds, depth, nullptr, 0);
        CGWLocker locker(image, true);
        auto base = reinterpret_cast<UInt8*>(image.GetBaseAddress());
        const UInt8 values[] = { 0x00, 0x0F, 0x80, 0xF0, 0xFF };
        for (long i = 0; i < image.GetRowBytes() * 23; ++i)
            base[i] = values[random() % 5];
        // The map as it is, and moved so that the area filled (at the origin) covers only part of it.
        PixMap moved = **GetGWorldPixMap(image.GetGWorldPort());
        moved.baseAddr = image.GetBaseAddress();
        moved.bounds = { -3, 5, 20, 42 };
        for (const BitMap* bits : { image.GetPortBits(), reinterpret_cast<const BitMap*>(&moved) }) {
            for (int trial = 0; trial < 12; ++trial) {
                Point seed = { short(random() % 23), short(random() % 37) };
                WandTest test = { {}, tolerances[trial % 4], layerTypes[random() % 7] };
                toolbox::PixelAccess pixels(bits);
                if (PtInRect(seed, &pixels.Bounds()))
                    test.reference = pixels.ColorOf(pixels.Get(seed.h, seed.v));
                toolbox::OwnedRegion expected = SeedFillRegion(bits, bounds, seed, test);
                toolbox::OwnedRegion found(CWandFill(bits, seed, test.tolerance, test.layerType).Region(bounds));
                EXPECT_TRUE(EqualRgn(found.get(), expected.get()))
                    << "depth " << depth << " seed " << seed.h << "," << seed.v << " layer type " << test.layerType;
            }
        }
    }
}

// A seed outside the area or the map finds nothing; a map without pixels fails.
TEST(WandFillTest, OutsideTheMapFindsNothing)
{
    Rect bounds = { 0, 0, 4, 4 };
    CGWorld image(&bounds, 32, nullptr, 0);
    CGWLocker locker(image, true);
    for (Point seed : { Point { 4, 0 }, Point { 0, -1 } }) {
        toolbox::OwnedRegion found(CWandFill(image.GetPortBits(), seed, 0, kImageLayer).Region(bounds));
        EXPECT_TRUE(EmptyRgn(found.get()));
    }
    Rect corner = { 2, 2, 4, 4 };
    toolbox::OwnedRegion found(CWandFill(image.GetPortBits(), Point { 0, 0 }, 0, kImageLayer).Region(corner));
    EXPECT_TRUE(EmptyRgn(found.get()));
    BitMap unreadable = { nullptr, 2, bounds };
    EXPECT_EQ(image_test::ErrorOf([&] {
        CWandFill(&unreadable, Point { 0, 0 }, 0, kImageLayer).Region(bounds);
    }),
        paramErr);
}

} // namespace
