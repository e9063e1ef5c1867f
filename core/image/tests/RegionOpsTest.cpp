/*
 * Exercises the magic wand, the shrink-wrap and the region operations (grow, open, close, invert,
 * fill holes) at three levels: on painted layers, on bare regions, and through the selection of a
 * document with undo. Results on layers and bare regions are mostly turned into masks, one entry
 * per pixel row by row, and compared whole with a text picture or with scipy's answer. The
 * selection tests compare regions directly, and most of them undo the command to see the earlier
 * selection return. The scipy comparison skips itself where python3 cannot import the module.
 */
#include "RegionTestSupport.h"
#include "SelectionTestSupport.h"

#include "image/CGWLocker.h"
#include "image/MagicWand.h"
#include "image/RegionOps.h"
#include "support/TemporaryHome.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

using namespace region_test;

namespace {

constexpr RGBColor kWhite = { 0xFFFF, 0xFFFF, 0xFFFF };
constexpr RGBColor kRed = { 0xFFFF, 0, 0 };
constexpr RGBColor kBlack = { 0, 0, 0 };

// Multiplying by 257 puts the 8-bit value in both bytes, so 255 becomes 0xFFFF and one 8-bit step
// is 257 in the 16-bit channel.
RGBColor Colour8(int red, int green, int blue)
{
    return { UInt16(red * 257), UInt16(green * 257), UInt16(blue * 257) };
}

// A wand tolerance: t in both bytes.
long WandTolerance(int t)
{
    // The scale is that of Colour8, so t counts 8-bit steps: a tolerance of 1 is 257, exactly the
    // distance between red 254 and red 255.
    return long(t) * 257;
}

// A document with one layer of the given type and depth whose pixels are painted from a picture: one text row
// per image row, each character looked up in a table of colours ('.' is white).
class PaintedLayer {
public:
    // The canvas takes its width from the first row, and the rows are indexed without a check, so
    // there must be at least one row and none may be shorter than the first.
    PaintedLayer(short type, short depth, const std::vector<std::string>& rows,
        const std::vector<std::pair<char, RGBColor>>& colours = { { '#', kRed } })
        : canvas { short(rows[0].size()), short(rows.size()) }
        , doc(nullptr, canvas.width, canvas.height)
    {
        layer = doc.Add(new CLayer(doc.Manager(), type, depth));
        // The locker lives to the end of the constructor, so it covers every pixel write and is
        // gone before a test uses the layer.
        CGWLocker locker(layer->GetImage(), false);
        for (short v = 0; v < canvas.height; ++v) {
            for (short h = 0; h < canvas.width; ++h) {
                // Indexed images get just two values: a colour without red takes the last entry
                // (255 at depth 8, 1 at depth 1) and a colour with red takes entry 0. Pictures for
                // those depths therefore use kBlack; kRed would come out as white.
                RGBColor colour = kWhite;
                // The search does not stop at the first hit, so the last entry wins if a character
                // is listed twice. Characters that are not listed stay white.
                for (const auto& [key, value] : colours) {
                    if (rows[size_t(v)][size_t(h)] == key)
                        colour = value;
                }
                // Indexed images: white is the first entry and black the last.
                if (depth <= 8)
                    layer->GetImage()->SetIndexValueOfPixel(
                        (unsigned long)h, (unsigned long)v, colour.red == 0 ? (1 << depth) - 1 : 0);
                else
                    layer->GetImage()->SetColourValueOfPixel((unsigned long)h, (unsigned long)v, colour);
            }
        }
    }

    // A Rect lists top, left, bottom, right, so the height comes before the width.
    Rect Frame() const { return Rect { 0, 0, canvas.height, canvas.width }; }

    // Must stay declared before doc: members are initialised in the order of declaration, and doc
    // is built from the size held here.
    Canvas canvas;
    layer_test::Document doc;
    CLayer* layer;
};

// The mask of the pixels of a picture drawn with one of the given characters.
Mask MaskOfPicture(const std::vector<std::string>& rows, const std::string& characters)
{
    // Pixel (h, v) ends up at index v * width + h, provided that all rows have the same length.
    Mask mask;
    for (const std::string& row : rows) {
        for (char c : row)
            mask.push_back(characters.find(c) != std::string::npos ? 1 : 0);
    }
    return mask;
}

// Returns the mask of the wand's fill from the seed pixel (h, v). The tolerance is on the 16-bit
// scale, as WandTolerance makes it.
Mask WandMask(PaintedLayer& painted, short h, short v, long tolerance)
{
    // A Point lists v first, which is why the seed coordinates change places in the call below.
    Rect frame = painted.Frame();
    Region found(WandFillRegion(painted.layer, &frame, Point { v, h }, tolerance));
    return MaskOf(found, painted.canvas);
}

} // namespace

TEST(WandColourTest, EachLayerTypeTestsItsOwnChannels)
{
    const RGBColor reference = Colour8(100, 100, 100);
    struct Case {
        short layerType;
        RGBColor colour;
        bool matches;
    };
    // Off by one 8-bit step is outside a tolerance of 0; only the named channels count.
    const RGBColor redOff = Colour8(101, 100, 100);
    const RGBColor greenOff = Colour8(100, 101, 100);
    const RGBColor blueOff = Colour8(100, 100, 101);
    // Green and blue are 100 steps off here, so a match shows that they are not looked at.
    const RGBColor onlyRedRight = Colour8(100, 0, 0);
    // Types 4 and 9 go by red, 5 and 7 by green, 6 and 8 by blue. Each of the six has one colour
    // that matches and one that does not, so testing the wrong channel fails at least one row.
    const Case cases[] = {
        { kImageLayer, reference, true },
        { kImageLayer, redOff, false },
        { kImageLayer, greenOff, false },
        { kImageLayer, blueOff, false },
        { 4, onlyRedRight, true },
        { 4, redOff, false },
        { 5, greenOff, false },
        { 5, redOff, true },
        { 6, blueOff, false },
        { 6, greenOff, true },
        { 7, Colour8(0, 100, 0), true }, // green alone is enough
        { 7, Colour8(100, 0, 0), false }, // red is not looked at
        { 8, Colour8(0, 0, 100), true },
        { 8, Colour8(0, 100, 0), false },
        { 9, Colour8(100, 0, 0), true },
        { 9, Colour8(0, 0, 100), false },
        { kOneBitLayer, greenOff, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WandColourMatches(c.colour, reference, 0, c.layerType), c.matches)
            << "type " << c.layerType << " colour " << c.colour.red << "," << c.colour.green << "," << c.colour.blue;
    }
    // The bounds of the tolerance are inside it; the 16-bit range does not wrap.
    EXPECT_TRUE(WandColourMatches(Colour8(101, 99, 100), reference, 257, kImageLayer));
    // Two steps are 514, beyond the tolerance of 257, and one channel outside is enough to refuse
    // the colour.
    EXPECT_FALSE(WandColourMatches(Colour8(102, 100, 100), reference, 257, kImageLayer));
    // In 16 bits 0xFFFF + 0x7F7F would wrap to 0x7F7E, and white would fall outside its own
    // tolerance.
    EXPECT_TRUE(WandColourMatches(kWhite, Colour8(255, 255, 255), 0x7F7F, kImageLayer));
    // The lower bound is 0xFFFF - 0x7F7F = 0x8080, far above black.
    EXPECT_FALSE(WandColourMatches(kBlack, kWhite, 0x7F7F, kImageLayer));
}

TEST(WandSearchProcTest, AnswersPositionsFromTheMatchRecordAndTheCurrentLayerType)
{
    // The search procs take the seed colour and the tolerance from this shared record, so it has
    // to be filled before they are called.
    GetWandMatchRecord() = { Colour8(10, 20, 30), 0 };
    gCurTopLayer = nullptr;
    RGBColor same = Colour8(10, 20, 30);
    RGBColor other = Colour8(10, 20, 31);
    // Starts at a value that is no answer. The expected positions then alternate between 0 and 1,
    // so a call that leaves the position unwritten shows up.
    long position = -1;
    EXPECT_TRUE(WandSearchProc(&same, &position));
    EXPECT_EQ(position, 0);
    EXPECT_TRUE(WandSearchProc(&other, &position));
    EXPECT_EQ(position, 1);
    // The low half is 257, one 8-bit step, which is just the distance between blue 30 and blue 31.
    GetWandMatchRecord().data = 0x10000 | 257; // only the low 16 bits are the tolerance
    EXPECT_TRUE(WandSearchProc(&other, &position));
    EXPECT_EQ(position, 0);
    EXPECT_TRUE(WandSearch1BitProc(&other, &position));
    EXPECT_EQ(position, 1) << "the 1-bit search matches equal colours only";
    EXPECT_TRUE(WandSearch1BitProc(&same, &position));
    EXPECT_EQ(position, 0);
    // The record outlives the test, so it is set back to black with tolerance 0 for whoever reads
    // it next.
    GetWandMatchRecord() = { { 0, 0, 0 }, 0 };
}

// The fill reaches horizontal and vertical neighbours only (4-connectivity): a pixel touching the object at a
// corner is left out, as is one a single 8-bit step off the seed colour at tolerance 0.
TEST(MagicWandTest, FillsTheFourConnectedPixelsOfTheSeedColour)
{
    // The seed is the '#' at (1, 1). The 'o' at (2, 2) is one red step off, the '#' at (5, 3)
    // touches the object only at the corner of (4, 2), and the square at the lower right is not
    // joined at all.
    const std::vector<std::string> picture = {
        "..........",
        ".###......",
        ".#o##.....",
        ".###.#....",
        "...#......",
        ".......##.",
        ".......##.",
    };
    PaintedLayer painted(kImageLayer, 32, picture, { { '#', kRed }, { 'o', Colour8(254, 0, 0) } });
    EXPECT_EQ(WandMask(painted, 1, 1, 0),
        MaskOfPicture(
            {
                "..........",
                ".###......",
                ".#.##.....",
                ".###......",
                "...#......",
                "..........",
                "..........",
            },
            "#"))
        << Drawing(WandMask(painted, 1, 1, 0), painted.canvas);
    // Tolerance 1 takes in the pixel one step off.
    Mask widened = WandMask(painted, 3, 3, WandTolerance(1));
    // Index 2 * 10 + 2 is the 'o' at (2, 2).
    EXPECT_EQ(widened[2 * 10 + 2], 1);
    // Index 3 * 10 + 5 is the pixel at (5, 3): a wider tolerance does not make corners connect.
    EXPECT_EQ(widened[3 * 10 + 5], 0);
    // The background is one object around everything.
    Mask background = WandMask(painted, 0, 0, 0);
    // Even the pixel at (4, 3), shut in on three sides, is reached from below through (4, 4).
    EXPECT_EQ(background, MaskOfPicture(picture, "."));
}

TEST(MagicWandTest, ARedSeparationLayerIgnoresGreenAndBlue)
{
    const std::vector<std::string> picture = {
        "aaab",
        "abbb",
        "ccca",
    };
    const std::vector<std::pair<char, RGBColor>> colours
        = { { 'a', Colour8(128, 0, 0) }, { 'b', Colour8(128, 200, 0) }, { 'c', Colour8(128, 0, 255) } };
    PaintedLayer red(4, 32, picture, colours);
    // All three colours have red 128, so the fill covers the whole 4 by 3 image. The parentheses
    // matter: Mask(12, 1) is twelve ones, while braces would make a mask of two entries.
    EXPECT_EQ(WandMask(red, 0, 0, 0), Mask(12, 1));
    PaintedLayer full(kImageLayer, 32, picture, colours);
    // The 'a' at (3, 2) has the seed's colour but touches only a 'b' and a 'c', so it stays out.
    EXPECT_EQ(WandMask(full, 0, 0, 0), MaskOfPicture({ "aaa.", "a...", "...." }, "a"));
}

TEST(MagicWandTest, OnAOneBitLayerFillsTheSeedsValue)
{
    const std::vector<std::string> picture = {
        "##......",
        "#..##...",
        "...##...",
        "........",
    };
    PaintedLayer painted(kOneBitLayer, 1, picture, { { '#', kBlack } });
    // At a greater depth the fill below would no longer be testing a 1-bit image, so the test
    // stops here.
    ASSERT_EQ(painted.layer->GetImage()->GetDepth(), 1);
    EXPECT_EQ(WandMask(painted, 4, 2, WandTolerance(127)),
        MaskOfPicture({ "........", "...##...", "...##...", "........" }, "#"));
    // A white seed: the white pixels connected to it, whatever the tolerance.
    Mask white = WandMask(painted, 7, 0, WandTolerance(127));
    EXPECT_EQ(white, MaskOfPicture(picture, "."));
}

TEST(MagicWandTest, FindingNothingFailsWithoutLeavingTheLayerLocked)
{
    PaintedLayer painted(kImageLayer, 32, { "....", "...." });
    Rect frame = painted.Frame();
    // Point lists v first, so { 0, 4 } is the column just past the right edge of a four-pixel row
    // and the fill has no seed pixel. The layer must be released on this error path as well.
    EXPECT_EQ(image_test::ErrorOf([&] { WandFillRegion(painted.layer, &frame, Point { 0, 4 }, 0); }), rgnTooBigErr);
    EXPECT_FALSE(painted.layer->IsPrepared());
    // A layer that no fill has touched gives the same answer, which is the baseline for the check
    // above.
    CLayer blank(painted.doc.Manager(), kImageLayer, 32);
    EXPECT_EQ(blank.IsPrepared(), false);
}

// A loose outline around an object on a plain background, started on the background, becomes the object.
TEST(ShrinkWrapTest, PullsTheRegionInAroundTheObject)
{
    // The three pixels at the right edge lie outside the outline used below, so they must not
    // appear in the result although they have the object's colour.
    const std::vector<std::string> picture = {
        "............",
        "...##.......",
        "..####......",
        "..#####.....",
        "...###...##.",
        "..........#.",
    };
    // Depth 32 stores colours and depth 8 stores indices, so both ways of reading pixels are
    // covered.
    for (short depth : { 32, 8 }) {
        SCOPED_TRACE(depth);
        PaintedLayer painted(kImageLayer, depth, picture, { { '#', kBlack } });
        Rect frame = painted.Frame();
        struct Case {
            Point start;
            UInt32 beeps;
        };
        // Inside the image the start pixel's colour is the background; outside it the system beeps and takes white.
        for (const Case& c : { Case { { 0, 1 }, 0 }, Case { { 20, -3 }, 1 } }) {
            // Made anew for each case because the shrink changes it in place. It covers columns 1
            // to 7 and rows 0 to 5.
            Region lasso(NewRectRegion(1, 0, 8, 6));
            // The count keeps running across cases, so only the difference belongs to this call.
            UInt32 beepsBefore = toolbox::BeepCount();
            ASSERT_TRUE(ShrinkRegionAroundObject(painted.layer, &frame, lasso, c.start, 0));
            EXPECT_EQ(toolbox::BeepCount() - beepsBefore, c.beeps);
            EXPECT_EQ(MaskOf(lasso, painted.canvas),
                MaskOfPicture(
                    {
                        "............",
                        "...##.......",
                        "..####......",
                        "..#####.....",
                        "...###......",
                        "............",
                    },
                    "#"))
                << Drawing(MaskOf(lasso, painted.canvas), painted.canvas);
            EXPECT_FALSE(painted.layer->IsPrepared());
        }
    }
}

TEST(ShrinkWrapTest, AnEmptyRegionStaysAsItWas)
{
    PaintedLayer painted(kImageLayer, 32, { "#..", "..." }, { { '#', kBlack } });
    Rect frame = painted.Frame();
    Region empty;
    EXPECT_FALSE(ShrinkRegionAroundObject(painted.layer, &frame, empty, Point { 0, 0 }, 0));
    EXPECT_TRUE(EmptyRgn(empty));
}

// ---- Region operations against scipy.ndimage ---------------------------------------------------------------

namespace {

bool ScipyAvailable()
{
    // The import succeeds or fails through python's exit status; its output is thrown away.
    return std::system("/usr/bin/python3 -c 'import scipy.ndimage' >/dev/null 2>&1") == 0;
}

// The reference results of one operation on each of the masks.
std::vector<Mask> ScipyReference(const std::string& op, const std::vector<Mask>& inputs, Canvas canvas, int arg)
{
    // Gives each call a folder of its own, so results of an earlier operation cannot be read by
    // mistake.
    static int serial = 0;
    std::string folder = quorvex_test::TestHome().MakeFolder("scipy" + std::to_string(++serial));
    std::string in = folder + "/in.bin";
    std::string out = folder + "/out.bin";
    {
        // The enclosing block closes the file, which flushes it before python opens it.
        std::ofstream file(in, std::ios::binary);
        // The masks are written back to back without a header; the width and height on the command
        // line are what divides them.
        for (const Mask& input : inputs)
            file.write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
    }
    std::string command = "/usr/bin/python3 '" + quorvex_test::TestDataPath("region_reference.py") + "' " + op + " '"
        + in + "' '" + out + "' " + std::to_string(canvas.width) + " " + std::to_string(canvas.height) + " "
        + std::to_string(arg);
    // ASSERT_EQ cannot be used in a function that returns a value. If the command fails, the
    // caller's check on the number of masks stops the test.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream result(out, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    Mask all((std::istreambuf_iterator<char>(result)), std::istreambuf_iterator<char>());
    std::vector<Mask> masks;
    size_t size = size_t(canvas.width) * size_t(canvas.height);
    // Only whole masks are taken. On a 64 by 48 canvas each is 3072 bytes, and a shorter remainder
    // at the end is dropped.
    for (size_t start = 0; start + size <= all.size(); start += size)
        masks.emplace_back(all.begin() + long(start), all.begin() + long(start + size));
    return masks;
}

// Shapes with a margin of at least 10 pixels: a few overlapping rectangles, single pixels and a ring.
Mask ShapeMask(int seed, Canvas canvas)
{
    Mask mask(size_t(canvas.width) * size_t(canvas.height), 0);
    // The shapes depend on the seed alone, so a failure comes back with the same picture on the
    // next run.
    unsigned state = unsigned(seed) * 2654435761u + 1;
    // Returns a number from 0 to limit - 1. It uses the bits from 16 up because the low bits of
    // such a generator repeat after short periods.
    auto next = [&](int limit) {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) % unsigned(limit));
    };
    auto set = [&](int h, int v) { mask[size_t(v) * size_t(canvas.width) + size_t(h)] = 1; };
    const int margin = 10;
    for (int i = 0; i < 5; ++i) {
        // On a canvas 64 wide the left edge falls between 10 and 49. The right edge is at least
        // one pixel further and is cut at 54, so no rectangle is empty or enters the margin.
        int left = margin + next(canvas.width - 2 * margin - 4);
        int top = margin + next(canvas.height - 2 * margin - 4);
        int right = std::min(left + 1 + next(14), canvas.width - margin);
        int bottom = std::min(top + 1 + next(10), canvas.height - margin);
        for (int v = top; v < bottom; ++v) {
            for (int h = left; h < right; ++h)
                set(h, v);
        }
    }
    // A pixel may land on a rectangle or on another pixel; setting it twice changes nothing.
    for (int i = 0; i < 12; ++i)
        set(margin + next(canvas.width - 2 * margin), margin + next(canvas.height - 2 * margin));
    // Only odd seeds get the ring, so the masks include shapes with and without it.
    if (seed % 2) {
        for (int v = 12; v < 24; ++v) {
            for (int h = 12; h < 24; ++h) {
                // The centre lies between pixels at 17.5, so distances are measured in doubled
                // coordinates to stay in integers. The limits 121 and 36 are then radii of 5.5 and
                // 3 pixels: (17, 14) gives 1 + 49 = 50 and is set, (17, 17) gives 2 and is left to
                // the hole.
                int dv = 2 * v - 35, dh = 2 * h - 35;
                int d = dv * dv + dh * dh;
                if (d <= 121 && d >= 36)
                    set(h, v);
            }
        }
    }
    return mask;
}

// Ties an operation of the reference script to ours. The name and arg go to the script, while
// apply changes the region it is given in place.
struct Operation {
    const char* name;
    int arg;
    std::function<void(RgnHandle)> apply;
};

} // namespace

TEST(RegionOperationsTest, MatchScipyMorphologyWithASquareNeighbourhood)
{
    if (!ScipyAvailable())
        GTEST_SKIP() << "scipy is not available to /usr/bin/python3";
    // Width and height differ, so an exchange of the two axes would show.
    const Canvas canvas { 64, 48 };
    const Rect frame { 0, 0, canvas.height, canvas.width };
    // The script gets arg and each lambda repeats the value itself, so the two have to be changed
    // together. A negative amount makes GrowRegion shrink.
    const Operation operations[] = {
        { "grow", 1, [](RgnHandle r) { GrowRegion(r, 1); } },
        { "grow", -1, [](RgnHandle r) { GrowRegion(r, -1); } },
        { "close", kRefinementRadius, [](RgnHandle r) { CloseRegion(r, kRefinementRadius); } },
        { "open", kRefinementRadius, [](RgnHandle r) { OpenRegion(r, kRefinementRadius); } },
        { "invert", 0, [&](RgnHandle r) { ComplementRegion(&frame, r, r); } },
        { "fillholes", 0,
            [](RgnHandle r) {
                // FillRegionHoles returns its result as a region of its own, so it is copied back
                // to fit the in-place form of the other operations.
                Region filled(FillRegionHoles(r));
                CopyRgn(filled, r);
            } },
    };
    std::vector<Mask> shapes;
    for (int seed = 1; seed <= 8; ++seed)
        shapes.push_back(ShapeMask(seed, canvas));
    for (const Operation& op : operations) {
        // One run of python handles all eight shapes for an operation.
        std::vector<Mask> expected = ScipyReference(op.name, shapes, canvas, op.arg);
        // The loop below indexes expected by shape, so a short reference has to end the test here.
        ASSERT_EQ(expected.size(), shapes.size());
        for (size_t i = 0; i < shapes.size(); ++i) {
            // Built again from the mask for each operation, because apply overwrites it.
            Region region(RegionOf(shapes[i], canvas));
            op.apply(region);
            Mask ours = MaskOf(region, canvas);
            EXPECT_EQ(ours, expected[i]) << op.name << " " << op.arg << " on\n"
                                         << Drawing(shapes[i], canvas) << "gave\n"
                                         << Drawing(ours, canvas);
        }
    }
}

TEST(RegionOperationsTest, ClosingJoinsNearSquaresAndOpeningRemovesThinParts)
{
    // Two 10-pixel squares with a 6-pixel gap close into one rectangle over both and the gap.
    Region pair(NewRectRegion(10, 10, 20, 20));
    Region second(NewRectRegion(26, 10, 36, 20));
    UnionRgn(pair, second, pair);
    // Closing grows the region and then shrinks it by the same radius, so a gap is filled if the
    // growth from its two sides meets.
    CloseRegion(pair, kRefinementRadius);
    Region expected(NewRectRegion(10, 10, 36, 20));
    EXPECT_TRUE(EqualRgn(pair, expected));
    // A gap of 9 stays open.
    Region apart(NewRectRegion(10, 10, 20, 20));
    Region far(NewRectRegion(29, 10, 39, 20));
    UnionRgn(apart, far, apart);
    // CloseRegion works in place, so a copy is needed to show that nothing changed.
    Region before(NewRgn());
    CopyRgn(apart, before);
    CloseRegion(apart, kRefinementRadius);
    EXPECT_TRUE(EqualRgn(apart, before));
    // A bar 6 pixels wide opens to nothing; one 9 wide survives whole.
    Region thin(NewRectRegion(10, 10, 40, 16));
    // Opening shrinks first. Taking the radius off both long sides uses up all 6 pixels, so
    // nothing is left to grow back.
    OpenRegion(thin, kRefinementRadius);
    EXPECT_TRUE(EmptyRgn(thin));
    Region wide(NewRectRegion(10, 10, 40, 19));
    // Something of the 9 pixels is left after shrinking, and growing by a square neighbourhood
    // restores the bar with its sharp corners.
    OpenRegion(wide, kRefinementRadius);
    Region wideExpected(NewRectRegion(10, 10, 40, 19));
    EXPECT_TRUE(EqualRgn(wide, wideExpected));
}

TEST(FillHolesTest, ARingBecomesTheFullDisc)
{
    const Canvas canvas { 40, 40 };
    Mask disc(size_t(canvas.width) * size_t(canvas.height), 0);
    Mask ring = disc;
    for (int v = 0; v < canvas.height; ++v) {
        for (int h = 0; h < canvas.width; ++h) {
            // Doubled coordinates again, around the centre 19.5: the limits 28 and 18 stand for
            // radii of 14 and 9 pixels.
            int dh = 2 * h - 39, dv = 2 * v - 39;
            int d = dh * dh + dv * dv;
            disc[size_t(v * canvas.width + h)] = d <= 28 * 28;
            // The ring is the disc without its inner part, so a correct fill gives back exactly
            // the disc.
            ring[size_t(v * canvas.width + h)] = d <= 28 * 28 && d > 18 * 18;
        }
    }
    // Away from the origin, so that moving the region back is checked too.
    Region region(RegionOf(ring, canvas));
    OffsetRgn(region, 300, 200);
    Region filled(FillRegionHoles(region));
    OffsetRgn(filled, -300, -200);
    EXPECT_EQ(MaskOf(filled, canvas), disc) << Drawing(MaskOf(filled, canvas), canvas);
}

TEST(FillHolesTest, EveryPartKeepsItsOwnOutsideAndInnerPartsAreSwallowed)
{
    // The pixel at (3, 3) lies loose inside the large ring and disappears into the filled square.
    // The one at (6, 5) has neighbours to the left, right and below but is open above, so it must
    // stay empty.
    const std::vector<std::string> picture = {
        "..............",
        ".#####..###...",
        ".#...#..#.#...",
        ".#.#.#..###...",
        ".#...#........",
        ".#####.#......",
        "......#.#.....",
        ".......#......",
    };
    const Canvas canvas { 14, 8 };
    Region region(RegionOf(MaskOfPicture(picture, "#"), canvas));
    Region filled(FillRegionHoles(region));
    // The diamond's corner-touching pixels enclose a hole that reaches the outside only diagonally.
    EXPECT_EQ(MaskOf(filled, canvas),
        MaskOfPicture(
            {
                "..............",
                ".#####..###...",
                ".#####..###...",
                ".#####..###...",
                ".#####........",
                ".#####.#......",
                "......###.....",
                ".......#......",
            },
            "#"))
        << Drawing(MaskOf(filled, canvas), canvas);
    Region empty;
    Region stillEmpty(FillRegionHoles(empty));
    EXPECT_TRUE(EmptyRgn(stillEmpty));
}

// ---- Through the selection of a document -------------------------------------------------------------------

namespace {

class SelectionRegionTest : public selection_test::SelectionFixture {
protected:
    // The right and bottom edges are left out, as in RectRegion, so the same four numbers describe
    // a painted object and the selection expected from it.
    void PaintRect(short left, short top, short right, short bottom, unsigned short value)
    {
        for (short v = top; v < bottom; ++v)
            for (short h = left; h < right; ++h)
                Paint(h, v, value);
    }
};

using selection_test::At;
using selection_test::RectRegion;

} // namespace

TEST_F(SelectionRegionTest, WandClicksSelectAddAndSubtractObjects)
{
    PaintRect(5, 5, 10, 9, 200);
    PaintRect(20, 5, 24, 9, 200);
    PaintRect(7, 7, 9, 8, 100); // a hole of another colour
    selection->MagicWandClick(At(5, 5), 0);
    // The two pixels of value 100 differ from the seed, so the fill goes around them.
    EXPECT_TRUE(Selected().Equal(RectRegion(5, 5, 10, 9) - RectRegion(7, 7, 9, 8)));
    ASSERT_NE(selection->GetLastTask(), nullptr);
    EXPECT_EQ(selection->GetLastTask()->GetMode(), kSelectReplace);
    selection->MagicWandClick(At(21, 6), shiftKey);
    EXPECT_TRUE(Selected().Equal(RectRegion(5, 5, 10, 9) - RectRegion(7, 7, 9, 8) + RectRegion(20, 5, 24, 9)));
    // This click seeds the hole itself, and adding its two pixels completes the first rectangle.
    selection->MagicWandClick(At(7, 7), shiftKey);
    EXPECT_TRUE(Selected().Equal(RectRegion(5, 5, 10, 9) + RectRegion(20, 5, 24, 9)));
    // Subtracting: the click lies outside the selection, the object it fills partly inside.
    Select(0, 0, 7, 9);
    // The object spans columns 5 to 9 and the selection ends at column 6, so only columns 5 and 6
    // are taken away. The hole begins at column 7 and plays no part.
    selection->MagicWandClick(At(8, 5), shiftKey | optionKey);
    EXPECT_TRUE(Selected().Equal(RectRegion(0, 0, 7, 9) - RectRegion(5, 5, 7, 9)));
    // One undo takes back just the subtraction, to the selection made before the click.
    selection->UndoSelection();
    EXPECT_TRUE(Selected().Equal(RectRegion(0, 0, 7, 9)));
    // Outside the image the click is a rectangle drag that deselects.
    selection->MagicWandClick(At(45, 40), 0);
    EXPECT_FALSE(selection->SelectionNotEmpty());
}

// A wand press inside the selection drags the selection, as the rectangle tool does, instead of filling.
TEST_F(SelectionRegionTest, AWandPressInsideTheSelectionMovesIt)
{
    Select(5, 5, 10, 10);
    // The whole drag is queued before the click is handled, because the wand has to find the moves
    // and the release waiting after the press.
    toolbox::PostDrag({ At(6, 6), At(11, 6), At(16, 6) }, 0);
    EventRecord event;
    // Takes only the press off the queue, and its position and modifiers are handed on as a real
    // click would be.
    ASSERT_TRUE(GetNextEvent(mDownMask, &event));
    selection->MagicWandClick(event.where, short(event.modifiers));
    // Clears whatever the drag left in the queue so that it cannot reach a later test.
    FlushEvents(everyEvent, 0);
    // The mouse went from column 6 to 16, so columns 5 to 10 become 15 to 20 while the rows stay.
    EXPECT_TRUE(Selected().Equal(RectRegion(15, 5, 20, 10)));
}

// The region commands work in image pixels whatever the zoom: odd coordinates survive zooms below 100 % and
// zooms that are not whole multiples.
const short kZooms[] = { 100, 50, 33, 150, 200 };

TEST_F(SelectionRegionTest, ShrinkAroundPullsTheSelectionInOntoTheObject)
{
    PaintRect(11, 9, 17, 13, 200);
    Paint(13, 13, 200);
    // The single pixel under the rectangle makes the object irregular, so a result that is only
    // its bounding box would fail.
    const CRegion object = RectRegion(11, 9, 17, 13) + RectRegion(13, 13, 14, 14);
    for (short zoom : kZooms) {
        SCOPED_TRACE(zoom);
        View()->SetZoom(zoom);
        const CRegion start = RectRegion(5, 3, 25, 21);
        selection->SetSelection(start);
        selection->ShrinkAround();
        EXPECT_TRUE(Selected().Equal(object))
            << region_test::Drawing(region_test::MaskOf(Selected(), { 40, 30 }), { 40, 30 });
        // The undo must bring back the loose rectangle exactly, at each zoom.
        selection->UndoSelection();
        EXPECT_TRUE(Selected().Equal(start));
    }
}

TEST_F(SelectionRegionTest, RegionCommandsApplyUndoableTasks)
{
    struct Case {
        const char* name;
        CRegion start;
        std::function<void(CImageSelection*)> command;
        CRegion expected;
    };
    // At 50 % the left edge 5 would fall on 2.5, so a detour through whole screen coordinates
    // would shift it.
    const CRegion odd = RectRegion(5, 7, 13, 21);
    // Simplify closes the 6-pixel gap between columns 15 and 21. Smooth wipes out a bar 6 high but
    // keeps one 9 high and drops the one-pixel spike below it. Expand and shrink move each edge by
    // one image pixel: 5, 7, 13, 21 becomes 4, 6, 14, 22 or 6, 8, 12, 20.
    const Case cases[] = {
        { "fill holes", RectRegion(5, 5, 15, 15) - RectRegion(8, 8, 12, 12), [](CImageSelection* s) { s->Outline(); },
            RectRegion(5, 5, 15, 15) },
        { "simplify", RectRegion(5, 5, 15, 15) + RectRegion(21, 5, 31, 15), [](CImageSelection* s) { s->Simplify(); },
            RectRegion(5, 5, 31, 15) },
        { "smooth", RectRegion(5, 5, 35, 11), [](CImageSelection* s) { s->Smooth(); }, CRegion() },
        { "smooth keeps", RectRegion(5, 5, 35, 14) + RectRegion(20, 14, 21, 20),
            [](CImageSelection* s) { s->Smooth(); }, RectRegion(5, 5, 35, 14) },
        { "expand", odd, [](CImageSelection* s) { s->Expand(); }, RectRegion(4, 6, 14, 22) },
        { "shrink", odd, [](CImageSelection* s) { s->Shrink(); }, RectRegion(6, 8, 12, 20) },
        { "invert", odd, [](CImageSelection* s) { s->ComplementSelection(); }, RectRegion(0, 0, 40, 30) - odd },
    };
    for (short zoom : kZooms) {
        View()->SetZoom(zoom);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(zoom) + " %");
            // Sets the start afresh, so no case depends on what the one before it left.
            selection->SetSelection(c.start);
            c.command(selection);
            EXPECT_TRUE(Selected().Equal(c.expected));
            // A single undo has to restore the start, even after smooth has left the selection
            // empty.
            selection->UndoSelection();
            EXPECT_TRUE(Selected().Equal(c.start));
        }
    }
}
