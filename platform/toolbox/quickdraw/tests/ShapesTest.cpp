/*
 * Checks QuickDraw's shapes, polygons, recorded regions and fills by comparing pixels. Most tests
 * make a World, which becomes the current port, draw into it and compare Ascii's picture of it,
 * with # for a set pixel, against one worked out by hand or drawn another way. The fills are
 * handed their bits directly, and the larger ones are compared with a simple flood written here.
 * Errors are read through QDError right after the call they belong to.
 */
#include "DrawingTestSupport.h"

#include "toolbox/quickdraw/Icons.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

using qdtest::Ascii;
using qdtest::MakeRect;
using qdtest::World;

namespace {

// One drawing and its picture. An empty picture means that no pixel may be set; the test of
// recorded regions passes nullptr, since it compares with a painted world instead.
struct ShapeCase {
    const char* name;
    Rect bounds;
    // A std::function, so that the lambdas can capture the test's rectangles by reference; those
    // have to outlive the table.
    std::function<void()> draw;
    const char* pixels;
};

TEST(ShapesTest, HandWorkedShapes)
{
    Rect r5 = MakeRect(0, 0, 5, 5);
    Rect r4 = MakeRect(0, 0, 4, 4);
    Rect r86 = MakeRect(0, 0, 8, 6);
    Rect r8 = MakeRect(0, 0, 8, 8);
    const ShapeCase cases[] = {
        { "odd oval", r5, [&] { PaintOval(&r5); }, ".###.\n#####\n#####\n#####\n.###.\n" },
        { "even oval", r4, [&] { PaintOval(&r4); }, ".##.\n####\n####\n.##.\n" },
        { "framed oval", r5, [&] { FrameOval(&r5); }, ".###.\n#...#\n#...#\n#...#\n.###.\n" },
        { "framed rectangle, pen 2 by 1", r5,
            [&] {
                PenSize(2, 1);
                FrameRect(&r5);
            },
            "#####\n##.##\n##.##\n##.##\n#####\n" },
        { "round rectangle", r86, [&] { PaintRoundRect(&r86, 4, 4); },
            ".######.\n########\n########\n########\n########\n.######.\n" },
        { "framed round rectangle", r86, [&] { FrameRoundRect(&r86, 4, 4); },
            ".######.\n#......#\n#......#\n#......#\n#......#\n.######.\n" },
        { "quarter wedge", r8, [&] { PaintArc(&r8, 0, 90); },
            "....##..\n....###.\n....####\n....####\n........\n........\n........\n........\n" },
        { "anticlockwise wedge", r8, [&] { PaintArc(&r8, 0, -90); },
            "..##....\n.###....\n####....\n####....\n........\n........\n........\n........\n" },
        { "framed arc", r8, [&] { FrameArc(&r8, 90, 90); },
            "........\n........\n........\n........\n.......#\n.......#\n......#.\n....##..\n" },
        { "inverted empty rectangle", r4,
            [&] {
                // Right and bottom lie before left and top, which makes the rectangle empty, so
                // inverting it must change nothing.
                Rect empty = MakeRect(3, 3, 1, 1);
                InvertRect(&empty);
            },
            "" },
    };
    for (const ShapeCase& c : cases) {
        // A fresh world for each case also brings a fresh pen, so the 2 by 1 pen of one case does
        // not reach the next.
        World world(1, c.bounds);
        c.draw();
        if (*c.pixels)
            EXPECT_EQ(Ascii(world), c.pixels) << c.name;
        else
            EXPECT_EQ(Ascii(world).find('#'), std::string::npos) << c.name;
    }
}

// Every pixel of the oval lies in exactly one of the one-degree wedges: painting them all in patXor
// gives the oval.
TEST(ShapesTest, WedgesTileTheOval)
{
    Rect r = MakeRect(0, 0, 21, 13);
    World wedges(1, r);
    // In patXor a pixel painted by two wedges turns clear again, and one missed by all stays
    // clear, so an overlap of two shows up as well as a gap.
    PenMode(patXor);
    for (short angle = 0; angle < 360; ++angle)
        PaintArc(&r, angle, 1);
    std::string tiled = Ascii(wedges);
    // The new world is now the current port, with its own pen in the normal mode, so the oval is
    // painted plainly.
    World oval(1, r);
    PaintOval(&r);
    EXPECT_EQ(tiled, Ascii(oval));
}

TEST(ShapesTest, PtToAngleFollowsTheRectangle)
{
    Rect r = MakeRect(0, 0, 40, 20);
    // Points are written v first: { 0, 40 } is the top right corner. Angles are stretched with the
    // rectangle, so that corner counts as 45 degrees although, seen from the centre (20, 10), it
    // really lies about 63 degrees from the vertical.
    struct {
        Point pt;
        short angle;
    } cases[] = { { { 0, 20 }, 0 }, { { 0, 40 }, 45 }, { { 10, 40 }, 90 }, { { 20, 20 }, 180 }, { { 10, 0 }, 270 },
        { { 0, 0 }, 315 } };
    for (const auto& c : cases) {
        // Starts at a value that no case expects, so a call that leaves it unset fails.
        short angle = -1;
        PtToAngle(&r, c.pt, &angle);
        EXPECT_EQ(angle, c.angle) << c.pt.h << "," << c.pt.v;
    }
}

// Records a move to the first point and a line to each further one. The outline is not closed for
// the caller: to have the last side recorded, repeat the first point. The caller owns the polygon
// and frees it with KillPoly.
PolyHandle RecordPolygon(std::initializer_list<Point> points)
{
    PolyHandle poly = OpenPoly();
    bool first = true;
    for (Point p : points) {
        if (first)
            MoveTo(p.h, p.v);
        else
            LineTo(p.h, p.v);
        first = false;
    }
    ClosePoly();
    return poly;
}

TEST(ShapesTest, PolygonsRecordTheirLinesAndPaintTheirInside)
{
    World world(1, MakeRect(0, 0, 7, 6));
    PolyHandle square = RecordPolygon({ { 1, 1 }, { 1, 6 }, { 5, 6 }, { 5, 1 }, { 1, 1 } });
    EXPECT_EQ(Ascii(world).find('#'), std::string::npos) << "recording draws nothing";
    // Ten bytes of size and bounding box, then 4 bytes for each of the five points, the repeated
    // first one included: 30 in all.
    ASSERT_EQ((**square).polySize, 10 + 5 * 4);
    EXPECT_EQ((**square).polyBBox.right, 6);
    EXPECT_EQ((**square).polyBBox.bottom, 5);
    // Points lie on the lines between pixels, so corners (1, 1) and (6, 5) enclose columns 1 to 5
    // and rows 1 to 4.
    PaintPoly(square);
    EXPECT_EQ(Ascii(world), ".......\n.#####.\n.#####.\n.#####.\n.#####.\n.......\n");
    OffsetPoly(square, -1, 0);
    EXPECT_EQ((**square).polyBBox.left, 0);
    // Moved one to the left, the square covers columns 0 to 4. Column 0 becomes set, columns 1 to
    // 4 are cleared, and column 5 keeps its paint from before.
    InvertPoly(square);
    EXPECT_EQ(Ascii(world), ".......\n#....#.\n#....#.\n#....#.\n#....#.\n.......\n");
    KillPoly(square);

    World triangle(1, MakeRect(0, 0, 6, 4));
    // The first point is not repeated here. Painting closes the shape by itself, while framing
    // draws just the two recorded lines.
    PolyHandle tri = RecordPolygon({ { 0, 0 }, { 4, 6 }, { 4, 0 } });
    PaintPoly(tri);
    EXPECT_EQ(Ascii(triangle), "#.....\n##....\n####..\n#####.\n");
    // Drawn over the painted triangle. The pen hangs to the right of and below the slanting line,
    // which adds a pixel at the end of rows 1 and 3. The bottom line runs along row 4, just
    // outside the world.
    FramePoly(tri);
    EXPECT_EQ(Ascii(triangle), "#.....\n###...\n####..\n######\n");
    KillPoly(tri);

    // Four bytes cannot hold even the ten-byte polygon header, so the call must report paramErr.
    Handle garbage = NewHandle(4);
    FramePoly(reinterpret_cast<PolyHandle>(garbage));
    EXPECT_EQ(QDError(), paramErr);
    DisposeHandle(garbage);
}

// A region recorded from a shape's outline holds the pixels that painting the shape sets.
TEST(ShapesTest, RecordedRegionsMatchPaintedPixels)
{
    Rect bounds = MakeRect(0, 0, 24, 16);
    Rect oval = MakeRect(2, 1, 21, 14);
    Rect evenOval = MakeRect(3, 2, 19, 12);
    Rect roundRect = MakeRect(1, 1, 22, 15);
    const ShapeCase cases[] = {
        { "odd oval", bounds, [&] { FrameOval(&oval); }, nullptr },
        { "even oval", bounds, [&] { FrameOval(&evenOval); }, nullptr },
        { "round rectangle", bounds, [&] { FrameRoundRect(&roundRect, 9, 7); }, nullptr },
        { "rectangle", bounds, [&] { FrameRect(&oval); }, nullptr },
    };
    // Matched with cases by index: paints[i] fills the shape whose outline cases[i] records. Keep
    // both lists in the same order.
    const std::function<void()> paints[] = { [&] { PaintOval(&oval); }, [&] { PaintOval(&evenOval); },
        [&] { PaintRoundRect(&roundRect, 9, 7); }, [&] { PaintRect(&oval); } };
    for (size_t i = 0; i < std::size(cases); ++i) {
        World painted(1, bounds);
        paints[i]();
        World recorded(1, bounds);
        RgnHandle rgn = NewRgn();
        OpenRgn();
        // The recorded outline is that of the shape itself, so a 3 by 2 pen must make no
        // difference to the region.
        PenSize(3, 2);
        cases[i].draw();
        CloseRgn(rgn);
        EXPECT_EQ(QDError(), noErr);
        EXPECT_EQ(Ascii(recorded).find('#'), std::string::npos) << "recording draws nothing: " << cases[i].name;
        PenNormal();
        PaintRgn(rgn);
        EXPECT_EQ(Ascii(recorded), Ascii(painted)) << cases[i].name;
        DisposeRgn(rgn);
    }
}

TEST(ShapesTest, RecordedLinesEncloseWhatTheyOutline)
{
    World world(1, MakeRect(0, 0, 8, 6));
    RgnHandle rgn = NewRgn();
    OpenRgn();
    // Crack-following outline of a 3 x 3 block, starting with a zero-length line, and a rectangle that
    // overlaps it: what both enclose is left out.
    MoveTo(2, 1);
    LineTo(2, 1);
    LineTo(5, 1);
    LineTo(5, 4);
    LineTo(2, 4);
    LineTo(2, 1);
    // Covers columns 4 to 6 and rows 3 to 4, so it shares the one pixel (4, 3) with the block.
    // Enclosed twice, that pixel is missing from row 3 of the picture.
    Rect r = MakeRect(4, 3, 7, 5);
    FrameRect(&r);
    CloseRgn(rgn);
    Rect box;
    GetRegionBounds(rgn, &box);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.bottom, 5);
    PaintRgn(rgn);
    const std::string enclosed = "........\n..###...\n..###...\n..##.##.\n....###.\n........\n";
    EXPECT_EQ(Ascii(world), enclosed);
    EraseRgn(rgn);
    EXPECT_EQ(Ascii(world).find('#'), std::string::npos);
    // Nowhere thicker than two pixels: the whole region is its frame.
    FrameRgn(rgn);
    EXPECT_EQ(Ascii(world), enclosed);
    DisposeRgn(rgn);
}

// Shapes far larger than the port are cut to it; recorded outlines too complex for a region are refused.
TEST(ShapesTest, ExtremeShapes)
{
    World world(1, MakeRect(0, 0, 4, 4));
    // At the end of the line the far edge of this pen would lie at 32000 + 30000 = 62000, beyond
    // what a 16-bit coordinate holds. The sweep must still cover the small world without wrapping
    // round.
    PenSize(30000, 30000);
    MoveTo(-32000, -32000);
    LineTo(32000, 31000);
    EXPECT_EQ(QDError(), noErr);
    EXPECT_EQ(Ascii(world), "####\n####\n####\n####\n");
    PenNormal();
    Rect huge = MakeRect(-32000, -32000, 32000, 32000);
    EraseOval(&huge);
    EXPECT_EQ(Ascii(world), "....\n....\n....\n....\n");
    // The arc's outline passes about 32000 pixels from the world, so what counts here is that the
    // call succeeds.
    FrameArc(&huge, 10, 300);
    EXPECT_EQ(QDError(), noErr);

    PolyHandle zigzag = OpenPoly();
    MoveTo(0, -32000);
    // The first line, i = 0, has no length because it ends where the pen already is. The other 599
    // run between the same two points, and the closing edge added by painting makes 600, an even
    // number, so all of them cancel.
    for (int i = 0; i < 600; ++i)
        LineTo(short(i % 2 ? 3 : 0), short(i % 2 ? 32000 : -32000));
    ClosePoly();
    PaintPoly(zigzag);
    EXPECT_EQ(QDError(), noErr);
    EXPECT_EQ(Ascii(world), "....\n....\n....\n....\n") << "every edge is cancelled by its return";
    RgnHandle rgn = NewRgn();
    OpenRgn();
    FramePoly(zigzag);
    CloseRgn(rgn);
    // A refused recording reports the error and leaves the region empty, but the handle still
    // belongs to the test.
    EXPECT_EQ(QDError(), rgnTooBigErr);
    EXPECT_TRUE(EmptyRgn(rgn));
    DisposeRgn(rgn);
    KillPoly(zigzag);
}

TEST(ShapesTest, SeedFillFillsTheClearAreaAroundTheSeed)
{
    // Two words wide, 4 rows: a vertical wall at x = 5 and a set pixel at (1, 1).
    UInt8 src[4][4] = {};
    // The leftmost pixel is the highest bit of a byte, so 0x04 is x = 5 and 0x40 is x = 1.
    for (auto& row : src)
        row[0] = 0x04;
    src[1][0] |= 0x40;
    UInt8 dst[4][4];
    // Filled with a pattern first, so that bytes SeedFill fails to write are noticed, including
    // those that should become zero.
    std::fill(&dst[0][0], &dst[0][0] + 16, 0xEE);
    SeedFill(src, dst, 4, 4, 4, 2, 0, 0);
    for (const auto& row : dst) {
        EXPECT_EQ(row[1], 0);
        EXPECT_EQ(row[2], 0);
    }
    // From (0, 0) the fill takes x = 0 to 4, which is 0xF8. Row 1 lacks the set pixel at x = 1,
    // which leaves 0xB8, and the wall keeps the bytes to the right clear.
    EXPECT_EQ(dst[0][0], 0xF8);
    EXPECT_EQ(dst[1][0], 0xB8);
    EXPECT_EQ(dst[3][0], 0xF8);
    // The seed lies on the wall itself, where there is no clear area to fill, so the mask comes
    // out empty.
    SeedFill(src, dst, 4, 4, 4, 2, 5, 0);
    EXPECT_EQ(dst[0][0], 0);
    // The other side of the wall: x = 6 and 7 are the 0x03 of the first byte, and the bytes after
    // it fill up.
    SeedFill(src, dst, 4, 4, 4, 2, 20, 1);
    EXPECT_EQ(dst[0][0], 0x03);
    EXPECT_EQ(dst[1][0], 0x03);
    EXPECT_EQ(dst[2][2], 0xFF);
}

TEST(ShapesTest, CalcMaskFillsClosedShapesAndLeavesWhatTheEdgeReaches)
{
    // One word wide, 5 rows: a closed ring (with a hole) at the left, an open cup at the right whose inside
    // reaches the top edge.
    const UInt8 src[5][2] = {
        { 0x00, 0x00 },
        { 0xE0, 0x05 },
        { 0xA0, 0x05 },
        { 0xE0, 0x07 },
        { 0x00, 0x00 },
    };
    UInt8 dst[5][2];
    std::fill(&dst[0][0], &dst[0][0] + 10, 0x5A);
    // The hole at x = 1 in row 2 cannot be reached from the edge, so 0xA0 becomes 0xE0. The cup's
    // inside at x = 14 opens to row 0 and stays clear, so 0x05 remains.
    CalcMask(src, dst, 2, 2, 5, 1);
    const UInt8 expected[5][2] = {
        { 0x00, 0x00 },
        { 0xE0, 0x05 },
        { 0xE0, 0x05 },
        { 0xE0, 0x07 },
        { 0x00, 0x00 },
    };
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(dst[row][0], expected[row][0]) << row;
        EXPECT_EQ(dst[row][1], expected[row][1]) << row;
    }
    // A shape touching the edge is still closed by it: the frame around the image is clear, nothing more.
    const UInt8 full[2][2] = { { 0xFF, 0xFF }, { 0x80, 0x01 } };
    UInt8 fullMask[2][2] = {};
    CalcMask(full, fullMask, 2, 2, 2, 1);
    // The bottom side is open: x = 1 to 14 of this row are reached from below and stay out of the
    // mask.
    EXPECT_EQ(fullMask[1][0], 0x80);
    EXPECT_EQ(fullMask[1][1], 0x01);
}

// Set by MatchBelowFive, so that the test can see which reference value reached the match
// procedure.
long gReference = 0;

// Match procedure for SeedCFill. It has no parameter for the caller's own value, which it reads
// from the current device's gdRefCon instead. A position of 0 lets the fill take the colour and
// any other stops it; returning true says that the answer has been given.
Boolean MatchBelowFive(RGBColor* rgb, long* position)
{
    GDHandle device = GetGDevice();
    gReference = (**device).gdRefCon;
    *position = rgb->red < 0x0500 ? 0 : 1;
    return true;
}

TEST(ShapesTest, SeedCFillReachesTheSeedsColour)
{
    World mask(1, MakeRect(0, 0, 6, 3));
    World image(32, MakeRect(0, 0, 6, 3));
    const UInt32 rows[3][6] = {
        { 1, 1, 9, 2, 2, 2 },
        { 1, 9, 9, 2, 1, 1 },
        { 1, 1, 9, 4, 1, 1 },
    };
    // Each number goes into the red byte. Red reaches the match procedure in 16 bits, so a 4 stays
    // below 0x0500 and a 9 does not.
    for (int v = 0; v < 3; ++v) {
        for (int h = 0; h < 6; ++h)
            image.SetPixel(h, v, rows[v][h] << 16);
    }
    Rect r = MakeRect(0, 0, 6, 3);
    // Without a match procedure the fill takes the seed's exact value. The pixel at (1, 2) is
    // reached by way of column 0, while the ones on the right are cut off by the 9s and the 2s.
    SeedCFill(image.Bits(), mask.Bits(), &r, &r, 0, 0, nullptr, 0);
    EXPECT_EQ(Ascii(mask), "##....\n#.....\n##....\n");
    // Now 1, 2 and 4 all match, so the three columns to the right of the 9s fill completely.
    SeedCFill(image.Bits(), mask.Bits(), &r, &r, 3, 0, MatchBelowFive, 77);
    EXPECT_EQ(Ascii(mask), "...###\n...###\n...###\n");
    EXPECT_EQ(gReference, 77);
    // A seed outside the rectangle reaches nothing, and the mask is cleared of the earlier result.
    SeedCFill(image.Bits(), mask.Bits(), &r, &r, 30, 0, nullptr, 0);
    EXPECT_EQ(Ascii(mask), "......\n......\n......\n");
    // The mask has to be one bit deep, so a 32-bit image in its place is refused.
    SeedCFill(image.Bits(), image.Bits(), &r, &r, 0, 0, nullptr, 0);
    EXPECT_EQ(QDError(), paramErr);
}

// The pixels of the seed's value connected to it through horizontal and vertical neighbours, one pixel at a time.
std::vector<bool> FloodReference(const World& image, int width, int height, int seedH, int seedV)
{
    std::vector<bool> reached(size_t(width * height), false);
    const UInt32 value = image.Pixel(seedH, seedV);
    std::vector<std::pair<int, int>> stack { { seedH, seedV } };
    while (!stack.empty()) {
        // Copied rather than bound by reference, because pop_back ends the life of the element.
        const auto [h, v] = stack.back();
        stack.pop_back();
        // The limits are tested first, so neither the index nor Pixel sees a position outside the
        // image. A pixel may be on the stack several times; the reached test drops the repeats and
        // lets the loop end. The seed itself must lie inside, as its value is read before the
        // loop.
        if (h < 0 || v < 0 || h >= width || v >= height || reached[size_t(v * width + h)] || image.Pixel(h, v) != value)
            continue;
        reached[size_t(v * width + h)] = true;
        stack.insert(stack.end(), { { h - 1, v }, { h + 1, v }, { h, v - 1 }, { h, v + 1 } });
    }
    return reached;
}

// The seed fill without a match procedure over images of two or three values (wide runs and single pixels,
// across the 64-pixel words it works in) equals a pixel-by-pixel flood at 8, 16 and 32 bits; a mask wider than
// the rectangle keeps its bits beyond it.
TEST(ShapesTest, SeedCFillEqualsAPixelByPixelFloodAtEveryDirectDepth)
{
    // A fixed start gives the same images on each run. The upper 16 bits are used because the low
    // bits of such a generator repeat after a few steps.
    unsigned seed = 7;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int depth : { 8, 16, 32 }) {
        // Widths of 63, 64 and 65 sit on either side of a word's end; 130 and 200 need three and
        // four words.
        for (const auto& [width, height] :
            { std::pair<int, int> { 1, 1 }, { 63, 5 }, { 64, 9 }, { 65, 7 }, { 130, 37 }, { 200, 3 } }) {
            for (unsigned values : { 2u, 3u }) {
                World image(depth, MakeRect(0, 0, width, height));
                for (int v = 0; v < height; ++v) {
                    // At 32 bits the factor gives the three colour bytes different values, so 2 is
                    // stored as 0x020406.
                    for (int h = 0; h < width; ++h)
                        image.SetPixel(h, v, (next() % values) * (depth == 32 ? 0x010203u : 1u));
                }
                // Eleven extra columns, all set, stand beyond the rectangle. The mask is reused
                // for the three seeds, so each fill must also clear what the one before it left
                // inside.
                World mask(1, MakeRect(0, 0, width + 11, height));
                for (int v = 0; v < height; ++v) {
                    for (int h = width; h < width + 11; ++h)
                        mask.SetPixel(h, v, 1);
                }
                const Rect r = MakeRect(0, 0, width, height);
                for (const auto& [h, v] :
                    { std::pair<int, int> { 0, 0 }, { width - 1, height - 1 }, { width / 2, height / 2 } }) {
                    SeedCFill(image.Bits(), mask.Bits(), &r, &r, short(h), short(v), nullptr, 0);
                    ASSERT_EQ(QDError(), noErr);
                    const std::vector<bool> want = FloodReference(image, width, height, h, v);
                    for (int y = 0; y < height; ++y) {
                        for (int x = 0; x < width; ++x)
                            ASSERT_EQ(mask.Pixel(x, y), want[size_t(y * width + x)] ? 1u : 0u)
                                << depth << "-bit " << width << "x" << height << " seed " << h << "," << v << " at "
                                << x << "," << y;
                        for (int x = width; x < width + 11; ++x)
                            ASSERT_EQ(mask.Pixel(x, y), 1u) << "beyond the rectangle";
                    }
                }
            }
        }
    }
}

// A winding path (walls every other column, open at the bottom and the top in turn) and a comb are filled as a
// pixel-by-pixel flood fills them, whichever way the path turns across the 64-pixel words.
TEST(ShapesTest, SeedCFillFollowsAWindingPathAcrossItsWords)
{
    for (const auto& [width, height, comb] :
        { std::tuple<int, int, bool> { 131, 9, false }, { 131, 9, true }, { 64, 5, false }, { 200, 3, true } }) {
        World image(8, MakeRect(0, 0, width, height));
        for (int h = 1; h < width; h += 2) {
            // The condition covers the whole of comb || ..., so a comb has all its gaps at the
            // bottom. In the path they alternate: with height 9, the wall at h = 1 opens at v = 8
            // and the one at h = 3 at v = 0.
            const int gap = comb || (h / 2) % 2 == 0 ? height - 1 : 0;
            for (int v = 0; v < height; ++v)
                image.SetPixel(h, v, v == gap ? 0 : 1);
        }
        World mask(1, MakeRect(0, 0, width, height));
        const Rect r = MakeRect(0, 0, width, height);
        // Column 0 has no wall, so the seed is on open ground. The wall at h = 63 is the last
        // column of the first word, so its gap is where the fill has to pass into the second.
        SeedCFill(image.Bits(), mask.Bits(), &r, &r, 0, 0, nullptr, 0);
        const std::vector<bool> want = FloodReference(image, width, height, 0, 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(mask.Pixel(x, y), want[size_t(y * width + x)] ? 1u : 0u)
                    << width << "x" << height << (comb ? " comb" : " path") << " at " << x << "," << y;
        }
    }
}

} // namespace
