/*
 * Checks the Bayer conversions against the same rule computed a second way. In three tests
 * RuleChecks runs a conversion, keeps the frame and the output as arrays and adds a comparing line
 * to a numpy script, which runs once at the end of the test; these tests skip themselves where
 * numpy is missing. The others compare with values worked out by hand or look at failure codes.
 * Destination images start out filled with a known word, so a write to a place that should have
 * been left alone shows up.
 */
#include "Bayer2RGB.h"
#include "foundation/CRect.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "shared/cameras/BayerInteriorRows.h"
#include "shared/cameras/tests/CameraTestSupport.h"
#include "support/FailureOf.h"
#include "support/NumpyScript.h"
#include "toolbox/base/PixelComponents.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using quorvex_test::ArrayOf;
using quorvex_test::FailureOf;
using quorvex_test::HaveNumpy;
using quorvex_test::NumpyOutput;

// The top byte of a 32-bit pixel, which holds no colour. It is not 0, so a conversion that cleared
// the byte would be noticed.
enum : UInt32 { kOldByte = 0xAB000000 };

// The rule written out in numpy: each site keeps its sample, the missing colours are integer means of the
// neighbours that exist (pairs and fours by shifting), then inversion within the samples' range, the shift of
// 16-bit samples and 16.16 gains limited to 255.
const char* const kRule = R"(
def demosaic(s, pattern, gains, invert, most=255, shift=0):
    H, W = s.shape
    s = s.astype(np.int64)
    P = np.pad(s, 1)
    M = np.pad(np.ones_like(s), 1)
    def nb(dy, dx):
        return P[1 + dy:1 + dy + H, 1 + dx:1 + dx + W], M[1 + dy:1 + dy + H, 1 + dx:1 + dx + W]
    def mean(total, n):
        return np.where(n == 2, total >> 1, np.where(n == 4, total >> 2, np.where(n == 0, 0, total // np.maximum(n, 1))))
    (u, mu), (d, md), (l, ml), (r, mr) = nb(-1, 0), nb(1, 0), nb(0, -1), nb(0, 1)
    corners = [nb(-1, -1), nb(-1, 1), nb(1, -1), nb(1, 1)]
    diag = sum(v for v, _ in corners)
    nd = sum(m for _, m in corners)
    sites = np.array([[0, 1, 1, 2], [1, 0, 2, 1], [1, 2, 0, 1], [2, 1, 1, 0]][pattern])
    y, x = np.indices((H, W))
    site = sites[(y & 1) * 2 + (x & 1)]
    rowc = sites[(y & 1) * 2 + ((x + 1) & 1)]
    colc = sites[((y + 1) & 1) * 2 + (x & 1)]
    out = np.zeros((3, H, W), np.int64)
    green = site == 1
    for c in range(3):
        v = np.where(green & (rowc == c), mean(l + r, ml + mr), 0)
        v = np.where(green & (colc == c), mean(u + d, mu + md), v)
        if c == 1:
            v = np.where(green, mean(s + diag, 1 + nd), mean(l + r + u + d, ml + mr + mu + md))
        else:
            v = np.where(site == c, s, v)
            v = np.where(site == 2 - c, mean(diag, nd), v)
        if invert:
            v = most - v
        v = v >> shift if shift >= 0 else v << -shift
        out[c] = np.minimum(255, (v * int(gains[c] * 65536)) >> 16)
    return ((out[0] << 16) | (out[1] << 8) | out[2]).ravel()
)";

// The seed fixes the frame: the standard defines the sequence of mt19937, so a failing case comes
// back the same on the next run.
std::vector<UInt8> RandomFrame(long width, long height, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<UInt8> frame(std::size_t(width * height));
    for (UInt8& sample : frame)
        sample = UInt8(random() & 0xFF);
    return frame;
}

// The image's pixels, prefilled with a byte 0 the conversion must keep.
std::unique_ptr<CGWorld> Prefilled(long width, long height)
{
    CRect bounds { short(width), short(height) };
    auto image = std::make_unique<CGWorld>(&bounds, 32, nullptr, 0);
    CGWLocker lock(*image, false);
    for (long row = 0; row < height; ++row) {
        // Rows start GetRowBytes apart, which may be more than width * 4, so the address is worked
        // out for each row.
        auto* pixels = reinterpret_cast<UInt32*>(image->GetBaseAddress() + row * image->GetRowBytes());
        std::fill(pixels, pixels + width, UInt32(kOldByte));
    }
    return image;
}

// Conversions checked against the rule: each frame and its output go to numpy with a line that compares them.
class RuleChecks {
public:
    // One size with its settings. The shift goes to the 16-bit conversion only; 8-bit cases leave
    // it at 0, which the rule takes as no shift.
    struct Case {
        long width, height;
        double gains[3];
        bool invert;
        int shift = 0;
    };

    // Converts one frame now and leaves the comparison for Output. The sample's size picks the
    // conversion, the array type numpy reads and the value inversion counts from, 255 or 65535.
    template <typename Sample> void Add(const Case& c, short pattern, const std::vector<Sample>& frame)
    {
        auto image = Prefilled(c.width, c.height);
        Rect area = CRect(short(c.width), short(c.height));
        if constexpr (sizeof(Sample) == 1)
            BayerToGWorld8bit(
                nullptr, frame.data(), &area, &area, *image, pattern, c.gains[0], c.gains[1], c.gains[2], c.invert);
        else
            BayerToGWorld16bit(nullptr, frame.data(), &area, &area, *image, pattern, c.gains[0], c.gains[1], c.gains[2],
                (signed char)c.shift, c.invert);
        std::vector<UInt32> words = camera_test::Words(*image);
        // The top byte is checked here and then cleared, because the rule builds its words from
        // the three colours alone.
        for (UInt32& word : words) {
            EXPECT_EQ(word & 0xFF000000, UInt32(kOldByte));
            word &= 0x00FFFFFF;
        }
        // The first declarator raises count before the second reads it, so a frame and its output
        // get the same number: f1 with o1, f2 with o2.
        const std::string name = "f" + std::to_string(++count), out = "o" + std::to_string(count);
        arrays.push_back(ArrayOf(name, sizeof(Sample) == 1 ? "uint8" : "uint16", frame));
        arrays.push_back(ArrayOf(out, "uint32", words));
        char call[240];
        // 17 significant digits carry a double over exactly, so numpy cuts the very same gain down
        // to 16.16. The reshape takes height before width, as numpy counts rows first.
        std::snprintf(call, sizeof call,
            "print((demosaic(%s.reshape(%ld, %ld), %d, (%.17g, %.17g, %.17g), %d, %d, %d) == %s).all())\n",
            name.c_str(), c.height, c.width, pattern, c.gains[0], c.gains[1], c.gains[2], int(c.invert),
            sizeof(Sample) == 1 ? 255 : 65535, c.shift, out.c_str());
        script += call;
        expected += "True\n";
    }
    std::string Output() const { return NumpyOutput(script, arrays); }
    const std::string& Expected() const { return expected; }

private:
    std::string script = kRule;
    std::vector<quorvex_test::NumpyArray> arrays;
    std::string expected;
    int count = 0;
};

TEST(BayerDemosaicTest, EveryPatternAndSizeAgreesWithTheRuleInNumpy)
{
    if (!HaveNumpy())
        GTEST_SKIP() << "python3-numpy is not installed";
    // Odd sizes end a row or column in the middle of a Bayer cell. In the 2 by 2 frame each site
    // is a corner, so no mean has its full set of neighbours.
    const RuleChecks::Case cases[] = {
        { 7, 5, { 1, 1, 1 }, false },
        { 2, 2, { 1, 1, 1 }, false },
        { 13, 9, { 0.5, 3.0, 1.25 }, false },
        { 6, 3, { 1, 2, 0.75 }, true },
    };
    RuleChecks checks;
    unsigned seed = 1;
    for (const auto& c : cases)
        for (short pattern = kBayerRGGB; pattern <= kBayerBGGR; ++pattern, ++seed)
            checks.Add(c, pattern, RandomFrame(c.width, c.height, seed));
    // There is one line for each conversion, in the order they were added, so the place of a False
    // tells the size and pattern that differ.
    EXPECT_EQ(checks.Output(), checks.Expected());
}

// Rows wide enough for the vector code, at every width of it the processor has, with gains whose whole part
// reaches past 256 and fractions in every bit.
TEST(BayerDemosaicTest, EveryVectorWidthAgreesWithTheRuleInNumpy)
{
    if (!HaveNumpy())
        GTEST_SKIP() << "python3-numpy is not installed";
    // The limit is shared by later conversions, so the guard puts the widest back however the test
    // ends.
    ScopeGuard widest([] { LimitBayerLanes(BayerLanes::kAvx2); });
    // The widths 41, 38 and 50 are no multiples of 4, so groups of four pixels or more do not come
    // out even. The gain 0.999984741 is just under 65535 / 65536 and becomes 65534; 0.0078125
    // becomes 512, which turns a sample of 255 into 1 and one of 127 into 0.
    const RuleChecks::Case cases[] = {
        { 41, 4, { 1, 1, 1 }, false },
        { 38, 5, { 0.999984741, 1.5000152, 300.25 }, true },
        { 50, 3, { 255.99, 0.0078125, 2.71828 }, false },
    };
    RuleChecks checks;
    unsigned seed = 100;
    // The seed runs on through the three widths, so the same size and pattern meets a new frame at
    // each.
    for (BayerLanes lanes : { BayerLanes::kNone, BayerLanes::kSse2, BayerLanes::kAvx2 }) {
        LimitBayerLanes(lanes);
        for (const auto& c : cases)
            for (short pattern = kBayerRGGB; pattern <= kBayerBGGR; ++pattern, ++seed)
                checks.Add(c, pattern, RandomFrame(c.width, c.height, seed));
    }
    EXPECT_EQ(checks.Output(), checks.Expected());
}

// 16-bit samples: inverted within 16 bits, shifted right (or left for a negative shift), then the gains.
TEST(BayerDemosaicTest, SixteenBitSamplesAgreeWithTheRuleInNumpy)
{
    if (!HaveNumpy())
        GTEST_SKIP() << "python3-numpy is not installed";
    const struct {
        RuleChecks::Case c;
        // The largest sample put into the frame, not the value inversion counts from, which is
        // 65535 for 16-bit samples. With shift 4, 4095 comes to exactly 255; with shift -1, 200
        // doubles to 400 and meets the limit.
        UInt16 most;
    } cases[] = {
        { { 7, 5, { 1, 1, 1 }, false, 4 }, 4095 },
        { { 13, 9, { 0.5, 3.0, 1.25 }, true, 8 }, 65535 },
        { { 6, 3, { 1, 1, 1 }, false, -1 }, 200 },
        { { 35, 4, { 2, 1, 0.25 }, false, 0 }, 300 },
    };
    RuleChecks checks;
    unsigned seed = 200;
    for (const auto& [c, most] : cases) {
        for (short pattern = kBayerRGGB; pattern <= kBayerBGGR; ++pattern, ++seed) {
            std::mt19937 random(seed);
            std::vector<UInt16> frame(std::size_t(c.width * c.height));
            // Adding 1u lets the value most itself occur; for 65535 the divisor is 65536, reckoned
            // in unsigned int and so not wrapped to 0.
            for (UInt16& sample : frame)
                sample = UInt16(random() % (most + 1u));
            checks.Add(c, pattern, frame);
        }
    }
    EXPECT_EQ(checks.Output(), checks.Expected());
}

// The worked example: a red site with its four neighbours 10, 20, 30, 40 and diagonals 1, 2, 3, 5; a green site of
// the top row with 8 and 10 diagonally below it.
TEST(BayerDemosaicTest, TheWorkedExample)
{
    // Sites not set below stay at 50, so a neighbour taken from the wrong place would pull a mean
    // away from the expected value.
    std::vector<UInt8> frame(25, 50);
    auto at = [&frame](long x, long y) -> UInt8& { return frame[std::size_t(y * 5 + x)]; };
    at(2, 2) = 200;
    at(2, 1) = 10, at(2, 3) = 20, at(1, 2) = 30, at(3, 2) = 40;
    at(1, 1) = 1, at(3, 1) = 2, at(1, 3) = 3, at(3, 3) = 5;
    at(1, 0) = 60, at(0, 0) = 70, at(2, 0) = 90, at(0, 1) = 8;
    auto image = Prefilled(5, 5);
    Rect area = CRect(5, 5);
    BayerToGWorld8bit(nullptr, frame.data(), &area, &area, *image, kBayerRGGB, 1, 1, 1, 0);
    const std::vector<UInt32> words = camera_test::Words(*image);
    // Red keeps its sample. Green is (10 + 20 + 30 + 40) >> 2 = 25 and blue (1 + 2 + 3 + 5) >> 2 =
    // 2, as 11 / 4 is cut down, not rounded.
    EXPECT_EQ(words[2 * 5 + 2] & 0xFFFFFF, toolbox::Pixel32(200, 25, 2));
    // At (1, 0): green (60 + 8 + 10) / 3, red the mean of 70 and 90 beside it, blue the sample below.
    EXPECT_EQ(words[1] & 0xFFFFFF, toolbox::Pixel32(80, 26, 1));
}

TEST(BayerDemosaicTest, GainsAndInversionLimitAt255)
{
    const std::vector<UInt8> uniform(16, 100), black(16, 0), full(16, 255);
    Rect area = CRect(4, 4);
    // With a uniform frame the means equal the sample wherever the site lies. 100 * 3 is limited
    // to 255, 255 * 0.5 = 127.5 is cut to 127, and black inverts to 255. The gain 1e12 is far past
    // what a 32-bit 16.16 number holds and must still end at the limit.
    const struct {
        const std::vector<UInt8>* frame;
        double gain;
        unsigned char invert;
        UInt32 channel;
    } cases[]
        = { { &uniform, 3.0, 0, 255 }, { &full, 0.5, 0, 127 }, { &black, 1.0, 1, 255 }, { &uniform, 1e12, 0, 255 } };
    for (const auto& c : cases) {
        auto image = Prefilled(4, 4);
        BayerToGWorld8bit(nullptr, c.frame->data(), &area, &area, *image, kBayerGBRG, c.gain, c.gain, c.gain, c.invert);
        for (UInt32 word : camera_test::Words(*image))
            EXPECT_EQ(word, kOldByte | toolbox::Pixel32(c.channel, c.channel, c.channel)) << c.gain;
    }
}

// Converts one frame twice, to an image of its own size and into the middle of a larger one, and
// expects the same pixels in both.
TEST(BayerDemosaicTest, TheOutputLandsInTheDestinationRectangleOnly)
{
    const std::vector<UInt8> frame = RandomFrame(4, 3, 7);
    Rect area = CRect(4, 3);
    auto whole = Prefilled(4, 3);
    BayerToGWorld8bit(nullptr, frame.data(), &area, &area, *whole, kBayerBGGR, 1, 1, 1, 0);
    auto placed = Prefilled(8, 6);
    // Columns 3 to 6 and rows 2 to 4, the frame's own 4 by 3. Pixel (3, 2) of the large image
    // answers to word 0 of the small one, and (6, 4) to word 2 * 4 + 3 = 11.
    Rect to = CRect(3, 2, 7, 5);
    BayerToGWorld8bit(nullptr, frame.data(), &area, &to, *placed, kBayerBGGR, 1, 1, 1, 0);
    const std::vector<UInt32> inside = camera_test::Words(*whole), all = camera_test::Words(*placed);
    for (long y = 0; y < 6; ++y)
        for (long x = 0; x < 8; ++x) {
            const bool within = x >= 3 && x < 7 && y >= 2 && y < 5;
            EXPECT_EQ(
                all[std::size_t(y * 8 + x)], within ? inside[std::size_t((y - 2) * 4 + x - 3)] : UInt32(kOldByte));
        }
    // A rectangle reaching past the image writes only what lies inside.
    auto small = Prefilled(5, 4);
    // Only the absence of a failure is checked. Of the rectangle, columns 3 and 4 and rows 2 and 3
    // lie within the 5 by 4 image.
    EXPECT_EQ(
        FailureOf([&] { BayerToGWorld8bit(nullptr, frame.data(), &area, &to, *small, kBayerBGGR, 1, 1, 1, 0); }), 0);
}

TEST(BayerDemosaicTest, BadArgumentsAreRefusedBeforeAnythingIsWritten)
{
    const std::vector<UInt8> frame(16, 9);
    auto image = Prefilled(4, 4);
    // One row or one column cannot hold a whole 2 by 2 Bayer cell, so both are refused as source
    // areas.
    Rect area = CRect(4, 4), row = CRect(4, 1), column = CRect(1, 4);
    CRect bounds(4, 4);
    CGWorld grey(&bounds, 8, nullptr, 0);
    // Each call spoils one argument and leaves the rest good, so the code tells which check
    // refused it. Pattern 4 is just past the last one.
    EXPECT_EQ(FailureOf([&] { BayerToGWorld8bit(nullptr, frame.data(), &area, &area, *image, 4, 1, 1, 1, 0); }), 1037);
    // These arguments would do for BayerToGWorld8bit; it is the Left form itself that refuses.
    EXPECT_EQ(
        FailureOf([&] { BayerToGWorld8bitLeft(nullptr, frame.data(), &area, &area, *image, 0, 1, 1, 1, 0); }), 1037);
    EXPECT_EQ(FailureOf([&] { BayerToGWorld8bit(nullptr, frame.data(), &area, &area, grey, 0, 1, 1, 1, 0); }), 1037);
    EXPECT_EQ(FailureOf([&] { BayerToGWorld8bit(nullptr, nullptr, &area, &area, *image, 0, 1, 1, 1, 0); }), -108);
    EXPECT_EQ(FailureOf([&] { BayerToGWorld8bit(nullptr, frame.data(), &row, &area, *image, 0, 1, 1, 1, 0); }), -50);
    EXPECT_EQ(FailureOf([&] { BayerToGWorld8bit(nullptr, frame.data(), &column, &area, *image, 0, 1, 1, 1, 0); }), -50);
    // Looked at once after the calls, which is enough, as a write by one of them into this image
    // would still be there.
    for (UInt32 word : camera_test::Words(*image))
        EXPECT_EQ(word, UInt32(kOldByte));
}

} // namespace
