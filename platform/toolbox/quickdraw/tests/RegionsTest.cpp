/*
 * Checks region arithmetic against a plain model in which a region is a set of pixels. Random
 * shapes are made twice from the same rectangles, once through the region calls and once as
 * pixels; an operation is applied to both, and the results must agree in pixels, bounds, data
 * format and canonical form. Fixed shapes cover the flattened format, the coordinate limits, bit
 * maps, regions too large for their size field, the row builder and nil arguments. A Region
 * disposes of its own handle, while handles from NewHandle are disposed of by the test that made
 * them.
 */
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Lets std::unique_ptr own a region handle, so a test that returns early from a failed ASSERT
// still gives the region back. The pointer type is MacRegion**, the same as a RgnHandle.
struct RegionDisposer {
    void operator()(MacRegion** rgn) const { DisposeRgn(rgn); }
};
using Region = std::unique_ptr<MacRegion*, RegionDisposer>;

Region MakeRegion()
{
    RgnHandle rgn = NewRgn();
    // An EXPECT is used because the ASSERT macros of GoogleTest return without a value and so do
    // not compile in a function that returns one.
    EXPECT_NE(rgn, nullptr);
    return Region(rgn);
}

// The arguments run left, top, right, bottom, unlike a Rect in braces, which runs top, left,
// bottom, right. An empty or inverted rectangle gives an empty region.
Region MakeRect(int left, int top, int right, int bottom)
{
    Region rgn = MakeRegion();
    SetRectRgn(rgn.get(), left, top, right, bottom);
    return rgn;
}

Rect Bounds(RgnHandle rgn)
{
    Rect r;
    GetRegionBounds(rgn, &r);
    return r;
}

// Compares the four edges one by one, so two empty rectangles at different places are different.
// That matters where an empty region must have a bounding box of zeros.
bool SameRect(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

std::string Describe(const Rect& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ","
        + std::to_string(r.bottom) + ")";
}

// The bytes of a handle, for comparing flattened data.
std::vector<UInt8> BytesOf(Handle h)
{
    const UInt8* p = reinterpret_cast<const UInt8*>(*h);
    return std::vector<UInt8>(p, p + GetHandleSize(h));
}

// The caller owns the new handle and must dispose of it.
Handle HandleFrom(const std::vector<UInt8>& bytes)
{
    Handle h = NewHandle(Size(bytes.size()));
    // An empty vector may return a null data pointer, which memcpy must not be given even for a
    // length of zero.
    if (!bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// Writes each word with its high byte first, the order of flattened regions. Only the low 16 bits
// count, so 10 becomes the bytes 0, 10 and -1 becomes 0xFF, 0xFF.
std::vector<UInt8> Words(std::initializer_list<int> words)
{
    std::vector<UInt8> bytes;
    for (int w : words) {
        bytes.push_back(UInt8(UInt16(w) >> 8));
        bytes.push_back(UInt8(w));
    }
    return bytes;
}

// Big-endian words in the processor's order, as a region handle holds them.
std::vector<UInt8> NativeOrder(std::vector<UInt8> bytes)
{
    // The bytes of each pair trade places only on a little-endian processor. With an odd length
    // the last byte has no partner and stays where it is, which the odd-sized malformed case
    // relies on.
    if (std::endian::native == std::endian::little)
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

bool RegionDataIsValid(RgnHandle rgn)
{
    // The length comes from the handle and not from rgnSize, because rgnSize is itself part of the
    // data being checked and cannot state the length of a very large region.
    return toolbox::IsValidRegionData(*rgn, size_t(GetHandleSize(reinterpret_cast<Handle>(rgn))));
}

// A set of pixels in a small window: the model that region results are checked against.
class PixelSet {
public:
    // The window covers coordinates -8 to 47 both ways. Random shapes lie within 0 to 32, which
    // leaves room for what the tests do to them: growing by 3, moving by 7 or stretching to an
    // edge at 47. Anything that reached outside would be missing from the model and make a
    // comparison fail.
    static constexpr int kOrigin = -8;
    static constexpr int kSize = 56;

    bool Get(int h, int v) const
    {
        // Pixels outside the window count as unset, so the models for insetting, moving and
        // mapping can ask about neighbours without checking the range themselves.
        if (h < kOrigin || v < kOrigin || h >= kOrigin + kSize || v >= kOrigin + kSize)
            return false;
        return mPixels[(v - kOrigin) * kSize + (h - kOrigin)];
    }
    // Unlike Get, this has no range check; the caller must stay inside the window, as Make does.
    void Set(int h, int v, bool on) { mPixels[(v - kOrigin) * kSize + (h - kOrigin)] = on; }

    // Calls inside(h, v) for every pixel of the window before it returns. A predicate may
    // therefore refer to regions or variables that change afterwards.
    template <typename F> static PixelSet Make(F inside)
    {
        PixelSet set;
        for (int v = kOrigin; v < kOrigin + kSize; ++v)
            for (int h = kOrigin; h < kOrigin + kSize; ++h)
                set.Set(h, v, inside(h, v));
        return set;
    }

    static PixelSet Of(RgnHandle rgn)
    {
        // Asks the region about each pixel separately, so this reading depends on PtInRgn alone.
        // Point takes v before h.
        return Make([rgn](int h, int v) { return bool(PtInRgn(Point { SInt16(v), SInt16(h) }, rgn)); });
    }

    // Gives the smallest rectangle around the set pixels, with right and bottom one past the last
    // pixel: a single pixel at h = 3, v = 5 gives top 5, left 3, bottom 6, right 4. With no pixels
    // set it stays all zeros, the bounding box expected of an empty region.
    Rect Extent() const
    {
        Rect r = {};
        bool any = false;
        for (int v = kOrigin; v < kOrigin + kSize; ++v)
            for (int h = kOrigin; h < kOrigin + kSize; ++h) {
                if (!Get(h, v))
                    continue;
                // The first pixel replaces the zero rectangle. Without this the minimum would keep
                // top and left at 0 for a shape lying wholly to the right of and below the origin.
                if (!any)
                    r = { SInt16(v), SInt16(h), SInt16(v + 1), SInt16(h + 1) };
                any = true;
                r.top = std::min<SInt16>(r.top, v);
                r.left = std::min<SInt16>(r.left, h);
                r.bottom = std::max<SInt16>(r.bottom, v + 1);
                r.right = std::max<SInt16>(r.right, h + 1);
            }
        return r;
    }

    // The same pixels recorded row by row through the builder, one pixel at a time, left to right.
    Region ToRegion() const
    {
        // Every row is started, even one without pixels, and neighbouring one-pixel spans have to
        // be merged by the builder. The result thus owes nothing to the set operations under test.
        toolbox::RegionBuilder builder;
        for (int v = kOrigin; v < kOrigin + kSize; ++v) {
            builder.StartRow(v);
            for (int h = kOrigin; h < kOrigin + kSize; ++h)
                if (Get(h, v))
                    builder.AddSpan(h, h + 1);
        }
        Region rgn = MakeRegion();
        EXPECT_EQ(builder.Finish(rgn.get()), noErr);
        return rgn;
    }

    bool operator==(const PixelSet& other) const { return mPixels == other.mPixels; }

private:
    std::vector<bool> mPixels = std::vector<bool>(kSize * kSize);
};

// Checks everything a region result must satisfy against the model: the same pixels, its bounds the
// extent of the pixels, well-formed data, and the one canonical form (equal to the region built
// directly from the pixels).
void ExpectRegion(RgnHandle rgn, const PixelSet& expected, const std::string& what)
{
    SCOPED_TRACE(what);
    // The data must be well formed before the other calls walk through it. A failed ASSERT leaves
    // only this function; the calling test goes on with its next case.
    ASSERT_TRUE(RegionDataIsValid(rgn));
    EXPECT_TRUE(PixelSet::Of(rgn) == expected);
    EXPECT_TRUE(SameRect(Bounds(rgn), expected.Extent()))
        << Describe(Bounds(rgn)) << " != " << Describe(expected.Extent());
    // Equal pixels alone would let two encodings of one shape pass. Comparing with a region built
    // afresh also demands that the stored form is the same.
    Region built = expected.ToRegion();
    EXPECT_TRUE(EqualRgn(rgn, built.get()));
    EXPECT_EQ(bool(EmptyRgn(rgn)), bool(EmptyRgn(built.get())));
}

// A seeded random shape on a 32 by 32 grid: rectangles added, cut out or toggled.
struct Shape {
    Region rgn;
    PixelSet pixels;
};

// Applies the same one to six rectangles to a region and to a pixel set, so the two describe one
// shape by independent means. The generator is taken by reference, so successive calls continue
// its sequence and give different shapes. The shape can come out empty.
Shape RandomShape(std::mt19937& random)
{
    std::uniform_int_distribution<int> coordinate(0, 32);
    std::uniform_int_distribution<int> kind(0, 2);
    Shape shape { MakeRegion(), PixelSet() };
    int count = std::uniform_int_distribution<int>(1, 6)(random);
    for (int i = 0; i < count; ++i) {
        // Each draw finishes before the next begins, so a seed gives the same l, r, t, b order
        // everywhere. Equal values are kept: l = r = 7 makes an empty piece, which must change
        // nothing in either form.
        int l = coordinate(random), r = coordinate(random), t = coordinate(random), b = coordinate(random);
        if (l > r)
            std::swap(l, r);
        if (t > b)
            std::swap(t, b);
        Region piece = MakeRect(l, t, r, b);
        // The first piece is always added, since cutting from nothing would leave nothing. Later
        // pieces are added, cut out or toggled with equal chance.
        int k = i == 0 ? 0 : kind(random);
        if (k == 0)
            UnionRgn(shape.rgn.get(), piece.get(), shape.rgn.get());
        else if (k == 1)
            DiffRgn(shape.rgn.get(), piece.get(), shape.rgn.get());
        else
            XorRgn(shape.rgn.get(), piece.get(), shape.rgn.get());
        PixelSet before = shape.pixels;
        shape.pixels = PixelSet::Make([&](int h, int v) {
            // Left and top belong to the rectangle, right and bottom do not, as in PtInRgn.
            bool in = h >= l && h < r && v >= t && v < b;
            bool was = before.Get(h, v);
            return k == 0 ? (was || in) : k == 1 ? (was && !in) : (was != in);
        });
    }
    return shape;
}

TEST(Regions, NewRegionIsEmptyAndRectanglesAreHeaderOnly)
{
    Region rgn = MakeRegion();
    EXPECT_TRUE(EmptyRgn(rgn.get()));
    // The header is the 2-byte size and the 8-byte bounding box. An empty region and a rectangle
    // need no scan lines after it, so both have size 10.
    EXPECT_EQ((**rgn).rgnSize, 10);
    EXPECT_TRUE(SameRect(Bounds(rgn.get()), Rect {}));

    SetRectRgn(rgn.get(), 20, 10, 40, 30);
    EXPECT_EQ((**rgn).rgnSize, 10);
    EXPECT_TRUE(IsRegionRectangular(rgn.get()));
    EXPECT_TRUE(SameRect((**rgn).rgnBBox, Rect { 10, 20, 30, 40 }));
    EXPECT_TRUE(PtInRgn(Point { 10, 20 }, rgn.get()));
    EXPECT_FALSE(PtInRgn(Point { 30, 20 }, rgn.get()));
    EXPECT_FALSE(PtInRgn(Point { 10, 40 }, rgn.get()));

    // An empty or inverted rectangle gives the empty region with a zero bounding box.
    Rect inverted = { 30, 40, 10, 20 };
    RectRgn(rgn.get(), &inverted);
    EXPECT_TRUE(EmptyRgn(rgn.get()));
    EXPECT_TRUE(SameRect(Bounds(rgn.get()), Rect {}));
}

TEST(Regions, SetOperationsMatchPixelModel)
{
    // The fixed seed repeats the same generator sequence on every run. How a distribution turns it
    // into a range is left to the standard library, so a round number from a failure may mean
    // another shape under a different library.
    std::mt19937 random(1234);
    using Op = void (*)(RgnHandle, RgnHandle, RgnHandle);
    // Pairs a region operation with the rule for a single pixel, given whether it lies in the
    // first and in the second source.
    struct Case {
        const char* name;
        Op op;
        std::function<bool(bool, bool)> model;
    };
    const Case cases[] = {
        { "union", UnionRgn, [](bool a, bool b) { return a || b; } },
        { "sect", SectRgn, [](bool a, bool b) { return a && b; } },
        { "diff", DiffRgn, [](bool a, bool b) { return a && !b; } },
        { "xor", XorRgn, [](bool a, bool b) { return a != b; } },
    };
    for (int round = 0; round < 150; ++round) {
        Shape a = RandomShape(random);
        Shape b = RandomShape(random);
        ExpectRegion(a.rgn.get(), a.pixels, "shape " + std::to_string(round));
        for (const Case& c : cases) {
            PixelSet expected
                = PixelSet::Make([&](int h, int v) { return c.model(a.pixels.Get(h, v), b.pixels.Get(h, v)); });
            Region result = MakeRegion();
            c.op(a.rgn.get(), b.rgn.get(), result.get());
            // The set operations return nothing, so a failure can only be seen through QDError,
            // which is read before another QuickDraw call can replace it.
            EXPECT_EQ(QDError(), noErr);
            ExpectRegion(result.get(), expected, std::string(c.name) + " round " + std::to_string(round));

            // The destination may be either source.
            Region alias = MakeRegion();
            // The alias starts as a copy of b, so the operation reads its second source from the
            // handle it must also write. RandomShape already covers the case where the first
            // source is the destination.
            CopyRgn(b.rgn.get(), alias.get());
            c.op(a.rgn.get(), alias.get(), alias.get());
            EXPECT_TRUE(EqualRgn(alias.get(), result.get())) << c.name << " into its second source";
        }
    }
}

// A rectangle around a shape, exactly its bounds or wider, leaves the shape as it is in either order; one a pixel
// short on any side cuts it as the pixel model says.
TEST(Regions, SectionWithARectangleAroundTheShape)
{
    std::mt19937 random(99);
    // How far each side of the rectangle lies outside the bounds of the shape; a negative value
    // lies inside and cuts. For bounds (4,6)-(20,30), the entry 3, 1, 2, 5 gives the rectangle
    // (1,5)-(22,35), and a left of -1 moves only the left edge, to 5.
    struct Grow {
        int left, top, right, bottom;
    };
    const Grow grows[]
        = { { 0, 0, 0, 0 }, { 3, 1, 2, 5 }, { -1, 0, 0, 0 }, { 0, -1, 0, 0 }, { 0, 0, -1, 0 }, { 0, 0, 0, -1 } };
    for (int round = 0; round < 40; ++round) {
        Shape shape = RandomShape(random);
        // Cut-outs and toggles can leave nothing. An empty shape has zero bounds, so there would
        // be no edge to place a rectangle around.
        if (EmptyRgn(shape.rgn.get()))
            continue;
        const Rect box = Bounds(shape.rgn.get());
        for (const Grow& g : grows) {
            Region rect = MakeRect(box.left - g.left, box.top - g.top, box.right + g.right, box.bottom + g.bottom);
            // The model reads the rectangle region now, while it still holds the rectangle; the
            // last section below overwrites it.
            const PixelSet expected = PixelSet::Make([&](int h, int v) {
                return shape.pixels.Get(h, v) && PtInRgn(Point { SInt16(v), SInt16(h) }, rect.get());
            });
            const std::string what = "round " + std::to_string(round) + " " + Describe(Bounds(rect.get()));
            Region first = MakeRegion();
            SectRgn(rect.get(), shape.rgn.get(), first.get());
            ExpectRegion(first.get(), expected, "rectangle first, " + what);
            Region second = MakeRegion();
            SectRgn(shape.rgn.get(), rect.get(), second.get());
            ExpectRegion(second.get(), expected, "shape first, " + what);
            // This has to be the last of the three sections, because it replaces the rectangle
            // with the result.
            SectRgn(rect.get(), shape.rgn.get(), rect.get());
            ExpectRegion(rect.get(), expected, "into the rectangle, " + what);
        }
    }
}

// The pixels of a rectangle in every one of several regions, whether the regions are rectangles, shapes the
// rectangle encloses or cuts, empty or left out, are those the pixel model gives.
TEST(Regions, SectionOfSeveralRegionsWithinARectangle)
{
    std::mt19937 random(7);
    // In turn the whole pixel window, a rectangle that cuts the shapes, and an empty one, which
    // must give an empty result whatever the regions are. The edges run top, left, bottom, right.
    const Rect withins[] = { { -8, -8, 48, 48 }, { 4, 6, 20, 30 }, { 10, 10, 10, 10 } };
    for (int round = 0; round < 40; ++round) {
        Shape a = RandomShape(random);
        Shape b = RandomShape(random);
        // The right edge goes from 29 down to 23 as the round changes, so the rectangle meets the
        // shapes in different columns.
        Region rect = MakeRect(2, 3, 29 - round % 7, 31);
        Region empty = MakeRegion();
        for (const Rect& within : withins) {
            const std::string what = "round " + std::to_string(round) + " within " + Describe(within);
            auto in = [&](int h, int v) {
                return h >= within.left && h < within.right && v >= within.top && v < within.bottom;
            };
            auto at = [](RgnHandle rgn, int h, int v) { return bool(PtInRgn(Point { SInt16(v), SInt16(h) }, rgn)); };
            Region result = MakeRegion();
            // The null entry is skipped and does not count as an empty region: the expected pixels
            // leave it out altogether. An empty region in the list, tried further down, makes the
            // whole section empty.
            EXPECT_EQ(toolbox::SectRgnsInRect(within, { a.rgn.get(), rect.get(), nullptr, b.rgn.get() }, result.get()),
                noErr);
            ExpectRegion(result.get(), PixelSet::Make([&](int h, int v) {
                return in(h, v) && a.pixels.Get(h, v) && b.pixels.Get(h, v) && at(rect.get(), h, v);
            }),
                "shapes and a rectangle, " + what);
            // The same result region is used for each call, so every section must replace what the
            // one before it left there.
            toolbox::SectRgnsInRect(within, { rect.get() }, result.get());
            ExpectRegion(result.get(), PixelSet::Make([&](int h, int v) { return in(h, v) && at(rect.get(), h, v); }),
                "a rectangle alone, " + what);
            toolbox::SectRgnsInRect(within, { b.rgn.get() }, result.get());
            ExpectRegion(result.get(), PixelSet::Make([&](int h, int v) { return in(h, v) && b.pixels.Get(h, v); }),
                "a shape alone, " + what);
            toolbox::SectRgnsInRect(within, { a.rgn.get(), empty.get() }, result.get());
            EXPECT_TRUE(EmptyRgn(result.get())) << what;
        }
    }
}

// The union of rectangles, overlapping, touching, apart, empty or none, a few or more than are written straight
// as scan lines, made through one builder after another, is what the pixel model gives, in its one canonical form.
TEST(Regions, UnionOfRectanglesMatchesPixelModel)
{
    std::mt19937 random(19);
    std::uniform_int_distribution<int> coordinate(0, 32);
    // One builder serves all rounds, so rows or bounds left from one union would show up in the
    // next.
    toolbox::RegionBuilder builder;
    Region result = MakeRegion();
    for (int round = 0; round < 150; ++round) {
        // Gives 0 to 11 rectangles in turn. Round 0 passes none at all, which must produce the
        // empty region.
        std::vector<Rect> rects(size_t(round % 12));
        for (Rect& r : rects) {
            int l = coordinate(random), t = coordinate(random), w = coordinate(random) / 2, h = coordinate(random) / 2;
            // Sizes are at most 16, and the far edges are held at 32 to stay inside the pixel
            // window. A drawn size of 0 or 1 halves to 0, so empty rectangles come up as well.
            r = Rect { SInt16(t), SInt16(l), SInt16(std::min(t + h, 32)), SInt16(std::min(l + w, 32)) };
        }
        EXPECT_EQ(toolbox::UnionOfRects(rects.data(), rects.size(), builder, result.get()), noErr);
        ExpectRegion(result.get(), PixelSet::Make([&](int h, int v) {
            return std::any_of(rects.begin(), rects.end(),
                [&](const Rect& r) { return h >= r.left && h < r.right && v >= r.top && v < r.bottom; });
        }),
            "round " + std::to_string(round));
    }
}

// Rows wide enough to span several 64-pixel words, with edges falling on and beside word boundaries:
// every shape's first piece begins at kLeft, so the words are counted from there, and half the edges
// fall on or next to their ends. Shapes of few pieces leave bands where only one of them changes, over
// a row of the other that is empty, full or mixed where the change lies, and rows where both change.
TEST(Regions, SetOperationsOnWideRowsMatchPixelModel)
{
    // A row is 280 pixels wide, more than four 64-pixel words, and too wide for the window of
    // PixelSet. This test therefore keeps its own flat array of pixels.
    constexpr int kLeft = -140, kRight = 140, kRows = 10;
    using Pixels = std::vector<bool>;
    // Counts pixels row by row from kLeft: (-140, 0) is index 0 and (-140, 1) is index 280. The
    // right edge kRight is not a pixel, so h must stay below it.
    auto at = [](int h, int v) { return size_t(v * (kRight - kLeft) + (h - kLeft)); };
    std::mt19937 random(77);
    std::uniform_int_distribution<int> across(kLeft, kRight);
    std::uniform_int_distribution<int> wordEnd(1, 4);
    std::uniform_int_distribution<int> beside(-1, 1);
    std::uniform_int_distribution<int> down(0, kRows);
    // Half of the edges fall anywhere in the row. The others fall at -76, -12, 52 or 116, the word
    // ends counted from -140, or one pixel to either side.
    auto edge = [&] {
        if (random() % 2)
            return across(random);
        return std::min(kLeft + 64 * wordEnd(random) + beside(random), kRight);
    };
    auto randomShape = [&](Pixels& pixels, int pieces) {
        pixels.assign(size_t(kRows * (kRight - kLeft)), false);
        Region rgn = MakeRegion();
        for (int i = 0; i < pieces; ++i) {
            int l = i == 0 ? kLeft : edge(), r = edge(), t = down(random), b = down(random);
            Region piece = MakeRect(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
            // Toggling is its own model: each pixel of the piece flips, whatever was there before.
            // Where two drawn edges are equal, the piece is empty and the loops below flip
            // nothing.
            XorRgn(rgn.get(), piece.get(), rgn.get());
            for (int v = std::min(t, b); v < std::max(t, b); ++v)
                for (int h = std::min(l, r); h < std::max(l, r); ++h)
                    pixels[at(h, v)] = !pixels[at(h, v)];
        }
        return rgn;
    };
    // Does for wide rows what ExpectRegion does within the pixel window. Equality with a region
    // built straight from the pixels stands in for asking about each point.
    auto expect = [&](RgnHandle rgn, const Pixels& pixels, const std::string& what) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(RegionDataIsValid(rgn));
        toolbox::RegionBuilder builder;
        for (int v = 0; v < kRows; ++v) {
            // Rows without pixels are started too, so a gap in the shape closes the spans above
            // it.
            builder.StartRow(v);
            for (int h = kLeft; h < kRight; ++h) {
                if (pixels[at(h, v)])
                    builder.AddSpan(h, h + 1);
            }
        }
        Region built = MakeRegion();
        ASSERT_EQ(builder.Finish(built.get()), noErr);
        EXPECT_TRUE(EqualRgn(rgn, built.get()));
    };
    using Op = void (*)(RgnHandle, RgnHandle, RgnHandle);
    const std::pair<Op, std::function<bool(bool, bool)>> ops[] = {
        { UnionRgn, [](bool a, bool b) { return a || b; } },
        { SectRgn, [](bool a, bool b) { return a && b; } },
        { DiffRgn, [](bool a, bool b) { return a && !b; } },
        { XorRgn, [](bool a, bool b) { return a != b; } },
    };
    for (int round = 0; round < 200; ++round) {
        Pixels pixelsA, pixelsB;
        // The two counts run through all 25 pairs of 1 to 5 pieces and repeat every 25 rounds.
        // Round 7, for example, uses 3 pieces for a and 2 for b.
        Region a = randomShape(pixelsA, 1 + round % 5);
        Region b = randomShape(pixelsB, 1 + round / 5 % 5);
        expect(a.get(), pixelsA, "shape " + std::to_string(round));
        for (size_t k = 0; k < std::size(ops); ++k) {
            Pixels expected(pixelsA.size());
            for (size_t i = 0; i < expected.size(); ++i)
                expected[i] = ops[k].second(pixelsA[i], pixelsB[i]);
            Region result = MakeRegion();
            ops[k].first(a.get(), b.get(), result.get());
            EXPECT_EQ(QDError(), noErr);
            expect(result.get(), expected, "operation " + std::to_string(k) + " round " + std::to_string(round));
        }
    }
}

TEST(Regions, EmptyOperandsActAsTheEmptySet)
{
    Region empty = MakeRegion();
    Region l = MakeRect(0, 0, 10, 10);
    Region cut = MakeRect(5, 5, 20, 20);
    DiffRgn(l.get(), cut.get(), l.get()); // an L: not a rectangle
    Region result = MakeRegion();

    UnionRgn(empty.get(), l.get(), result.get());
    EXPECT_TRUE(EqualRgn(result.get(), l.get()));
    SectRgn(l.get(), empty.get(), result.get());
    EXPECT_TRUE(EmptyRgn(result.get()));
    DiffRgn(l.get(), empty.get(), result.get());
    EXPECT_TRUE(EqualRgn(result.get(), l.get()));
    DiffRgn(empty.get(), l.get(), result.get());
    EXPECT_TRUE(EmptyRgn(result.get()));
    XorRgn(l.get(), empty.get(), result.get());
    EXPECT_TRUE(EqualRgn(result.get(), l.get()));
    // Both sources are the same handle here, and every pixel cancels out. The result must then be
    // the plain empty region with zero bounds, with no scan lines left over.
    XorRgn(l.get(), l.get(), result.get());
    EXPECT_TRUE(EmptyRgn(result.get()));
    EXPECT_TRUE(SameRect(Bounds(result.get()), Rect {}));

    // Rebuilding an L-shape's complement back into a square gives the header-only rectangle again.
    Region square = MakeRect(0, 0, 10, 10);
    UnionRgn(l.get(), square.get(), result.get());
    EXPECT_TRUE(IsRegionRectangular(result.get()));
    EXPECT_TRUE(EqualRgn(result.get(), square.get()));
    EXPECT_FALSE(IsRegionRectangular(l.get()));
}

// The pixel model of InsetRgn, one direction at a time. A positive amount keeps a pixel only if
// all pixels within that distance are set; a negative amount sets a pixel if any of them is.
PixelSet Inset(const PixelSet& source, int dh, int dv)
{
    auto sweep = [](const PixelSet& from, int dx, int dy, int reach) {
        bool shrink = reach > 0;
        reach = std::abs(reach);
        return PixelSet::Make([&](int h, int v) {
            bool all = true;
            bool any = false;
            // With a reach of 2 and columns 3 to 9 set, column 5 looks at 3 to 7 and stays, while
            // column 4 looks at 2 and goes; columns 5 to 7 remain. A reach of 0 looks only at the
            // pixel itself, so shrinking and growing both leave it as it was.
            for (int i = -reach; i <= reach; ++i) {
                bool in = from.Get(h + i * dx, v + i * dy);
                all = all && in;
                any = any || in;
            }
            return shrink ? all : any;
        });
    };
    // Columns are handled before rows, and with amounts of opposite sign the order shows. For the
    // pixels (0,0), (1,1), (2,0), shrinking across by 1 first leaves nothing to grow down, but
    // growing down first fills row 0 from 0 to 2 and would leave a pixel at (1,0).
    return sweep(sweep(source, 1, 0, dh), 0, 1, dv);
}

TEST(Regions, InsetShrinksAndGrowsLikeBoxMorphology)
{
    std::mt19937 random(99);
    std::uniform_int_distribution<int> amount(-3, 3);
    for (int round = 0; round < 150; ++round) {
        Shape shape = RandomShape(random);
        // The signs are drawn separately, so one direction may shrink while the other grows, and
        // either may be 0.
        int dh = amount(random), dv = amount(random);
        InsetRgn(shape.rgn.get(), dh, dv);
        EXPECT_EQ(QDError(), noErr);
        ExpectRegion(shape.rgn.get(), Inset(shape.pixels, dh, dv),
            "round " + std::to_string(round) + " inset " + std::to_string(dh) + "," + std::to_string(dv));
    }
}

TEST(Regions, InsetEdgeCases)
{
    // Insetting away everything gives the empty region; a rectangle stays header-only.
    Region rgn = MakeRect(0, 0, 6, 20);
    // Taking 3 from both sides of a width of 6 leaves no column, though the height is untouched.
    InsetRgn(rgn.get(), 3, 0);
    EXPECT_TRUE(EmptyRgn(rgn.get()));
    EXPECT_TRUE(SameRect(Bounds(rgn.get()), Rect {}));
    // Assigning a new Region disposes of the old handle.
    rgn = MakeRect(0, 0, 10, 10);
    InsetRgn(rgn.get(), -2, 1);
    EXPECT_TRUE(IsRegionRectangular(rgn.get()));
    EXPECT_TRUE(SameRect(Bounds(rgn.get()), Rect { 1, -2, 9, 12 }));

    // Closing two squares with a 6-pixel gap by 4 fills the gap; opening a 6-wide bar by 4 removes it.
    Region squares = MakeRect(0, 0, 10, 10);
    Region second = MakeRect(16, 0, 26, 10);
    UnionRgn(squares.get(), second.get(), squares.get());
    // The squares grow to columns -4 to 14 and 12 to 30 and so run together. Shrinking by 4 then
    // moves only the outer edges back, to 0 and 26.
    InsetRgn(squares.get(), -4, -4);
    InsetRgn(squares.get(), 4, 4);
    Region both = MakeRect(0, 0, 26, 10);
    EXPECT_TRUE(EqualRgn(squares.get(), both.get()));
    Region bar = MakeRect(0, 0, 6, 40);
    Region foot = MakeRect(0, 30, 40, 40);
    UnionRgn(bar.get(), foot.get(), bar.get());
    // A width of 6 does not survive losing 4 on each side. The foot, 40 by 10, shrinks to
    // (4,34)-(36,36) and grows back to its full size.
    InsetRgn(bar.get(), 4, 4);
    InsetRgn(bar.get(), -4, -4);
    EXPECT_TRUE(EqualRgn(bar.get(), foot.get()));

    // A large reach works in a few passes and is exact.
    Region l = MakeRect(0, 0, 100, 100);
    Region notch = MakeRect(50, 50, 100, 100);
    DiffRgn(l.get(), notch.get(), l.get());
    // Growing up and down by 1000 stretches each column by itself: columns 0 to 49 held rows 0 to
    // 99 and now end at 1100, while columns 50 to 99 held rows 0 to 49 and now end at 1050.
    InsetRgn(l.get(), 0, -1000);
    Region column = MakeRect(0, -1000, 50, 1100);
    Region top = MakeRect(0, -1000, 100, 1050);
    UnionRgn(column.get(), top.get(), column.get());
    EXPECT_TRUE(EqualRgn(l.get(), column.get()));

    // Shrinking a shape at the top of the coordinate range reads rows moved past it: the same result.
    Region far = MakeRect(0, 0, 10, 20);
    Region gap = MakeRect(5, 8, 10, 12);
    DiffRgn(far.get(), gap.get(), far.get());
    Region edge = MakeRegion();
    CopyRgn(far.get(), edge.get());
    // This puts the top row at -32768, the lowest value of a 16-bit coordinate. One copy is moved
    // and then shrunk, the other shrunk and then moved, and they must agree.
    OffsetRgn(edge.get(), 0, -32768);
    InsetRgn(far.get(), 0, 2);
    OffsetRgn(far.get(), 0, -32768);
    InsetRgn(edge.get(), 0, 2);
    EXPECT_EQ(QDError(), noErr);
    EXPECT_TRUE(RegionDataIsValid(edge.get()));
    EXPECT_TRUE(EqualRgn(edge.get(), far.get()));

    // Growing a shape against either end of the coordinate range keeps every row within it.
    for (int dv : { -32766, 32745 }) {
        SCOPED_TRACE(dv);
        // Growing by 4 makes the rows run from -4 to 24. Moved by -32766 the top would be -32770,
        // and moved by 32745 the bottom would be 32769, both outside 16 bits. Cutting off while
        // growing must give the same region as growing first and letting OffsetRgn cut.
        Region shape = MakeRect(0, 0, 10, 20);
        DiffRgn(shape.get(), gap.get(), shape.get());
        Region grown = MakeRegion();
        CopyRgn(shape.get(), grown.get());
        OffsetRgn(grown.get(), 0, short(dv));
        InsetRgn(grown.get(), 0, -4);
        EXPECT_EQ(QDError(), noErr);
        InsetRgn(shape.get(), 0, -4);
        OffsetRgn(shape.get(), 0, short(dv));
        EXPECT_TRUE(RegionDataIsValid(grown.get()));
        EXPECT_TRUE(EqualRgn(grown.get(), shape.get()));
    }
}

TEST(Regions, OffsetMovesAndClampsAtTheCoordinateLimits)
{
    std::mt19937 random(7);
    Shape shape = RandomShape(random);
    OffsetRgn(shape.rgn.get(), 5, -7);
    // A pixel at (h, v) came from (h - 5, v + 7), so the model looks it up in the shape before the
    // move.
    ExpectRegion(
        shape.rgn.get(), PixelSet::Make([&](int h, int v) { return shape.pixels.Get(h - 5, v + 7); }), "offset");

    Region l = MakeRect(0, 0, 10, 10);
    Region notch = MakeRect(5, 5, 10, 10);
    DiffRgn(l.get(), notch.get(), l.get());
    // The right edge would be 32770 and is cut at the coordinate limit. The shape keeps its notch:
    // in row 9, column 32760 is its first column, and column 32765 is where the notch begins.
    OffsetRgn(l.get(), 32760, 0);
    EXPECT_TRUE(RegionDataIsValid(l.get()));
    EXPECT_TRUE(SameRect(Bounds(l.get()), Rect { 0, 32760, 10, toolbox::kMaxRegionCoordinate }));
    EXPECT_TRUE(PtInRgn(Point { 9, 32760 }, l.get()));
    EXPECT_FALSE(PtInRgn(Point { 9, 32765 }, l.get()));
    OffsetRgn(l.get(), 100, 0); // pushed entirely past the edge
    EXPECT_TRUE(EmptyRgn(l.get()));

    Region rect = MakeRect(-32000, -32000, 0, 0);
    // The left edge would be -64000 and is held at -32768, while the right edge, -32000, still
    // fits. Top and bottom move by 100 without being cut.
    OffsetRgn(rect.get(), -32000, 100);
    EXPECT_TRUE(SameRect(Bounds(rect.get()), Rect { -31900, -32768, 100, -32000 }));
}

// The source coordinate whose pixel lands on c: the largest s with map(s) <= c.
int Preimage(int c, const std::function<int(int)>& map)
{
    // Steps upward from below any coordinate the test uses, so map must never decrease. When
    // halving, map(7) = 3 and map(8) = 4, so pixel 3 is looked up at 7. A span from a to b covers
    // c after mapping exactly when this s lies in the span. The bound of 200 ends the search.
    int s = -200;
    while (map(s + 1) <= c && s < 200)
        ++s;
    return s;
}

TEST(Regions, MapScalesEachBoundary)
{
    std::mt19937 random(5);
    const Rect frames[][2] = {
        { { 0, 0, 32, 32 }, { 0, 0, 16, 16 } }, // halve
        { { 0, 0, 32, 32 }, { -4, 2, 20, 47 } }, // stretch and move
        { { 0, 0, 32, 32 }, { 0, 0, 45, 45 } }, // grow
        { { 3, 5, 33, 29 }, { 0, 0, 10, 11 } }, // thirds
        { { 0, 0, 32, 32 }, { -7, 3, 25, 35 } }, // move only
    };
    for (const auto& frame : frames) {
        const Rect& from = frame[0];
        const Rect& to = frame[1];
        // Rounds down even below the start of the frame. In the frame from 3 to 33 mapped to 0 to
        // 10, row 1 lies at -2/3 and goes to -1, where cutting off the fraction would give 0.
        auto mapV = [&](int v) {
            return to.top + int(std::floor(double(v - from.top) * (to.bottom - to.top) / (from.bottom - from.top)));
        };
        auto mapH = [&](int h) {
            return to.left + int(std::floor(double(h - from.left) * (to.right - to.left) / (from.right - from.left)));
        };
        for (int round = 0; round < 20; ++round) {
            Shape shape = RandomShape(random);
            MapRgn(shape.rgn.get(), &from, &to);
            EXPECT_EQ(QDError(), noErr);
            PixelSet expected
                = PixelSet::Make([&](int h, int v) { return shape.pixels.Get(Preimage(h, mapH), Preimage(v, mapV)); });
            ExpectRegion(shape.rgn.get(), expected, "map to " + Describe(to) + " round " + std::to_string(round));
        }
    }

    // Moved past the coordinate range, a region is cut at its end as a scaled one is.
    Region edge = MakeRect(0, 0, 10, 10);
    // The move by 32757 takes the far edges to 32767, which the flattened format uses as its end
    // mark and so cannot be a coordinate. They end at 32766.
    const Rect unitFrame = { 0, 0, 10, 10 };
    const Rect atEnd = { 32757, 32757, 32767, 32767 };
    MapRgn(edge.get(), &unitFrame, &atEnd);
    EXPECT_TRUE(SameRect(Bounds(edge.get()), Rect { 32757, 32757, 32766, 32766 })) << Describe(Bounds(edge.get()));

    Region rgn = MakeRect(0, 0, 10, 10);
    // The frame has no height, so there is nothing to scale by. The call must report paramErr and
    // leave the region as it was.
    Rect empty = { 0, 0, 0, 10 };
    Rect unit = { 0, 0, 10, 10 };
    MapRgn(rgn.get(), &empty, &unit);
    EXPECT_EQ(QDError(), paramErr);
    EXPECT_TRUE(SameRect(Bounds(rgn.get()), unit));
}

TEST(Regions, RectInRegionIsExact)
{
    // A ring: the hole meets the bounding box but not the region.
    Region ring = MakeRect(0, 0, 30, 30);
    Region hole = MakeRect(10, 10, 20, 20);
    DiffRgn(ring.get(), hole.get(), ring.get());
    // The edges run top, left, bottom, right, and the hole is rows and columns 10 to 19. Starting
    // at row 9, or ending at a right edge of 21, takes in one line of the ring; a rectangle that
    // begins at 30 or ends at 0 only touches the outside.
    const struct {
        Rect r;
        bool meets;
    } cases[] = {
        { { 10, 10, 20, 20 }, false }, { { 12, 12, 15, 15 }, false }, { { 9, 10, 20, 20 }, true },
        { { 10, 10, 20, 21 }, true }, { { 19, 19, 25, 25 }, true }, { { 30, 0, 40, 40 }, false },
        { { -5, -5, 0, 40 }, false }, { { 5, 5, 5, 10 }, false }, // empty
    };
    for (const auto& c : cases)
        EXPECT_EQ(bool(RectInRgn(&c.r, ring.get())), c.meets) << Describe(c.r);
}

TEST(Regions, FlattenedRectangleAndLShapeFixtures)
{
    // The handle starts empty and is given its size by RgnToHandle, so one handle can take several
    // regions in turn.
    Handle flat = NewHandle(0);
    Region rect = MakeRect(20, 10, 40, 30);
    ASSERT_EQ(RgnToHandle(rect.get(), flat), noErr);
    // The words are the size in bytes, then top, left, bottom and right.
    EXPECT_EQ(BytesOf(flat), Words({ 10, 10, 20, 30, 40 }));

    // Rows 0-9 columns 0-3, and rows 6-9 columns 4-9.
    const std::vector<UInt8> lBytes
        = Words({ 36, 0, 0, 10, 10, 0, 0, 4, 0x7FFF, 6, 4, 10, 0x7FFF, 10, 0, 10, 0x7FFF, 0x7FFF });
    // After the five header words, each scan line holds a row, the columns where inside and
    // outside change compared with the row above, and 0x7FFF. Row 0 opens 0 to 4; row 6 toggles 4
    // and 10, which widens the span to 0 to 10; row 10 toggles 0 and 10 and closes it. One more
    // 0x7FFF ends the data, 18 words or 36 bytes in all.
    Region l = MakeRect(0, 0, 4, 10);
    Region foot = MakeRect(4, 6, 10, 10);
    UnionRgn(l.get(), foot.get(), l.get());
    ASSERT_EQ(RgnToHandle(l.get(), flat), noErr);
    EXPECT_EQ(BytesOf(flat), lBytes);

    Handle stored = HandleFrom(lBytes);
    Region back = MakeRegion();
    EXPECT_EQ(HandleToRgn(stored, back.get()), noErr);
    EXPECT_TRUE(EqualRgn(back.get(), l.get()));
    DisposeHandle(stored);

    // A rectangle written out as scan lines reads back as the header-only rectangle.
    stored = HandleFrom(Words({ 28, 10, 20, 30, 40, 10, 20, 40, 0x7FFF, 30, 20, 40, 0x7FFF, 0x7FFF }));
    EXPECT_EQ(HandleToRgn(stored, back.get()), noErr);
    EXPECT_TRUE(IsRegionRectangular(back.get()));
    EXPECT_TRUE(EqualRgn(back.get(), rect.get()));
    DisposeHandle(stored);
    DisposeHandle(flat);
}

TEST(Regions, FlattenedRoundTripOfRandomShapes)
{
    std::mt19937 random(42);
    Handle flat = NewHandle(0);
    for (int round = 0; round < 50; ++round) {
        Shape shape = RandomShape(random);
        ASSERT_EQ(RgnToHandle(shape.rgn.get(), flat), noErr);
        // Holds for these small shapes, whose whole size fits in the 16-bit field.
        EXPECT_EQ(GetHandleSize(flat), (**shape.rgn).rgnSize);
        // Starts as some other region, so the test also shows that reading replaces the old
        // contents.
        Region back = MakeRect(1, 1, 2, 2);
        ASSERT_EQ(HandleToRgn(flat, back.get()), noErr);
        EXPECT_TRUE(EqualRgn(back.get(), shape.rgn.get()));
    }
    DisposeHandle(flat);
}

TEST(Regions, MalformedFlattenedDataIsRefused)
{
    // The end mark of scan lines and of the region.
    const int E = 0x7FFF;
    // Many entries are the 36-byte L shape with one rule broken. Except for the empty data and the
    // two size field cases, the size word agrees with the number of bytes, so a check of the
    // length alone does not explain the refusal of an otherwise complete entry. In the one that
    // never closes, columns 0 to 10 are still open at the end.
    const struct {
        const char* name;
        std::vector<UInt8> bytes;
        OSErr error;
    } cases[] = {
        { "no bytes", {}, paramErr },
        { "shorter than the header", Words({ 8, 0, 0, 1 }), paramErr },
        { "size field too large", Words({ 12, 0, 0, 10, 10 }), paramErr },
        { "size field too small", Words({ 10, 0, 0, 10, 10, 0 }), paramErr },
        { "odd size", { 0, 11, 0, 0, 0, 0, 0, 10, 0, 10, 0 }, paramErr },
        { "truncated scan line", Words({ 16, 0, 0, 10, 10, 0, 0, 4 }), paramErr },
        { "missing final end mark", Words({ 34, 0, 0, 10, 10, 0, 0, 4, E, 6, 4, 10, E, 10, 0, 10, E }), paramErr },
        { "data after the final end mark", Words({ 38, 0, 0, 10, 10, 0, 0, 4, E, 6, 4, 10, E, 10, 0, 10, E, E, 0 }),
            paramErr },
        { "only an end mark", Words({ 12, 0, 0, 10, 10, E }), paramErr },
        { "rows not ascending", Words({ 36, 0, 0, 10, 10, 6, 4, 10, E, 0, 0, 4, E, 10, 0, 10, E, E }), paramErr },
        { "repeated row", Words({ 36, 0, 0, 10, 10, 0, 0, 4, E, 0, 4, 10, E, 10, 0, 10, E, E }), paramErr },
        { "points not ascending", Words({ 36, 0, 0, 10, 10, 0, 4, 0, E, 6, 4, 10, E, 10, 0, 10, E, E }), paramErr },
        { "repeated point", Words({ 36, 0, 0, 10, 10, 0, 4, 4, E, 6, 4, 10, E, 10, 0, 10, E, E }), paramErr },
        { "odd point count", Words({ 32, 0, 0, 10, 10, 0, 0, 4, 7, E, 10, 0, 4, 7, E, E }), paramErr },
        { "empty scan line", Words({ 32, 0, 0, 10, 10, 0, 0, 10, E, 5, E, 10, 0, 10, E, E }), paramErr },
        { "region never closes", Words({ 28, 0, 0, 10, 10, 0, 0, 4, E, 6, 4, 10, E, E }), paramErr },
        { "bounding box too small", Words({ 36, 0, 0, 9, 10, 0, 0, 4, E, 6, 4, 10, E, 10, 0, 10, E, E }), paramErr },
        { "bounding box too large", Words({ 36, -1, 0, 10, 10, 0, 0, 4, E, 6, 4, 10, E, 10, 0, 10, E, E }), paramErr },
    };
    for (const auto& c : cases) {
        Handle h = HandleFrom(c.bytes);
        // A known rectangle goes in, so a refused read that had already changed its destination
        // would be noticed.
        Region rgn = MakeRect(1, 2, 3, 4);
        EXPECT_EQ(HandleToRgn(h, rgn.get()), c.error) << c.name;
        EXPECT_EQ(QDError(), c.error) << c.name;
        EXPECT_TRUE(SameRect(Bounds(rgn.get()), Rect { 2, 1, 4, 3 })) << c.name << ": region changed";
        // The same data must be refused in the processor's byte order too, the form in which a
        // region handle holds it.
        EXPECT_FALSE(toolbox::IsValidRegionData(NativeOrder(c.bytes).data(), c.bytes.size())) << c.name;
        DisposeHandle(h);
    }

    // Data beyond 64 KB is read like any other, and this is not a region.
    std::vector<UInt8> huge(70000, 0x7F);
    Region rgn = MakeRegion();
    EXPECT_EQ(toolbox::RegionFromFlattened(huge.data(), huge.size(), rgn.get()), paramErr);
}

TEST(Regions, BitMapToRegionReadsSetBits)
{
    // 12 by 4, rows of 2 bytes; the 4 padding bits of every row are set and must be ignored.
    UInt8 bits[] = {
        0b11110000, 0b0011'1111, // columns 0-3, 10-11
        0b11110000, 0b0011'1111, // same row again
        0b00000000, 0b0000'1111, // nothing
        0b10101010, 0b1010'1111, // every other column
    };
    // The fields are the address, the bytes per row and the bounds, so the first bit stands for
    // row 100, column -20, and not for the origin.
    BitMap map = { reinterpret_cast<Ptr>(bits), 2, { 100, -20, 104, -8 } };
    Region rgn = MakeRegion();
    ASSERT_EQ(BitMapToRegion(rgn.get(), &map), noErr);
    EXPECT_EQ(QDError(), noErr);
    EXPECT_TRUE(RegionDataIsValid(rgn.get()));
    // Looks at 16 columns although the map has 12, so the padding bits are shown to be left out.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 16; ++column) {
            // The highest bit of a byte is its leftmost pixel. Column 10 is bit 2 of the second
            // byte: shifting 0b00111111 left by 2 brings a 1 to the 0x80 place.
            bool set = column < 12 && ((bits[row * 2 + column / 8] << (column % 8)) & 0x80);
            EXPECT_EQ(bool(PtInRgn(Point { SInt16(100 + row), SInt16(-20 + column) }, rgn.get())), set)
                << "row " << row << " column " << column;
        }
    EXPECT_TRUE(SameRect(Bounds(rgn.get()), Rect { 100, -20, 104, -8 }));

    // A full bit map is a rectangle; a blank one is empty.
    UInt8 full[] = { 0xFF, 0xFF, 0xFF, 0xFF };
    // At 13 pixels wide the last 3 bits of each row are set but lie outside; if they were read,
    // the right edge would not be 13.
    BitMap fullMap = { reinterpret_cast<Ptr>(full), 2, { 0, 0, 2, 13 } };
    ASSERT_EQ(BitMapToRegion(rgn.get(), &fullMap), noErr);
    EXPECT_TRUE(IsRegionRectangular(rgn.get()));
    EXPECT_TRUE(SameRect(Bounds(rgn.get()), Rect { 0, 0, 2, 13 }));
    UInt8 blank[4] = {};
    BitMap blankMap = { reinterpret_cast<Ptr>(blank), 2, { 0, 0, 2, 16 } };
    ASSERT_EQ(BitMapToRegion(rgn.get(), &blankMap), noErr);
    EXPECT_TRUE(EmptyRgn(rgn.get()));

    // Missing bits, or rows too short for the width, are refused.
    BitMap noBits = { nullptr, 2, { 0, 0, 2, 16 } };
    EXPECT_EQ(BitMapToRegion(rgn.get(), &noBits), paramErr);
    // 17 pixels need 3 bytes, one more than each row has.
    BitMap narrow = { reinterpret_cast<Ptr>(blank), 2, { 0, 0, 2, 17 } };
    EXPECT_EQ(BitMapToRegion(rgn.get(), &narrow), paramErr);
    EXPECT_EQ(BitMapToRegion(rgn.get(), nullptr), paramErr);

    // A pixel map is read only when it has one bit per pixel.
    PixMap deep = {};
    deep.baseAddr = reinterpret_cast<Ptr>(full);
    // The high bit of rowBytes marks the structure as a pixel map; the remaining bits give the 2
    // bytes per row. The mark is what allows a PixMap to be passed as a BitMap.
    deep.rowBytes = SInt16(0x8000 | 2);
    deep.bounds = Rect { 0, 0, 2, 2 };
    deep.pixelSize = 8;
    EXPECT_EQ(BitMapToRegion(rgn.get(), reinterpret_cast<BitMap*>(&deep)), pixMapTooDeepErr);
    deep.pixelSize = 1;
    EXPECT_EQ(BitMapToRegion(rgn.get(), reinterpret_cast<BitMap*>(&deep)), noErr);
    EXPECT_TRUE(IsRegionRectangular(rgn.get()));
}

// Random bit maps of widths around the 64-pixel words the conversion reads, with every padding bit set: each
// pixel lies in the region exactly when its bit is set.
TEST(Regions, BitMapToRegionKeepsEveryBitOfRandomRows)
{
    unsigned seed = 11;
    for (int width : { 1, 7, 8, 63, 64, 65, 127, 128, 129, 200 }) {
        for (int density : { 2, 9 }) {
            // Rows are rounded up to whole 16-bit words: a width of 65 takes 5 words, or 10 bytes.
            const int height = 6, rowBytes = ((width + 15) / 16) * 2;
            std::vector<UInt8> bits(size_t(rowBytes * height), 0);
            for (int v = 0; v < height; ++v) {
                for (int h = 0; h < rowBytes * 8; ++h) {
                    // Unsigned arithmetic wraps by definition, so the sequence of bits is the same
                    // everywhere.
                    seed = seed * 1103515245u + 12345u;
                    // Padding bits are always set; the others are set about 2 or 9 times in 10,
                    // which gives mostly short runs or mostly long ones.
                    const bool set = h >= width || (seed >> 16) % 10 < unsigned(density);
                    if (set)
                        bits[size_t(v * rowBytes + h / 8)] |= UInt8(0x80 >> (h % 8));
                }
            }
            BitMap map = { reinterpret_cast<Ptr>(bits.data()), SInt16(rowBytes),
                { 3, -70, SInt16(3 + height), SInt16(-70 + width) } };
            Region rgn = MakeRegion();
            ASSERT_EQ(BitMapToRegion(rgn.get(), &map), noErr);
            ASSERT_TRUE(RegionDataIsValid(rgn.get()));
            for (int v = 0; v < height; ++v) {
                for (int h = 0; h < width + 3; ++h) {
                    // The width is tested first, which also keeps the index in range: at a width
                    // of 64 there are 8 bytes per row, and column 64 of the last row would read
                    // past the end of the vector.
                    const bool set = h < width && (bits[size_t(v * rowBytes + h / 8)] << (h % 8)) & 0x80;
                    ASSERT_EQ(bool(PtInRgn(Point { SInt16(3 + v), SInt16(-70 + h) }, rgn.get())), set)
                        << "width " << width << " row " << v << " column " << h;
                }
            }
        }
    }
}

TEST(Regions, RegionsBeyondTheSizeFieldTakeTheirSizeFromTheirHandle)
{
    // Dots on every other row and column, 512 by 128: every row changes at 512 points, far beyond 64K.
    // (A checkerboard would not do: its rows differ from each other only at the two ends.)
    const int width = 512, height = 128, rowBytes = width / 8;
    std::vector<UInt8> bits(rowBytes * height);
    // Even rows set the even columns and odd rows are blank, so each row turns every dot on or
    // off. A line takes a row, 512 points and an end mark, 1028 bytes, and 128 such lines take
    // 131584.
    for (int v = 0; v < height; ++v)
        std::fill_n(bits.begin() + v * rowBytes, rowBytes, v % 2 ? 0x00 : 0xAA);
    BitMap map = { reinterpret_cast<Ptr>(bits.data()), SInt16(rowBytes), { 0, 0, SInt16(height), SInt16(width) } };
    Region rgn = MakeRect(0, 0, 5, 5);
    ASSERT_EQ(BitMapToRegion(rgn.get(), &map), noErr);
    Size bytes = GetHandleSize(reinterpret_cast<Handle>(rgn.get()));
    EXPECT_GT(bytes, 0xFFFF);
    // A 16-bit field cannot hold this size, so it has a fixed marker value and the handle gives
    // the true length.
    EXPECT_EQ((**rgn).rgnSize, toolbox::kLargeRegionSize);
    EXPECT_TRUE(RegionDataIsValid(rgn.get()));
    EXPECT_TRUE(PtInRgn(Point { 126, 510 }, rgn.get()));
    EXPECT_FALSE(PtInRgn(Point { 126, 511 }, rgn.get()));
    EXPECT_FALSE(PtInRgn(Point { 127, 510 }, rgn.get()));

    // Two halves make the whole again; copies and flattened data keep every byte.
    BitMap top = map;
    top.bounds.bottom = height / 2;
    Region a = MakeRegion();
    ASSERT_EQ(BitMapToRegion(a.get(), &top), noErr);
    Region b = MakeRegion();
    CopyRgn(a.get(), b.get());
    // The pattern repeats every 2 rows, so the top 64 rows moved down by 64 are the same as the
    // bottom half.
    OffsetRgn(b.get(), 0, height / 2);
    Region whole = MakeRegion();
    UnionRgn(a.get(), b.get(), whole.get());
    EXPECT_EQ(QDError(), noErr);
    EXPECT_TRUE(EqualRgn(whole.get(), rgn.get()));
    Region copy = MakeRegion();
    CopyRgn(rgn.get(), copy.get());
    EXPECT_TRUE(EqualRgn(copy.get(), rgn.get()));
    Handle flat = NewHandle(0);
    ASSERT_EQ(RgnToHandle(rgn.get(), flat), noErr);
    EXPECT_EQ(GetHandleSize(flat), bytes);
    Region back = MakeRegion();
    ASSERT_EQ(HandleToRgn(flat, back.get()), noErr);
    EXPECT_TRUE(EqualRgn(back.get(), rgn.get()));
    DisposeHandle(flat);
}

TEST(RegionBuilder, SpansInAnyOrderAndRowsInOrder)
{
    toolbox::RegionBuilder builder;
    // The second argument is the row where this one stops repeating, so the spans stand for rows
    // 0, 1 and 2. Rows 3 and 4 are never started and must come out blank.
    builder.StartRow(0, 3);
    builder.AddSpan(8, 10);
    builder.AddSpan(0, 2);
    builder.AddSpan(1, 4);
    builder.AddSpan(4, 5); // touches: merges
    builder.AddSpan(7, 7); // empty: ignored
    builder.StartRow(5);
    builder.AddSpan(2, 3);
    Region rgn = MakeRegion();
    ASSERT_EQ(builder.Finish(rgn.get()), noErr);
    PixelSet expected = PixelSet::Make([](int h, int v) {
        return (v >= 0 && v < 3 && ((h >= 0 && h < 5) || (h >= 8 && h < 10))) || (v == 5 && h == 2);
    });
    ExpectRegion(rgn.get(), expected, "built");

    toolbox::RegionBuilder backwards;
    backwards.StartRow(5);
    backwards.AddSpan(0, 1);
    // Going back from row 5 to row 4 breaks the order. The calls in between return nothing to
    // check here; the error is read from Finish, which must leave its region alone.
    backwards.StartRow(4);
    backwards.AddSpan(0, 1);
    Region untouched = MakeRect(0, 0, 1, 1);
    EXPECT_EQ(backwards.Finish(untouched.get()), paramErr);
    EXPECT_TRUE(IsRegionRectangular(untouched.get()));
    EXPECT_FALSE(EmptyRgn(untouched.get()));

    // A reset builder forgets the rows, the bounds and the failure of its last region.
    for (toolbox::RegionBuilder* spent : { &builder, &backwards }) {
        spent->Reset();
        spent->StartRow(2);
        spent->AddSpan(3, 6);
        spent->AddSpan(1, 2);
        Region again = MakeRegion();
        ASSERT_EQ(spent->Finish(again.get()), noErr);
        ExpectRegion(again.get(), PixelSet::Make([](int h, int v) { return v == 2 && (h == 1 || (h >= 3 && h < 6)); }),
            "built again");
    }
}

TEST(Regions, QueriesOnNilAndEmptyRegionsAreSafe)
{
    Rect r = { 1, 1, 2, 2 };
    EXPECT_TRUE(EmptyRgn(nullptr));
    EXPECT_FALSE(PtInRgn(Point { 0, 0 }, nullptr));
    EXPECT_FALSE(RectInRgn(&r, nullptr));
    // The function returns the rectangle it was given, so the result can be used directly; for a
    // nil region it is filled with zeros.
    EXPECT_TRUE(SameRect(*GetRegionBounds(nullptr, &r), Rect {}));
    // With no destination there is nowhere to put a result, so the failure is reported through
    // QDError.
    UnionRgn(nullptr, nullptr, nullptr);
    EXPECT_EQ(QDError(), paramErr);
    Handle h = NewHandle(0);
    EXPECT_EQ(RgnToHandle(nullptr, h), paramErr);
    DisposeHandle(h);
}

} // namespace
