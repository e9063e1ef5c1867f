// The oblique slice builder against a nearest-pixel reference in Python, and X2Vector.

#include "CImageResampleTool.h"
#include "CVolumeSlicerTool.h"
#include "VolumeSlicing.h"

#include "foundation/CPtrArray.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "support/FailureOf.h"
#include "foundation/ScopeGuard.h"
#include "support/NumpyScript.h"
#include "toolbox/base/ParallelFor.h"
#include "toolbox/base/PixelComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>

namespace {

// The Python reference script repeats these sizes as literals (reshape(4, 11, 17) and the bounds
// 17 and 11), so a change here must be made there too.
constexpr short kW = 17, kH = 11, kLayers = 4;

// The row offset is added before the cast, so it is not scaled by sizeof(Value). The caller picks
// the Value that matches the image's depth and holds a CGWLocker on the image while it uses the
// pointer.
template <class Value> Value* Row(const CGWorld& image, long y)
{
    // A deep image is reached through its own pixel pointer, with one more indirection, and its
    // own row stride, so it has to be told apart before the general case.
    if (const auto* deep = dynamic_cast<const CDeepGrayGWorld*>(&image))
        return reinterpret_cast<Value*>(*deep->GetPixels() + y * deep->GetDeepRowBytes());
    return reinterpret_cast<Value*>(image.GetBaseAddress() + y * image.GetRowBytes());
}

// images owns the layers and list points at the same heap objects, so the pointers stay good when
// a Stack is moved. Pixel (x, y) of layer k is values[k * kW * kH + y * kW + x].
struct Stack {
    std::vector<std::unique_ptr<CGWorld>> images;
    CPtrArray<CGWorld> list;
    std::vector<UInt32> values; // layer by layer, row by row
};

// Value, depth and mask go together: UInt8 with 8 and 0xFF, UInt16 with 12 and 0xFFF, UInt32 with
// 32 and 0xFFFFFF. The seed is fixed, so equal arguments give equal pixels on every run.
template <class Value> Stack MakeStack(short depth, UInt32 mask)
{
    Stack stack;
    std::mt19937 random(5);
    // Rect lists top, left, bottom, right, so the height comes before the width.
    const Rect bounds { 0, 0, kH, kW };
    for (short k = 0; k < kLayers; ++k) {
        stack.images.push_back(depth == 12
                ? std::make_unique<CDeepGrayGWorld>(&bounds, 12, nullptr, 0)
                : std::make_unique<CGWorld>(&bounds, depth == 8 ? 8 | 0x80 : depth, nullptr, 0));
        CGWorld& image = *stack.images.back();
        // The lock ends with this pass of the loop, so the test holds no layer locked when a slice
        // is built.
        CGWLocker lock(image, false);
        for (long y = 0; y < kH; ++y)
            for (long x = 0; x < kW; ++x) {
                const UInt32 v = random() & mask;
                Row<Value>(image, y)[x] = Value(v);
                stack.values.push_back(v);
            }
        stack.list.Add(&image);
    }
    return stack;
}

// Builds a slice of the stack's own depth, one row per layer, and returns it row by row, the order
// in which the reference prints its samples.
template <class Value>
std::vector<UInt32> SliceOf(Stack& stack, CVolumeSlicerTool& tool, short depth, short width, double offset)
{
    const Rect bounds { 0, 0, kLayers, width };
    std::unique_ptr<CGWorld> slice = depth == 12
        ? std::make_unique<CDeepGrayGWorld>(&bounds, 12, nullptr, 0)
        : std::make_unique<CGWorld>(&bounds, depth == 8 ? 8 | 0x80 : depth, nullptr, 0);
    tool.BuildSlice(stack.list, offset, *slice);
    CGWLocker lock(*slice, false);
    std::vector<UInt32> out;
    // For 32-bit pixels the mask drops the top byte and compares the three colour bytes alone;
    // 8-bit and 12-bit values pass through it unchanged.
    for (long k = 0; k < kLayers; ++k)
        for (long i = 0; i < width; ++i)
            out.push_back(UInt32(Row<Value>(*slice, k)[i]) & (depth == 32 ? 0xFFFFFFu : 0xFFFFu));
    return out;
}

// RGBColor components have 16 bits, so 255 is nearly black and its high byte is 0. The greys
// expected in these tests fit 255 minus the red high byte: 255 - 0 = 255 here, and 255 - 0x80 =
// 127 for a red of 0x8000.
const RGBColor kDefaultBlank { 255, 255, 255 };

} // namespace

// A diagonal line through and beyond the stack, moved sideways: nearest pixels by truncation, blank outside.
TEST(SliceTool, DiagonalSlicesAgreeWithANearestPixelReference)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not installed";
    const X2Vector<double> start(-3.25, 1.5), end(19.5, 12.75);
    // The line's direction (22.75, 11.25) turned by a right angle, which gives (-11.25, 22.75)
    // before it is scaled to length 1.
    X2Vector<double> normal(-(end.Y() - start.Y()), end.X() - start.X());
    normal.Normalise();
    const short width = 31;
    const double offset = 1.75;
    // The numbers repeat start, end, width and offset above and must change with them. Sampling
    // runs from the end point back to the start: column 0 is at about (18.72, 14.32), outside;
    // column 10 at (11.39, 10.69) reads pixel (11, 10); column 26 has x = -0.36, which truncates
    // to 0 and still counts as inside. The normal's length is taken in single precision, as
    // X2Vector does.
    const std::string script = "import numpy as np\n"
                               "sx, sy, ex, ey = -3.25, 1.5, 19.5, 12.75\n"
                               "nx, ny = -(ey - sy), ex - sx\n"
                               "ln = float(np.sqrt(np.float32(nx * nx + ny * ny)))\n"
                               "nx, ny = nx / ln, ny / ln\n"
                               "import sys\n"
                               "blank = int(sys.argv[1]) if len(sys.argv) > 1 else 0\n"
                               "s = v.reshape(4, 11, 17)\n"
                               "px, py = ex + 1.75 * nx, ey + 1.75 * ny\n"
                               "dx, dy = (sx - ex) / 31, (sy - ey) / 31\n"
                               "pts = []\n"
                               "for i in range(31):\n"
                               "    pts.append((np.trunc(px), np.trunc(py))); px += dx; py += dy\n"
                               "for k in range(4):\n"
                               "    print(' '.join(str(int(s[k, int(y), int(x)]) if 0 <= x < 17 and 0 <= y < 11 "
                               "else 'B') for x, y in pts))\n";
    // The script prints B for a sample outside the layer, so one script serves each depth and the
    // caller supplies the blank value. A failed ASSERT returns from the lambda alone, and the
    // blocks after it still run.
    const auto check = [&](std::vector<UInt32> got, const std::vector<UInt32>& values, UInt32 blank) {
        std::istringstream reference(
            quorvex_test::NumpyOutput(script, { quorvex_test::ArrayOf("v", "uint32", values) }));
        int blanks = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            std::string word;
            ASSERT_TRUE(reference >> word) << i;
            const UInt32 want = word == "B" ? blank : UInt32(std::stoul(word));
            blanks += word == "B";
            ASSERT_EQ(got[i], want) << i;
        }
        // Both kinds of sample must occur, or a line wholly inside or wholly outside would leave
        // half of the rule untested.
        EXPECT_GT(blanks, 0);
        EXPECT_LT(blanks, int(got.size()));
    };
    {
        Stack stack = MakeStack<UInt8>(8, 0xFF);
        CVolumeSlicerTool tool(start, end, normal, kDefaultBlank);
        check(SliceOf<UInt8>(stack, tool, 8, width, offset), stack.values, 255);
    }
    {
        Stack stack = MakeStack<UInt16>(12, 0xFFF);
        CVolumeSlicerTool tool(start, end, normal, RGBColor { 0x8000, 0, 0 });
        // The blank grey stays on the 0 to 255 scale in a 12-bit slice: 127 is expected, not a
        // value stretched towards 4095.
        check(SliceOf<UInt16>(stack, tool, 12, width, offset), stack.values, 127);
    }
    {
        Stack stack = MakeStack<UInt32>(32, 0xFFFFFF);
        const RGBColor blank { 0x1234, 0x5678, 0x9ABC };
        CVolumeSlicerTool tool(start, end, normal, blank);
        // Each 16-bit component gives its high byte, so 0x1234 becomes 0x12.
        check(SliceOf<UInt32>(stack, tool, 32, width, offset), stack.values, toolbox::Pixel32(0x12, 0x56, 0x9A));
    }
}

TEST(SliceTool, EdgeCases)
{
    Stack stack = MakeStack<UInt8>(8, 0xFF);
    const X2Vector<double> normal(0, 1);
    // The default blank colour: grey 255, pixel 0.
    CVolumeSlicerTool blankTool(X2Vector<double>(0, 0), X2Vector<double>(1, 1), normal, kDefaultBlank);
    EXPECT_EQ(blankTool.GetBlankGrey(), 255);
    EXPECT_EQ(blankTool.GetBlankPixel(), 0u);
    // Entirely outside: blank.
    CVolumeSlicerTool outside(X2Vector<double>(-50, -5), X2Vector<double>(-20, -5), normal, RGBColor { 0, 0, 0 });
    EXPECT_EQ(SliceOf<UInt8>(stack, outside, 8, 6, 0), std::vector<UInt32>(kLayers * 6, 255));
    // W = 1 samples the moved end point; -0.5 truncates to 0; rows follow the list.
    CVolumeSlicerTool one(X2Vector<double>(9, 9), X2Vector<double>(-0.5, 2), normal, kDefaultBlank);
    // The one sample is (-0.5, 2) + 3 * (0, 1) = (-0.5, 5), so each row reads column 0 of row 5 in
    // its layer. The start point (9, 9) has no part in the result.
    const std::vector<UInt32> got = SliceOf<UInt8>(stack, one, 8, 1, 3.0);
    for (long k = 0; k < kLayers; ++k)
        EXPECT_EQ(got[size_t(k)], stack.values[size_t(k * kW * kH + 5 * kW + 0)]) << k;
    // A row outside the slice fails an assertion before anything is written.
    const Rect small { 0, 0, 2, 5 };
    // Two rows, numbered 0 and 1, so row 2 is the first one past the end.
    CGWorld slice(&small, 8, nullptr, 0x80);
    EXPECT_EQ(quorvex_test::FailureOf([&] { one.BuildSlice(*stack.images[0], 0, slice, 2); }), 1037);
}

TEST(SliceTool, MapCoordinatesAndVectors)
{
    CVolumeSlicerTool tool(X2Vector<double>(10, 20), X2Vector<double>(30, 40), X2Vector<double>(1, 0), kDefaultBlank);
    // CRect takes left, top, right, bottom, unlike Rect. The 40 x 40 source maps to 400 x 200, a
    // scale of 10 across and 5 down, so (30, 40) goes to ((30 - 10) * 10, (40 - 20) * 5) = (200,
    // 100).
    tool.MapCoordinates(CRect(10, 20, 50, 60), CRect(0, 0, 400, 200));
    EXPECT_EQ(tool.GetStart(), X2Vector<double>(0, 0));
    EXPECT_EQ(tool.GetEnd(), X2Vector<double>(200, 100));

    X2Vector<double> v(3, 4);
    EXPECT_EQ(v.Length(), 5.0);
    // The length is taken in single precision.
    EXPECT_EQ(X2Vector<double>(1, 1).Length(), double(std::sqrt(2.0f)));
    v.Normalise();
    EXPECT_DOUBLE_EQ(v.Dot(X2Vector<double>(3, 4)), 5.0);
    X2Vector<double> zero;
    // A zero vector has no direction; it must stay zero instead of turning into NaN by a division
    // by zero.
    EXPECT_EQ(zero.Normalise(), X2Vector<double>(0, 0));
    // Conversion truncates towards zero; rounding down would give -3.
    EXPECT_EQ(X2Vector<double>(-2.7, 3.9).ToPoint().h, -2);
    EXPECT_EQ(quorvex_test::FailureOf([&] { (void)zero[2]; }), 1037);
}

// A series' slice: with a ratio of 1 the stretched slice is the sampled rows themselves; stretched, it fills
// layers x ratio rows, and rows of the target beyond the stretched rectangle keep their pixels. One resampler
// stretches every slice of a series: a slice stretched by it after others is the one a new resampler makes.
TEST(SliceTool, StretchedSlicesLandOnTheTarget)
{
    Stack stack = MakeStack<UInt8>(8, 0xFF);
    const X2Vector<double> start(0, 4), end(kW, 4), normal(0, 1);
    // Twelve rows hold the slice stretched to eight and leave four below it that must keep the
    // fill value 7.
    const Rect bounds { 0, 0, 12, kW };
    CGWorld target(&bounds, 8 | 0x80, nullptr, 0);
    {
        CGWLocker lock(target, false);
        for (long y = 0; y < 12; ++y)
            std::memset(Row<UInt8>(target, y), 7, kW);
    }
    CVolumeSlicerTool tool(start, end, normal, kDefaultBlank);
    const CRect sliceRect(0, 0, kW, kLayers);
    const auto resampler = MakeSliceResampler();
    MakeStretchedSlice(tool, *resampler, stack.list, 2.0, target, sliceRect, sliceRect);
    {
        CGWLocker lock(target, false);
        for (long k = 0; k < kLayers; ++k)
            for (long i = 0; i < kW; ++i) // column i samples x = kW - i, row 6 of layer k
                ASSERT_EQ(Row<UInt8>(target, k)[i], i == 0 ? 255 : stack.values[size_t(k * kW * kH + 6 * kW + kW - i)])
                    << k << " " << i;
        EXPECT_EQ(Row<UInt8>(target, kLayers)[0], 7);
    }
    // Stretched to twice the layers: eight rows written, the rest kept.
    MakeStretchedSlice(tool, *resampler, stack.list, 0.0, target, sliceRect, CRect(0, 0, kW, 2 * kLayers));
    // The shared resampler has already made slices at offsets 2 and 0, so anything it carried over
    // into this one at offset 1 would differ from the new resampler's result.
    CGWorld again(&bounds, 8 | 0x80, nullptr, 0), fresh(&bounds, 8 | 0x80, nullptr, 0);
    MakeStretchedSlice(tool, *resampler, stack.list, 1.0, again, sliceRect, CRect(0, 0, kW, 2 * kLayers));
    MakeStretchedSlice(tool, *MakeSliceResampler(), stack.list, 1.0, fresh, sliceRect, CRect(0, 0, kW, 2 * kLayers));
    {
        CGWLocker lockAgain(again, false), lockFresh(fresh, false);
        for (long y = 0; y < 2 * kLayers; ++y)
            ASSERT_EQ(std::memcmp(Row<UInt8>(again, y), Row<UInt8>(fresh, y), kW), 0) << y;
    }
    CGWLocker lock(target, false);
    // A sampled pixel may itself be 7, so the check asks for more than half of the last stretched
    // row to differ, not all of it.
    int changed = 0;
    for (long i = 0; i < kW; ++i)
        changed += Row<UInt8>(target, 2 * kLayers - 1)[i] != 7;
    EXPECT_GT(changed, kW / 2);
    EXPECT_EQ(std::vector<UInt8>(Row<UInt8>(target, 2 * kLayers), Row<UInt8>(target, 2 * kLayers) + kW),
        std::vector<UInt8>(kW, 7));
}

// A deep stack whose layers change size part of the way down and back, sliced wide enough to be shared out among
// the workers: every row samples its own layer within that layer's bounds, on one thread and on every processor.
TEST(SliceTool, RowsOfLayersOfTwoSizesOnEveryThreadCount)
{
    constexpr short kDeep = 48, kWide = 1200;
    std::vector<std::unique_ptr<CGWorld>> images;
    CPtrArray<CGWorld> list;
    std::mt19937 random(9);
    for (short k = 0; k < kDeep; ++k) {
        // Layers 20 to 29 are 50 wide and 70 high, the others 60 wide and 40 high. Neither size
        // contains the other, so using a neighbouring layer's bounds would go wrong in one
        // direction or the other.
        const bool other = k >= 20 && k < 30;
        const Rect bounds { 0, 0, short(other ? 70 : 40), short(other ? 50 : 60) };
        images.push_back(std::make_unique<CGWorld>(&bounds, 8 | 0x80, nullptr, 0));
        CGWLocker lock(*images.back(), false);
        for (long y = 0; y < bounds.bottom; ++y)
            for (long x = 0; x < bounds.right; ++x)
                Row<UInt8>(*images.back(), y)[x] = UInt8(random());
        list.Add(images.back().get());
    }
    const X2Vector<double> start(-5.5, -3.25), end(66.75, 75.5);
    X2Vector<double> normal(-(end.Y() - start.Y()), end.X() - start.X());
    normal.Normalise();
    const double offset = 2.5;
    CVolumeSlicerTool tool(start, end, normal, kDefaultBlank);
    const Rect bounds { 0, 0, kDeep, kWide };
    for (int threads : { 1, 0 }) {
        toolbox::SetParallelWorkers(threads);
        // Restores the setting at the end of each pass, even when a failed ASSERT leaves the test
        // early, so that later tests do not inherit a single worker.
        const ScopeGuard everyProcessor([] { toolbox::SetParallelWorkers(0); });
        CGWorld slice(&bounds, 8 | 0x80, nullptr, 0);
        tool.BuildSlice(list, offset, slice);
        CGWLocker lock(slice, false);
        for (short k = 0; k < kDeep; ++k) {
            Rect layer;
            images[size_t(k)]->GetSize(&layer);
            CGWLocker source(*images[size_t(k)], false);
            // The expected point advances by repeated addition, as in the Python reference.
            // Computing i * step instead could round differently and pick another pixel where a
            // sample falls close to a pixel edge.
            X2Vector<double> p = end + normal * offset;
            const X2Vector<double> step = (start - end) / double(kWide);
            int inside = 0;
            for (short i = 0; i < kWide; ++i, p += step) {
                const double x = std::trunc(p.X()), y = std::trunc(p.Y());
                // The test comes after truncation, so a coordinate between -1 and 0 counts as
                // pixel 0; right and bottom are exclusive. The source pixel is read only when this
                // holds.
                const bool in = x >= 0 && y >= 0 && x < layer.right && y < layer.bottom;
                inside += in;
                const UInt8 want = in ? Row<UInt8>(*images[size_t(k)], long(y))[long(x)] : UInt8(255);
                ASSERT_EQ(Row<UInt8>(slice, k)[i], want) << threads << " " << k << " " << i;
            }
            // A row that met its layer nowhere would be all blank and would prove nothing about
            // which layer it sampled.
            EXPECT_GT(inside, 0) << k;
        }
    }
}
