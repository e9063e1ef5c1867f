// The gradient renderer: the colour arithmetic, linear fills by their rows and columns, the ring fill against
// one-pixel insets of the region, leftover rings and regions too thin for their colours.

#include "GradientFill.h"
#include "ColourRamp.h"

#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/tests/LayerTestSupport.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using layer_test::PixelOf;
using layer_test::RGB8;

// Every field but the type, the count and the colours keeps its value from DefaultPaintParams. The
// loop has no bound of its own, so the list must fit the record's colour array; the lists here
// hold five at most.
PaintParamRec Params(short type, std::initializer_list<RGB8> colours)
{
    PaintParamRec params = DefaultPaintParams();
    params.gradType = type;
    params.numColours = short(colours.size());
    short i = 0;
    for (const RGB8& c : colours)
        params.colours[i++] = layer_test::ToColour(c);
    return params;
}

// Without a region the whole of r is filled, through a rectangle region built here. That region is
// declared at function scope because rgn borrows its handle until CalcFillImage has returned. The
// caller owns the result, which is null when the record cannot be drawn.
std::unique_ptr<CGWorld> Render(const PaintParamRec& params, Rect r, RgnHandle rgn = nullptr, Point where = {})
{
    toolbox::OwnedRegion own;
    if (!rgn) {
        RectRgn(own.get(), &r);
        rgn = own.get();
    }
    return std::unique_ptr<CGWorld>(CalcFillImage(&r, params, rgn, where));
}

TEST(GradientFill, FixedToColourRoundsHalvesAwayFromZeroAndClamps)
{
    // A fixed value has 16 fraction bits on a scale of 0 to 255. It is rounded to a whole level,
    // clamped, then multiplied by 257 to fill 16 bits: 255.5 rounds to 256, is held at 255 and
    // gives 255 * 257 = 65535.
    EXPECT_EQ(FixedToColour(0xFF8000), 65535); // 255.5
    EXPECT_EQ(FixedToColour(-26214), 0); // -0.4
    EXPECT_EQ(FixedToColour(0x7F8000), 128 * 257); // 127.5
    EXPECT_EQ(FixedToColour(-0x10000 * 3), 0);
    // The first argument picks the channel, counted from 0 for red, and only the high byte of that
    // channel counts: 0xABCD gives 0xAB as the whole part and no fraction.
    EXPECT_EQ(ColourToFixed(1, { 0, 0xABCD, 0 }), 0xAB0000);
    EXPECT_EQ(ColourToFixed(3, { 1, 1, 1 }), 0);
    // The difference is the second colour less the first, in high bytes: 0x01 - 0xFF = 1 - 255 =
    // -254.
    EXPECT_EQ(CalcColourDifference(2, { 0, 0, 0xFF00 }, { 0, 0, 0x0100 }), -254);
}

TEST(GradientFill, ThreeColoursDownNineRowsShareTheSecondColourOnRowsFourAndFive)
{
    // The Rect reads top, left, bottom, right: nine rows of six pixels. Two segments share nine
    // rows, so each has 9 / 2 = 4 steps but draws five lines, both ends included. Row 4 ends the
    // first segment and row 5 starts the second, both in green. The tenth line, pure blue, would
    // fall on row 9, outside the image.
    auto image = Render(Params(3, { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 } }), { 0, 0, 9, 6 });
    ASSERT_TRUE(image);
    // Red falls by 255 / 4 = 63.75 a row: 255, 191.25, 127.5, 63.75, 0, which round to 255, 191,
    // 128, 64, 0.
    const RGB8 expected[] = { { 255, 0, 0 }, { 191, 64, 0 }, { 128, 128, 0 }, { 64, 191, 0 }, { 0, 255, 0 },
        { 0, 255, 0 }, { 0, 191, 64 }, { 0, 128, 128 }, { 0, 64, 191 } };
    // Columns 0 and 5 are the two ends of a row, so a line that stops one pixel short shows up.
    for (short row = 0; row < 9; ++row) {
        for (short column : { 0, 5 })
            EXPECT_EQ(PixelOf(image.get(), column, row), expected[row]) << row;
    }
}

TEST(GradientFill, LinearFillsStartAtTheirEdge)
{
    auto left = Render(Params(1, { { 255, 255, 255 }, { 0, 0, 0 } }), { 0, 0, 4, 100 });
    ASSERT_TRUE(left);
    EXPECT_EQ(PixelOf(left.get(), 0, 2), (RGB8 { 255, 255, 255 }));
    // Column 99 is step 99 of 100: 255 - 99 * 2.55 = 2.55, which rounds to 3. Pure black belongs
    // to step 100, one column outside.
    EXPECT_EQ(PixelOf(left.get(), 99, 2), (RGB8 { 3, 3, 3 }));
    auto right = Render(Params(2, { { 255, 255, 255 }, { 0, 0, 0 } }), { 0, 0, 4, 100 });
    ASSERT_TRUE(right);
    // The first line lies just outside at x = 100: the rightmost column already carries one step.
    EXPECT_EQ(PixelOf(right.get(), 99, 0), (RGB8 { 252, 252, 252 }));
    // Counting the line at x = 100 makes 101 steps of about 2.525. Column 0 is step 100 and keeps
    // 255 - 252.475, about 2.5 and just above the half, so it rounds to 3.
    EXPECT_EQ(PixelOf(right.get(), 0, 0), (RGB8 { 3, 3, 3 }));
}

// The linear types drawn as they were first described: one QuickDraw line per step, moved on a pixel after each.
std::unique_ptr<CGWorld> LinearByLines(const PaintParamRec& params, short width, short height)
{
    const Rect local { 0, 0, height, width };
    auto image = std::make_unique<CGWorld>(&local, 32, nullptr, 0);
    // The drawing calls below name no destination and go to the current port, which has to be this
    // image. The lock is declared after the image, so on return it is released while the world
    // lives on in the returned pointer.
    CGWLocker lock(image.get(), true);
    const RGBColor white { 65535, 65535, 65535 };
    RGBBackColor(&white);
    EraseRect(&local);
    struct Lines {
        Point from, to, step;
        short count;
    };
    // Indexed by gradType - 1, so only types 1 to 4 may come here: rightwards, leftwards,
    // downwards, upwards. Points are written v before h. The two reversed types start at width or
    // height, one pixel outside the image, and therefore count one line more.
    const Lines lines[] = { { { 0, 0 }, { height, 0 }, { 0, 1 }, width },
        { { 0, width }, { height, width }, { 0, -1 }, short(width + 1) }, { { 0, 0 }, { 0, width }, { 1, 0 }, height },
        { { height, 0 }, { height, width }, { -1, 0 }, short(height + 1) } };
    Lines l = lines[params.gradType - 1];
    const short segments = short(params.numColours - 1);
    // The division drops the remainder, yet the image is always covered: each segment draws steps
    // + 1 lines, and segments * (steps + 1) is greater than the count. With seven columns and four
    // segments, steps is 1 and eight lines are drawn. With fewer lines than segments steps is 0
    // and each segment still draws one.
    const short steps = short(l.count / segments);
    for (short k = 0; k < segments; ++k) {
        ColourRamp ramp(params.colours[k], params.colours[k + 1], steps);
        // The bound is inclusive, so a segment ends on its second colour and the next one begins
        // with the same colour on the following line.
        for (short i = 0; i <= steps; ++i) {
            const RGBColor colour = ramp.Current();
            RGBForeColor(&colour);
            MoveTo(l.from.h, l.from.v);
            LineTo(l.to.h, l.to.v);
            // Both ends move together and are not set back between segments, so the next segment
            // goes on where this one stopped.
            l.from.h += l.step.h;
            l.from.v += l.step.v;
            l.to.h += l.step.h;
            l.to.v += l.step.v;
            ramp.Advance();
        }
    }
    return image;
}

TEST(GradientFill, LinearFillsEqualTheirLinesDrawnOneByOne)
{
    const RGB8 keys[] = { { 255, 255, 255 }, { 0, 0, 0 }, { 200, 17, 90 }, { 3, 250, 128 }, { 77, 77, 1 } };
    for (short type = 1; type <= 4; ++type) {
        for (short colours = 2; colours <= 5; ++colours) {
            // Each pair is width, then height. The 1 by 1 and 3 by 2 images have fewer lines than
            // some of the colour counts have segments, which brings in the case of zero steps.
            for (const auto& [width, height] : { std::pair<short, short> { 100, 4 }, { 7, 33 }, { 1, 1 }, { 3, 2 } }) {
                // An initializer list cannot be sized at run time, so the record starts with two
                // colours, and the count and the keys are then written over it.
                PaintParamRec params = Params(type, { keys[0], keys[1] });
                params.numColours = colours;
                for (short k = 0; k < colours; ++k)
                    params.colours[k] = layer_test::ToColour(keys[k]);
                auto ours = Render(params, { 0, 0, height, width });
                auto lines = LinearByLines(params, width, height);
                ASSERT_TRUE(ours);
                for (short v = 0; v < height; ++v) {
                    for (short h = 0; h < width; ++h)
                        ASSERT_EQ(PixelOf(ours.get(), h, v), PixelOf(lines.get(), h, v))
                            << "type " << type << ", " << colours << " colours, " << width << "x" << height << " at "
                            << h << "," << v;
                }
            }
        }
    }
}

TEST(GradientFill, RecordsThatCannotBeDrawnGiveNoImage)
{
    // Types run from 1 to 10, so 0 and 11 are the nearest values on either side of the range.
    EXPECT_FALSE(Render(Params(0, { { 0, 0, 0 }, { 1, 1, 1 } }), { 0, 0, 5, 5 }));
    EXPECT_FALSE(Render(Params(11, { { 0, 0, 0 }, { 1, 1, 1 } }), { 0, 0, 5, 5 }));
    // A gradient needs two to five colours. One colour leaves no segment to divide the steps by,
    // and six is one past the largest count.
    PaintParamRec one = Params(3, { { 0, 0, 0 } });
    EXPECT_FALSE(Render(one, { 0, 0, 5, 5 }));
    one.numColours = 6;
    EXPECT_FALSE(Render(one, { 0, 0, 5, 5 }));
}

// The caller gets every image unlocked, so that deleting it gives its memory back.
TEST(GradientFill, EveryTypeHandsItsImageBackUnlocked)
{
    const Rect r { 0, 0, 20, 30 };
    for (short type = 1; type <= 10; ++type) {
        // The point lies inside the 20 by 30 rectangle, for the types that make use of it.
        auto image = Render(Params(type, { { 255, 255, 255 }, { 0, 0, 0 } }), r, nullptr, Point { 5, 5 });
        ASSERT_TRUE(image) << type;
        EXPECT_EQ(image->GetLockCount(), 0) << type;
    }
}

// Rings painted as the outline fill was first described: one FrameRgn per one-pixel inset.
std::unique_ptr<CGWorld> RingsByInsets(const PaintParamRec& params, RgnHandle rgn)
{
    // The image has its origin at 0, 0 wherever the region lies, so the box is moved there, and
    // further down the copy of the region by the same distance. The caller's region is left as it
    // was.
    Rect local = (**rgn).rgnBBox;
    OffsetRect(&local, short(-local.left), short(-local.top));
    auto image = std::make_unique<CGWorld>(&local, 32, nullptr, 0);
    CGWLocker lock(image.get(), true);
    RGBForeColor(&params.colours[0]);
    // This first colour stays wherever no ring is drawn: outside the region, in its holes, and
    // everywhere when there are too few rings.
    PaintRect(&local);
    toolbox::OwnedRegion work;
    CopyRgn(rgn, work.get());
    OffsetRgn(work.get(), short(-(**rgn).rgnBBox.left), short(-(**rgn).rgnBBox.top));
    int rings = 0;
    {
        // Rings are counted by shrinking a second copy until it is empty, because the count must
        // be known before the first ramp is made. A 10 x 10 square goes 10, 8, 6, 4, 2, 0: five
        // rings.
        toolbox::OwnedRegion count;
        CopyRgn(work.get(), count.get());
        for (; !EmptyRgn(count.get()); ++rings)
            InsetRgn(count.get(), 1, 1);
    }
    const int segments = params.numColours - 1;
    // Whole rings per segment. Fewer rings than segments give 0, and the loop condition then keeps
    // the remainder below from dividing by zero.
    const int per = rings / segments;
    int index = 0;
    // Ring 0 replaces this ramp before its colour is read, since 0 % per is 0.
    ColourRamp ramp(params.colours[0], params.colours[1], 0);
    for (int ring = 0; per > 0 && !EmptyRgn(work.get()); ++ring) {
        if (ring % per == 0) {
            // The clamp makes leftover rings restart the last pair. With five rings and two
            // segments per is 2: rings 0 and 1 use pair 0, rings 2 and 3 pair 1, and ring 4 would
            // ask for pair 2 but gets pair 1 again from its first colour.
            const int pair = std::min(index++, segments - 1);
            ramp = ColourRamp(params.colours[pair], params.colours[pair + 1], short(per));
        }
        const RGBColor colour = ramp.Current();
        RGBForeColor(&colour);
        // FrameRgn paints just inside the region's edge, so the inset that follows takes away
        // exactly the ring now painted. The other order would leave the outermost ring unpainted.
        FrameRgn(work.get());
        InsetRgn(work.get(), 1, 1);
        ramp.Advance();
    }
    return image;
}

// The types that set every pixel take a kept block without clearing it: nothing of the image let go before
// shows through.
TEST(GradientFill, LargeFillsOverAKeptBlockEqualTheirLinesAndInsetsDrawnOneByOne)
{
    const short width = 700;
    const short height = 400;
    const Rect r { 0, 0, height, width };
    toolbox::OwnedRegion region;
    RectRgn(region.get(), &r);
    for (short type : { 1, 2, 3, 4, 8 }) {
        {
            // The inner scope lets the red image go before Render runs, so that its block, of the
            // same size and depth, can be taken over. A pixel the fill failed to set could then
            // show red.
            auto earlier = std::make_unique<CGWorld>(&r, 32, nullptr, 0);
            CGWLocker lock(earlier.get(), true);
            const RGBColor red { 65535, 0, 0 };
            RGBForeColor(&red);
            PaintRect(&r);
        }
        const PaintParamRec params = Params(type, { { 255, 255, 255 }, { 200, 17, 90 }, { 0, 0, 0 } });
        auto image = Render(params, r);
        ASSERT_TRUE(image);
        // The reference is built only after the fill; built earlier, it could take the kept block
        // in the fill's place.
        auto expected = type == 8 ? RingsByInsets(params, region.get()) : LinearByLines(params, width, height);
        // Every seventh row is compared over its full width: 58 rows, from 0 to 399, so the first
        // and the last are among them.
        for (short v = 0; v < height; v = short(v + 7)) {
            for (short h = 0; h < width; ++h)
                ASSERT_EQ(PixelOf(image.get(), h, v), PixelOf(expected.get(), h, v)) << type << " " << h << "," << v;
        }
    }
}

TEST(GradientFill, OutlineRingsEqualOnePixelInsetsOfTheRegion)
{
    // The shape is a cross with a 7 by 6 hole in its left arm. Insets shrink the outside and widen
    // the hole at once, so rings from both edges meet. Its box starts at 10, 5, so the fill must
    // also move the region to the image's origin.
    toolbox::OwnedRegion rgn;
    toolbox::OwnedRegion part;
    SetRectRgn(rgn.get(), 10, 20, 70, 50);
    SetRectRgn(part.get(), 40, 5, 55, 90);
    UnionRgn(rgn.get(), part.get(), rgn.get());
    SetRectRgn(part.get(), 25, 30, 32, 36);
    DiffRgn(rgn.get(), part.get(), rgn.get());
    // The box is read after the last region operation, as each of them may change it.
    const Rect box = (**rgn.get()).rgnBBox;
    PaintParamRec params = Params(8, { { 250, 10, 10 }, { 10, 250, 10 }, { 10, 10, 250 } });
    auto rings = Render(params, box, rgn.get(), { 0, 0 });
    auto reference = RingsByInsets(params, rgn.get());
    ASSERT_TRUE(rings);
    for (short v = 0; v < box.bottom - box.top; ++v) {
        for (short h = 0; h < box.right - box.left; ++h)
            ASSERT_EQ(PixelOf(rings.get(), h, v), PixelOf(reference.get(), h, v)) << h << "," << v;
    }
}

TEST(GradientFill, LeftoverRingsGoOnWithTheLastPairAndThinRegionsKeepTheFirstColour)
{
    // A 10 x 10 square has 5 rings; two segments of 2 rings leave one over, which restarts the last pair.
    PaintParamRec params = Params(8, { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 } });
    // This fourth colour lies past the count of three and must not affect any ring.
    params.colours[3] = { 65535, 0, 65535 };
    auto image = Render(params, { 0, 0, 10, 10 });
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelOf(image.get(), 0, 0), (RGB8 { 255, 0, 0 }));
    // Two pixels from the left edge is ring 2, the start of the second pair. The pixel at 4, 4 is
    // in ring 4, the leftover one, which starts that pair again and is green too.
    EXPECT_EQ(PixelOf(image.get(), 2, 5), (RGB8 { 0, 255, 0 }));
    EXPECT_EQ(PixelOf(image.get(), 4, 4), (RGB8 { 0, 255, 0 }));
    // One ring and four segments: no ring colour, the region keeps the first colour.
    PaintParamRec five = Params(8, { { 9, 9, 9 }, { 1, 1, 1 }, { 2, 2, 2 }, { 3, 3, 3 }, { 4, 4, 4 } });
    for (short type : { 7, 8 }) {
        five.gradType = type;
        // One row of three pixels is gone after a single inset, so 1 / 4 leaves no rings for a
        // segment.
        auto thin = Render(five, { 0, 0, 1, 3 });
        ASSERT_TRUE(thin);
        EXPECT_EQ(PixelOf(thin.get(), 1, 0), (RGB8 { 9, 9, 9 }));
    }
}

} // namespace
