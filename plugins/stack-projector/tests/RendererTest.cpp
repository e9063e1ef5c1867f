/*
 * Checks the projector's frames in three ways: against a numpy rendering of the same voxels,
 * against the projector's own voxel-by-voxel or single-threaded drawing, and against small frames
 * worked out by hand. A noise test fills the stack, configures the projector and renders;
 * Reference then replays the frame from a flat copy of the voxels and the view matrix the
 * projector holds, so it has to follow the rendering it checks. The uniform stacks need no numpy:
 * their frames hold so few colours that the set of pixel values is the whole expectation. Grey
 * images store black as index 255, so intensity is 255 minus the index and a smaller index is
 * brighter.
 */
#include "CSimple3DProjector.h"
#include "ProjectorTestSupport.h"

#include "controls/CProgress.h"
#include "image/CDeepGrayGWorld.h"
#include "image/tests/ImageTestSupport.h"
#include "support/ColourTableOf.h"
#include "support/NumpyScript.h"
#include "toolbox/base/ParallelFor.h"
#include "toolbox/base/PixelComponents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

using imageops_test::Noise;
using imageops_test::ValuesOf;
using projector_test::MakeImage;
using projector_test::Stack;
using toolbox::Pixel32;

namespace {

// Put into gRB before each test; the error expected for a 16-bit frame is counted from it, kBase +
// 1 = 21701.
constexpr short kBase = 21700;

// The renderer in numpy: the same row-vector matrix (handed over as it is), truncation toward zero, windows,
// depth cueing clamped to 0 ... 255 and the brightest value per channel.
const char* const kReference = R"(
import math
W, H, n, E, fw, fh, xs, ys, zs, cue, frame32, src32 = [int(v) for v in q[:12]]
spacing = float(q[12]); wmin = int(q[13]); wmax = int(q[14])
mat = m.reshape(4, 4)
cx, cy = fw // 2, fh // 2
D = max(W - 1, H - 1, E)
r = int(math.sqrt(2.0 * D * D)) // 2
near = 400 - r; rng = 2 * r if cue else 0
lo = [(wmin >> 16) & 255, (wmin >> 8) & 255, wmin & 255]
hi = [(wmax >> 16) & 255, (wmax >> 8) & 255, wmax & 255]
windowing = wmin != 0 or wmax != 0xFFFFFF
vol = (s.reshape(n, H, W).astype(np.int64) & 0xFFFFFF) if src32 else 255 - s.reshape(n, H, W).astype(np.int64)
Y, X = np.meshgrid(np.arange(0, H - 1, ys), np.arange(0, W - 1, xs), indexing='ij')
Xf = X.astype(np.float64); Yf = Y.astype(np.float64)
out = np.zeros((3, fh, fw), np.int64) if frame32 else np.zeros((fh, fw), np.int64)
def cued(val, zp):
    if not rng: return val
    p = val * (zp - near)
    return np.clip(np.sign(p) * (np.abs(p) // rng), 0, 255)
for z in range(0, E, zs):
    k = min(max(int(z / spacing + 1.0), 1), n)
    v = vol[k - 1][Y, X]
    xp = np.trunc(Xf * mat[0, 0] + Yf * mat[1, 0] + z * mat[2, 0] + mat[3, 0]).astype(np.int64) + cx
    yp = np.trunc(Xf * mat[0, 1] + Yf * mat[1, 1] + z * mat[2, 1] + mat[3, 1]).astype(np.int64) + cy
    zp = np.trunc(Xf * mat[0, 2] + Yf * mat[1, 2] + z * mat[2, 2] + mat[3, 2]).astype(np.int64)
    ok = (xp > 0) & (xp < fw) & (yp > 0) & (yp < fh)
    ch = [(v >> 16) & 255, (v >> 8) & 255, v & 255] if src32 else [v, v, v]
    if frame32:
        for c in range(3):
            val = ch[c]
            if windowing: val = np.where((val >= lo[c]) & (val <= hi[c]), val, 0)
            val = cued(val, zp)
            np.maximum.at(out[c], (yp[ok], xp[ok]), val[ok])
    else:
        val = ch[0] if not src32 else (ch[0] * 77 + ch[1] * 151 + ch[2] * 28) >> 8
        if windowing:
            keep = np.ones(val.shape, bool)
            for c in range(3): keep &= (val >= lo[c]) & (val <= hi[c])
            val = np.where(keep, val, 0)
        val = cued(val, zp)
        np.maximum.at(out, (yp[ok], xp[ok]), val[ok])
res = (out[0] << 16) | (out[1] << 8) | out[2] if frame32 else 255 - out
print(' '.join(str(int(v)) for v in res.ravel()))
)";

// One view with its settings. Configure takes the spacing, steps, cue and windows, Render the
// angles, scale and frame depth; source32 is read only by Reference and by the tests that fill the
// stack.
struct RenderCase {
    const char* name;
    bool source32, frame32;
    long ax, ay, az;
    // Depth units from one slice to the next. Depth z shows slice int(z / spacing + 1), kept
    // within 1 ... n: at spacing 2.5 the depths 0, 1 and 2 show slice 1, and depth 3 gives 2.2,
    // slice 2.
    double spacing;
    long xStep, yStep, zStep;
    bool cue;
    // Lowest and highest visible value for red, green and blue in turn. A value outside its window
    // counts as 0; 0 ... 255 three times lets everything through.
    long windows[6];
    double scale;
};

// The size of every slice and their number, for stacks whose slices are all alike, which the numpy
// script needs to reshape the flat values.
struct Volume {
    short width, height, count;
};

class RendererTest : public testing::Test {
protected:
    void SetUp() override { gRB = kBase; }
    // The worker count is set through a free function and not on the projector, so a count of 1 or
    // 6 would otherwise carry over into the next test.
    void TearDown() override { toolbox::SetParallelWorkers(0); }

    // A noise stack of the volume's size, 8-bit grey or 32-bit.
    void Fill(const Volume& volume, bool colour)
    {
        // Fill appends to the stack and to the flat copy alike. A test that fills twice must empty
        // both first, or the copy no longer matches the slices.
        const size_t count = size_t(volume.width) * volume.height;
        for (short k = 0; k < volume.count; ++k) {
            if (colour) {
                const auto values = Noise<UInt32>(count, unsigned(k + 1), 0xFFFFFF);
                stack.Add<UInt32>(volume.width, volume.height, 32, values);
                // Slice after slice, row after row: voxel (x, y) of slice k, counted from 0, lies
                // at k * width * height + y * width + x, the order in which the script's
                // reshape(n, H, W) reads it.
                all32.insert(all32.end(), values.begin(), values.end());
            } else {
                const auto values = Noise<UInt8>(count, unsigned(k + 1), 0xFF);
                stack.Add<UInt8>(volume.width, volume.height, 8, values);
                all8.insert(all8.end(), values.begin(), values.end());
            }
        }
    }
    // Must run again whenever the stack is replaced: the projector borrows the list from List(),
    // and a new Stack brings a new list while the old one is destroyed.
    void Configure(const RenderCase& c)
    {
        projector.SetSource(stack.List());
        projector.SetSliceSpacing(c.spacing);
        projector.SetSubsample(c.xStep, c.yStep, c.zStep);
        projector.SetDepthCue(c.cue);
        projector.SetVisibleRange(c.windows[0], c.windows[1], c.windows[2], c.windows[3], c.windows[4], c.windows[5]);
    }
    // Draws one frame with the same scale on all three axes and no progress window. The
    // projector's view matrix afterwards belongs to this frame, which is what Reference reads.
    std::vector<UInt32> Render(const RenderCase& c, short frameWidth, short frameHeight, short* result)
    {
        auto frame = MakeImage(frameWidth, frameHeight, c.frame32 ? 32 : 8);
        *result
            = projector.ProjectOne(frame.get(), 0, 0, 0, c.ax, c.ay, c.az, c.scale, c.scale, c.scale, nullptr, 0, 0);
        return FrameValues(*frame);
    }
    // Pixel (h, v) is at v * width + h. The top byte of a 32-bit pixel is cleared, since it
    // carries no colour and would upset the comparisons; 8-bit pixels stay indices, with 255 for
    // black.
    static std::vector<UInt32> FrameValues(const CGWorld& frame)
    {
        if (frame.GetDepth() == 32) {
            auto values = ValuesOf<UInt32>(frame);
            for (UInt32& v : values)
                v &= 0xFFFFFF;
            return values;
        }
        const auto bytes = ValuesOf<UInt8>(frame);
        return std::vector<UInt32>(bytes.begin(), bytes.end());
    }
    // Runs the script on what Fill kept and on the matrix, depth extent and packed window limits
    // asked of the projector. An error in those would therefore enter both frames alike; what is
    // compared is the drawing that follows from them.
    std::vector<UInt32> Reference(const RenderCase& c, const Volume& volume, short frameWidth, short frameHeight)
    {
        std::vector<double> matrix;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                matrix.push_back(projector.GetViewMatrix().At(row, column));
        // The order is fixed by the script: the first twelve entries are unpacked as whole
        // numbers, then q[12] is the spacing and q[13] and q[14] are the window limits. A new
        // entry in between would shift all that follow.
        const std::vector<double> q = { double(volume.width), double(volume.height), double(volume.count),
            double(projector.GetDepthExtent()), double(frameWidth), double(frameHeight), double(c.xStep),
            double(c.yStep), double(c.zStep), double(c.cue), double(c.frame32), double(c.source32), c.spacing,
            double(projector.GetWindowMinimum()), double(projector.GetWindowMaximum()) };
        // The script finds the arrays by these names: m is the matrix, q the settings and s the
        // voxels.
        std::vector<quorvex_test::NumpyArray> arrays
            = { quorvex_test::ArrayOf("m", "float64", matrix), quorvex_test::ArrayOf("q", "float64", q) };
        arrays.push_back(
            c.source32 ? quorvex_test::ArrayOf("s", "uint32", all32) : quorvex_test::ArrayOf("s", "uint8", all8));
        // Reading ends at the first thing that is not a number, so cut-off output gives a vector
        // that is too short and fails the caller's comparison.
        std::istringstream output(quorvex_test::NumpyOutput(kReference, arrays));
        std::vector<UInt32> values;
        for (long v; output >> v;)
            values.push_back(UInt32(v));
        return values;
    }

    // Declared before the projector and so destroyed after it, which keeps the borrowed list alive
    // as long as its borrower.
    Stack stack;
    // Flat copy of the grey indices; all32 is the same for colour. Fill adds to one of them, by
    // the kind of stack.
    std::vector<UInt8> all8;
    std::vector<UInt32> all32;
    CSimple3DProjector projector;
};

// Each case joins several settings, and the match must be exact: one coordinate rounded instead of
// cut toward zero moves a voxel to the next pixel.
TEST_F(RendererTest, FramesAgreeWithNumpy)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not installed";
    // At scale 0.8 several voxels of a slice share a pixel and the brightest must win; at 2.2 the
    // volume outgrows the 48-pixel frame, so voxels beyond the edges must be dropped.
    const std::vector<RenderCase> cases = {
        { "grey into grey", false, false, 0, 0, 0, 1.0, 1, 1, 1, false, { 0, 255, 0, 255, 0, 255 }, 1.0 },
        { "grey turned, cued", false, false, 30, 45, 10, 2.0, 1, 1, 1, true, { 0, 255, 0, 255, 0, 255 }, 1.0 },
        { "grey windows into grey", false, false, 200, 300, 359, 1.5, 1, 1, 1, false, { 20, 230, 0, 200, 40, 255 },
            0.8 },
        { "grey into colour, windows", false, true, 90, 0, 0, 1.0, 1, 1, 1, true, { 50, 255, 0, 128, 100, 200 }, 1.0 },
        { "colour turned", true, true, 17, 250, 91, 2.5, 1, 1, 1, false, { 0, 255, 0, 255, 0, 255 }, 1.0 },
        { "colour steps, cued, scaled", true, true, 33, 10, 200, 3.0, 2, 3, 2, true, { 10, 240, 0, 255, 30, 255 },
            2.2 },
        { "colour into grey", true, false, 45, 45, 0, 1.0, 1, 1, 1, true, { 0, 255, 0, 255, 0, 255 }, 1.0 },
    };
    // Width, height and count all differ, so swapped axes would show. The frame's height is odd,
    // which tests the centre too: 41 / 2 is cut to 20.
    const Volume volume { 31, 23, 7 };
    const short frameWidth = 48, frameHeight = 41;
    for (const RenderCase& c : cases) {
        SCOPED_TRACE(c.name);
        stack = Stack();
        all8.clear();
        all32.clear();
        Fill(volume, c.source32);
        Configure(c);
        short result = 1;
        const auto got = Render(c, frameWidth, frameHeight, &result);
        EXPECT_EQ(result, 0);
        const auto expected = Reference(c, volume, frameWidth, frameHeight);
        ASSERT_EQ(got.size(), expected.size());
        // Counting the differences gives one number on failure instead of two lists of 48 x 41 =
        // 1968 values.
        size_t differing = 0;
        for (size_t i = 0; i < got.size(); ++i)
            differing += got[i] != expected[i];
        EXPECT_EQ(differing, 0u);
        // Column and row 0 stay black.
        const UInt32 black = c.frame32 ? 0 : 255;
        // A voxel is drawn only where both frame coordinates are greater than 0, so one that lands
        // exactly on 0 is dropped just like one outside.
        for (short h = 0; h < frameWidth; ++h)
            ASSERT_EQ(got[size_t(h)], black) << h;
        for (short v = 0; v < frameHeight; ++v)
            ASSERT_EQ(got[size_t(v) * frameWidth], black) << v;
    }
}

// Bands of rows on several threads fold into the same frame as one thread makes.
TEST_F(RendererTest, ThreadsMakeTheFrameOneThreadMakes)
{
    const Volume volume { 300, 240, 5 };
    Fill(volume, true);
    const RenderCase c { "big", true, true, 20, 35, 5, 1.0, 1, 1, 1, true, { 0, 255, 0, 255, 0, 255 }, 1.0 };
    Configure(c);
    short result = 1;
    toolbox::SetParallelWorkers(1);
    const auto one = Render(c, 320, 320, &result);
    // Voxels from different bands can meet on one pixel, but the brightest is the same in whatever
    // order they arrive. That is why the frames must be equal and not merely close.
    toolbox::SetParallelWorkers(6);
    const auto many = Render(c, 320, 320, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(one, many);
}

// Quarter turns look along an axis: each ray is one row, column or stack of voxels, the frame the voxel-by-voxel
// scan makes (and numpy's), with no voxel set a pixel aside, on one thread or several, with or without steps.
TEST_F(RendererTest, ViewsAlongAnAxisTakeTheBrightestOfEachRay)
{
    // The first two frames hold the whole volume in every view; the last is 24 pixels wide for
    // slices of 37 x 35, so rays must be cut off at the frame's edges.
    const struct {
        Volume volume;
        short frameSide;
    } sizes[] = { { { 13, 9, 6 }, 40 }, { { 37, 35, 3 }, 48 }, { { 37, 35, 3 }, 24 } };
    const struct {
        long ax, ay, az;
        long across, down; // the rays' extent across and down the frame: 0 width, 1 height, 2 depth
    } views[] = { { 0, 0, 0, 0, 1 }, { 0, 180, 0, 0, 1 }, { 0, 0, 90, 1, 0 }, { 0, 0, 270, 1, 0 },
        { 0, 90, 0, 2, 1 }, { 0, 270, 0, 2, 1 }, { 90, 0, 0, 0, 2 }, { 270, 0, 0, 0, 2 }, { 180, 90, 270, 1, 2 } };
    const bool numpy = quorvex_test::HaveNumpy();
    for (const auto& [volume, frameSide] : sizes)
    for (const bool colour : { false, true }) {
        stack = Stack();
        all8.clear();
        all32.clear();
        Fill(volume, colour);
        // Nine views, two steps, two spacings and two thread counts make 72 settings for each
        // stack, and each is drawn twice, by rays and by voxels.
        for (const auto& view : views)
            for (const long step : { 1L, 2L })
                for (const double spacing : { 1.0, 2.5 })
                for (const int threads : { 1, 4 }) {
                    SCOPED_TRACE(testing::Message() << volume.width << "x" << volume.height << " in " << frameSide
                                                    << (colour ? " colour " : " grey ") << view.ax << " " << view.ay
                                                    << " " << view.az << " step " << step << " spacing " << spacing
                                                    << " threads " << threads);
                    // A spacing over 1 meets each slice at several depths in a row.
                    const RenderCase c { "axis", colour, colour, view.ax, view.ay, view.az, spacing, step, step, step,
                        false, { 0, 255, 0, 255, 0, 255 }, 1.0 };
                    Configure(c);
                    toolbox::SetParallelWorkers(threads);
                    short result = 1;
                    // The switch picks the method: on, an axis view is drawn ray by ray; off, the
                    // general scan places every voxel through the matrix and serves as the
                    // yardstick.
                    projector.SetAxisPath(true);
                    const auto rows = Render(c, frameSide, frameSide, &result);
                    EXPECT_EQ(result, 0);
                    projector.SetAxisPath(false);
                    const auto voxels = Render(c, frameSide, frameSide, &result);
                    // Left on, because the face-on frame at the end of this test does not set the
                    // path itself.
                    projector.SetAxisPath(true);
                    EXPECT_EQ(rows, voxels);
                    // Every ray reaches a pixel of its own: as many lit pixels as rays, when the frame holds them.
                    const long extents[] = { (volume.width - 2) / step + 1, (volume.height - 2) / step + 1,
                        (projector.GetDepthExtent() - 1) / step + 1 };
                    // The scan leaves out a slice's last column and row, hence the width - 2
                    // above: width 13 gives columns 0 ... 11, which is 12 rays at step 1 and 11 /
                    // 2 + 1 = 6 at step 2. Depth is scanned to its end, so it loses only 1.
                    const UInt32 black = colour ? 0 : 255;
                    // A ray counts as lit when its pixel is not black, so this relies on the noise
                    // leaving no ray with black voxels only.
                    const long lit = long(rows.size()) - long(std::count(rows.begin(), rows.end(), black));
                    if (frameSide > volume.width) {
                        EXPECT_EQ(lit, extents[view.across] * extents[view.down]);
                    }
                    // Numpy checks just the small volume at step 2 on one thread: 2 kinds x 9
                    // views x 2 spacings = 36 script runs. The other settings are tied to the
                    // voxel scan alone.
                    if (numpy && step == 2 && threads == 1 && frameSide == 40) {
                        EXPECT_EQ(rows, Reference(c, volume, frameSide, frameSide));
                    }
                }
    }
    // Face on, each pixel is the brightest of its voxels through the stack.
    const Volume volume = sizes[0].volume;
    const short frameSide = sizes[0].frameSide;
    stack = Stack();
    all8.clear();
    Fill(volume, false);
    const RenderCase face { "face", false, false, 0, 0, 0, 1.0, 1, 1, 1, false, { 0, 255, 0, 255, 0, 255 }, 1.0 };
    Configure(face);
    short result = 1;
    const auto frame = Render(face, frameSide, frameSide, &result);
    const size_t plane = size_t(volume.width) * volume.height;
    // Stops one short of the height, and below of the width, because the last row and column of a
    // slice are never drawn.
    for (short y = 0; y < volume.height - 1; ++y)
        for (short x = 0; x < volume.width - 1; ++x) {
            // Starts at black, the highest index; the minimum over the slices is then the
            // brightest voxel.
            UInt8 brightest = 255;
            for (short k = 0; k < volume.count; ++k)
                brightest = std::min(brightest, all8[k * plane + size_t(y) * volume.width + x]);
            // The slice's centre falls on the frame's centre, each half cut to a whole number. For
            // 13 x 9 in a frame of 40, voxel (0, 0) lands on h = 0 - 6 + 20 = 14 and v = 0 - 4 +
            // 20 = 16.
            const long h = x - (volume.width - 1) / 2 + frameSide / 2, v = y - (volume.height - 1) / 2 + frameSide / 2;
            ASSERT_EQ(frame[size_t(v) * frameSide + size_t(h)], brightest) << x << "," << y;
        }
}

// A slice smaller than the first (or of other kind) along an axis adds only its own voxels to the rays, as the
// voxel-by-voxel scan places them.
TEST_F(RendererTest, SlicesOfOtherSizesAndKindsAlongAnAxisAddTheirOwnVoxels)
{
    // The first slice is 20 x 16; after it come one smaller both ways, one in 32-bit colour and
    // one larger both ways. Rays sized by the first slice alone would read past the end of the
    // second.
    stack.Add<UInt8>(20, 16, 8, Noise<UInt8>(20 * 16, 1, 0xFF));
    stack.Add<UInt8>(19, 10, 8, Noise<UInt8>(19 * 10, 2, 0x7F));
    stack.Add<UInt32>(20, 16, 32, Noise<UInt32>(20 * 16, 3, 0xFFFFFF));
    stack.Add<UInt8>(26, 18, 8, Noise<UInt8>(26 * 18, 4, 0xFF));
    const long views[][3] = { { 0, 0, 0 }, { 0, 180, 0 }, { 0, 0, 90 }, { 0, 90, 0 }, { 90, 0, 0 }, { 270, 0, 90 } };
    for (const auto& view : views) {
        SCOPED_TRACE(testing::Message() << view[0] << " " << view[1] << " " << view[2]);
        // There is no numpy check here, since the script takes one block of equal slices. The
        // source32 flag thus plays no part, and the voxel scan is the only yardstick.
        const RenderCase c { "sizes", false, false, view[0], view[1], view[2], 1.5, 1, 1, 1, false,
            { 0, 255, 0, 255, 0, 255 }, 1.0 };
        Configure(c);
        short result = 1;
        projector.SetAxisPath(true);
        const auto rays = Render(c, 40, 40, &result);
        EXPECT_EQ(result, 0);
        projector.SetAxisPath(false);
        EXPECT_EQ(rays, Render(c, 40, 40, &result));
        projector.SetAxisPath(true);
    }
}

// A Stop said at a report inside a large slice ends the frame there; what was drawn stays.
TEST_F(RendererTest, AStopInsideALargeSliceEndsTheFrameThere)
{
    const Volume volume { 700, 700, 2 };
    Fill(volume, false);
    const RenderCase c { "large", false, false, 30, 40, 0, 1.0, 1, 1, 1, false, { 0, 255, 0, 255, 0, 255 }, 1.0 };
    Configure(c);
    // With one worker, how much is drawn before the stop does not depend on how threads share the
    // rows.
    toolbox::SetParallelWorkers(1);
    // A progress window that asks for a stop at its first report: Update returns false. The count
    // shows whether the projector reports again after that.
    class Stopping : public CProgress {
    public:
        Stopping()
            : CProgress(100, CBetterString("Projecting"), 0, 30000)
        {
        }
        Boolean Update(long) override
        {
            ++calls;
            return false;
        }
        int calls = 0;
    } progress;
    // Counts the pixels that are not black; it fits 8-bit frames only, where black is 255.
    const auto lit = [](const CGWorld& frame) {
        const auto values = FrameValues(frame);
        return std::count_if(values.begin(), values.end(), [](UInt32 v) { return v != 255; });
    };
    auto whole = MakeImage(1000, 1000, 8);
    ASSERT_EQ(projector.ProjectOne(whole.get(), 0, 0, 0, c.ax, c.ay, c.az, 1, 1, 1, nullptr, 0, 0), 0);
    auto stopped = MakeImage(1000, 1000, 8);
    // A stopped frame returns -128, the Mac's userCanceledErr, the same result as after an Abort.
    EXPECT_EQ(projector.ProjectOne(stopped.get(), 0, 0, 0, c.ax, c.ay, c.az, 1, 1, 1, &progress, 0, 100), -128);
    EXPECT_EQ(progress.calls, 1);
    EXPECT_GT(lit(*stopped), 0);
    // The two slices lie one unit of depth apart and cover nearly the same pixels, so a finished
    // first slice alone would come close to the whole frame. Less than four fifths of it means
    // that the stop came inside that slice.
    EXPECT_LT(lit(*stopped), lit(*whole) * 4 / 5) << "stopped within the first slice";
}

// A uniform grey stack of intensity 200 (index 55), rendered face on.
class UniformStackTest : public RendererTest {
protected:
    // Adds to the stack without emptying it, so a test that calls it in a loop replaces the stack
    // first. The default index 55 is the intensity 255 - 55 = 200.
    void Make(short width, short height, short count, UInt8 index = 55)
    {
        for (short k = 0; k < count; ++k)
            stack.Add<UInt8>(width, height, 8, std::vector<UInt8>(size_t(width) * height, index));
        projector.SetSource(stack.List());
        projector.SetSubsample(1, 1, 1);
        projector.SetDepthCue(false);
    }
    // Draws with no turn and scale 1, so that all slices lie exactly behind one another and each
    // pixel sees the whole stack.
    std::vector<UInt32> Face(short depth, short size = 20)
    {
        auto frame = MakeImage(size, size, depth);
        EXPECT_EQ(projector.ProjectOne(frame.get(), 0, 0, 0, 0, 0, 0, 1, 1, 1, nullptr, 0, 0), 0);
        return FrameValues(*frame);
    }
    // Black is in every set, as row and column 0 stay black. A set of black and one colour
    // therefore proves that every lit pixel has exactly that colour.
    static std::set<UInt32> Distinct(const std::vector<UInt32>& values)
    {
        return std::set<UInt32>(values.begin(), values.end());
    }
};

TEST_F(UniformStackTest, BlueWindowClosedGivesYellowOrBlack)
{
    Make(12, 10, 3);
    // The blue window 0 ... 0 shuts out the voxel's 200. In a 32-bit frame each channel is tested
    // alone, so blue falls to 0 while red and green keep 200.
    projector.SetVisibleRange(0, 255, 0, 255, 0, 0);
    EXPECT_EQ(Distinct(Face(32)), (std::set<UInt32> { 0, Pixel32(200, 200, 0) }));
    // A grey voxel must lie inside all three windows to reach an 8-bit frame.
    EXPECT_EQ(Distinct(Face(8)), std::set<UInt32> { 255 });
}

TEST_F(UniformStackTest, DepthCueDrawsTheFrontSliceAtHalfBrightness)
{
    // One slice lies at z' = 400, the middle of the depth range: 201 x r / 2r = 100.
    Make(12, 10, 1, 54);
    // The longest side of the scan is 12 - 1 = 11, its diagonal 15 and half of that r = 7, so the
    // near end is 400 - 7 = 393 and the range 14. 201 x 7 / 14 = 100.5 is cut to 100, in the grey
    // frame index 255 - 100 = 155.
    projector.SetDepthCue(true);
    EXPECT_EQ(Distinct(Face(32)), (std::set<UInt32> { 0, toolbox::GreyPixel32(100) }));
    EXPECT_EQ(Distinct(Face(8)), (std::set<UInt32> { 255, 155 }));
}

TEST_F(UniformStackTest, DepthCueBeyondTheFarEndIsClampedNotWrapped)
{
    // Three slices stretched 50 times in depth: z' = 351, 401, 451 against near 394 and range 12; the back
    // slice gives 200 x 57 / 12 = 950, kept as 255 (its low 8 bits would be 182).
    Make(10, 10, 3);
    projector.SetDepthCue(true);
    auto frame = MakeImage(20, 20, 32);
    // Drawn directly because Face has no depth scale. The front slice comes out negative and is
    // kept at 0, the middle one gives 200 x 7 / 12 = 116, and the back one's 255 wins on every lit
    // pixel.
    ASSERT_EQ(projector.ProjectOne(frame.get(), 0, 0, 0, 0, 0, 0, 1, 1, 50, nullptr, 0, 0), 0);
    const auto values = FrameValues(*frame);
    EXPECT_EQ(Distinct(values), (std::set<UInt32> { 0, toolbox::GreyPixel32(255) }));
}

// The scan runs over columns 0 ... width - 2 and rows 0 ... height - 2, so a side of 1 leaves no
// voxel at all. The frame must still be finished without an error and stay black.
TEST_F(UniformStackTest, ThinStacksDrawNothing)
{
    for (const auto& size : { std::pair<short, short> { 1, 9 }, { 9, 1 }, { 1, 1 } }) {
        stack = Stack();
        Make(size.first, size.second, 4);
        EXPECT_EQ(Distinct(Face(32)), std::set<UInt32> { 0 }) << size.first << "x" << size.second;
    }
}

TEST_F(UniformStackTest, FractionalSpacingNeverReachesTheLastSlice)
{
    // Three black slices and a bright last one.
    for (int k = 0; k < 3; ++k)
        stack.Add<UInt8>(8, 8, 8, std::vector<UInt8>(64, 255));
    stack.Add<UInt8>(8, 8, 8, std::vector<UInt8>(64, 0));
    projector.SetSource(stack.List());
    projector.SetSubsample(1, 1, 1);
    projector.SetDepthCue(false);
    // The last slice begins at depth 3 x 2.5 = 7.5, so depth 8 would be the first to show it, and
    // the scan ends before that: depth 7 gives 7 / 2.5 + 1 = 3.8, slice 3. At spacing 2.0 it
    // begins at depth 6, which is scanned: 6 / 2 + 1 = 4.
    projector.SetSliceSpacing(2.5);
    EXPECT_EQ(Distinct(Face(32)), std::set<UInt32> { 0 });
    projector.SetSliceSpacing(2.0);
    EXPECT_EQ(Distinct(Face(32)), (std::set<UInt32> { 0, toolbox::GreyPixel32(255) }));
}

TEST_F(UniformStackTest, TheBrightestVoxelWinsChannelByChannel)
{
    // Front and back slices meet on every pixel: intensities 100 and 200 leave 200 in either order; colours
    // (200, 0, 0) and (0, 150, 0) leave (200, 150, 0).
    for (const auto& order : { std::pair<UInt8, UInt8> { 155, 55 }, { 55, 155 } }) {
        stack = Stack();
        stack.Add<UInt8>(8, 8, 8, std::vector<UInt8>(64, order.first));
        stack.Add<UInt8>(8, 8, 8, std::vector<UInt8>(64, order.second));
        projector.SetSource(stack.List());
        projector.SetSubsample(1, 1, 1);
        projector.SetDepthCue(false);
        // Of the indices 155 and 55 the frame keeps 55, the smaller and so the brighter. A frame
        // that let the last slice win would fail in one of the two orders.
        EXPECT_EQ(Distinct(Face(8)), (std::set<UInt32> { 255, 55 }));
    }
    stack = Stack();
    stack.Add<UInt32>(8, 8, 32, std::vector<UInt32>(64, Pixel32(200, 0, 0)));
    stack.Add<UInt32>(8, 8, 32, std::vector<UInt32>(64, Pixel32(0, 150, 0)));
    // Only the source changes here; steps and depth cue remain as the loop above left them.
    projector.SetSource(stack.List());
    EXPECT_EQ(Distinct(Face(32)), (std::set<UInt32> { 0, Pixel32(200, 150, 0) }));
}

TEST_F(UniformStackTest, OtherDepthsAreReadThroughTheirColours)
{
    // An 8-bit slice with a table of its own, a 4-bit one and a 16-bit one: a component 0xFF00 reads as 255.
    CTabHandle table = quorvex_test::ColourTableOf({ { 0, 0, 0 }, { 0xFF00, 0x1234, 0 }, { 0, 0, 0x8000 } });
    stack.Add<UInt8>(8, 8, 8, std::vector<UInt8>(64, 1), table);
    DisposeCTable(table);
    projector.SetSource(stack.List());
    projector.SetSubsample(1, 1, 1);
    projector.SetDepthCue(false);
    // Every voxel is index 1. The upper byte of each 16-bit component counts, so 0xFF00 gives 255
    // and 0x1234 gives 0x12.
    EXPECT_EQ(Distinct(Face(32)), (std::set<UInt32> { 0, Pixel32(255, 0x12, 0) }));
    stack = Stack();
    stack.Add<UInt16>(8, 8, 16, std::vector<UInt16>(64, toolbox::Pixel16(31, 0, 16)));
    projector.SetSource(stack.List());
    EXPECT_EQ(Distinct(Face(32)), (std::set<UInt32> { 0, Pixel32(255, 0, toolbox::Widen5To8(16)) }));
}

TEST_F(UniformStackTest, ColourSlicesReachAnEightBitFrameAsIntensities)
{
    // Mixed depths: a 32-bit slice under an 8-bit grey one, drawn into an 8-bit frame as intensities.
    stack.Add<UInt8>(8, 8, 8, std::vector<UInt8>(64, 255));
    // The slice in front is black and cannot hide anything, so whatever is lit comes from this
    // one.
    stack.Add<UInt32>(8, 8, 32, std::vector<UInt32>(64, Pixel32(255, 0, 0)));
    projector.SetSource(stack.List());
    projector.SetSubsample(1, 1, 1);
    projector.SetDepthCue(false);
    // Red 255 has the luminance 255 x 77 / 256 = 76.
    EXPECT_EQ(Distinct(Face(8)), (std::set<UInt32> { 255, 255 - 76 }));
}

TEST_F(UniformStackTest, DeepGreySlicesAreReadByTheirDisplay)
{
    const Rect bounds = projector_test::BoundsOf(8, 8);
    auto deep = std::make_unique<CDeepGrayGWorld>(&bounds, 12, nullptr, 0);
    imageops_test::SetValues<UInt16>(*deep, std::vector<UInt16>(64, 4095));
    // Asked for before the image moves into the stack, after which deep is empty. The display
    // value is an index like that of an 8-bit grey slice, so the frame is expected to show it
    // unchanged.
    const UInt8 display = deep->GetDeepLUTValue(4095);
    stack.Add(std::move(deep));
    projector.SetSource(stack.List());
    projector.SetSubsample(1, 1, 1);
    projector.SetDepthCue(false);
    EXPECT_EQ(Distinct(Face(8)), (std::set<UInt32> { 255, display }));
}

// Failures that come before any drawing are raised as errors, which ErrorOf catches and returns as
// numbers, unlike a stop, which is an ordinary result. -108 is the Mac's memFullErr.
TEST_F(UniformStackTest, UnusableFramesFail)
{
    Make(8, 8, 2);
    EXPECT_EQ(
        image_test::ErrorOf([&] { projector.ProjectOne(nullptr, 0, 0, 0, 0, 0, 0, 1, 1, 1, nullptr, 0, 0); }), -108);
    auto thousands = MakeImage(10, 10, 16);
    EXPECT_EQ(
        image_test::ErrorOf([&] { projector.ProjectOne(thousands.get(), 0, 0, 0, 0, 0, 0, 1, 1, 1, nullptr, 0, 0); }),
        kBase + 1);
    EXPECT_EQ(image_test::ErrorOf(
                  [&] { projector.ProjectOneStereo(thousands.get(), 0, 0, 0, 0, 0, 0, 1, 1, 1, nullptr, 0, 0, 2); }),
        kBase + 1);
}

// A slice that asks the projector to stop when it is locked: the frame ends after it with -128.
class StoppingImage : public CGWorld {
public:
    StoppingImage(const Rect* bounds, CTabHandle colours, C3DProjector* projector)
        : CGWorld(bounds, 8, colours, 0)
        , projector(projector)
    {
    }
    // The projector locks a slice in order to read it, so the abort arrives when this slice is
    // already in progress. It is still drawn to its end, and the one after it is not begun.
    void Lock() const override
    {
        CGWorld::Lock();
        if (armed)
            projector->Abort();
    }
    // Off at first, so that locks taken while the slice is filled ask for nothing; the test
    // switches it on just before the frame.
    bool armed = false;

private:
    C3DProjector* projector;
};

TEST_F(UniformStackTest, AnAbortEndsTheFrameAfterTheSliceInProgress)
{
    // Slice 1 dark, slice 2 bright and stopping, slice 3 brighter: the frame keeps slice 2.
    stack.Add<UInt8>(8, 8, 8, std::vector<UInt8>(64, 200));
    const Rect bounds = projector_test::BoundsOf(8, 8);
    CTabHandle grey = GetCTable(projector_test::kGreyTable);
    auto stopping = std::make_unique<StoppingImage>(&bounds, grey, &projector);
    DisposeCTable(grey);
    imageops_test::SetValues<UInt8>(*stopping, std::vector<UInt8>(64, 100));
    // The stack takes over the image, so this plain pointer is kept to arm and disarm it; it is
    // valid as long as the stack holds the slice.
    StoppingImage* second = stopping.get();
    stack.Add(std::move(stopping));
    stack.Add<UInt8>(8, 8, 8, std::vector<UInt8>(64, 0));
    projector.SetSource(stack.List());
    projector.SetSubsample(1, 1, 1);
    projector.SetDepthCue(false);
    // An abort before the frame starts is forgotten.
    projector.Abort();
    second->armed = true;
    auto frame = MakeImage(20, 20, 8);
    EXPECT_EQ(projector.ProjectOne(frame.get(), 0, 0, 0, 0, 0, 0, 1, 1, 1, nullptr, 0, 0), -128);
    // Index 100 is brighter than the first slice's 200 and has replaced it; index 0 would show
    // that the third slice had been drawn.
    EXPECT_EQ(Distinct(FrameValues(*frame)), (std::set<UInt32> { 255, 100 }));
    // The next frame runs to its end.
    second->armed = false;
    // Now the third slice's 0 wins everywhere, which also shows that the earlier abort does not
    // linger in the projector.
    EXPECT_EQ(Distinct(Face(8)), (std::set<UInt32> { 255, 0 }));
}

TEST_F(UniformStackTest, StereoTakesRedFromTheLeftEyeAndCyanFromTheRight)
{
    // An asymmetric grey stack: the eyes, turned 1 and 359 degrees about their pivot, see different frames.
    for (short k = 0; k < 6; ++k) {
        std::vector<UInt8> values(size_t(24) * 16);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = UInt8(255 - (i * 7 + size_t(k) * 40) % 256);
        stack.Add<UInt8>(24, 16, 8, values);
    }
    projector.SetSource(stack.List());
    projector.SetSubsample(1, 1, 1);
    projector.SetDepthCue(true);
    const long e = projector.GetDepthExtent();
    // Builds one eye's view by hand. The left eye is turned before the stack is moved out by e / 2
    // + 400, the right one after that move. Turning and moving do not commute, so exchanging the
    // steps would give other frames.
    const auto eye = [&](bool left) {
        C3DMatrix m = projector.CentredMatrix(10, 20, 0, 1, 1, 1);
        if (left) {
            m.Translate(0, 0, -400);
            m.Rotate(0, 1, 0);
            m.Translate(0, 0, 400);
            m.Translate(0, 0, e / 2 + 400);
        } else {
            m.Translate(0, 0, e / 2 + 400);
            m.Translate(0, 0, -400);
            m.Rotate(0, 359, 0);
            m.Translate(0, 0, 400);
        }
        auto frame = MakeImage(40, 40, 32);
        EXPECT_EQ(projector.ProjectOneMatrix(frame.get(), m, nullptr, 0, 0), 0);
        return FrameValues(*frame);
    };
    const auto left = eye(true), right = eye(false);
    // If both eyes saw the same frame, mixed-up channels would go unnoticed below.
    ASSERT_NE(left, right);
    auto frame = MakeImage(40, 40, 32);
    // The last argument is the angle between the eyes: 2 degrees, half to each side, which makes
    // the 1 and 359 used above.
    ASSERT_EQ(projector.ProjectOneStereo(frame.get(), 0, 0, 0, 10, 20, 0, 1, 1, 1, nullptr, 0, 100, 2), 0);
    const auto pair = FrameValues(*frame);
    for (size_t i = 0; i < pair.size(); ++i) {
        // The stack is grey, so red stands for all three channels of a single eye's frame. The
        // pair takes its red from the left eye and both green and blue from the right.
        const UInt32 l = toolbox::Red32(left[i]), r = toolbox::Red32(right[i]);
        ASSERT_EQ(pair[i], Pixel32(l, r, r)) << i;
    }
}

TEST_F(UniformStackTest, TheWireframeDrawsARedBoxAndGreenAxes)
{
    Make(30, 20, 10);
    auto frame = MakeImage(60, 60, 32);
    ASSERT_EQ(projector.ProjectOneWireframe(frame.get(), 0, 0, 0, 20, 30, 0, 1, 1, 1), 0);
    const auto values = FrameValues(*frame);
    EXPECT_TRUE(std::count(values.begin(), values.end(), Pixel32(255, 0, 0)) > 40);
    EXPECT_TRUE(std::count(values.begin(), values.end(), Pixel32(0, 255, 0)) > 10);
    // The box's corner (0, 0, 0) under the frame's matrix.
    const Point corner = projector.ProjectWireCoord(0, 0, 0);
    EXPECT_EQ(values[size_t(corner.v) * 60 + size_t(corner.h)], Pixel32(255, 0, 0));
    EXPECT_EQ(image_test::ErrorOf([&] { projector.ProjectOneWireframe(nullptr, 0, 0, 0, 0, 0, 0, 1, 1, 1); }), -108);
}

} // namespace
