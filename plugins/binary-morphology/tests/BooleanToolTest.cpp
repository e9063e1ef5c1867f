/*
 * Checks the Boolean tool through the pixels it leaves, the failures it raises and the changes it
 * broadcasts. Random images are compared with the output of numpy and scipy scripts that get the
 * same bits, small ones with results written out by hand. Both sides are turned into text, so the
 * order of operations in a test has to match the order in its script. The last test also runs the
 * tool on its own thread, which gets its turns when the test yields.
 */
#include "CBooleanOperTool.h"
#include "MorphologyImages.h"

#include "foundation/CThread.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

using namespace morphology_test;
using quorvex_test::FailureOf;

namespace {

// A row of 70 pixels is longer than one 64-bit word and ends inside the second. The scripts below
// spell out 70 and 37 as literals, so they have to change together with these constants.
constexpr short kWidth = 70, kHeight = 37;

// A fresh tool and a fresh 1-bit result for each call, so nothing carries over from one operation
// to the next.
std::string Combine(TBooleanInfo code, const CGWorld& lhs, const CGWorld& rhs)
{
    auto result = MakeImage(1, kWidth, kHeight);
    CBooleanOperTool tool;
    tool.BooleanProcess(&lhs, &rhs, result.get(), code, kRunInCall);
    return Text(BitsOf(*result));
}

// numpy's results of codes 1 to 5 for lhs and r (the rhs as it lies on the result), one line each.
const char* kPixelOperations = "l = lhs.astype(bool); r = r.astype(bool)\n"
                               "for v in (l & r, l | r, ~(l & r), ~(l | r), l ^ r): show(v)\n";

// The rhs is stretched to the result's bounds here, unlike in the feature operations, which
// compare it unscaled. The half-size rhs of 35 x 19 doubles to 70 x 38, and the script cuts the
// 38th row off.
TEST(BooleanTool, PixelOperationsFollowTheTruthTablesForRhsOfEverySize)
{
    const Bits lhsBits = RandomBits(kWidth, kHeight, 1);
    auto lhs = MakeBinary(kWidth, kHeight, lhsBits);
    struct Case {
        const char* name;
        short width, height;
        const char* scaled; // the rhs as the result's bounds take it
    } cases[] = {
        { "same size", kWidth, kHeight, "r = rhs.reshape(37, 70)\n" },
        { "half size", kWidth / 2, 19, "r = np.kron(rhs.reshape(19, 35), np.ones((2, 2), np.uint8))[:37, :70]\n" },
    };
    for (const Case& c : cases) {
        const Bits rhsBits = RandomBits(c.width, c.height, 2);
        auto rhs = MakeBinary(c.width, c.height, rhsBits);
        std::string got;
        // The codes have to be consecutive and in the order of the script's tuple (and, or, nand,
        // nor, xor), as the five results are compared as one text with a line for each.
        for (TBooleanInfo code = kBooleanAND; code <= kBooleanXOR; ++code)
            got += Combine(code, *lhs, *rhs) + "\n";
        const std::string script = std::string("lhs = lhs.reshape(37, 70)\n") + c.scaled + kPixelOperations;
        EXPECT_EQ(got, Reference(script, { Array("lhs", lhsBits), Array("rhs", rhsBits) })) << c.name;
    }
    // NAND of an image with itself is its inverse.
    Bits inverse = lhsBits;
    // The values are 0 or 1, so the exclusive or with 1 swaps them.
    for (UInt8& b : inverse)
        b ^= 1;
    EXPECT_EQ(Combine(kBooleanNAND, *lhs, *lhs), Text(inverse));
}

// The reference labels the lhs with ndi.label, whose default neighbourhood in two dimensions is
// the 4-connected one, and collects the labels that lie under set rhs pixels. Label 0 is the
// background and is taken out, or rhs pixels beside the objects would count as a touch.
TEST(BooleanTool, FeatureOperationsKeepOrDropWhole4ConnectedObjects)
{
    const Bits lhsBits = RandomBits(kWidth, kHeight, 3, 0.45);
    auto lhs = MakeBinary(kWidth, kHeight, lhsBits);
    struct Case {
        const char* name;
        // The smaller rhs counts as 0 beyond its 30 columns and 20 rows, so an object wholly
        // outside them is dropped by AND and kept by NAND; the larger one is cut to 70 x 37.
        short width, height;
    } cases[] = { { "same size", kWidth, kHeight }, { "smaller", 30, 20 }, { "larger", 90, 50 } };
    for (const Case& c : cases) {
        const Bits rhsBits = RandomBits(c.width, c.height, 4, 0.02);
        auto rhs = MakeBinary(c.width, c.height, rhsBits);
        const std::string got = Combine(kBooleanFeatureAND, *lhs, *rhs) + "\n" + Combine(kBooleanFeatureNAND, *lhs, *rhs) + "\n";
        // The rhs compared unscaled from the top-left corner.
        const std::string script = "l = lhs.reshape(37, 70).astype(bool)\n"
                                   "r = np.zeros((37, 70), bool)\n"
                                   "src = rhs.reshape("
            + std::to_string(c.height) + ", " + std::to_string(c.width)
            + ").astype(bool)[:37, :70]\n"
              "r[:src.shape[0], :src.shape[1]] = src\n"
              "labels, n = ndi.label(l)\n"
              "touching = np.setdiff1d(np.unique(labels[r]), [0])\n"
              "show(np.isin(labels, touching))\n"
              "show(l & ~np.isin(labels, touching))\n";
        EXPECT_EQ(got, Reference(script, { Array("lhs", lhsBits), Array("rhs", rhsBits) })) << c.name;
    }
}

TEST(BooleanTool, FeatureEdgeCases)
{
    // Two objects; the rhs touches the second at one diagonal-free pixel only.
    const Bits lhsBits = { 1, 1, 0, 0, 0, //
        1, 0, 0, 1, 1, //
        0, 0, 0, 1, 0 };
    auto lhs = MakeBinary(5, 3, lhsBits);
    auto empty = MakeImage(1, 5, 3);
    // The pixel set is number 13 in row order, which is x = 3 in row 2: the lowest pixel of the
    // second object.
    auto one = MakeBinary(5, 3, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0 });
    auto run = [&](TBooleanInfo code, const CGWorld& rhs) {
        auto result = MakeImage(1, 5, 3);
        CBooleanOperTool().BooleanProcess(lhs.get(), &rhs, result.get(), code, kRunInCall);
        return Text(BitsOf(*result));
    };
    EXPECT_EQ(run(kBooleanFeatureAND, *empty), "000000000000000");
    EXPECT_EQ(run(kBooleanFeatureNAND, *empty), Text(lhsBits));
    // One touched pixel brings back the whole object, pixels 8, 9 and 13; NAND leaves the other
    // one, pixels 0, 1 and 5.
    EXPECT_EQ(run(kBooleanFeatureAND, *one), "000000001100010");
    EXPECT_EQ(run(kBooleanFeatureNAND, *one), "110001000000000");
}

TEST(BooleanTool, GreyLhsIsMaskedAndTheResultTakesItsFormat)
{
    auto lhs = MakeImage(8, 4, 1);
    // The values 10 to 13 differ from column to column, so a pixel that survives shows which
    // column it came from.
    for (unsigned long x = 0; x < 4; ++x)
        lhs->SetIndexValueOfPixel(x, 0, UInt16(10 + x));
    auto rhs = MakeBinary(4, 1, { 1, 0, 1, 0 });
    auto result = MakeImage(1, 4, 1);
    CBooleanOperTool().BooleanProcess(lhs.get(), rhs.get(), result.get(), kBooleanAND, kRunInCall);
    // The result was made 1-bit, and the run turns it into an 8-bit image like the lhs. Where the
    // rhs is set the grey value stays, elsewhere it becomes 0.
    EXPECT_EQ(result->GetDepth(), 8);
    EXPECT_EQ(result->GetIndexValueOfPixel(0, 0), 10);
    EXPECT_EQ(result->GetIndexValueOfPixel(1, 0), 0);
    EXPECT_EQ(result->GetIndexValueOfPixel(2, 0), 12);
    EXPECT_EQ(result->GetIndexValueOfPixel(3, 0), 0);
}

TEST(BooleanTool, BadRunsAreRefusedBeforeAnythingChanges)
{
    auto lhs = MakeBinary(4, 2, { 1, 1, 0, 0, 1, 0, 1, 0 });
    auto grey = MakeImage(8, 4, 2);
    // This pattern differs from what the operations would give for these operands, for instance
    // 11001010 for the lhs AND itself, so a write before the refusal would show.
    auto result = MakeBinary(4, 2, { 0, 1, 0, 1, 0, 1, 0, 1 });
    struct Case {
        const char* name;
        const CGWorld* lhs;
        const CGWorld* rhs;
        TBooleanInfo code;
    } cases[] = {
        { "code 0", lhs.get(), lhs.get(), 0 },
        { "separator code 6", lhs.get(), lhs.get(), 6 },
        { "code 9", lhs.get(), lhs.get(), 9 },
        { "grey rhs", lhs.get(), grey.get(), kBooleanAND },
        { "feature AND over a grey lhs", grey.get(), lhs.get(), kBooleanFeatureAND },
    };
    // One tool and one listener serve all the cases: a refused run must leave the tool idle and
    // ready for the next, and must broadcast neither an end nor a failure.
    ToolListener listener;
    CBooleanOperTool tool;
    listener.DependUpon(&tool);
    for (const Case& c : cases) {
        EXPECT_EQ(FailureOf([&] { tool.BooleanProcess(c.lhs, c.rhs, result.get(), c.code, kRunInCall); }), paramErr)
            << c.name;
        EXPECT_EQ(Text(BitsOf(*result)), "01010101") << c.name;
        EXPECT_EQ(result->GetDepth(), 1) << c.name;
        EXPECT_TRUE(tool.IsIdle()) << c.name;
    }
    EXPECT_EQ(listener.finished + listener.failed, 0);
}

TEST(BooleanTool, AThreadedRunReportsItsEndAndASecondRunEndsTheFirstSilently)
{
    // Many objects: a feature operation yields after each.
    const Bits lhsBits = RandomBits(200, 100, 5, 0.3);
    auto lhs = MakeBinary(200, 100, lhsBits);
    auto rhs = MakeBinary(200, 100, RandomBits(200, 100, 6, 0.05));
    auto first = MakeImage(1, 200, 100);
    auto second = MakeImage(1, 200, 100);
    ToolListener listener;
    CBooleanOperTool tool;
    listener.DependUpon(&tool);

    tool.BooleanProcess(lhs.get(), rhs.get(), first.get(), kBooleanFeatureNAND, kUseOwnThread);
    // The call returns with the run still going; after two turns it must be unfinished too, or the
    // next run would have nothing to end.
    EXPECT_FALSE(tool.IsIdle());
    CThread::Yield(0);
    CThread::Yield(0);
    EXPECT_FALSE(tool.IsIdle());
    tool.BooleanProcess(lhs.get(), rhs.get(), second.get(), kBooleanXOR, kRunInCall);
    // The one report belongs to the XOR run. The run it ended sends neither kind, so a listener
    // can't count on one report for each start.
    EXPECT_EQ(listener.finished, 1);
    EXPECT_EQ(listener.failed, 0);

    // Uses the same tool and the image the ended run was given, so anything left over from that
    // run would show in the comparison at the end.
    tool.BooleanProcess(lhs.get(), rhs.get(), first.get(), kBooleanFeatureAND, kUseOwnThread);
    // The limit on turns makes a run that never ends a failed test instead of a hang.
    for (int turn = 0; turn < 100000 && !tool.IsIdle(); ++turn)
        CThread::Yield(0);
    EXPECT_TRUE(tool.IsIdle());
    EXPECT_EQ(listener.finished, 2);
    // The threaded run has to give the same pixels as a run inside the call by a tool of its own.
    auto expected = MakeImage(1, 200, 100);
    CBooleanOperTool().BooleanProcess(lhs.get(), rhs.get(), expected.get(), kBooleanFeatureAND, kRunInCall);
    EXPECT_EQ(BitsOf(*first), BitsOf(*expected));
}

} // namespace
