/*
 * Runs the erosion tool on small binary images and compares the pixels, as strings of 0 and 1,
 * with numpy and scipy scripts, with expectations built by hand or with a second run of the tool.
 * Settings builds a request and Morph runs it into a fresh image within the call. The reference
 * tests gather several results in one string and run one script for the lot, so each result
 * appended needs a show line at the same place in the script. The other tests cover clamping,
 * refused input, threaded runs seen through a listener, and the sequence of label colours.
 */
#include "CErosionOperTool.h"
#include "CLabelColours.h"
#include "MorphologyImages.h"

#include "foundation/CThread.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

#include <set>

using namespace morphology_test;
using quorvex_test::FailureOf;

namespace {

// 67 is 8 * 8 + 3, so the last byte in use of each row holds only three pixels and mistakes at the
// row's end show up. The sides differ, so exchanging them shows too.
constexpr short kWidth = 67, kHeight = 41;
// numpy puts rows first, so this is height, then width; it has to follow the two constants above.
const std::string kShape = "(41, 67)";

// Mask bit i stands for the neighbour in row i / 3 and column i % 3 of the 3 by 3 square. 0x1EF is
// thus all eight neighbours without bit 4, the pixel itself. The alternate fields keep their
// defaults; tests that need them set them afterwards.
TErosionInfo Settings(UInt8 operation, UInt8 method, SInt16 iterations, SInt16 count = 0, SInt16 mask = 0x1EF)
{
    TErosionInfo s;
    s.operation = operation;
    s.method = method;
    s.iterations = iterations;
    s.count = count;
    s.neighbourMask = mask;
    return s;
}

// The run is over when the call returns, so the temporary tool may go at once. BitsOf reads one
// bit a pixel, so this suits only runs that leave a 1-bit result.
Bits Morph(const TErosionInfo& settings, const CGWorld& source, short width = kWidth, short height = kHeight)
{
    auto result = MakeImage(1, width, height);
    CErosionOperTool().ErosionProcess(&source, result.get(), settings, kRunInCall);
    return BitsOf(*result);
}

// Each pair of d and alternate adds five images: opening, closing, erosion, dilation and the
// erosion by method 2. The operation loop relies on the constants following one another in that
// order, because the script shows them so. scipy takes pixels outside the image as clear, so
// erosion also eats in from the edges.
TEST(ErosionTool, ClassicalRunsEqualScipysWithTheFullSquare)
{
    const Bits source = RandomBits(kWidth, kHeight, 7, 0.6);
    auto image = MakeBinary(kWidth, kHeight, source);
    std::string got, script = "s = src.reshape" + kShape + ".astype(bool)\nq = np.ones((3, 3), bool)\n";
    for (int d = 1; d <= 3; ++d) {
        for (UInt8 alternate = 0; alternate <= 1; ++alternate) {
            // One step of d pixels, or d steps of one pixel each.
            for (UInt8 operation = kOpening; operation <= kDilation; ++operation) {
                TErosionInfo s = Settings(operation, kAllNeighbours, SInt16(d));
                s.alternate = alternate;
                got += Text(Morph(s, *image)) + "\n";
            }
            // Method 2 with all eight neighbours is classical too, whatever its count.
            got += Text(Morph(Settings(kErosion, kChosenNeighbours, SInt16(d), 5), *image)) + "\n";
            // The script does not depend on alternate: three steps of one pixel with the full
            // square reach as far as one step of three, a 7 by 7 square.
            const std::string it = std::to_string(d);
            script += "show(ndi.binary_opening(s, q, " + it + "))\nshow(ndi.binary_closing(s, q, " + it
                + "))\nshow(ndi.binary_erosion(s, q, " + it + "))\nshow(ndi.binary_dilation(s, q, " + it
                + "))\nshow(ndi.binary_erosion(s, q, " + it + "))\n";
        }
    }
    EXPECT_EQ(got, Reference(script, { Array("src", source) }));
}

// numpy's neighbour step: a pixel joins the set ones with more than n chosen set neighbours (outside ones clear);
// an erosion is the same step on the clear pixels.
const char* kNeighbourStep = "def count(p, shape, mask):\n"
                             "    c = np.zeros(shape, int)\n"
                             "    for i in range(9):\n"
                             "        if i != 4 and mask >> i & 1:\n"
                             "            dy, dx = divmod(i, 3)\n"
                             "            c += p[dy:dy + shape[0], dx:dx + shape[1]]\n"
                             "    return c\n"
                             "def dilate(a, mask, n): return a | (count(np.pad(a, 1).astype(int), a.shape, mask) > n)\n"
                             "def erode(a, mask, n):\n"
                             "    clear = np.pad(~a, 1, constant_values=True).astype(int)\n"
                             "    return a & ~(count(clear, a.shape, mask) > n)\n";

// A count of n asks for more than n set neighbours. With all eight chosen, n = 7 needs every one
// of them; with the six chosen here, n = 6 and n = 7 can't be exceeded and leave the source as it
// is.
TEST(ErosionTool, TheNeighbourStepSeparatesNFromNPlusOneNeighbours)
{
    const Bits source = RandomBits(kWidth, kHeight, 8, 0.5);
    auto image = MakeBinary(kWidth, kHeight, source);
    // This is 0x0EE, or 238 in the script. The two corners left out lie on one diagonal, so
    // exchanging left and right in the mask would change the result.
    const SInt16 chosen = 0x1EF & ~0x001 & ~0x100; // all but top-left and bottom-right
    std::string got, script = std::string(kNeighbourStep) + "s = src.reshape" + kShape + ".astype(bool)\n";
    for (SInt16 n = 0; n <= 7; ++n) {
        for (UInt8 operation : { kErosion, kDilation }) {
            const char* step = operation == kErosion ? "erode" : "dilate";
            got += Text(Morph(Settings(operation, kChosenNeighbours, 1, n, chosen), *image)) + "\n";
            script += "show(" + std::string(step) + "(s, " + std::to_string(chosen) + ", " + std::to_string(n) + "))\n";
            // Count 0 with all eight neighbours is the full square, which the scipy test covers.
            // 495 in the script is 0x1EF.
            if (n > 0) {
                got += Text(Morph(Settings(operation, kAllNeighbours, 1, n), *image)) + "\n";
                script += "show(" + std::string(step) + "(s, 495, " + std::to_string(n) + "))\n";
            }
        }
    }
    // Two passes alternating between two counts: the second pass takes the alternate count.
    TErosionInfo alternating = Settings(kDilation, kAllNeighbours, 2, 6);
    // The first pass adds pixels with seven or eight set neighbours, the second those with four or
    // more.
    alternating.alternate = 1;
    alternating.alternateCount = 3;
    got += Text(Morph(alternating, *image)) + "\n";
    script += "show(dilate(dilate(s, 495, 6), 495, 3))\n";
    EXPECT_EQ(got, Reference(script, { Array("src", source) }));
}

// ndi.label joins pixels by their sides only, so objects that touch at a corner are separate ones.
// The script's one_pass reads the outer s in both calls: pixels of the original source are never
// dropped, while a pixel added by the first pass can still be lost in the second.
TEST(ErosionTool, FeatureAwareDilationMatchesItsReference)
{
    const Bits source = RandomBits(kWidth, kHeight, 9, 0.3);
    auto image = MakeBinary(kWidth, kHeight, source);
    // Objects in scan order, each grown by the full square and painted over the earlier ones; added pixels
    // that see two labels are dropped.
    const std::string script = "s = src.reshape" + kShape
        + ".astype(bool)\n"
          "def one_pass(a):\n"
          "    labels, n = ndi.label(a)\n"
          "    painted = np.zeros(a.shape, int)\n"
          "    for k in range(1, n + 1):\n"
          "        painted[ndi.binary_dilation(labels == k, np.ones((3, 3), bool))] = k\n"
          "    p = np.pad(painted, 1)\n"
          "    lo = np.full(a.shape, 1 << 30); hi = np.zeros(a.shape, int)\n"
          "    for dy in range(3):\n"
          "        for dx in range(3):\n"
          "            w = p[dy:dy + a.shape[0], dx:dx + a.shape[1]]\n"
          "            lo = np.where(w > 0, np.minimum(lo, w), lo); hi = np.maximum(hi, w)\n"
          "    meet = (painted > 0) & ~s & (hi > lo)\n"
          "    return (painted > 0) & ~meet\n"
          "a = one_pass(s)\nshow(a)\nshow(one_pass(a))\n";
    // Two iterations must equal one_pass applied to its own result, so the objects are labelled
    // anew before the second pass.
    const std::string got = Text(Morph(Settings(kFeatureDilation, kAllNeighbours, 1), *image)) + "\n"
        + Text(Morph(Settings(kFeatureDilation, kAllNeighbours, 2), *image)) + "\n";
    EXPECT_EQ(got, Reference(script, { Array("src", source) }));
}

// Column 3 would touch the objects on both sides and must stay clear. Of columns 9 and 10 at least
// one must stay clear, or the objects would join. Columns 1 and 5 meet no second object and must
// be filled.
TEST(ErosionTool, ObjectsKeptApartStaySeparateAndALoneObjectGrowsAsPlainDilation)
{
    // Columns 2 and 4 (one pixel between) and 8 and 11 (two pixels between).
    Bits bits(15 * 5, 0);
    for (int y = 1; y < 4; ++y)
        for (int x : { 2, 4, 8, 11 })
            bits[size_t(y * 15 + x)] = 1;
    auto image = MakeBinary(15, 5, bits);
    const Bits grown = Morph(Settings(kFeatureDilation, kAllNeighbours, 1), *image, 15, 5);
    for (int y = 0; y < 5; ++y) {
        EXPECT_EQ(grown[size_t(y * 15 + 3)], 0) << y;
        EXPECT_EQ(grown[size_t(y * 15 + 9)] & grown[size_t(y * 15 + 10)], 0) << y;
    }
    EXPECT_EQ(grown[size_t(2 * 15 + 1)], 1);
    EXPECT_EQ(grown[size_t(2 * 15 + 5)], 1);

    // A probability of 0 gives an all-clear image whatever the seed.
    const Bits blob = RandomBits(20, 20, 10, 0.0);
    Bits lone = blob;
    // One connected object with a ragged right side: row 5 ends at column 10, row 6 at column 8.
    // Three passes stay inside the image, and with a single label no pixel can see two.
    for (int y = 5; y < 12; ++y)
        for (int x = 4; x < 9 + y % 3; ++x)
            lone[size_t(y * 20 + x)] = 1;
    auto single = MakeBinary(20, 20, lone);
    EXPECT_EQ(Morph(Settings(kFeatureDilation, kAllNeighbours, 3), *single, 20, 20),
        Morph(Settings(kDilation, kAllNeighbours, 3), *single, 20, 20));
}

TEST(ErosionTool, MethodZeroGivesTheInvertedSourceForEveryOperation)
{
    const Bits source = RandomBits(kWidth, kHeight, 11);
    auto image = MakeBinary(kWidth, kHeight, source);
    Bits inverse = source;
    // Each entry is 0 or 1, so this exchanges the two.
    for (UInt8& b : inverse)
        b ^= 1;
    for (UInt8 operation = kOpening; operation <= kFeatureDilation; ++operation)
        EXPECT_EQ(Morph(Settings(operation, kInvertedCopy, 1), *image), inverse) << int(operation);
}

// Out-of-range settings are brought into range rather than refused: passes to at most 255, counts
// to 0 through 7, and no passes for zero or less.
TEST(ErosionTool, PassesAndCountsAreClampedInsideTheTool)
{
    const Bits source = RandomBits(kWidth, kHeight, 12, 0.7);
    auto image = MakeBinary(kWidth, kHeight, source);
    // Random pixels from another seed, so that clearing the result or copying the source into it
    // would be noticed.
    auto previous = MakeBinary(kWidth, kHeight, RandomBits(kWidth, kHeight, 13));
    const Bits before = BitsOf(*previous);
    // No pass at all: the result keeps its pixels (a 32-bit result for the feature-aware dilation).
    for (SInt16 iterations : { 0, -1, -32768 }) {
        for (UInt8 operation = kOpening; operation <= kDilation; ++operation) {
            CErosionOperTool().ErosionProcess(
                image.get(), previous.get(), Settings(operation, kAllNeighbours, iterations, 2), kRunInCall);
            EXPECT_EQ(BitsOf(*previous), before) << iterations << " " << int(operation);
        }
    }
    // The result starts with one bit a pixel, so a depth of 32 shows that it is converted even
    // when no pass follows.
    auto wide = MakeImage(1, kWidth, kHeight);
    CErosionOperTool().ErosionProcess(image.get(), wide.get(), Settings(kFeatureDilation, kAllNeighbours, 0), kRunInCall);
    EXPECT_EQ(wide->GetDepth(), 32);

    // Each case pairs settings out of range with the ones they must act like. Mask 0x0AA sets bits
    // 1, 3, 5 and 7: the neighbours above, left, right and below.
    struct Case {
        const char* name;
        TErosionInfo given, same;
    } cases[] = {
        { "count -1 is 0", Settings(kDilation, kAllNeighbours, 1, -1), Settings(kDilation, kAllNeighbours, 1, 0) },
        { "count 9 is 7", Settings(kErosion, kChosenNeighbours, 1, 9, 0x0AA),
            Settings(kErosion, kChosenNeighbours, 1, 7, 0x0AA) },
        { "300 passes are 255", Settings(kErosion, kAllNeighbours, 300), Settings(kErosion, kAllNeighbours, 255) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Morph(c.given, *image), Morph(c.same, *image)) << c.name;
    // Pixels can't tell 300 passes from 255, since 21 erosions already clear an image 41 pixels
    // high; so the clamped value itself is looked at.
    EXPECT_EQ(CErosionOperTool::Clamped(Settings(kErosion, kAllNeighbours, 300, 9)).iterations, 255);
}

// The refusal has to reach the caller as a failure. The result must keep its pattern, the listener
// must hear nothing and the tool must be idle again.
TEST(ErosionTool, BadRunsAreRefusedBeforeAnythingChanges)
{
    auto image = MakeBinary(4, 2, { 1, 1, 0, 0, 1, 0, 1, 0 });
    auto grey = MakeImage(8, 4, 2);
    auto result = MakeBinary(4, 2, { 0, 1, 0, 1, 0, 1, 0, 1 });
    CErosionOperTool tool;
    ToolListener listener;
    listener.DependUpon(&tool);
    for (UInt8 operation : { 0, 6, 255 }) {
        EXPECT_EQ(FailureOf([&] {
            tool.ErosionProcess(image.get(), result.get(), Settings(operation, kAllNeighbours, 1), kRunInCall);
        }),
            paramErr)
            << int(operation);
    }
    EXPECT_EQ(FailureOf([&] {
        tool.ErosionProcess(grey.get(), result.get(), Settings(kErosion, kAllNeighbours, 1), kRunInCall);
    }),
        paramErr);
    EXPECT_EQ(Text(BitsOf(*result)), "01010101");
    // Neither counter ever goes down, so a sum of 0 means that no message of either kind came.
    EXPECT_EQ(listener.finished + listener.failed, 0);
    EXPECT_TRUE(tool.IsIdle());
}

// The images and the listener are declared ahead of both tools and so outlive them, which a
// running thread needs.
TEST(ErosionTool, AThreadedRunEndsWithItsChangeOrSilentlyWhenItsToolGoes)
{
    const Bits source = RandomBits(300, 200, 14, 0.5);
    auto image = MakeBinary(300, 200, source);
    auto result = MakeImage(1, 300, 200);
    ToolListener listener;
    {
        CErosionOperTool tool;
        listener.DependUpon(&tool);
        // Twenty passes over 300 by 200 pixels are meant to outlast the single turn given below,
        // so that the tool goes while its thread is still at work.
        tool.ErosionProcess(image.get(), result.get(), Settings(kOpening, kChosenNeighbours, 20, 2, 0x0AA), kUseOwnThread);
        CThread::Yield(0);
        EXPECT_FALSE(tool.IsIdle());
        EXPECT_EQ(tool.GetCurrentStage(), 1);
    }
    EXPECT_EQ(listener.finished + listener.failed, 0);

    CErosionOperTool tool;
    listener.DependUpon(&tool);
    tool.ErosionProcess(image.get(), result.get(), Settings(kClosing, kChosenNeighbours, 3, 2, 0x0AA), kUseOwnThread);
    // The limit on turns makes a run that never ends fail the test instead of hanging it.
    for (int turn = 0; turn < 10000 && !tool.IsIdle(); ++turn)
        CThread::Yield(0);
    EXPECT_EQ(listener.finished, 1);
    // The result still held whatever the broken-off run had left, so this also shows that old
    // pixels don't matter.
    EXPECT_EQ(BitsOf(*result), Morph(Settings(kClosing, kChosenNeighbours, 3, 2, 0x0AA), *image, 300, 200));
}

// Black is a grey and is skipped, so the first colour is 0x010000 and colour n below 255 has red n
// + 1. Blue 0 has 65536 combinations less black, so n = 65535 is the first with blue 1; the loop
// goes on to 70000 to pass that point.
TEST(LabelColours, DistinctNeverGreyRedFastestBlueLastThenExhausted)
{
    CLabelColours colours;
    std::set<UInt32> seen;
    for (int n = 0; n < 70000; ++n) {
        const UInt32 c = colours.Next();
        const UInt32 r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
        ASSERT_FALSE(r == g && g == b) << n;
        ASSERT_TRUE(seen.insert(c).second) << n;
        if (n < 255) {
            ASSERT_EQ(c, UInt32(n + 1) << 16) << n;
        }
        ASSERT_EQ(b, n < 65535 ? 0u : 1u) << n;
    }
    // Starts two colours before the end. White is a grey too, so the last colour has red 0xFE, and
    // asking for one more must fail.
    CLabelColours last(CLabelColours::kCount - 2);
    EXPECT_EQ(last.Next(), 0xFDFFFFu);
    EXPECT_EQ(last.Next(), 0xFEFFFFu);
    EXPECT_EQ(FailureOf([&] { last.Next(); }), paramErr);
}

} // namespace
