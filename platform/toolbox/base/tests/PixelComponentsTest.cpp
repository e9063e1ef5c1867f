/*
 * Checks how colour components are placed in 32-bit pixels (eight bits each) and 16-bit pixels
 * (five bits each), and how values move between the two depths. Components are addressed by index;
 * the colours count up from zero and alpha lies below them, so a loop from zero skips it. The same
 * indices must hold for shifts within a word and for byte positions in memory.
 */
#include "toolbox/base/PixelComponents.h"

#include <gtest/gtest.h>

namespace {

using namespace toolbox;

TEST(PixelComponentsTest, PureColoursSitInTheirOwnBitsOfTheWord)
{
    const struct {
        int depth;
        UInt32 red, green, blue;
    } pure[] = { { 32, 0x00FF0000, 0x0000FF00, 0x000000FF }, { 16, 0x7C00, 0x03E0, 0x001F } };
    for (const auto& p : pure) {
        const UInt32 top = ComponentMax(p.depth);
        EXPECT_EQ(PixelOf(p.depth, top, 0, 0), p.red) << p.depth;
        EXPECT_EQ(PixelOf(p.depth, 0, top, 0), p.green) << p.depth;
        EXPECT_EQ(PixelOf(p.depth, 0, 0, top), p.blue) << p.depth;
        for (int c = 0; c < kPixelComponents; ++c) {
            const UInt32 alone = WithComponent(p.depth, 0, c, top);
            for (int other = 0; other < kPixelComponents; ++other)
                EXPECT_EQ(ComponentOf(p.depth, alone, other), other == c ? top : 0) << p.depth << " " << c;
        }
        EXPECT_EQ(ComponentsMask(p.depth), p.red | p.green | p.blue) << p.depth;
    }
    // The unused top byte of a 32-bit word is no component and survives a component's change.
    EXPECT_EQ(WithComponent(32, 0xAB123456, kGreenComponent, 0x99), 0xAB129956u);
    EXPECT_EQ(ComponentOf(32, 0xAB123456, kAlphaComponent), 0xABu);
}

// The vector code finds each component at this byte of a pixel in memory.
TEST(PixelComponentsTest, TheByteOfEachComponentInMemory)
{
    UInt8 bytes[4];
    // Red, green, blue and alpha get the distinct values 1, 2, 3 and 4, so a swapped byte position
    // cannot go unnoticed.
    StorePixel32(bytes, Pixel32(1, 2, 3) | 0x04000000);
    for (int c = kAlphaComponent; c < kPixelComponents; ++c)
        EXPECT_EQ(bytes[ComponentByte32(c)], c < 0 ? 4 : c + 1) << c;
}

TEST(PixelComponentsTest, SixteenBitPixelsWidenAndNarrowBackExactly)
{
    // Covers each combination of the 15 colour bits. Widening a whole pixel must give the same
    // components as taking each one through 16 bits.
    for (UInt32 pixel = 0; pixel <= 0x7FFF; ++pixel) {
        const UInt32 wide = Pixel16To32(pixel);
        ASSERT_EQ(Pixel32To16(wide), pixel);
        for (int c = 0; c < kPixelComponents; ++c)
            ASSERT_EQ(ComponentOf(32, wide, c), ComponentFrom16(32, ComponentTo16(16, ComponentOf(16, pixel, c))))
                << "the pixel's colour cut to eight bits: " << pixel;
    }
    // Dropping three bits turns 0x07 into 0, 0xF8 into 31 and 0x80 into 16; nothing is rounded up.
    EXPECT_EQ(Pixel32To16(Pixel32(0x07, 0xF8, 0x80)), Pixel16(0, 31, 16)) << "narrowing keeps the top five bits";
    EXPECT_EQ(ComponentFrom16(32, 0xFFFF), 255u);
    // The top five bits of 0x8000 are 10000 in binary, which is 16.
    EXPECT_EQ(ComponentFrom16(16, 0x8000), 16u);
}

} // namespace
